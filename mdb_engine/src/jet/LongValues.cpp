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
//
// What the one-row and chain forms gather is charged to the run's long-value budget
// (LongValueBudget.h); a Memo that the budget cuts ends in "(Truncated...)".
#include "File64Ex.h"
#include "JetReaders.h"
#include "LittleEndian.h"
#include "LongValueBudget.h"
#include "MdbEngine.h"
#include "MrvStrings.h"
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

ByteArray CPageScanner::AssembleLongValue(std::span<const uint8_t> columnBytes, bool *cutByBudget)
{
    ByteArray value;
    if (cutByBudget)
        *cutByBudget = false;
    if (columnBytes.size() < kReferenceSize)
        return value;
    const uint32_t header = engine::ReadU32Le(columnBytes.data());
    const uint32_t length = header & kLengthMask;
    uint32_t pointer = engine::ReadU32Le(columnBytes.data() + 4);

    if ((header & kInlineFlag) != 0) {
        // Bytes of the row itself: the budget does not count them.
        value.assign(columnBytes.begin() + kReferenceSize, columnBytes.end());
        if (value.size() > length)
            value.resize(length);
        return value;
    }
    // A value cannot hold more bytes than the file, whatever its length field says; the run's
    // budget (LongValueBudget.h) bounds what all values together gather.
    CLongValueBudget *budget = m_engine ? &m_engine->LongValues() : nullptr;
    const uint64_t wanted = std::min<uint64_t>(length, m_source->GetLength());
    const uint64_t allowed = budget ? budget->Allowance(wanted) : wanted;
    bool cut = false;
    if (pointer != 0 && wanted > 0 && allowed == 0) {
        cut = true; // the budget is spent: nothing more is read
    } else {
        GatherLongValue(header, pointer, allowed < wanted ? allowed + 1 : wanted, value);
        if (value.size() > length)
            value.resize(length);
        // One byte past the allowance tells a value the budget cuts from one that fits it.
        if (value.size() > allowed) {
            value.resize(static_cast<std::size_t>(allowed));
            cut = true;
        }
    }
    if (budget)
        budget->Charge(value.size(), cut);
    if (cutByBudget)
        *cutByBudget = cut;
    return value;
}

void CPageScanner::GatherLongValue(uint32_t header, uint32_t pointer, uint64_t limit, ByteArray &value)
{
    int deleted = 0;
    if ((header & kOneRowFlag) != 0) {
        if (pointer != 0)
            ReadLongValueRow(pointer, value, deleted);
        return;
    }
    // A chain that leads back to one of its own rows ends there.
    std::unordered_set<uint32_t> visited;
    ByteArray row; // one buffer for every row of the chain
    while (pointer != 0 && value.size() < limit && visited.insert(pointer).second) {
        if (ReadLongValueRow(pointer, row, deleted) < kChainPointerSize)
            break;
        pointer = engine::ReadU32Le(row.data());
        value.insert(value.end(), row.begin() + kChainPointerSize, row.end());
    }
}

std::string CPageScanner::ReadLongText(std::span<const uint8_t> columnBytes)
{
    bool cut = false;
    std::string text = DecodeText(AssembleLongValue(columnBytes, &cut), 0);
    if (cut)
        text += LoadMrvString(IDS_TRUNCATED);
    return text;
}

} // namespace mdb
