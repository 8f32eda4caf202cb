// Reading the rows of data pages: the rows of a page group into report cells, and single rows
// addressed by page and row index (long values).
#include "EngineHelpers.h"
#include "LittleEndian.h"
#include "MdbEngine.h"
#include "MrvStrings.h"
#include "PageScanner.h"
#include "RowPages.h"
#include "RunMemory.h"

namespace mdb {

bool CPageScanner::IsRowOffsetValid(const uint8_t *pageHeader, uint16_t start) const
{
    // The row count is read from the header given, which may be another copy than the page the
    // start came from.
    const uint32_t rowCount = engine::ReadU16Le(pageHeader + m_format.rowCountOffset);
    const uint32_t tableEnd = m_format.dataHeaderSize + 2 * rowCount;
    // With a 14-byte header and 3 rows the offset table ends at 20, so a start of 18 is rejected;
    // a start equal to the page size is accepted and gives an empty row.
    return start >= tableEnd && start <= m_format.pageSize;
}

bool CPageScanner::RowEndOf(const CDataPage &page, uint16_t rowIndex, uint16_t &end, uint16_t &flags) const
{
    return RowEndFrom(page, page.Header(), rowIndex, end, flags);
}

// The end returned is the start of row rowIndex, which is where row rowIndex + 1 ends;
// ReadRowOfPage asks for rowIndex - 1 to bound a row.
bool CPageScanner::RowEndFrom(const CDataPage &page, const uint8_t *pageHeader, uint16_t rowIndex, uint16_t &end,
                              uint16_t &flags) const
{
    const uint32_t rowCount = engine::ReadU16Le(pageHeader + m_format.rowCountOffset);
    if (rowIndex >= rowCount)
        return false;
    uint16_t entry = 0;
    if (!page.Entry(rowIndex, entry))
        return false;
    const auto start = static_cast<uint16_t>(entry & kRowOffsetMask);
    if (!IsRowOffsetValid(pageHeader, start))
        return false;
    end = start;
    flags = static_cast<uint16_t>(entry & kRowFlagsMask);
    return true;
}

bool CPageScanner::GetRowEnd(const PageEntry &page, const uint8_t *pageHeader, uint16_t rowIndex, uint16_t &end,
                             uint16_t &flags)
{
    CDataPage bytes;
    // Loads the page from the source on every call, without the long-value page cache.
    bytes.Load(*m_source, m_format, page.offset, m_knownEnd);
    return RowEndFrom(bytes, pageHeader, rowIndex, end, flags);
}

uint32_t CPageScanner::ReadRowOfPage(const uint64_t &pageOffset, uint16_t rowIndex, ByteArray &row, int &deleted)
{
    // Cleared first, so every failure before the copy returns 0 with an empty row.
    row.clear();
    // Long-value rows are fetched through their own page cache, since chains of long values
    // revisit the same pages.
    const CDataPage *page = m_longValuePages.Get(*m_source, m_format, pageOffset, m_knownEnd);
    if (!page || !IsAcceptedRowCount(m_format, page->RowCount()) || rowIndex >= page->RowCount())
        return 0;
    uint16_t entry = 0;
    if (!page->Entry(rowIndex, entry))
        return 0;
    const auto start = static_cast<uint16_t>(entry & kRowOffsetMask);
    if (!IsRowOffsetValid(page->Header(), start))
        return 0;
    // Row 0 ends at the page size; a later row ends where the row before it starts: if row 1
    // starts at 3900 and row 2 at 3850, row 2 is 50 bytes.
    auto end = static_cast<uint16_t>(m_format.pageSize);
    uint16_t previousFlags = 0;
    // A previous entry that is unreadable or invalid leaves this row without an end, so it is not
    // read.
    if (rowIndex > 0 && !RowEndOf(*page, static_cast<uint16_t>(rowIndex - 1), end, previousFlags))
        return 0;
    // Written only once both entries are read, so earlier failures leave deleted unchanged.
    deleted = (entry & kRowDeletedFlag) != 0 ? 1 : 0;
    if (end < start || !page->CopyRow(start, end, row))
        return 0;
    return static_cast<uint32_t>(row.size());
}

uint32_t CPageScanner::ReadRows(CTableSchema &schema, CPageGroup *group, CDaoRecordset *recordset)
{
    // Counts only the rows DecodeRow accepted, not every row visited.
    uint32_t decoded = 0;
    // A null group or one already done reads nothing, yet still logs a count of 0 below.
    if (group != nullptr && !group->done) {
        const bool readDeleted = m_engine->Options().m_recoverDeletedRecords != 0;
        for (const std::unique_ptr<PageEntry> &page : group->entries) {
            // Cancel is tested once per page, so a page already started is read to its end.
            if (m_engine->QueryCancel() != 0)
                break;
            if (!page)
                continue;
            const CDataPage *bytes = GroupPage(*group, page->offset);
            // Pages that cannot be loaded or whose row count is out of range are skipped, not
            // fatal.
            if (!bytes || !IsAcceptedRowCount(m_format, bytes->RowCount()))
                continue;
            ForEachRowOfPage(*this, *bytes, [&](RowBytes rowBytes, uint16_t flags) {
                // Overflow pointer rows carry the deleted flag, so they are skipped even when
                // deleted rows are recovered; moved data with 0x8000 alone is decoded as a normal
                // row.
                if ((flags & kRowDeletedFlag) != 0 && (!readDeleted || IsOverflowPointerRow(flags)))
                    return true;
                if (DecodeRow(schema, rowBytes, recordset))
                    ++decoded;
                // A cell a decoder left empty for want of memory is no recovered value: the
                // run ends here as out of memory.
                engine::ThrowIfMemoryRanOut();
                return true;
            });
        }
        // The group is marked done even after a cancel, so it is never read a second time.
        group->done = true;
    }
    // The log line reports this group's count, which is also the return value.
    m_engine->SendText(CB_LOG_LINE, engine::FormatText(LoadMrvString(IDS_ADD_RECORDS), static_cast<unsigned long>(decoded)));
    return decoded;
}

} // namespace mdb
