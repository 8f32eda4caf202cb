#include "JetDatabaseBuilder.h"

#include "JetDataPageWriter.h"
#include "JetTableDefWriter.h"
#include "TestText.h"

#include <stdexcept>

namespace testsupport {
namespace {

constexpr uint8_t kBoolean = 1, kByte = 2, kInteger = 3, kLong = 4, kDouble = 7, kBinary = 9, kText = 10,
                  kMemo = 12;
constexpr uint32_t kInlineLongValue = 0x80000000;
constexpr uint8_t kFixedFlags = 0x03;    // fixed length, can be null
constexpr uint8_t kVariableFlags = 0x02; // can be null
constexpr uint32_t kCatalogIdHighByte = 0x0F000000;

bool IsFixed(uint8_t type) { return type != kText && type != kBinary && type != kMemo; }

uint16_t FixedSize(uint8_t type)
{
    switch (type) {
    case kBoolean: return 0; // the null bitmap holds the value
    case kByte: return 1;
    case kInteger: return 2;
    case kLong: return 4;
    case kDouble: return 8;
    default: throw std::invalid_argument("no fixed size for this test column type");
    }
}

Bytes EncodeText(JetVersion version, const JetTestColumn &column, const std::string &text)
{
    if (version == JetVersion::kJet3)
        return Ascii(text);
    return column.compressed ? CompressedJet4Text(Utf8ToUtf16(text)) : Utf16Le(Utf8ToUtf16(text));
}

// The bytes a variable column holds in the row: a Memo's long-value reference with its value inline.
Bytes EncodeVar(JetVersion version, const JetTestColumn &column, const std::string &cell)
{
    if (column.type == kBinary)
        return Ascii(cell);
    const Bytes text = EncodeText(version, column, cell);
    if (column.type == kMemo)
        return LongValueReference(static_cast<uint32_t>(text.size()), kInlineLongValue, 0, text);
    return text;
}

Bytes EncodeFixed(uint8_t type, const std::string &text)
{
    const long long value = std::stoll(text);
    switch (type) {
    case kByte: return {static_cast<uint8_t>(value)};
    case kInteger: return U16Bytes(static_cast<uint16_t>(value));
    case kLong: return U32Bytes(static_cast<uint32_t>(value));
    case kDouble: return DoubleBytes(std::stod(text));
    default: return {};
    }
}

// Column records of a table: numbers in list order, fixed offsets and variable indexes in turn.
std::vector<JetColumnDef> ColumnDefs(JetVersion version, const std::vector<JetTestColumn> &columns)
{
    std::vector<JetColumnDef> defs;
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
            def.length = column.type == kBoolean ? 1 : FixedSize(column.type);
            fixedOffset = static_cast<uint16_t>(fixedOffset + FixedSize(column.type));
        } else {
            def.flags = kVariableFlags;
            def.varIndex = varIndex++;
            def.length = column.type == kMemo ? 0
                         : column.type == kText && version == JetVersion::kJet4
                             ? static_cast<uint16_t>(column.length * 2) : column.length;
        }
        defs.push_back(def);
    }
    return defs;
}

Bytes EncodeRow(JetVersion version, const std::vector<JetTestColumn> &columns, const std::vector<JetColumnDef> &defs,
                const JetTestRow &row)
{
    JetRowWriter writer(version, static_cast<uint16_t>(defs.size()));
    uint16_t fixedEnd = 0;
    bool hasVar = false;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const JetColumnDef &def = defs[i];
        const std::optional<std::string> &cell = i < row.size() ? row[i] : std::nullopt;
        if (def.flags & 0x01) {
            const uint16_t size = def.type == kBoolean ? 0 : def.length;
            fixedEnd = std::max<uint16_t>(fixedEnd, static_cast<uint16_t>(def.fixedOffset + size));
            if (def.type == kBoolean) {
                writer.Bit(def.number, cell && *cell != "0");
            } else if (cell) {
                writer.Fixed(def.fixedOffset, EncodeFixed(def.type, *cell));
                writer.Bit(def.number);
            }
        } else {
            hasVar = true;
            writer.Var(cell ? EncodeVar(version, columns[i], *cell) : Bytes{});
            if (cell)
                writer.Bit(def.number);
        }
    }
    writer.FixedAreaLength(fixedEnd);
    if (hasVar)
        writer.WithVarTable();
    return writer.Build();
}

} // namespace

std::vector<JetTestColumn> RelationshipColumns()
{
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
    for (std::size_t i = 0; i < writer.PagesNeeded(); ++i)
        chain.push_back(m_nextPage++);
    writer.PlaceIn(image, chain);
    const uint32_t owner = chain.front();
    m_definitionPages[table.name] = owner;

    std::vector<uint32_t> &dataPages = m_dataPages[table.name];
    dataPages.clear();
    // The rows fill a page until the next one would not fit, then a new page begins.
    const JetLayout &layout = LayoutOf(m_version);
    std::vector<std::vector<Bytes>> rowsOfPages;
    std::size_t used = 0;
    for (const JetTestRow &row : table.rows) {
        Bytes bytes = EncodeRow(m_version, table.columns, writer.columns, row);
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
        dataPages.push_back(m_nextPage);
        image.SetPage(m_nextPage++, page.Build());
    }
}

JetFileImage JetDatabaseBuilder::Build()
{
    JetFileImage image(m_version);
    const JetLayout &layout = LayoutOf(m_version);
    m_definitionPages.clear();
    m_dataPages.clear();

    image.SetPage(0, MakeHeaderPage(m_version, m_header));
    image.SetPage(1, std::vector<uint8_t>(layout.pageSize, 0));
    if (!m_withCatalog) {
        image.SetPage(2, std::vector<uint8_t>(layout.pageSize, 0));
        m_nextPage = 3;
        for (const JetTestTable &table : m_tables)
            PlaceTable(image, table);
        return image;
    }
    m_nextPage = 2;

    // The catalog's rows need the definition pages of the tables, so the pages are numbered
    // first: the catalog's definition at 2, its data pages, then the tables.
    JetTestTable catalog;
    catalog.name = kCatalog;
    catalog.tableType = 'S';
    catalog.columns = {{"Id", kLong, 4}, {"ParentId", kLong, 4}, {"Name", kText, 64},
                       {"Type", kInteger, 2}, {"Flags", kLong, 4}};
    // Page numbers of the tables: each needs its definition pages and its data pages; count
    // them with a dry run on a scratch image.
    {
        JetFileImage scratch(m_version);
        const uint32_t start = m_nextPage;
        JetTestTable probe = catalog;
        probe.rows.assign(m_tables.size() + m_extraCatalogRows.size(), JetTestRow{"0", "0", std::string(64, 'x'), "0", "0"});
        PlaceTable(scratch, probe);
        for (const JetTestTable &table : m_tables)
            PlaceTable(scratch, table);
        m_nextPage = start;
    }
    for (const JetTestTable &table : m_tables) {
        if (table.inCatalog)
            catalog.rows.push_back({std::to_string(kCatalogIdHighByte | m_definitionPages.at(table.name)), "251658241",
                                    table.name, std::to_string(table.catalogType), "0"});
    }
    for (const JetTestCatalogRow &row : m_extraCatalogRows)
        catalog.rows.push_back({std::to_string(row.id), "0", row.name, std::to_string(row.type), "0"});
    // The real rows are no longer than the probe's, so the pages land where the dry run put them.
    const std::map<std::string, uint32_t> planned = m_definitionPages;
    PlaceTable(image, catalog);
    // Restart the tables at the page the dry run gave the first of them.
    if (!m_tables.empty())
        m_nextPage = planned.at(m_tables.front().name);
    for (const JetTestTable &table : m_tables)
        PlaceTable(image, table);
    for (const JetTestTable &table : m_tables)
        if (m_definitionPages.at(table.name) != planned.at(table.name))
            throw std::logic_error("test database layout changed between the passes");
    return image;
}

} // namespace testsupport
