// The constants of the two Jet page formats: one table per format, one logic for both.
//
// All on-disk numbers are little-endian. Page n starts at n x page size; page 0 is the database
// header (DatabaseHeader.h).
//
// Data page (Jet 4 offsets; Jet 3 in brackets):
//   OFFSET      SIZE  DESCRIPTION
//   0           1     page type: 1 = data page
//   2           2     free space: bytes between the end of the row offset table and the lowest row
//   4           4     owner: page number of the table definition; "LVAL" on long-value pages
//   12 [8]      2     row count n: 1..2041 [1..1019]
//   14 [10]+2i  2     row offset entry i: bits 0-12 row start, 0x4000 deleted, 0x8000/0x2000 ignored
//
// Table-definition page:
//   0           1     page type: 2 = table definition, 8 = definition of a deleted table
//   4           4     next page of the definition chain, 0 on the last page
//   8..end            body; the definition is the concatenation of the bodies of its chain
//
// Definition header (page offsets on the first page; in the assembled definition 8 less):
//   8           4     length field (at least 55 [35])
//   40 [20]     1     table type: 'S' system, 'N' user
//   41 [21]     2     maximum column count
//   43 [23]     2     variable column count
//   45 [25]     2     column count C
//   47 [27]     4     logical index count L
//   51 [31]     4     real index count R
// Then: R real-index entries of 12 [8] bytes from page byte 63 [43]; C column records of
// 25 [18] bytes; C names; R real-index records of 52 [39] bytes; L logical-index records of
// 28 [20] bytes; L logical-index names.
#pragma once

#include "JetTypeNumbers.h"

#include <cstdint>

namespace mdb {

struct JetFormat {
    uint8_t version;                // 3 or 4
    uint32_t pageSize;              // bytes per page

    // The database header, page 0 (DatabaseHeader.h).
    uint32_t headerMaskedSize;      // bytes from header byte 24 masked with the header's key stream
    uint32_t headerSortOrderOffset; // sort order of the texts
    uint32_t headerSortOrderSize;   // its bytes

    // Data pages.
    uint32_t dataHeaderSize;        // bytes before the row offset table
    uint32_t rowCountOffset;        // u16 row count
    uint32_t maxRowCount;           // largest row count of a valid page

    // Table-definition pages and the definition header.
    uint32_t definitionBodySize;    // body bytes per chain page (page size - 8)
    uint32_t definitionHeaderSize;  // header bytes read after the 8-byte page header
    uint32_t minLengthField;        // smallest acceptable length field
    uint32_t tableTypeOffset;       // page offsets on the first page:
    uint32_t maxColumnCountOffset;
    uint32_t varColumnCountOffset;
    uint32_t columnCountOffset;
    uint32_t logicalIndexCountOffset;
    uint32_t realIndexCountOffset;
    uint32_t firstRealIndexEntry;   // page offset of the first real-index entry
    uint32_t realIndexEntrySize;
    uint32_t columnRecordSize;
    uint32_t realIndexRecordSize;
    uint32_t logicalIndexRecordSize;

    // Column record fields.
    uint32_t columnTypeOffset;
    uint32_t columnNumberOffset;
    uint32_t columnVarIndexOffset;
    uint32_t columnFlagsOffset;
    uint32_t columnFixedOffsetOffset;
    uint32_t columnLengthOffset;
    uint32_t columnScaleOffset;     // u8 decimal scale (Decimal columns)
    bool textLengthIsInBytes;       // Jet 4 stores Text lengths as 2 bytes per character

    // Real-index record: ten 3-byte column slots, then flags; logical-index record fields.
    uint32_t indexSlotsOffset;
    uint32_t indexFlagsOffset;
    uint32_t logicalIndexNumberOffset;     // u32 the logical index's own number
    uint32_t logicalIndexRealNumberOffset; // u32 the real index it describes
    uint32_t logicalIndexKindOffset;

    // Names: a length of this many bytes, then the text (UCS-2 in Jet 4, ANSI in Jet 3).
    uint32_t nameLengthSize;

    // Rows.
    uint32_t rowColumnCountSize;    // bytes of the row's column count; the fixed area follows
    uint32_t varOffsetEntrySize;    // bytes of each variable-offset entry

    // Fields at the same place in both formats.
    static constexpr uint32_t kPageTypeOffset = 0;     // u8 page type
    static constexpr uint32_t kFreeSpaceOffset = 2;    // u16, data pages
    static constexpr uint32_t kOwnerOffset = 4;        // u32 owner page number, data pages
    static constexpr uint32_t kNextPageOffset = 4;     // u32 next page, table-definition pages
    static constexpr uint32_t kLengthFieldOffset = 8;  // u32 definition length field
    static constexpr uint32_t kRowOffsetEntrySize = 2; // bytes of a row offset entry
    static constexpr uint32_t kIndexSlotCount = 10;    // column slots of a real-index record
    static constexpr uint32_t kIndexSlotSize = 3;      // u16 column number, u8 order
    static constexpr uint32_t kMaxColumnCount = 255;   // most columns (and real indexes) a table has

    // Offset of a first-page field inside the assembled definition.
    static constexpr uint32_t kPageHeaderSize = 8;
};

// Masks of a row offset entry.
inline constexpr uint16_t kRowOffsetMask = 0x1FFF;
inline constexpr uint16_t kRowDeletedFlag = 0x4000;
inline constexpr uint16_t kRowFlagsMask = 0xE000;

// Page types and owner marker.
inline constexpr uint8_t kDataPageType = 1;
inline constexpr uint8_t kTableDefPageType = 2;
inline constexpr uint8_t kDeletedTableDefPageType = 8;
inline constexpr uint32_t kLongValueOwner = 0x4C41564C; // "LVAL" read as a page number
inline constexpr uint8_t kSystemTableType = 'S';
inline constexpr uint8_t kUserTableType = 'N';

// Column flags.
inline constexpr uint8_t kColumnFixedFlag = 0x01;
inline constexpr uint8_t kColumnAutonumberFlag = 0x04;
inline constexpr uint8_t kColumnGuidFlag = 0x40;


// The most logical indexes a definition may claim: their records fit in one page body
// (146 in Jet 4, 102 in Jet 3; Access itself allows 32 indexes a table).
constexpr uint32_t MostLogicalIndexes(const JetFormat &format)
{
    return format.definitionBodySize / format.logicalIndexRecordSize;
}

// Types 1-12 and 15-23 are accepted in a column record.
constexpr bool IsAcceptedColumnType(uint32_t type)
{
    return (type >= jettype::kBoolean && type <= jettype::kMemo) || (type >= jettype::kGuid && type <= jettype::kLastNewer);
}

inline constexpr JetFormat kJet4Format{
    .version = 4,
    .pageSize = 4096,
    // The database header.
    .headerMaskedSize = 128,
    .headerSortOrderOffset = 110,
    .headerSortOrderSize = 4,
    // Data pages.
    .dataHeaderSize = 14,
    .rowCountOffset = 12,
    .maxRowCount = 2041,
    // Table-definition pages and the definition header.
    .definitionBodySize = 4088,
    .definitionHeaderSize = 55,
    .minLengthField = 55,
    .tableTypeOffset = 40,
    .maxColumnCountOffset = 41,
    .varColumnCountOffset = 43,
    .columnCountOffset = 45,
    .logicalIndexCountOffset = 47,
    .realIndexCountOffset = 51,
    .firstRealIndexEntry = 63,
    .realIndexEntrySize = 12,
    .columnRecordSize = 25,
    .realIndexRecordSize = 52,
    .logicalIndexRecordSize = 28,
    // Column record fields.
    .columnTypeOffset = 0,
    .columnNumberOffset = 5,
    .columnVarIndexOffset = 7,
    .columnFlagsOffset = 15,
    .columnFixedOffsetOffset = 21,
    .columnLengthOffset = 23,
    .columnScaleOffset = 12,
    .textLengthIsInBytes = true,
    // Real-index and logical-index records.
    .indexSlotsOffset = 4,
    .indexFlagsOffset = 46,
    .logicalIndexNumberOffset = 4,
    .logicalIndexRealNumberOffset = 8,
    .logicalIndexKindOffset = 23,
    // Names and rows.
    .nameLengthSize = 2,
    .rowColumnCountSize = 2,
    .varOffsetEntrySize = 2,
};

inline constexpr JetFormat kJet3Format{
    .version = 3,
    .pageSize = 2048,
    // The database header.
    .headerMaskedSize = 126,
    .headerSortOrderOffset = 58,
    .headerSortOrderSize = 2,
    // Data pages.
    .dataHeaderSize = 10,
    .rowCountOffset = 8,
    .maxRowCount = 1019,
    // Table-definition pages and the definition header.
    .definitionBodySize = 2040,
    .definitionHeaderSize = 35,
    .minLengthField = 35,
    .tableTypeOffset = 20,
    .maxColumnCountOffset = 21,
    .varColumnCountOffset = 23,
    .columnCountOffset = 25,
    .logicalIndexCountOffset = 27,
    .realIndexCountOffset = 31,
    .firstRealIndexEntry = 43,
    .realIndexEntrySize = 8,
    .columnRecordSize = 18,
    .realIndexRecordSize = 39,
    .logicalIndexRecordSize = 20,
    // Column record fields.
    .columnTypeOffset = 0,
    .columnNumberOffset = 1,
    .columnVarIndexOffset = 3,
    .columnFlagsOffset = 13,
    .columnFixedOffsetOffset = 14,
    .columnLengthOffset = 16,
    .columnScaleOffset = 10,
    .textLengthIsInBytes = false,
    // Real-index and logical-index records.
    .indexSlotsOffset = 0,
    .indexFlagsOffset = 38,
    .logicalIndexNumberOffset = 0,
    .logicalIndexRealNumberOffset = 4,
    .logicalIndexKindOffset = 19,
    // Names and rows.
    .nameLengthSize = 1,
    .rowColumnCountSize = 1,
    .varOffsetEntrySize = 1,
};

} // namespace mdb
