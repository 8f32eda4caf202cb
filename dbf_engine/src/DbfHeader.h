// The 32-byte table header of a DBF file, as far as the engine reads it.
//
//   OFFSET SIZE DESCRIPTION
//   0      1    version byte: 0x03 dBASE III, 0x83 dBASE III with memo, 0x8B dBASE IV with
//               memo, 0x30/0x31 Visual FoxPro, 0xF5 FoxPro 2 with memo, 0xFB FoxBASE
//   1      3    date of the last update (YY MM DD)            not read
//   4      4    record count          never trusted as a count; only judges the lengths
//   8      2    header length H, bytes, unsigned LE           expected descriptor count, gap
//   10     2    record length R, bytes, deletion byte included   a stop rule of the scan
//   12     20   reserved, flags, code page                    not read
//
// Field descriptors (FieldDescriptor.h) follow at offset 32, ended by the byte 0x0D. The header
// length covers the header, the descriptors and the terminator; Visual FoxPro adds a 263-byte
// block (the database container path) after the terminator.
#pragma once

#include "LittleEndian.h"
#include "hvn.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace dbf {

inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kFoxProBackLinkSize = 263; // block after the terminator (Visual FoxPro)
inline constexpr uint8_t kDescriptorTerminator = 0x0D;

using DbfHeader = std::array<uint8_t, kHeaderSize>;

inline uint8_t HeaderVersion(const DbfHeader &header) { return header[0]; }

// The version bytes of Visual FoxPro tables (hvn.h): their header is followed by the 263-byte
// block, and they know the types W, V and Q.
inline bool IsVisualFoxProVersion(uint8_t version) { return HvnIsVisualFoxProVersion(version) != 0; }

// The record count of the header (offset 4), read only to judge whether the header's lengths
// agree with the file.
inline uint32_t HeaderRecordCount(const DbfHeader &header)
{
    return engine::ReadU32Le(header.data() + 4);
}

inline uint16_t HeaderLength(const DbfHeader &header)
{
    return engine::ReadU16Le(header.data() + 8);
}

inline uint16_t HeaderRecordLength(const DbfHeader &header)
{
    return engine::ReadU16Le(header.data() + 10);
}

// Whether the header's record length R agrees with the file: the header length, the record
// count and R put the end of the records within one record of the file's size (an end-of-file
// mark, a record cut short or one appended after the count was written). Such an R is the
// stride of the records whatever the accepted descriptors sum to.
inline bool RecordLengthAgrees(const DbfHeader &header, uint64_t fileSize)
{
    const uint64_t recordLength = HeaderRecordLength(header);
    if (recordLength == 0 || HeaderLength(header) == 0)
        return false;
    const uint64_t end = HeaderLength(header) + uint64_t{HeaderRecordCount(header)} * recordLength;
    return (end > fileSize ? end - fileSize : fileSize - end) <= recordLength;
}

} // namespace dbf
