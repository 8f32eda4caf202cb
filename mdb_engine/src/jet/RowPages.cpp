#include "RowPages.h"

#include "File64Ex.h"

#include <limits>

namespace mdb {

namespace {

// Reads count bytes at a file offset; offsets past the 63-bit range read nothing.
uint32_t ReadAt(engine::CFile64Ex &file, uint64_t offset, void *buffer, uint32_t count)
{
    if (offset > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return 0;
    file.Seek(static_cast<int64_t>(offset), engine::CFile64::begin);
    return file.Read(buffer, count);
}

} // namespace

bool ReadDataPageHeader(CPageScanner &reader, uint64_t pageOffset, DataPageHeader &header)
{
    header.fill(0);
    const uint32_t size = reader.Format().dataHeaderSize;
    return ReadAt(*reader.Source(), pageOffset, header.data(), size) == size;
}

uint16_t HeaderRowCount(const JetFormat &format, const DataPageHeader &header)
{
    const uint32_t at = format.rowCountOffset;
    return static_cast<uint16_t>(header[at] | (header[at + 1] << 8));
}

bool IsAcceptedRowCount(const JetFormat &format, uint16_t rowCount)
{
    return rowCount >= 1 && rowCount <= format.maxRowCount;
}

bool ReadRowEntry(CPageScanner &reader, uint64_t pageOffset, uint16_t rowIndex, uint16_t &entry)
{
    uint8_t bytes[2] = {0, 0};
    const uint64_t at = pageOffset + reader.Format().dataHeaderSize + 2ull * rowIndex;
    if (ReadAt(*reader.Source(), at, bytes, 2) != 2)
        return false;
    entry = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

bool ReadRowBytes(CPageScanner &reader, uint64_t pageOffset, uint16_t start, uint16_t end, ByteArray &row)
{
    row.resize(end > start ? end - start : 0u);
    const uint32_t got = row.empty() ? 0 : ReadAt(*reader.Source(), pageOffset + start, row.data(),
                                                    static_cast<uint32_t>(row.size()));
    row.resize(got); // the buffer holds the bytes actually read
    return got != 0;
}

void ForEachRowOfPage(CPageScanner &reader, const PageEntry &page, const DataPageHeader &header,
                      ByteArray &row, const std::function<bool(const ByteArray &, uint16_t)> &visit)
{
    const uint16_t rowCount = HeaderRowCount(reader.Format(), header);
    for (uint32_t i = 0; i < rowCount; ++i) {
        const auto index = static_cast<uint16_t>(i);
        uint16_t entry = 0;
        if (!ReadRowEntry(reader, page.offset, index, entry))
            continue;
        const auto start = static_cast<uint16_t>(entry & kRowOffsetMask);
        if (!reader.IsRowOffsetValid(header.data(), start))
            continue;
        uint16_t end = static_cast<uint16_t>(reader.Format().pageSize);
        uint16_t previousFlags = 0;
        if (index > 0 && !reader.GetRowEnd(page, header.data(), static_cast<uint16_t>(index - 1), end, previousFlags))
            continue;
        if (end < start || !ReadRowBytes(reader, page.offset, start, end, row))
            continue;
        if (!visit(row, static_cast<uint16_t>(entry & kRowFlagsMask)))
            return;
    }
}

} // namespace mdb
