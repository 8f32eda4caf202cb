// The record area of a DBF table: where the first record starts and how many follow.
//
// A record is one deletion byte (' ' live, '*' deleted) and the fields in descriptor order,
// each as long as its descriptor's length byte. The header's record count is never read.
//
// CB_RECORD_AREA data, 12 bytes:
//   OFFSET SIZE DESCRIPTION
//   0      8    offset of the first record's deletion byte, unsigned LE
//   8      4    record count, unsigned LE
#pragma once

#include "DbfHeader.h"
#include "FieldDescriptor.h"

#include <array>
#include <cstdint>

namespace engine {
class CFile64Ex;
}

namespace dbf {

inline constexpr std::size_t kRecordAreaSize = HVN_RECORD_AREA_SIZE;

// The bytes between the end of the descriptor table (position p, just after the terminator)
// and the first record: 263 (the FoxPro block) without looking when the header length says
// so; else, when no record's deletion byte stands at p, 263 for a table of the Visual FoxPro
// layout (its version byte, or the block's own form), or the part of the header length that
// the accepted fields do not explain, or 0, the first where a deletion byte stands, or where
// records of the stride start one byte on (a pad byte behind the terminator); otherwise 0.
// Leaves the source position as it found it.
uint32_t FindRecordGap(const DbfHeader &header, const FieldList &fields, engine::CFile64Ex &source, uint64_t p);

// The sum of the fields' lengths, without the deletion byte.
uint32_t GetRecordLength(const FieldList &fields);

std::array<uint8_t, kRecordAreaSize> EncodeRecordArea(uint64_t firstRecordOffset, uint32_t count);

} // namespace dbf
