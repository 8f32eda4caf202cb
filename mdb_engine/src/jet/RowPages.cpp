#include "RowPages.h"

namespace mdb {

bool IsAcceptedRowCount(const JetFormat &format, uint16_t rowCount)
{
    return rowCount >= 1 && rowCount <= format.maxRowCount;
}

void ForEachRowOfPage(const CPageScanner &reader, const CDataPage &page,
                      const std::function<bool(RowBytes, uint16_t)> &visit)
{
    const uint16_t rowCount = page.RowCount();
    for (uint32_t i = 0; i < rowCount; ++i) {
        const auto index = static_cast<uint16_t>(i);
        uint16_t entry = 0;
        if (!page.Entry(index, entry))
            continue;
        const auto start = static_cast<uint16_t>(entry & kRowOffsetMask);
        if (!reader.IsRowOffsetValid(page.Header(), start))
            continue;
        auto end = static_cast<uint16_t>(reader.Format().pageSize);
        uint16_t previousFlags = 0;
        if (index > 0 && !reader.RowEndOf(page, static_cast<uint16_t>(index - 1), end, previousFlags))
            continue;
        const RowBytes row = page.RowBytesOf(start, end);
        if (end < start || row.empty())
            continue;
        if (!visit(row, static_cast<uint16_t>(entry & kRowFlagsMask)))
            return;
    }
}

} // namespace mdb
