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
#include <functional>

namespace engine {
class CFile64Ex;
}

namespace dbf {

inline constexpr std::size_t kRecordAreaSize = HVN_RECORD_AREA_SIZE;

// The bytes between the end of the descriptor table (position p, just after the terminator,
// past the places of lost descriptors too) and the first record: 263 (the FoxPro block)
// without looking when the header length says so. Else the records start where a header
// whose lengths agree with the file and with the scan puts them (or one byte on over a pad
// byte), or at the best of the places they may start: behind the 263-byte block of a table of
// the Visual FoxPro layout, where the header length points, at p, each also one byte on over
// a NUL. A place is judged by the deletion flags at the record stride over the whole area and
// by whether the file ends at that stride; where none fits, the header's start when it gives
// the record area, else 0.
// Leaves the source position as it found it. Judging reads the whole area, so it asks
// stopRequested (when given) before each chunk; a stop leaves the judgement where it stands.
uint32_t FindRecordGap(const DbfHeader &header, const FieldList &fields, engine::CFile64Ex &source, uint64_t p,
                       const std::function<bool()> &stopRequested = {});

// The sum of the fields' lengths, without the deletion byte.
uint32_t GetRecordLength(const FieldList &fields);

std::array<uint8_t, kRecordAreaSize> EncodeRecordArea(uint64_t firstRecordOffset, uint32_t count);

} // namespace dbf
