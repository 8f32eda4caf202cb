/*
 * Builds a Jet table definition as one byte vector and splits it into linked pages for tests. The
 * offset methods chain into each other: each section starts where the one before ends, so name
 * offsets depend on the column count, real-index records follow the last column name, and End
 * closes the chain with the definition's size. Definition allocates End() zero bytes, writes the
 * header counts (each can be overridden) and then every record and name at those offsets. Pages
 * passes the bytes to SplitDefinition, and PlaceIn stores each resulting page in an image under
 * its chain page number.
 */
#include "JetTableDefWriter.h"

#include "JetDataPageWriter.h"
#include "TestText.h"

#include <algorithm>

namespace testsupport {
namespace {

// Each page starts with this header (type byte, a second byte, next-page u32 at 4), and the
// layout's header offsets count from the page start, so Definition subtracts it.
constexpr std::size_t kPageHeaderSize = 8;

// Offsets inside records (Jet 4, Jet 3).
struct RecordOffsets {
    // Field positions counted from the start of each record, not of the definition.
    std::size_t columnNumber, columnVarIndex, columnFlags, columnFixedOffset, columnLength;
    std::size_t indexSlots, indexFlags;
    std::size_t logicalNumber, logicalRealNumber, logicalKind;
};
// Field order follows the struct: for Jet 4 the column number sits 5 bytes into a column record
// and the logical kind 23 bytes into a logical-index record.
constexpr RecordOffsets kJet4Records{5, 7, 15, 21, 23, 4, 46, 4, 8, 23};
constexpr RecordOffsets kJet3Records{1, 3, 13, 14, 16, 0, 38, 0, 4, 19};

const RecordOffsets &RecordsOf(JetVersion version)
{
    return version == JetVersion::kJet4 ? kJet4Records : kJet3Records;
}

} // namespace

std::vector<uint8_t> JetTableDefWriter::EncodeName(const std::string &utf8) const
{
    // Jet 4 names become UTF-16LE, so the length field counts bytes: "ab" encodes as length 4 plus
    // 4 text bytes. Jet 3 copies the UTF-8 bytes unchanged.
    const std::vector<uint8_t> text =
        m_version == JetVersion::kJet4 ? Utf16Le(Utf8ToUtf16(utf8)) : std::vector<uint8_t>(utf8.begin(), utf8.end());
    const std::size_t lengthSize = Layout().nameLengthSize;
    std::vector<uint8_t> out(lengthSize + text.size(), 0);
    // A length above 65535 (or 255 for a one-byte field) wraps in the cast.
    if (lengthSize == 2)
        PutU16(out, 0, static_cast<uint16_t>(text.size()));
    else
        PutU8(out, 0, static_cast<uint8_t>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i)
        out[lengthSize + i] = text[i];
    return out;
}

std::size_t JetTableDefWriter::ColumnRecordOffset(std::size_t column) const
{
    // With the Jet 4 sizes listed in the header (header 55, real-index entry 12, column record 25)
    // and 2 real indexes, column 1 starts at 55 + 24 + 25 = 104.
    return Layout().definitionHeaderSize + Layout().realIndexEntrySize * realIndexes.size() +
           Layout().columnRecordSize * column;
}

std::size_t JetTableDefWriter::ColumnNameOffset(std::size_t column) const
{
    // The offset one past the last column record is where the names begin. A column index at or
    // past the list size gives the end of all names, which RealIndexRecordOffset uses.
    std::size_t at = ColumnRecordOffset(columns.size());
    for (std::size_t i = 0; i < column && i < columns.size(); ++i)
        at += EncodeName(columns[i].name).size();
    return at;
}

std::size_t JetTableDefWriter::RealIndexRecordOffset(std::size_t index) const
{
    // Real-index records follow the last column name.
    return ColumnNameOffset(columns.size()) + Layout().realIndexRecordSize * index;
}

std::size_t JetTableDefWriter::LogicalIndexRecordOffset(std::size_t index) const
{
    return RealIndexRecordOffset(realIndexes.size()) + Layout().logicalIndexRecordSize * index;
}

std::size_t JetTableDefWriter::LogicalNameOffset(std::size_t index) const
{
    // Logical-index names begin right after the last logical-index record; each earlier name adds
    // its encoded size.
    std::size_t at = LogicalIndexRecordOffset(logicalIndexes.size());
    for (std::size_t i = 0; i < index && i < logicalIndexes.size(); ++i)
        at += EncodeName(logicalIndexes[i].name).size();
    return at;
}

std::size_t JetTableDefWriter::End() const
{
    // The definition's size is the end of the last logical-index name.
    return LogicalNameOffset(logicalIndexes.size());
}

std::vector<uint8_t> JetTableDefWriter::Definition() const
{
    const JetLayout &layout = Layout();
    const RecordOffsets &records = RecordsOf(m_version);
    // Every byte not written below, including unused record fields, stays zero.
    std::vector<uint8_t> d(End(), 0);
    // Converts a page-relative header offset to a definition offset: the table type documented at
    // 32 in the definition is at 40 on the first page.
    auto header = [](uint32_t pageOffset) { return pageOffset - kPageHeaderSize; };

    // A column counts as variable-length when its 0x01 fixed-length flag is clear.
    const auto varColumns = static_cast<uint16_t>(
        std::count_if(columns.begin(), columns.end(), [](const JetColumnDef &c) { return (c.flags & 0x01) == 0; }));
    const auto columnTotal = static_cast<uint16_t>(columns.size());
    PutU32(d, 0, lengthField.value_or(static_cast<uint32_t>(d.size())));
    PutU8(d, header(layout.tableTypeOffset), tableType);
    // An explicit columnCount also becomes the maximum column count unless maxColumnCount is set
    // itself.
    PutU16(d, header(layout.maxColumnCountOffset), maxColumnCount.value_or(columnCount.value_or(columnTotal)));
    PutU16(d, header(layout.varColumnCountOffset), varColumnCount.value_or(varColumns));
    PutU16(d, header(layout.columnCountOffset), columnCount.value_or(columnTotal));
    PutU32(d, header(layout.logicalIndexCountOffset),
           logicalIndexCount.value_or(static_cast<uint32_t>(logicalIndexes.size())));
    PutU32(d, header(layout.realIndexCountOffset), realIndexCount.value_or(static_cast<uint32_t>(realIndexes.size())));

    for (std::size_t i = 0; i < columns.size(); ++i) {
        const JetColumnDef &c = columns[i];
        const std::size_t at = ColumnRecordOffset(i);
        PutU8(d, at, c.type);
        PutU16(d, at + records.columnNumber, c.number);
        PutU16(d, at + records.columnVarIndex, c.varIndex);
        PutU8(d, at + records.columnFlags, c.flags);
        PutU16(d, at + records.columnFixedOffset, c.fixedOffset);
        PutU16(d, at + records.columnLength, c.length);
        // Names go in the separate names section, not inside the column record.
        PutBytes(d, ColumnNameOffset(i), EncodeName(c.name));
    }
    for (std::size_t j = 0; j < realIndexes.size(); ++j) {
        const std::size_t at = RealIndexRecordOffset(j);
        // Each slot takes 3 bytes (u16 column, then u8 order), so slot 2 starts 6 bytes past
        // indexSlots. All 10 slots are written, and unused ones keep the default column 0xFFFF.
        for (std::size_t s = 0; s < realIndexes[j].slots.size(); ++s) {
            PutU16(d, at + records.indexSlots + 3 * s, realIndexes[j].slots[s].column);
            PutU8(d, at + records.indexSlots + 3 * s + 2, realIndexes[j].slots[s].order);
        }
        PutU8(d, at + records.indexFlags, realIndexes[j].flags);
    }
    for (std::size_t k = 0; k < logicalIndexes.size(); ++k) {
        const std::size_t at = LogicalIndexRecordOffset(k);
        PutU32(d, at + records.logicalNumber, logicalIndexes[k].number);
        PutU32(d, at + records.logicalRealNumber, logicalIndexes[k].number);
        PutU8(d, at + records.logicalKind, logicalIndexes[k].kind);
        PutBytes(d, LogicalNameOffset(k), EncodeName(logicalIndexes[k].name));
    }
    return d;
}

std::size_t JetTableDefWriter::PagesNeeded() const
{
    const std::size_t body = Layout().pageSize - kPageHeaderSize;
    // Ceiling division with at least one page: with a 2048-byte page the body is 2040, so an End
    // of 2041 needs 2 pages and an End of 0 still needs 1.
    return std::max<std::size_t>(1, (End() + body - 1) / body);
}

std::vector<std::vector<uint8_t>> SplitDefinition(JetVersion version, const std::vector<uint8_t> &definition,
                                                  const std::vector<uint32_t> &chain, uint8_t pageType,
                                                  std::optional<uint32_t> loopTo)
{
    const std::size_t pageSize = LayoutOf(version).pageSize;
    const std::size_t body = pageSize - kPageHeaderSize;
    std::vector<std::vector<uint8_t>> pages;
    // Exactly one page per chain entry, whatever the definition's size: extra entries get an
    // all-zero body, and bytes beyond the last page are not written anywhere.
    for (std::size_t i = 0; i < chain.size(); ++i) {
        std::vector<uint8_t> page(pageSize, 0);
        PutU8(page, 0, pageType);
        PutU8(page, 1, 1);
        const bool last = i + 1 == chain.size();
        // The last page links to loopTo when it is set, which lets a test build a cycle, and to 0
        // otherwise.
        PutU32(page, 4, last ? loopTo.value_or(0) : chain[i + 1]);
        // Clipping both ends to the definition's size keeps the copy in range for pages past the
        // data.
        const std::size_t from = std::min(definition.size(), i * body);
        const std::size_t to = std::min(definition.size(), from + body);
        std::copy(definition.begin() + static_cast<std::ptrdiff_t>(from),
                  definition.begin() + static_cast<std::ptrdiff_t>(to),
                  page.begin() + static_cast<std::ptrdiff_t>(kPageHeaderSize));
        pages.push_back(std::move(page));
    }
    return pages;
}

std::vector<std::vector<uint8_t>> JetTableDefWriter::Pages(const std::vector<uint32_t> &chain,
                                                           std::optional<uint32_t> loopTo) const
{
    // The definition is rebuilt on each call, so later edits to the lists show up in the pages.
    return SplitDefinition(m_version, Definition(), chain, pageType, loopTo);
}

void JetTableDefWriter::PlaceIn(JetFileImage &image, const std::vector<uint32_t> &chain,
                                std::optional<uint32_t> loopTo) const
{
    const auto pages = Pages(chain, loopTo);
    // Pages returns one page per chain entry, so chain[i] is in range.
    for (std::size_t i = 0; i < pages.size(); ++i)
        image.SetPage(chain[i], pages[i]);
}

} // namespace testsupport
