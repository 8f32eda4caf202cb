// ParseTableDef: a table definition, assembled from its chain of pages, into a schema.
//
// Assembled definition (Jet 4 offsets; Jet 3 in brackets). The definition is the concatenation
// of the bodies (page bytes 8 to the end) of its chain; offsets are 8 less than on the first page.
//   OFFSET              SIZE            DESCRIPTION
//   0                   55 [35]         header
//   32 [12]             1               table type
//   37 [17]             2               column count C
//   39 [19]             4               logical index count L
//   43 [23]             4               real index count R
//   55 [35]             12R [8R]        real-index entries (skipped)
//   55 + 12R            25C [18C]       column records
//   then                C names         2-byte byte length + UCS-2 [1-byte length + ANSI]
//   P                   52R [39R]       real-index records
//   P + 52R             28L [20L]       logical-index records
//   P + 52R + 28L       L names
// P is where reading the names ended: with damaged names it is not where the records would be.
#include "ByteReader.h"
#include "File64Ex.h"
#include "JetColumn.h"
#include "JetIndex.h"
#include "MdbEngine.h"
#include "ObjectNames.h"
#include "PagePlace.h"
#include "PageScanner.h"
#include "TableSchema.h"
#include "LittleEndian.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>

namespace mdb {
namespace {

// A header field by its offset on the first page.
const uint8_t *HeaderField(const uint8_t *header, uint32_t pageOffset)
{
    return header + (pageOffset - JetFormat::kPageHeaderSize);
}

struct DefinitionCounts {
    uint32_t columns = 0;
    uint32_t realIndexes = 0;
    uint32_t logicalIndexes = 0;
};

// Reads a record of size bytes at position; false when the definition ends before it does.
bool ReadRecord(CByteReader &definition, uint64_t position, uint8_t *record, uint32_t size)
{
    definition.Seek(position);
    return definition.Read(record, size) == size;
}

// Whether a definition page may begin at offset: its type byte, and the second byte, which is
// 1 on every Jet page. Two bytes rather than one, because a candidate that is no page start is
// the tail of the page before it.
bool IsDefinitionPageAt(engine::CFile64Ex &source, uint64_t offset)
{
    uint8_t head[2] = {};
    source.Seek(static_cast<int64_t>(offset) + JetFormat::kPageTypeOffset, engine::CFile64::begin);
    return source.Read(head, sizeof head) == sizeof head && head[0] == kTableDefPageType && head[1] == 1;
}

// Where the next page of a chain stands. A first page found past its place (bytes were
// inserted before it) has the rest of its chain shifted as far, so that shifted place comes
// first: a type byte of 2 at the bare place may be any byte of the page before. Else the bare
// place, else the place shifted as the found definitions nearest before it are (a chain whose
// first page stands before the insertion and its further pages behind it).
uint64_t NextChainPage(engine::CFile64Ex &source, const JetFormat &format, const CFoundPages &pages, uint32_t next,
                       uint64_t firstShift)
{
    const uint64_t place = static_cast<uint64_t>(next) * format.pageSize;
    if (firstShift != 0 && IsDefinitionPageAt(source, place + firstShift))
        return place + firstShift;
    if (IsDefinitionPageAt(source, place))
        return place;
    const uint64_t shift = ShiftBefore(pages.TableDefs(), place, format.pageSize);
    if (shift != 0 && IsDefinitionPageAt(source, place + shift))
        return place + shift;
    return place;
}

// The most bytes of a definition that are assembled. The largest definition Jet writes holds
// 255 columns and fewer than 255 real and 255 logical indexes, with names of at most 64
// characters: under 96 KiB in Jet 4 (25 + 130 bytes a column, 12 + 52 + 28 + 130 an index, and
// the header), under 54 KiB in Jet 3. A chain read further holds nothing of a definition, and a
// crafted file whose chain pages are also first pages would have each of them assembled with
// the whole rest of the chain: this bounds the work of a parse to 65 [129] pages.
constexpr std::size_t kMostDefinitionBytes = 256 * 1024;

// The bodies of the definition's pages in chain order. The chain ends at a next-page field of
// 0, at a page whose header lies beyond the end of the file, at a page already read (damaged
// chains loop) or once kMostDefinitionBytes are assembled. So the definition holds at most one
// body per page of the file. The stop query is asked before each page, as a scan asks it before
// each offset; a stop gives nothing (not even an empty definition).
std::optional<std::vector<uint8_t>> AssembleDefinition(CMdbEngine *run, engine::CFile64Ex &source,
                                                       const JetFormat &format, const CFoundPages &pages,
                                                       uint64_t offset)
{
    std::vector<uint8_t> definition;
    std::unordered_set<uint64_t> visited;
    const uint64_t firstShift = offset % format.pageSize;
    uint64_t current = offset;
    while (definition.size() < kMostDefinitionBytes && visited.insert(current).second) {
        if (run && run->QueryCancel() != 0)
            return std::nullopt;
        uint8_t pageHeader[JetFormat::kPageHeaderSize];
        source.Seek(static_cast<int64_t>(current), engine::CFile64::begin);
        if (source.Read(pageHeader, sizeof pageHeader) < sizeof pageHeader)
            break;
        // A body cut short by the end of the file is kept; its missing bytes stay zero.
        const std::size_t bodyStart = definition.size();
        definition.resize(bodyStart + format.definitionBodySize, 0);
        source.Read(definition.data() + bodyStart, format.definitionBodySize);
        const uint32_t next = engine::ReadU32Le(pageHeader + JetFormat::kNextPageOffset);
        if (next == 0)
            break;
        current = NextChainPage(source, format, pages, next, firstShift);
    }
    return definition;
}

// Column records in order, until the first one of a type Jet does not have or with a number
// already read: damage ends the section, and what was read before it stays.
void ReadColumns(const JetFormat &format, CByteReader &definition, uint64_t firstColumn, uint32_t count,
                 ColumnList &columns)
{
    columns.clear();
    std::vector<uint16_t> numbers;
    bool autonumberTaken = false;
    bool guidTaken = false;
    std::vector<uint8_t> record(format.columnRecordSize);
    for (uint32_t i = 0; i < count; ++i) {
        if (!ReadRecord(definition, firstColumn + uint64_t{format.columnRecordSize} * i, record.data(),
                        format.columnRecordSize))
            break;
        auto column = std::make_unique<CJetColumn>();
        column->Parse(format, record.data());
        if (!IsAcceptedColumnType(column->m_type) ||
            std::find(numbers.begin(), numbers.end(), column->m_number) != numbers.end())
            break;
        numbers.push_back(column->m_number);
        // A table has one autonumber column and one automatic GUID: the first keeps its flag.
        if (column->m_autonumber && std::exchange(autonumberTaken, true))
            column->m_autonumber = 0;
        if (column->m_guid && std::exchange(guidTaken, true))
            column->m_guid = 0;
        columns.push_back(std::move(column));
    }
}

// Real indexes, each with a generated name, then the logical indexes that type and name them.
// A logical index names the real index at its real-index number; several logical indexes may
// share one real index (a foreign key on the columns of the primary key or of another index).
// Counts are damaged as often as anything else, so each loop also ends where the definition ends.
void ReadIndexes(CPageScanner &reader, CByteReader &definition, uint32_t realCount, uint32_t logicalCount,
                 IndexList &indexes)
{
    const JetFormat &format = reader.Format();
    const uint64_t realStart = definition.GetPosition();
    std::vector<uint8_t> record(std::max(format.realIndexRecordSize, format.logicalIndexRecordSize));
    for (uint32_t j = 0; j < realCount; ++j) {
        if (!ReadRecord(definition, realStart + uint64_t{format.realIndexRecordSize} * j, record.data(),
                        format.realIndexRecordSize))
            break;
        auto index = std::make_unique<CJetIndex>();
        index->Parse(format, record.data());
        index->m_name = MakeIndexName();
        indexes.push_back(std::move(index));
    }

    // Which logical index gives each real index its kind and name: the first that is not a
    // foreign key, else the first foreign key. (A foreign key that took a shared real index
    // would hide the primary key or the ordinary index the table also has on those columns.)
    struct Claim {
        std::size_t logical;
        bool foreignKey;
    };
    std::vector<std::optional<Claim>> claims(indexes.size());
    const uint64_t logicalStart = realStart + uint64_t{format.realIndexRecordSize} * realCount;
    std::vector<std::optional<uint32_t>> named; // per logical record read: the real index it names
    std::unordered_set<uint32_t> seen;          // logical numbers: a repeated one is damage
    for (uint32_t k = 0; k < logicalCount; ++k) {
        if (!ReadRecord(definition, logicalStart + uint64_t{format.logicalIndexRecordSize} * k, record.data(),
                        format.logicalIndexRecordSize))
            break;
        if (!seen.insert(engine::ReadU32Le(record.data() + format.logicalIndexNumberOffset)).second)
            break;
        named.emplace_back();
        const uint32_t real = engine::ReadU32Le(record.data() + format.logicalIndexRealNumberOffset);
        if (real >= indexes.size())
            continue; // names nothing: its name is read and dropped
        const bool foreignKey = CJetIndex::IsForeignKeyRecord(format, record.data());
        std::optional<Claim> &claim = claims[real];
        if (claim && (foreignKey || !claim->foreignKey))
            continue;
        if (claim)
            named[claim->logical].reset();
        claim = Claim{named.size() - 1, foreignKey};
        indexes[real]->SetType(format, record.data());
        named.back() = real;
    }

    definition.Seek(logicalStart + uint64_t{format.logicalIndexRecordSize} * logicalCount);
    for (const std::optional<uint32_t> &real : named) {
        const std::string name = reader.ReadName(definition);
        if (real)
            indexes[*real]->m_name = SanitizeIndexName(name);
    }

    bool primaryTaken = false;
    for (auto &index : indexes)
        if (index->m_primary && std::exchange(primaryTaken, true))
            index->m_primary = 0;
}

} // namespace

namespace {

// The definition's header counts and columns (as ReadColumns reads them), from the assembled
// definition; false when the header is short or its counts are impossible.
bool ReadHeaderAndColumns(const JetFormat &format, CByteReader &definition, DefinitionCounts &counts,
                          uint64_t &firstColumn, ColumnList &columns)
{
    std::array<uint8_t, kJet4Format.definitionHeaderSize> header{};
    static_assert(kJet3Format.definitionHeaderSize <= header.size());
    if (definition.Read(header.data(), format.definitionHeaderSize) < format.definitionHeaderSize)
        return false;
    counts.columns = engine::ReadU16Le(HeaderField(header.data(), format.columnCountOffset));
    counts.realIndexes = engine::ReadU32Le(HeaderField(header.data(), format.realIndexCountOffset));
    counts.logicalIndexes = engine::ReadU32Le(HeaderField(header.data(), format.logicalIndexCountOffset));
    if (counts.columns == 0 || counts.columns > JetFormat::kMaxColumnCount ||
        counts.realIndexes > JetFormat::kMaxColumnCount)
        return false;
    firstColumn = format.definitionHeaderSize + uint64_t{format.realIndexEntrySize} * counts.realIndexes;
    ReadColumns(format, definition, firstColumn, counts.columns, columns);
    return true;
}

void SortByNumber(ColumnList &columns)
{
    std::stable_sort(columns.begin(), columns.end(), [](const auto &a, const auto &b) { return a->m_number < b->m_number; });
}

} // namespace

bool CPageScanner::ParseTableDef(uint64_t offset, CTableSchema &schema)
{
    const std::optional<std::vector<uint8_t>> bytes = AssembleDefinition(m_engine, *m_source, m_format, m_pages, offset);
    if (!bytes || bytes->empty())
        return false;
    CByteReader definition(*bytes);
    DefinitionCounts counts;
    uint64_t firstColumn = 0;
    ColumnList columns;
    if (!ReadHeaderAndColumns(m_format, definition, counts, firstColumn, columns))
        return false;
    schema.m_columns = std::move(columns);

    // Names follow the records as the header counts them; only accepted columns take one.
    definition.Seek(firstColumn + uint64_t{m_format.columnRecordSize} * counts.columns);
    for (auto &column : schema.m_columns)
        column->m_name = SanitizeFieldName(ReadName(definition));
    SortByNumber(schema.m_columns);

    schema.m_indexes.clear();
    if (m_engine && m_engine->Options().m_recoverIndexes)
        ReadIndexes(*this, definition, counts.realIndexes, counts.logicalIndexes, schema.m_indexes);
    return !schema.m_columns.empty();
}

CPageScanner::LayoutRead CPageScanner::ParseColumnLayout(uint64_t offset, ColumnList &columns)
{
    columns.clear();
    const std::optional<std::vector<uint8_t>> bytes = AssembleDefinition(m_engine, *m_source, m_format, m_pages, offset);
    if (!bytes)
        return LayoutRead::kStopped;
    if (bytes->empty())
        return LayoutRead::kNoColumns;
    CByteReader definition(*bytes);
    DefinitionCounts counts;
    uint64_t firstColumn = 0;
    if (!ReadHeaderAndColumns(m_format, definition, counts, firstColumn, columns))
        return LayoutRead::kNoColumns;
    SortByNumber(columns);
    return columns.empty() ? LayoutRead::kNoColumns : LayoutRead::kColumns;
}

} // namespace mdb
