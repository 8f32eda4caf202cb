/*
 * Turns the tables, catalog rows and long values a test registers into a JetFileImage. When long
 * values exist, Build runs Lay twice: the first pass only finds where the table pages end, so that
 * LongValuePage can aim references at the chain pages PlaceLongValues appends last. Within Lay,
 * PlaceTable numbers definition and data pages from the shared counter m_nextPage and records them
 * in m_definitionPages and m_dataPages. The catalog rows need those numbers, so a dry run on a
 * scratch image fixes them before the catalog itself is written. Row bytes come from ColumnDefs
 * and EncodeRow, which encode each cell by its column type.
 */
#include "JetDatabaseBuilder.h"

#include "JetDataPageWriter.h"
#include "JetTableDefWriter.h"
#include "TestText.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace testsupport {
namespace {

// IsFixed treats every code other than the four variable ones as fixed, so an unknown type code
// reaches FixedSize and throws there.
constexpr uint8_t kBoolean = 1, kByte = 2, kInteger = 3, kLong = 4, kDouble = 7, kBinary = 9, kText = 10,
                  kOleObject = 11, kMemo = 12;
// Bit 0x01 is what EncodeRow tests to tell a fixed column from a variable one.
constexpr uint8_t kFixedFlags = 0x03;    // fixed length, can be null
constexpr uint8_t kVariableFlags = 0x02; // can be null
// ORed with a definition page number to make a catalog row's Id, so page 5 gives 0x0F000005.
constexpr uint32_t kCatalogIdHighByte = 0x0F000000;

bool IsFixed(uint8_t type) { return type != kText && type != kBinary && type != kMemo && type != kOleObject; }
bool IsLongValue(uint8_t type) { return type == kMemo || type == kOleObject; }

// Flag word of a long-value reference whose data follows in the row itself; LongValueCell passes 0
// instead for a reference to a chain.
constexpr uint32_t kInlineLongValue = 0x80000000u;

// Data bytes of one chain row: its page holds the header, one offset entry and the row, whose
// first 4 bytes point to the next row.
std::size_t ChainRowData(JetVersion version)
{
    const JetLayout &layout = LayoutOf(version);
    // Page size less the data header, the 2-byte offset entry and the 4-byte next pointer: 4096 -
    // 14 - 2 - 4 = 4076 bytes in Jet 4, and 2048 - 10 - 2 - 4 = 2032 in Jet 3.
    return layout.pageSize - layout.dataHeaderSize - 2 - 4;
}

uint16_t FixedSize(uint8_t type)
{
    switch (type) {
    case kBoolean: return 0; // the null bitmap holds the value
    case kByte: return 1;
    case kInteger: return 2;
    case kLong: return 4;
    case kDouble: return 8;
    // ColumnDefs calls this for every fixed column, so an unknown type code ends the build here.
    default: throw std::invalid_argument("no fixed size for this test column type");
    }
}

Bytes EncodeText(JetVersion version, const JetTestColumn &column, const std::string &text)
{
    if (version == JetVersion::kJet3)
        return Ascii(text);
    return column.compressed ? CompressedJet4Text(Utf8ToUtf16(text)) : Utf16Le(Utf8ToUtf16(text));
}

Bytes EncodeFixed(uint8_t type, const std::string &text)
{
    // std::stoll throws std::invalid_argument on a cell that does not start with a number; the
    // casts below wrap out-of-range values, so "300" in a Byte column stores 44.
    const long long value = std::stoll(text);
    switch (type) {
    case kByte: return {static_cast<uint8_t>(value)};
    case kInteger: return U16Bytes(static_cast<uint16_t>(value));
    case kLong: return U32Bytes(static_cast<uint32_t>(value));
    // Double parses the text again with stod, because stoll would stop at the decimal point of
    // "1.5".
    case kDouble: return DoubleBytes(std::stod(text));
    // Boolean would land here with no bytes, but EncodeRow never passes a Boolean, since the null
    // bitmap holds that value.
    default: return {};
    }
}

// Column records of a table: numbers in list order, fixed offsets and variable indexes in turn.
std::vector<JetColumnDef> ColumnDefs(JetVersion version, const std::vector<JetTestColumn> &columns)
{
    std::vector<JetColumnDef> defs;
    // Fixed columns are packed in list order: Long, Boolean, Integer get offsets 0, 4, 4, because
    // the Boolean takes no bytes, which leaves the fixed area 6 bytes long.
    uint16_t fixedOffset = 0;
    uint16_t varIndex = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const JetTestColumn &column = columns[i];
        JetColumnDef def;
        def.type = column.type;
        def.number = static_cast<uint16_t>(i);
        def.name = column.name;
        if (IsFixed(column.type)) {
            def.flags = kFixedFlags;
            def.fixedOffset = fixedOffset;
            // A Boolean's record says length 1, while its FixedSize of 0 keeps it from advancing
            // the offset.
            def.length = column.type == kBoolean ? 1 : FixedSize(column.type);
            fixedOffset = static_cast<uint16_t>(fixedOffset + FixedSize(column.type));
        } else {
            def.flags = kVariableFlags;
            def.varIndex = varIndex++;
            // Memo and OLE records carry length 0; Jet 4 Text lengths are doubled to bytes of
            // UTF-16, so a 64-character column records 128.
            def.length = IsLongValue(column.type) ? 0
                         : column.type == kText && version == JetVersion::kJet4
                             ? static_cast<uint16_t>(column.length * 2) : column.length;
        }
        defs.push_back(def);
    }
    return defs;
}

// The bytes of a Memo or OLE cell (the builder resolves long-value references).
using LongValueCells = std::function<Bytes(const JetTestColumn &column, const std::string &cell)>;

// A cell missing from the end of a short row is Null. Each non-null fixed cell goes to its offset
// with its bitmap bit set. Every variable column adds a var entry, empty when Null, so the var
// indexes from ColumnDefs stay in step.
Bytes EncodeRow(JetVersion version, const std::vector<JetTestColumn> &columns, const std::vector<JetColumnDef> &defs,
                const JetTestRow &row, const LongValueCells &longValueCell)
{
    JetRowWriter writer(version, static_cast<uint16_t>(defs.size()));
    // The largest offset + size over all fixed columns, Null or not, so the fixed area length does
    // not depend on the row's values.
    uint16_t fixedEnd = 0;
    bool hasVar = false;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const JetColumnDef &def = defs[i];
        const std::optional<std::string> &cell = i < row.size() ? row[i] : std::nullopt;
        if (def.flags & 0x01) {
            const uint16_t size = def.type == kBoolean ? 0 : def.length;
            fixedEnd = std::max<uint16_t>(fixedEnd, static_cast<uint16_t>(def.fixedOffset + size));
            if (def.type == kBoolean) {
                // A Boolean is only its bit: set for any non-null cell other than "0", clear for
                // Null.
                writer.Bit(def.number, cell && *cell != "0");
            } else if (cell) {
                writer.Fixed(def.fixedOffset, EncodeFixed(def.type, *cell));
                writer.Bit(def.number);
            }
        } else {
            hasVar = true;
            if (!cell)
                writer.Var({});
            else if (IsLongValue(def.type))
                writer.Var(longValueCell(columns[i], *cell));
            else
                writer.Var(def.type == kText ? EncodeText(version, columns[i], *cell) : Ascii(*cell));
            // Null variable cells leave their bit clear.
            if (cell)
                writer.Bit(def.number);
        }
    }
    writer.FixedAreaLength(fixedEnd);
    // Without variable columns the row carries no var table at all.
    if (hasVar)
        writer.WithVarTable();
    return writer.Build();
}

} // namespace

std::vector<JetTestColumn> RelationshipColumns()
{
    // AddRelations writes its eight cells per relation in this order: name first, referenced table
    // and column last.
    return {{"szRelationship", kText, 64}, {"grbit", kLong, 4},         {"ccolumn", kLong, 4},
            {"icolumn", kLong, 4},         {"szObject", kText, 64},     {"szColumn", kText, 64},
            {"szReferencedObject", kText, 64}, {"szReferencedColumn", kText, 64}};
}

JetDatabaseBuilder &JetDatabaseBuilder::AddTable(JetTestTable table)
{
    m_tables.push_back(std::move(table));
    return *this;
}

JetDatabaseBuilder &JetDatabaseBuilder::AddCatalogRow(JetTestCatalogRow row)
{
    m_extraCatalogRows.push_back(std::move(row));
    return *this;
}

JetDatabaseBuilder &JetDatabaseBuilder::WithoutCatalog()
{
    m_withCatalog = false;
    return *this;
}

JetDatabaseBuilder &JetDatabaseBuilder::WithHeader(JetHeaderFields fields)
{
    m_header = fields;
    return *this;
}

JetDatabaseBuilder &JetDatabaseBuilder::AddRelations(std::vector<JetTestRelation> relations)
{
    JetTestTable table;
    table.name = kRelationships;
    table.tableType = 'S';
    table.columns = RelationshipColumns();
    // Each relation becomes one row with grbit 0, ccolumn 1 and icolumn 0; its null names stay
    // Null cells.
    for (const JetTestRelation &relation : relations)
        table.rows.push_back({relation.name, "0", "1", "0", relation.foreignTable, relation.foreignColumn,
                              relation.primaryTable, relation.primaryColumn});
    return AddTable(std::move(table));
}

void JetDatabaseBuilder::PlaceTable(JetFileImage &image, const JetTestTable &table)
{
    JetTableDefWriter writer(m_version);
    writer.pageType = table.definitionPageType;
    writer.tableType = table.tableType;
    writer.columns = ColumnDefs(m_version, table.columns);
    std::vector<uint32_t> chain;
    // Definition pages come first, in a row, from the shared counter. The first of them is the
    // owner every data page points to and the page the catalog's Id is built from.
    for (std::size_t i = 0; i < writer.PagesNeeded(); ++i)
        chain.push_back(m_nextPage++);
    writer.PlaceIn(image, chain);
    const uint32_t owner = chain.front();
    m_definitionPages[table.name] = owner;

    std::vector<uint32_t> &dataPages = m_dataPages[table.name];
    // Cleared so that placing the same name again, as the dry run and the real pass do, replaces
    // the page list instead of appending to it.
    dataPages.clear();
    // The rows fill a page until the next one would not fit, then a new page begins.
    const JetLayout &layout = LayoutOf(m_version);
    std::vector<std::vector<Bytes>> rowsOfPages;
    std::size_t used = 0;
    for (const JetTestRow &row : table.rows) {
        Bytes bytes = EncodeRow(m_version, table.columns, writer.columns, row,
                                [this](const JetTestColumn &column, const std::string &cell) {
                                    // Memo and OLE cells are resolved through the builder, so
                                    // their references use m_longValueStart as it stands in this
                                    // pass.
                                    return LongValueCell(column, cell);
                                });
        // A row costs its bytes plus a 2-byte offset entry. With 100-byte Jet 4 rows, the 41st row
        // would reach 14 + 41 × 102 = 4196 > 4096, so each page holds 40. A table with no rows
        // gets no data page.
        if (rowsOfPages.empty() || used + 2 + bytes.size() > layout.pageSize) {
            rowsOfPages.emplace_back();
            used = layout.dataHeaderSize;
        }
        used += 2 + bytes.size();
        rowsOfPages.back().push_back(std::move(bytes));
    }
    for (const std::vector<Bytes> &rows : rowsOfPages) {
        JetDataPageWriter page(m_version, owner);
        for (const Bytes &bytes : rows)
            page.AddRow(bytes);
        // Data pages are numbered after the definition pages, in the order the rows were split.
        dataPages.push_back(m_nextPage);
        image.SetPage(m_nextPage++, page.Build());
    }
}

std::size_t JetDatabaseBuilder::AddLongValue(JetTestLongValue value)
{
    m_longValues.push_back(std::move(value));
    return m_longValues.size() - 1;
}

JetDatabaseBuilder &JetDatabaseBuilder::CatalogNamesFrom(std::size_t longValue)
{
    m_catalogNames = longValue;
    return *this;
}

Bytes JetDatabaseBuilder::LongValueCell(const JetTestColumn &column, const std::string &cell) const
{
    // Only "#" followed by something is a reference: "#3" means long value 3, and a lone "#" is
    // stored inline. stoul throws on "#x", and at throws std::out_of_range past the added values.
    if (cell.size() > 1 && cell[0] == '#') {
        const std::size_t index = std::stoul(cell.substr(1));
        const JetTestLongValue &value = m_longValues.at(index);
        // A set length changes only the reference; the chain pages still carry all of data.
        const uint32_t length = value.length.value_or(static_cast<uint32_t>(value.data.size()));
        // Points at row 0 of the first chain page, which depends on m_longValueStart and is right
        // only in Build's final pass.
        return LongValueReference(length, 0, LongValuePointer(LongValuePage(index), 0));
    }
    const Bytes data = column.type == kMemo ? EncodeText(m_version, column, cell) : Ascii(cell);
    // Inline Memo text is encoded as Text would be; OLE cells keep their bytes.
    return LongValueReference(static_cast<uint32_t>(data.size()), kInlineLongValue, 0, data);
}

void JetDatabaseBuilder::PlaceLongValues(JetFileImage &image)
{
    const std::size_t chunk = ChainRowData(m_version);
    for (std::size_t index = 0; index < m_longValues.size(); ++index) {
        const Bytes &data = m_longValues[index].data;
        // A 5000-byte value in Jet 4 needs (5000 + 4075) / 4076 = 2 rows; an empty value still
        // gets 1 row with an empty piece.
        const std::size_t rows = std::max<std::size_t>(1, (data.size() + chunk - 1) / chunk);
        for (std::size_t row = 0; row < rows; ++row) {
            const std::size_t from = row * chunk;
            // The std::min bounds keep the last piece inside data and leave the piece of an empty
            // value empty.
            const Bytes piece(data.begin() + static_cast<std::ptrdiff_t>(std::min(from, data.size())),
                              data.begin() + static_cast<std::ptrdiff_t>(std::min(from + chunk, data.size())));
            // Each row sits alone at row 0 of its page, so the next row is row 0 of the following
            // page; the last row points to 0.
            const uint32_t next = row + 1 < rows ? LongValuePointer(m_nextPage + 1, 0) : 0;
            JetDataPageWriter page(m_version);
            page.LongValueOwner();
            page.AddRow(ChainRow(next, piece));
            image.SetPage(m_nextPage++, page.Build());
        }
    }
}

JetFileImage JetDatabaseBuilder::Build()
{
    // The long values follow the tables, whose rows refer to them: a first layout (with the
    // references not yet pointing anywhere, but of their size) tells where the tables end.
    const std::size_t chunk = ChainRowData(m_version);
    // Offsets from the first long-value page: Jet 4 values of 1, 5000 and 0 bytes start at 0, 1
    // and 3 and take 4 pages in all.
    m_longValueFirstPages.clear();
    uint32_t pages = 0;
    for (const JetTestLongValue &value : m_longValues) {
        m_longValueFirstPages.push_back(pages);
        pages += static_cast<uint32_t>(std::max<std::size_t>(1, (value.data.size() + chunk - 1) / chunk));
    }
    m_longValueStart = 0;
    if (!m_longValues.empty()) {
        Lay();
        // Lay ends with PlaceLongValues, so the value pages are the last ones: their start is the
        // final page count less their number.
        m_longValueStart = m_nextPage - pages;
    }
    // Final pass: references now carry pages from m_longValueStart; with no long values it is the
    // only pass.
    return Lay();
}

JetFileImage JetDatabaseBuilder::Lay()
{
    JetFileImage image(m_version);
    const JetLayout &layout = LayoutOf(m_version);
    // Cleared at the start of every pass, since Build may lay the file twice and the dry run
    // writes into the same maps.
    m_definitionPages.clear();
    m_dataPages.clear();

    image.SetPage(0, MakeHeaderPage(m_version, m_header));
    image.SetPage(1, std::vector<uint8_t>(layout.pageSize, 0));
    if (!m_withCatalog) {
        image.SetPage(2, std::vector<uint8_t>(layout.pageSize, 0));
        // Without a catalog nothing needs the definition pages in advance, so the tables are
        // placed in one go after the empty page 2.
        m_nextPage = 3;
        for (const JetTestTable &table : m_tables)
            PlaceTable(image, table);
        PlaceLongValues(image);
        return image;
    }
    m_nextPage = 2;

    // The catalog's rows need the definition pages of the tables, so the pages are numbered
    // first: the catalog's definition at 2, its data pages, then the tables.
    JetTestTable catalog;
    catalog.name = kCatalog;
    catalog.tableType = 'S';
    // With CatalogNamesFrom the Name column becomes a Memo and every Name cell a "#n" reference.
    catalog.columns = {{"Id", kLong, 4}, {"ParentId", kLong, 4}, {"Name", m_catalogNames ? kMemo : kText, 64},
                       {"Type", kInteger, 2}, {"Flags", kLong, 4}};
    // The Name cell of every catalog row: the table's name, or the one long value.
    const auto name = [this](const std::string &table) {
        return m_catalogNames ? "#" + std::to_string(*m_catalogNames) : table;
    };
    // Page numbers of the tables: each needs its definition pages and its data pages; count
    // them with a dry run on a scratch image.
    {
        // The scratch pass runs PlaceTable for real, so it also fills m_definitionPages with the
        // planned pages; only the counter is reset afterwards.
        JetFileImage scratch(m_version);
        const uint32_t start = m_nextPage;
        JetTestTable probe = catalog;
        // One probe row per table, in the catalog or not, plus one per extra row, each named with
        // 64 characters.
        probe.rows.assign(m_tables.size() + m_extraCatalogRows.size(),
                          JetTestRow{"0", "0", name(std::string(64, 'x')), "0", "0"});
        PlaceTable(scratch, probe);
        for (const JetTestTable &table : m_tables)
            PlaceTable(scratch, table);
        m_nextPage = start;
    }
    for (const JetTestTable &table : m_tables) {
        // Tables with inCatalog false still take their pages but get no row; the Id uses the
        // definition page the dry run planned.
        if (table.inCatalog)
            catalog.rows.push_back({std::to_string(kCatalogIdHighByte | m_definitionPages.at(table.name)), "251658241",
                                    name(table.name), std::to_string(table.catalogType), "0"});
    }
    // Extra rows keep the test's own Id and Type; ParentId and Flags are 0.
    for (const JetTestCatalogRow &row : m_extraCatalogRows)
        catalog.rows.push_back({std::to_string(row.id), "0", name(row.name), std::to_string(row.type), "0"});
    // The real rows are no longer than the probe's, so the pages land where the dry run put them.
    const std::map<std::string, uint32_t> planned = m_definitionPages;
    PlaceTable(image, catalog);
    // Restart the tables at the page the dry run gave the first of them.
    if (!m_tables.empty())
        m_nextPage = planned.at(m_tables.front().name);
    for (const JetTestTable &table : m_tables)
        PlaceTable(image, table);
    // Catches a catalog that needed more pages than the dry run, which would shift every table
    // away from the Ids already written.
    for (const JetTestTable &table : m_tables)
        if (m_definitionPages.at(table.name) != planned.at(table.name))
            throw std::logic_error("test database layout changed between the passes");
    // Long values come after every table, as Build's count of their pages assumes.
    PlaceLongValues(image);
    return image;
}

} // namespace testsupport
