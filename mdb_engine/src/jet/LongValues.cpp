// Long values (Memo and OLE object): the 12-byte reference a row keeps and the rows it leads to.
//
// Reference (the column's first bytes, little-endian):
//   OFFSET  SIZE  DESCRIPTION
//   0       4     bits 0-29 total length L; bit 31 the data follows inline (also with bit 30);
//                 bit 30 the data fills one row; both clear: a chain of rows
//   4       4     long-value pointer: bits 8-31 page number, bits 0-7 row index
//   8       4     not used
//   12      ...   inline data (inline form)
//
// Chain row: a 4-byte pointer to the next row (0 ends the chain), then data. The value is the
// data of the rows in chain order, cut to L.
#include "File64Ex.h"
#include "JetReaders.h"
#include "LittleEndian.h"
#include "PagePlace.h"

#include <algorithm>
#include <unordered_set>

namespace mdb {

namespace {

constexpr std::size_t kReferenceSize = 12;
constexpr uint32_t kInlineFlag = 0x80000000u;
constexpr uint32_t kOneRowFlag = 0x40000000u;
constexpr uint32_t kLengthMask = 0x3FFFFFFFu;
constexpr std::size_t kChainPointerSize = 4;

} // namespace

uint32_t CPageScanner::ReadLongValueRow(uint32_t pointer, ByteArray &row, int &deleted)
{
    // The row's page where the scan found it: after an insertion it stands past its place.
    uint64_t pageOffset = PageOffset(pointer >> 8);
    if (const CPageGroup *longValuePages = m_pages.FindGroup(PageOffset(kLongValueOwner)))
        pageOffset = FoundPageAt(longValuePages->entries, pageOffset, m_format.pageSize);
    return ReadRowOfPage(pageOffset, static_cast<uint16_t>(pointer & 0xFFu), row, deleted);
}

ByteArray CPageScanner::AssembleLongValue(std::span<const uint8_t> columnBytes)
{
    ByteArray value;
    if (columnBytes.size() < kReferenceSize)
        return value;
    const uint32_t header = engine::ReadU32Le(columnBytes.data());
    const uint32_t length = header & kLengthMask;
    uint32_t pointer = engine::ReadU32Le(columnBytes.data() + 4);
    int deleted = 0;

    if ((header & kInlineFlag) != 0) {
        value.assign(columnBytes.begin() + kReferenceSize, columnBytes.end());
    } else if ((header & kOneRowFlag) != 0) {
        if (pointer != 0)
            ReadLongValueRow(pointer, value, deleted);
    } else {
        // A value cannot hold more bytes than the file, whatever its length field says; and a
        // chain that leads back to one of its own rows ends there.
        const uint64_t limit = std::min<uint64_t>(length, m_source->GetLength());
        std::unordered_set<uint32_t> visited;
        ByteArray row; // one buffer for every row of the chain
        while (pointer != 0 && value.size() < limit && visited.insert(pointer).second) {
            if (ReadLongValueRow(pointer, row, deleted) < kChainPointerSize)
                break;
            pointer = engine::ReadU32Le(row.data());
            value.insert(value.end(), row.begin() + kChainPointerSize, row.end());
        }
    }
    if (value.size() > length)
        value.resize(length);
    return value;
}

std::string CPageScanner::ReadLongText(std::span<const uint8_t> columnBytes)
{
    return DecodeText(AssembleLongValue(columnBytes), 0);
}

} // namespace mdb
