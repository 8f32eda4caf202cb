// The two page tests of the scan, written once over a source of bytes.
//
// Data page (Jet 4 offsets; Jet 3 in brackets):
//   OFFSET      SIZE  DESCRIPTION
//   0           1     page type: 1
//   2           2     free space: bytes between the end of the row offset table and the lowest row
//   4           4     owner: page number of the table definition ("LVAL" on long-value pages)
//   12 [8]      2     row count n: 1..2041 [1..1019]
//   14 [10]+2i  2     row offset entry i; its low 13 bits are the row's first byte in the page
// Rows are stored from the end of the page downwards, so the masked entries never increase,
// lie between T = 14 [10] + 2n and the page size, and the last one equals T + free space.
//
// Table-definition page (first page of a definition):
//   0           1     page type: 2, or 8 for the definition of a deleted table
//   8           4     length field: at least 55 [35]
//   40 [20]     1     table type: 'S' system, 'N' user
//   41 [21]     2     maximum column count
//   43 [23]     2     variable column count
//   45 [25]     2     column count C
//   47 [27]     4     logical index count L: at most as many records of 28 [20] bytes as one
//                     page body holds, 146 [102]
//   51 [31]     4     real index count R: at most 255
//   63 [43]     12R [8R]  real-index entries
//   then        25 [18]   column records, as many as lie whole on this page
//
// Every byte offset of a file is tested, so the tests reject early: the page type first, then
// the counts, and only then the row offsets or the column records. Neither reads beyond one
// page from its offset, and neither allocates before the header checks have passed.
//
// The scan runs the tests over a window of the file read through CFile64Ex; every other caller
// runs them over the file object itself (Seek + Read). Both deliver the same bytes.
#pragma once

#include "File64Ex.h"
#include "JetColumn.h"
#include "JetFormat.h"
#include "LittleEndian.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>

namespace mdb::pagetest {

// The largest page of both formats: no test reads more than this from its offset.
inline constexpr uint32_t kMaxPageSize = 4096;

// Bytes read through the file: Seek, then Read into a page-sized scratch buffer.
class CFileBytes {
public:
    explicit CFileBytes(engine::CFile64Ex &file) : m_file(file) {}

    // count bytes at position, or null when fewer are there (a short read). The bytes stay
    // valid until the next Fetch.
    const uint8_t *Fetch(uint64_t position, uint32_t count)
    {
        assert(count <= kMaxPageSize);
        m_file.Seek(static_cast<int64_t>(position), engine::CFile64::begin);
        return m_file.Read(m_scratch, count) == count ? m_scratch : nullptr;
    }

private:
    engine::CFile64Ex &m_file;
    uint8_t m_scratch[kMaxPageSize];
};

// Bytes [base, base + length) of the file, held in memory.
class CWindowBytes {
public:
    void Reset(const uint8_t *data, uint64_t base, uint64_t length)
    {
        m_data = data;
        m_base = base;
        m_length = length;
    }

    const uint8_t *Fetch(uint64_t position, uint32_t count) const
    {
        if (position < m_base)
            return nullptr;
        const uint64_t at = position - m_base;
        if (at > m_length || m_length - at < count)
            return nullptr;
        return m_data + at;
    }

    uint64_t Base() const { return m_base; }
    uint64_t End() const { return m_base + m_length; }

private:
    const uint8_t *m_data = nullptr;
    uint64_t m_base = 0;
    uint64_t m_length = 0;
};

// The data-page test past its first check: header holds the page's first bytes (up to the row
// offset table), and its type byte says data page.
template <class Bytes>
[[gnu::noinline]] bool TestDataPageRows(const JetFormat &format, Bytes &bytes, uint64_t offset, const uint8_t *header,
                                        uint32_t &ownerPage)
{
    const uint32_t rowCount = engine::ReadU16Le(header + format.rowCountOffset);
    if (rowCount == 0 || rowCount > format.maxRowCount)
        return false;
    // Fetch may reuse its memory: keep what the header says before the next one.
    const uint32_t freeSpace = engine::ReadU16Le(header + JetFormat::kFreeSpaceOffset);
    const uint32_t owner = engine::ReadU32Le(header + JetFormat::kOwnerOffset);

    const uint32_t tableEnd = format.dataHeaderSize + JetFormat::kRowOffsetEntrySize * rowCount;
    const uint8_t *table = bytes.Fetch(offset + format.dataHeaderSize, tableEnd - format.dataHeaderSize);
    if (!table) // the offset table runs past the end of the file
        return false;

    // The lowest row starts right after the free space that follows the offset table.
    const uint32_t lowest = engine::ReadU16Le(table + JetFormat::kRowOffsetEntrySize * (rowCount - 1)) & kRowOffsetMask;
    if (lowest < tableEnd || lowest > format.pageSize || lowest != tableEnd + freeSpace)
        return false;

    // Each row ends where the one before it begins: entries never increase, so every entry lies
    // between the lowest row and the first entry, and the first at most at the page's end.
    uint32_t previous = engine::ReadU16Le(table) & kRowOffsetMask;
    if (previous > format.pageSize)
        return false;
    for (uint32_t i = 1; i < rowCount; ++i) {
        const uint32_t entry = engine::ReadU16Le(table + JetFormat::kRowOffsetEntrySize * i) & kRowOffsetMask;
        if (entry < tableEnd || entry > previous)
            return false;
        previous = entry;
    }
    ownerPage = owner;
    return true;
}

// Data-page test at offset; on success ownerPage is the owner field (a page number). Most
// offsets fail on the page type, so the header read and that check are made inline where the
// test is called, and the rest out of line.
template <class Bytes>
[[gnu::always_inline]] inline bool TestDataPage(const JetFormat &format, Bytes &bytes, uint64_t offset,
                                                uint32_t &ownerPage)
{
    const uint8_t *header = bytes.Fetch(offset, format.dataHeaderSize);
    if (!header || header[JetFormat::kPageTypeOffset] != kDataPageType)
        return false;
    return TestDataPageRows(format, bytes, offset, header, ownerPage);
}

// Whether the column records of a candidate page contradict each other: a type Jet does not
// have, a repeated column number, overlapping fixed-length columns, or two variable-length
// columns with one variable-column index.
template <class Bytes>
bool ColumnRecordsAreConsistent(const JetFormat &format, Bytes &bytes, uint64_t firstRecord, uint32_t count)
{
    ColumnList accepted; // owns copies of the columns that passed; what the overlap rule searches
    accepted.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t *record = bytes.Fetch(firstRecord + uint64_t{format.columnRecordSize} * i,
                                            format.columnRecordSize);
        if (!record)
            return false;
        CJetColumn column;
        column.Parse(format, record);
        if (!IsAcceptedColumnType(column.m_type))
            return false;
        for (const auto &earlier : accepted) {
            if (earlier->m_number == column.m_number)
                return false;
            if (!column.IsFixed() && !earlier->IsFixed() && earlier->m_varIndex == column.m_varIndex)
                return false;
        }
        if (column.IsFixed() && FindOverlappingColumn(column, accepted) >= 0)
            return false;
        accepted.push_back(std::make_unique<CJetColumn>(column));
    }
    return true;
}

// The table-definition test past its first check: the page type says table definition.
template <class Bytes>
[[gnu::noinline]] uint8_t TestTableDefHeader(const JetFormat &format, Bytes &bytes, uint64_t offset)
{
    // Fields of the definition header, read by their page offsets.
    const uint8_t *header = bytes.Fetch(offset + JetFormat::kPageHeaderSize, format.definitionHeaderSize);
    if (!header)
        return 0;
    auto field = [header](uint32_t pageOffset) { return header + (pageOffset - JetFormat::kPageHeaderSize); };
    if (engine::ReadU32Le(field(JetFormat::kLengthFieldOffset)) < format.minLengthField)
        return 0;
    const uint8_t tableType = *field(format.tableTypeOffset);
    if (tableType != kSystemTableType && tableType != kUserTableType)
        return 0;
    const uint32_t maxColumns = engine::ReadU16Le(field(format.maxColumnCountOffset));
    const uint32_t varColumns = engine::ReadU16Le(field(format.varColumnCountOffset));
    const uint32_t columns = engine::ReadU16Le(field(format.columnCountOffset));
    const uint32_t logicalIndexes = engine::ReadU32Le(field(format.logicalIndexCountOffset));
    const uint32_t realIndexes = engine::ReadU32Le(field(format.realIndexCountOffset));
    // Index counts are not bounded by the column count: real tables have more indexes than
    // columns (two columns, an index on each and one on both). The logical-index records fit
    // on one page; the real indexes are bounded as the definition parser bounds them.
    if (maxColumns == 0 || columns == 0 || columns > maxColumns || columns > JetFormat::kMaxColumnCount ||
        varColumns > maxColumns || logicalIndexes > MostLogicalIndexes(format) ||
        realIndexes > JetFormat::kMaxColumnCount)
        return 0;

    // With many real indexes the column records start on a later page (Jet 3 only): the
    // header alone decides.
    const uint32_t firstRecord = format.firstRealIndexEntry + format.realIndexEntrySize * realIndexes;
    if (firstRecord > format.pageSize)
        return tableType;
    const uint32_t onThisPage = std::min(columns, (format.pageSize - firstRecord) / format.columnRecordSize);
    if (onThisPage == 0)
        return tableType;
    return ColumnRecordsAreConsistent(format, bytes, offset + firstRecord, onThisPage) ? tableType : 0;
}

// Table-definition test at offset: the table type byte ('S' or 'N') when it passes, else 0.
// As with the data-page test, the page-type check is made inline, the rest out of line.
template <class Bytes>
[[gnu::always_inline]] inline uint8_t TestTableDefPage(const JetFormat &format, Bytes &bytes, uint64_t offset)
{
    const uint8_t *pageHeader = bytes.Fetch(offset, JetFormat::kPageHeaderSize);
    if (!pageHeader)
        return 0;
    const uint8_t pageType = pageHeader[JetFormat::kPageTypeOffset];
    if (pageType != kTableDefPageType && pageType != kDeletedTableDefPageType)
        return 0;
    return TestTableDefHeader(format, bytes, offset);
}

} // namespace mdb::pagetest
