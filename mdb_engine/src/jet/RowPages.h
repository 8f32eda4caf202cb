// The rows of one data page as the row operations read them: the page header, the row offset
// table and each row's extent.
//
// Data page (Jet 4 offsets; Jet 3 in brackets), little-endian:
//   OFFSET      SIZE  DESCRIPTION
//   12 [8]      2     row count n; pages with 1..2041 [1..1019] rows are read
//   14 [10]+2i  2     row offset entry i: bits 0-12 row start, 0x4000 deleted, 0x8000/0x2000 carried
//
// Rows lie from the page end downwards: row 0 ends at the page size, row i > 0 where row i - 1
// starts (deleted rows keep their place in this chain). A start is valid when it is not inside
// the offset table (below 14 + 2n [10 + 2n]) and not above the page size.
#pragma once

#include "DataPage.h"
#include "PageScanner.h"

#include <algorithm>
#include <cstdint>

namespace mdb {

// Flags of a row offset entry as Access writes them: a deleted row carries 0x4000 with 0x8000;
// a row that grew out of its page leaves in its place a short row holding only a pointer to
// where its data went (4 bytes, sometimes followed by stale bytes of the old row), flagged
// 0x4000 alone, while the moved data carries 0x8000 alone and is read as a row of its own.
inline constexpr uint16_t kRowMovedDataFlag = 0x8000;

// Whether an entry's flags mark such a pointer row: it holds no row data, so it is never
// decoded or matched, not even when deleted rows are recovered.
constexpr bool IsOverflowPointerRow(uint16_t flags)
{
    return (flags & (kRowDeletedFlag | kRowMovedDataFlag)) == kRowDeletedFlag;
}

// Whether a row count is one a page may hold (1..2041 [1..1019]).
bool IsAcceptedRowCount(const JetFormat &format, uint16_t rowCount);

// Calls visit(RowBytes row, uint16_t flags) for each row of the page whose entry can be read
// and whose extent is valid and not empty, in ascending row index, with the row's bytes (in the
// page) and its entry's flag bits (0xE000). The page's row count must already be accepted by
// the caller. visit returns false to stop. (A template: it runs for every row of a group.)
template <typename Visit>
void ForEachRowOfPage(const CPageScanner &reader, const CDataPage &page, Visit &&visit)
{
    const JetFormat &format = reader.Format();
    const uint32_t rowCount = page.RowCount();
    const std::span<const uint8_t> bytes = page.Bytes();
    // The entries that lie in the bytes the page holds; those after them cannot be read.
    const std::size_t entryBytes = bytes.size() > format.dataHeaderSize ? bytes.size() - format.dataHeaderSize : 0;
    const uint32_t readable = static_cast<uint32_t>(std::min<std::size_t>(rowCount, entryBytes / 2));
    const uint32_t tableEnd = format.dataHeaderSize + JetFormat::kRowOffsetEntrySize * rowCount;
    // Row 0 ends at the page's end, every later row where the row before it starts, when that
    // row's start is a valid one.
    uint32_t end = format.pageSize;
    bool endValid = true;
    for (uint32_t i = 0; i < readable; ++i) {
        const uint16_t entry = engine::ReadU16Le(bytes.data() + format.dataHeaderSize + JetFormat::kRowOffsetEntrySize * i);
        const uint32_t start = entry & kRowOffsetMask;
        const bool startValid = start >= tableEnd && start <= format.pageSize;
        if (startValid && endValid && end >= start) {
            const RowBytes row = page.RowBytesOf(start, end);
            if (!row.empty() && !visit(row, static_cast<uint16_t>(entry & kRowFlagsMask)))
                return;
        }
        end = start;
        endValid = startValid;
    }
}

} // namespace mdb
