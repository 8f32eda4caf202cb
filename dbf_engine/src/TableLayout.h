// The two layouts of a DBF table's header and descriptor table, and the reading of one stored
// descriptor in either of them.
//
// Every dialect but one keeps 32-byte descriptors from offset 32 (FieldDescriptor.h). dBASE
// level 7 (version byte 0x04, 0x8C with a memo file: bits 0-2 hold the level) has a longer
// header and longer descriptors:
//
//   Level-7 header                                   Level-7 field descriptor
//   OFFSET SIZE DESCRIPTION                          OFFSET SIZE DESCRIPTION
//   0      32   as in the other dialects (DbfHeader.h) 0      32   name: ASCII, NUL-padded (31
//   32     32   language driver name                                characters at most)
//   64     4    reserved                             32     1    type letter
//   68     48n  field descriptors                    33     1    field length, bytes
//   68+48n 1    0x0D terminator                      34     1    decimal count
//   ...         field properties, then the records   35     2    reserved
//                                                    37     1    production index flag
//                                                    38     2    reserved
//                                                    40     4    next autoincrement value
//                                                    44     4    reserved
//
// The header length covers the field properties behind the terminator, when the table has
// any. A level-7 descriptor travels to the caller in the 32-byte form (hvn.h: the first 11
// bytes of its name, its type, length and decimal count, and the level-7 mark); a name longer
// than 11 characters is logged whole.
//
// Which layout a table has: the one the version byte names, unless the first descriptor of the
// other layout passes all three tests (name, type, length) where the named layout's first
// descriptor is rejected. So a level-7 table whose version byte is damaged is still read as
// one, and a damaged version byte that happens to name level 7 does not hide 32-byte
// descriptors; the bytes of a damaged first descriptor of one layout seldom pass every test
// of the other (a valid 32-byte name area at offset 68 would have to hold NULs where a
// 32-byte descriptor holds its type and length).
#pragma once

#include "DbfHeader.h"
#include "FieldDescriptor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class CFile64Ex;
}

namespace dbf {

enum class TableDialect : uint8_t { Standard, Level7 };

struct TableLayout {
    TableDialect dialect = TableDialect::Standard;
    uint32_t descriptorsStart = kHeaderSize; // offset of the first descriptor
    uint32_t descriptorSize = kDescriptorSize;

    bool IsLevel7() const { return dialect == TableDialect::Level7; }
};

inline constexpr TableLayout kStandardLayout{};
inline constexpr TableLayout kLevel7Layout{TableDialect::Level7, 68, 48};
inline constexpr std::size_t kLevel7NameWidth = 32;
inline constexpr std::size_t kLevel7TypeOffset = 32;
inline constexpr std::size_t kLevel7LengthOffset = 33;
inline constexpr std::size_t kLevel7DecimalCountOffset = 34;

// Type letters of level-7 tables (upper case only): character, numeric, float, logical, date,
// memo, binary, OLE, long, double, autoincrement and timestamp.
inline constexpr char kLevel7TypeLetters[] = "CNFLDMBGIO+@";

// The version byte names level 7: bits 0-2 hold 4, and no bit but the memo bits 3 and 7 is set.
bool IsLevel7Version(uint8_t version);

// The layout of the table (see the top of the file); leaves the source position where it was.
TableLayout ChooseTableLayout(engine::CFile64Ex &source, const DbfHeader &header);

// The descriptor count a level-7 header length explains when the table has no field
// properties: H = 68 + 48N + 1.
std::optional<uint32_t> ExpectedLevel7DescriptorCount(uint32_t headerLength);

// One descriptor as the table stores it, and how many of its bytes came.
struct StoredDescriptor {
    std::array<uint8_t, 48> bytes{};
    uint32_t got = 0;
};

// Reads one descriptor of the layout at the current position (zero-filled where the file
// ends); the number of bytes that came.
uint32_t ReadStoredDescriptor(engine::CFile64Ex &source, const TableLayout &layout, StoredDescriptor &stored);

// ScoreFieldDescriptor in the layout: the name over its whole width, the type letter among
// those of the dialect, the length byte not 0.
bool ScoreStoredDescriptor(const StoredDescriptor &stored, const TableLayout &layout, uint8_t version);

// Whether the descriptor's type letter is one the dialect knows (the type test alone).
bool StoredTypeKnown(const StoredDescriptor &stored, const TableLayout &layout, uint8_t version);

// The length of the descriptor's field in its record, as it stands (HvnFieldLength of the
// 32-byte form; level 7's length byte).
uint32_t StoredFieldLength(const StoredDescriptor &stored, const TableLayout &layout);

// Whether the descriptor's length byte came from the file (the end of the file may cut it).
bool StoredLengthCame(const StoredDescriptor &stored, const TableLayout &layout);

// Repairs an accepted descriptor (RepairFieldDescriptor in its dialect, the name over its whole
// width) and gives it in the 32-byte form the caller receives.
DescriptorBytes RepairStoredDescriptor(StoredDescriptor &stored, const TableLayout &layout, uint8_t version);

// The repaired name of a stored descriptor when the 32-byte form cuts it: longer than 11
// characters; nothing otherwise.
std::optional<std::string> NameCutByDescriptor(const StoredDescriptor &stored, const TableLayout &layout);

} // namespace dbf
