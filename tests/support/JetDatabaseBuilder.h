// Whole small Jet databases for tests, in both formats: the header page, the catalog
// (MSysObjects: its definition on page 2 and its rows), user tables with their rows, and
// MSysRelationships. Built on the table-definition and data-page writers; the image comes back
// with the page numbers of every part, so a test can damage any page it likes.
//
// Page layout of a built file:
//   PAGE   CONTENT
//   0      header: MakeHeaderPage (JetPageBuilder.h): the marks, the format, the code page and
//          the sort order (1252 and General unless WithHeader gives others)
//   1      zeros (the usage page of a real file holds nothing a table owns)
//   2      catalog definition: Id (Long), ParentId (Long), Name (Text), Type (Integer),
//          Flags (Long) (chained onto further pages when it is long)
//   then   the catalog's data page(s), then for each table: its definition's pages and its
//          data pages, in the order the tables were added
//   then   the long values, each a chain of rows on pages of their own (owner "LVAL"), one
//          row per page, in the order they were added
// Catalog rows: one per table (Id = 0x0F000000 | definition page, Type 1 or the table's own
// catalog type), plus the extra rows a test adds. WithoutCatalog leaves page 2 empty and starts
// the tables at page 3.
#pragma once

#include "JetPageBuilder.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// A column of a test table. Fixed types: 1 Boolean, 2 Byte, 3 Integer, 4 Long, 7 Double.
// Variable types: 10 Text (length in characters), 9 Binary, 12 Memo, 11 OLE object.
// compressed: Jet 4 Text and Memo values in the compressed form (CompressedJet4Text).
struct JetTestColumn {
    std::string name;
    uint8_t type = 10;
    uint16_t length = 50;
    bool compressed = false;
};

// A cell: a decimal number for numeric columns ("1"/"0" for Boolean), the text for Text
// columns (Jet 4: UTF-8, written as UTF-16; Jet 3: the bytes as they are, so a test gives them
// in the code page of its header); nullopt is Null. A Memo or OLE cell "#n" refers to long
// value n of the builder (AddLongValue); any other text of one is stored inline (a Memo's text
// as Text stores it).
using JetTestRow = std::vector<std::optional<std::string>>;

// A long value: its bytes as stored (a Memo's text: UTF-16LE in Jet 4, single bytes in Jet 3),
// and the length its references give (their bytes by default).
struct JetTestLongValue {
    std::vector<uint8_t> data;
    std::optional<uint32_t> length;
};

struct JetTestTable {
    std::string name;
    std::vector<JetTestColumn> columns;
    std::vector<JetTestRow> rows;
    uint8_t tableType = 'N';          // 'S' for a system table
    int32_t catalogType = 1;          // the catalog row's Type
    bool inCatalog = true;            // false: the catalog does not name it
    uint8_t definitionPageType = 2;   // 8: the definition of a deleted table
};

struct JetTestCatalogRow {
    int32_t id;
    std::string name;
    int32_t type;
};

// A row of MSysRelationships.
struct JetTestRelation {
    std::optional<std::string> name, foreignTable, foreignColumn, primaryTable, primaryColumn;
};

class JetDatabaseBuilder {
public:
    explicit JetDatabaseBuilder(JetVersion version) : m_version(version) {}

    JetDatabaseBuilder &AddTable(JetTestTable table);
    JetDatabaseBuilder &AddCatalogRow(JetTestCatalogRow row);
    // No catalog: page 2, its place, stays empty and the tables follow from page 3; the engine
    // finds them by its page scan alone (catalog rows and MSysRelationships are then ignored).
    JetDatabaseBuilder &WithoutCatalog();
    // Adds MSysRelationships (a system table in the catalog) with these rows.
    JetDatabaseBuilder &AddRelations(std::vector<JetTestRelation> relations);
    // The code page and sort order of the header page.
    JetDatabaseBuilder &WithHeader(JetHeaderFields fields);
    // A long value that Memo and OLE cells "#n" refer to; n is its number (from 0).
    std::size_t AddLongValue(JetTestLongValue value);
    // The catalog's Name column is a Memo, and every catalog row's Name is this long value.
    JetDatabaseBuilder &CatalogNamesFrom(std::size_t longValue);

    // Lays out the pages; the page numbers below are valid afterwards.
    JetFileImage Build();

    uint32_t DefinitionPage(const std::string &table) const { return m_definitionPages.at(table); }
    const std::vector<uint32_t> &DataPages(const std::string &table) const { return m_dataPages.at(table); }
    const std::vector<uint32_t> &CatalogDataPages() const { return m_dataPages.at(kCatalog); }
    uint32_t PageCount() const { return m_nextPage; }
    JetVersion Version() const { return m_version; }
    // The page of the first row of a long value's chain.
    uint32_t LongValuePage(std::size_t longValue) const { return m_longValueStart + m_longValueFirstPages.at(longValue); }

    static constexpr const char *kCatalog = "MSysObjects";
    static constexpr const char *kRelationships = "MSysRelationships";

private:
    JetFileImage Lay();
    void PlaceTable(JetFileImage &image, const JetTestTable &table);
    void PlaceLongValues(JetFileImage &image);
    // The bytes of a Memo or OLE cell in its row: a long value's reference, or inline data.
    std::vector<uint8_t> LongValueCell(const JetTestColumn &column, const std::string &cell) const;

    JetVersion m_version;
    std::vector<JetTestLongValue> m_longValues;
    std::vector<uint32_t> m_longValueFirstPages; // from the first long-value page
    uint32_t m_longValueStart = 0;
    std::optional<std::size_t> m_catalogNames;
    std::vector<JetTestTable> m_tables;
    std::vector<JetTestCatalogRow> m_extraCatalogRows;
    std::map<std::string, uint32_t> m_definitionPages;
    std::map<std::string, std::vector<uint32_t>> m_dataPages;
    uint32_t m_nextPage = 0;
    bool m_withCatalog = true;
    JetHeaderFields m_header;
};

// The MSysRelationships columns of the built table, in order.
std::vector<JetTestColumn> RelationshipColumns();

} // namespace testsupport
