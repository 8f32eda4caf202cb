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

inline constexpr std::size_t kRecordAreaSize = 12;

// The bytes between the end of the descriptor table (position p, just after the terminator)
// and the first record: the part of the header length that the accepted fields do not
// explain, when a record's deletion byte stands there and none stands at p; 263 (the FoxPro
// block) without looking. Leaves the source position as it found it.
uint32_t FindRecordGap(const DbfHeader &header, const FieldList &fields, engine::CFile64Ex &source, uint64_t p);

// The sum of the fields' lengths, without the deletion byte.
uint32_t GetRecordLength(const FieldList &fields);

std::array<uint8_t, kRecordAreaSize> EncodeRecordArea(uint64_t firstRecordOffset, uint32_t count);

} // namespace dbf
