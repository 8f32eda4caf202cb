// The catalog rebuilt in a work database and read back, and the system tables rebuilt for the
// relations: over scripted page knowledge, with the real DAO road and work folder.
#include "CallbackRecorder.h"
#include "DaoDatabase.h"
#include "DaoRecordset.h"
#include "DaoTableDef.h"
#include "PassesTestReader.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace passtest;
using mdb::CatalogEntry;
using mdb::CatalogList;
using mdb::COleVariant;
using testsupport::CallbackRecorder;

namespace {

// Page(n) turns a page number into its byte offset; Page(2) is 8192.
constexpr uint64_t kPage = 4096;
constexpr uint64_t Page(uint64_t number) { return number * kPage; }

// I4, I2 and Text build the long, integer and text values that the scripted rows carry.
COleVariant I4(int32_t v) { return COleVariant::FromI4(v); }
COleVariant I2(int16_t v) { return COleVariant::FromI2(v); }
COleVariant Text(const char *v) { return COleVariant::FromString(v); }

// Members are built in order and torn down in reverse: reader uses engine, engine reports to
// recorder, and tmp outlives them all, so the work folder is gone before tmp is checked.
class CatalogTest : public testing::Test {
protected:
    testsupport::ScopedTmpDir tmp;
    CallbackRecorder recorder;
    mdb::CMdbEngine engine{&CallbackRecorder::Callback, recorder.UserData()};
    CScriptedReader reader{&engine};

    void TearDown() override
    {
        // The work folder is removed first, so anything still left in tmp is something the test
        // itself left behind.
        engine.RemoveWorkFolder();
        EXPECT_EQ(tmp.Leftovers(), "");
    }
};

} // namespace

TEST_F(CatalogTest, AParsedCatalogKeepsIdNameAndTypeAndIsReadBack)
{
    // The definition has two more columns, which the work table leaves out.
    reader.AddDefinitionPage(Page(2));
    // The work table keeps only Id, Name and Type, so ParentId and Flags are read but dropped.
    reader.SetDefinition(Page(2), {{"Id", mdb::jettype::kLong, 4}, {"ParentId", mdb::jettype::kLong, 4}, {"Name"},
                                   {"Type", mdb::jettype::kInteger, 2}, {"Flags", mdb::jettype::kLong, 4}});
    reader.AddDataPage(Page(3), Page(2));
    // DefinitionPage() gives 5 for Id 0x0F000005 and 6 for 0x01000006, so the high byte plays no
    // part in the page; an empty name, unlike a Null one, still makes an entry.
    reader.SetGroupRows(Page(2), {
        {I4(0x0F000005), I4(1), Text("Customers"), I2(1), I4(0)},
        {I4(0x01000006), I4(1), Text("Orders"), I2(static_cast<int16_t>(0x8001)), I4(0)},
        {I4(7), I4(1), Text("Query1"), I2(5), I4(0)},
        {COleVariant::Null(), I4(1), Text("NoId"), I2(1), I4(0)},      // no entry
        {I4(8), I4(1), Text("NoType"), COleVariant::Null(), I4(0)},     // no entry
        {I4(9), I4(1), COleVariant::Null(), I2(1), I4(0)},             // Null name: no entry
        {I4(10), I4(1), Text(""), I2(1), I4(0)},
    });
    CatalogList catalog;
    // Seven rows go in and three have a Null Id, Type or Name, so 4 entries come back.
    EXPECT_EQ(engine.ReadCatalog(reader, catalog), 4);
    std::vector<std::tuple<std::string, int32_t, int32_t>> read;
    for (const auto &entry : catalog)
        read.emplace_back(entry->name, entry->type, entry->id);
    // 0x8001 AND 0x7F is 1; the rows whose Id, Type or Name is Null give no entry.
    const std::vector<std::tuple<std::string, int32_t, int32_t>> expected{
        {"Customers", 1, 0x0F000005}, {"Orders", 1, 0x01000006}, {"Query1", 5, 7}, {"", 1, 10}};
    EXPECT_EQ(read, expected);
    ASSERT_EQ(catalog.size(), 4u);
    EXPECT_EQ(catalog[0]->DefinitionPage(), 5u);
    EXPECT_EQ(catalog[1]->DefinitionPage(), 6u);

    // Only one work table is reported, under the Temp prefix, with just the three kept columns as
    // titles.
    const auto tables = ReportedTables(recorder);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].name, "TempMSysObjects");
    EXPECT_EQ(tables[0].titles, (std::vector<std::string>{"Id", "Name", "Type"}));
    // Both the definition and the data group are marked done once the catalog is read.
    EXPECT_TRUE(reader.DefinitionDone(Page(2)));
    EXPECT_TRUE(reader.GroupDone(Page(2)));
    // The catalog's work database is gone as soon as it was read.
    for (const std::string &name : tmp.Entries())
        EXPECT_TRUE(std::filesystem::is_directory(tmp.Path() + "/" + name)) << name;
}

TEST_F(CatalogTest, ACatalogThatDoesNotParseTakesTheBuiltInSchema)
{
    reader.AddDefinitionPage(Page(2));
    reader.AddDataPage(Page(3), Page(2));
    // Built-in columns: Id (column 0), Name (2), Type (3).
    reader.SetGroupRows(Page(2), {{I4(5), I4(0), Text("Customers"), I2(1)}, {I4(6), I4(0), Text("Orders"), I2(1)}});
    // With no parsed definition, the built-in column numbers pick Id, Name and Type out of each
    // row.
    CatalogList catalog;
    EXPECT_EQ(engine.ReadCatalog(reader, catalog), 2);
    ASSERT_EQ(catalog.size(), 2u);
    EXPECT_EQ(catalog[0]->name, "Customers");
    EXPECT_EQ(catalog[0]->id, 5);
    EXPECT_EQ(catalog[1]->name, "Orders");
    EXPECT_EQ(catalog[1]->id, 6);
    // The work table has the same three titles whichever schema was used.
    const auto tables = ReportedTables(recorder);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].titles, (std::vector<std::string>{"Id", "Name", "Type"}));
    EXPECT_TRUE(reader.DefinitionDone(Page(2)));
}

TEST_F(CatalogTest, ACatalogWithoutANameColumnGivesEmptyNames)
{
    // With no Name column the row still gives an entry; its name is empty and its Type still comes
    // through as 1.
    reader.SetDefinition(Page(2), {{"Id", mdb::jettype::kLong, 4}, {"Type", mdb::jettype::kInteger, 2}});
    reader.AddDataPage(Page(3), Page(2));
    reader.SetGroupRows(Page(2), {{I4(5), I2(1)}});
    CatalogList catalog;
    EXPECT_EQ(engine.ReadCatalog(reader, catalog), 1);
    ASSERT_EQ(catalog.size(), 1u);
    EXPECT_EQ(catalog[0]->name, "");
    EXPECT_EQ(catalog[0]->type, 1);
}

TEST_F(CatalogTest, ACatalogPageAlreadyDoneGivesNoWorkTable)
{
    reader.AddDefinitionPage(Page(2));
    reader.SetDefinition(Page(2), {{"Id", mdb::jettype::kLong, 4}, {"Name"}, {"Type", mdb::jettype::kInteger, 2}});
    reader.AddDataPage(Page(3), Page(2));
    reader.SetGroupRows(Page(2), {{I4(5), Text("Customers"), I2(1)}});
    // Marks the only table definition as already recovered: ReadCatalog then gives no entries and
    // reports no table, yet the data group is still marked done.
    reader.Pages().TableDef(0).done = true;
    CatalogList catalog;
    EXPECT_EQ(engine.ReadCatalog(reader, catalog), 0);
    EXPECT_TRUE(catalog.empty());
    EXPECT_TRUE(recorder.TextsOf(CB_TABLE_BEGIN).empty());
    EXPECT_TRUE(reader.GroupDone(Page(2)));
}

TEST_F(CatalogTest, RelationshipsAreRebuiltInAWorkDatabaseListedInTheMap)
{
    reader.AddDefinitionPage(Page(9));
    // The parsed definition has two columns the work table leaves out.
    reader.SetDefinition(Page(9), {{"ccolumn", mdb::jettype::kLong, 4}, {"szColumn"}, {"szObject"}, {"icolumn", mdb::jettype::kLong, 4},
                                   {"szReferencedColumn"}, {"szReferencedObject"}, {"szRelationship"}});
    reader.AddDataPage(Page(10), Page(9));
    reader.SetGroupRows(Page(9), {{I4(1), Text("OrderID"), Text("Details"), I4(0), Text("ID"), Text("Orders"), Text("R1")}});
    // The entry's id 9 points at the definition on Page(9); a CatalogEntry takes its name, type
    // and id in that order.
    const CatalogList catalog = [] {
        CatalogList list;
        list.push_back(std::make_unique<CatalogEntry>(CatalogEntry{"MSysRelationships", 1, 9}));
        return list;
    }();
    mdb::CTempTableMap tempTables;
    EXPECT_EQ(engine.RecoverCatalogTables(reader, catalog, tempTables), 0u);

    // The work table is listed under the system table's own name, while the table itself is named
    // with the Temp prefix.
    const mdb::CTempTableEntry *entry = tempTables.Lookup("MSysRelationships");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_tableName, "TempMSysRelationships");
    // rfind with position 0 finds the prefix only at the start, so this checks that the work
    // database sits in tmp and its name starts with ZPK.
    EXPECT_EQ(entry->m_databasePath.rfind(tmp.Path() + "/ZPK", 0), 0u) << entry->m_databasePath;
    EXPECT_TRUE(std::filesystem::exists(entry->m_databasePath));
    const auto tables = ReportedTables(recorder);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].name, "TempMSysRelationships");
    // The kept titles follow the definition's order, with ccolumn and icolumn left out.
    EXPECT_EQ(tables[0].titles, (std::vector<std::string>{"szColumn", "szObject", "szReferencedColumn",
                                                          "szReferencedObject", "szRelationship"}));
    EXPECT_TRUE(reader.DefinitionDone(Page(9)));
    EXPECT_TRUE(reader.GroupDone(Page(9)));

    // The rows are in the work table, under the kept columns.
    mdb::CDaoDatabase database;
    // The work database is opened again through DAO to show that the row really landed under the
    // kept column names.
    database.Open(entry->m_databasePath, true, true, "");
    mdb::CDaoRecordset recordset(&database);
    recordset.Open(mdb::dbOpenTable, entry->m_tableName, 0);
    ASSERT_FALSE(recordset.IsEOF());
    EXPECT_EQ(recordset.GetFieldValue("szRelationship"), Text("R1"));
    EXPECT_EQ(recordset.GetFieldValue("szReferencedObject"), Text("Orders"));
    recordset.Close();
    database.Close();
}

TEST_F(CatalogTest, ASystemTableWhoseDefinitionIsDoneLeavesNoFile)
{
    reader.AddDefinitionPage(Page(9));
    reader.SetDefinition(Page(9), {{"szRelationship"}});
    reader.Pages().TableDef(0).done = true;
    std::string path = "unchanged";
    std::string table;
    std::vector<std::string> keep;
    // Fills keep with the relationship columns that the work table keeps.
    mdb::GetRelationshipColumns(keep);
    // A done definition makes RecoverSystemTable return false; it still names the table, and it
    // leaves no file in tmp.
    EXPECT_FALSE(mdb::RecoverSystemTable(reader, CatalogEntry{"MSysRelationships", 1, 9}, Page(9), keep,
                                         &mdb::BuildMSysRelationshipsSchema, path, table));
    EXPECT_EQ(table, "TempMSysRelationships");
    for (const std::string &name : tmp.Entries())
        EXPECT_TRUE(std::filesystem::is_directory(tmp.Path() + "/" + name)) << name;
}

TEST_F(CatalogTest, RelationshipsThatDoNotParseTakeTheBuiltInSchema)
{
    // No definition page is added, so the group at Page(9) is read with the built-in schema.
    reader.AddDataPage(Page(10), Page(9)); // the definition page was not found and does not parse
    // Built-in columns by number: szRelationship 0, grbit 1, szObject 4, szColumn 5,
    // szReferencedObject 6, szReferencedColumn 7.
    reader.SetGroupRows(Page(9), {{Text("R1"), I4(0), I4(0), I4(0), Text("Details"), Text("OrderID"), Text("Orders"), Text("ID")}});
    std::string path;
    std::string table;
    std::vector<std::string> keep;
    mdb::GetRelationshipColumns(keep);
    ASSERT_TRUE(mdb::RecoverSystemTable(reader, CatalogEntry{"MSysRelationships", 1, 9}, Page(9), keep,
                                        &mdb::BuildMSysRelationshipsSchema, path, table));
    const auto tables = ReportedTables(recorder);
    ASSERT_EQ(tables.size(), 1u);
    // Under the built-in schema the titles come in the built-in column order, not in the kept
    // order of the parsed case.
    EXPECT_EQ(tables[0].titles, (std::vector<std::string>{"szRelationship", "grbit", "szObject", "szColumn",
                                                          "szReferencedObject", "szReferencedColumn"}));
    EXPECT_TRUE(reader.GroupDone(Page(9)));
    // This work database is in no table map, so the test deletes it itself before TearDown checks
    // tmp for leftovers.
    engine.DeleteWorkDatabase(path);
}

TEST_F(CatalogTest, AStopEndsTheReadingOfTheCatalogRowsAndKeepsWhatWasRead)
{
    // The stop query comes before each row read back; the entries read before a stop stay.
    std::vector<passtest::Row> rows;
    for (int32_t id = 5; id < 10; ++id)
        rows.push_back({I4(id), Text(("T" + std::to_string(id)).c_str()), I2(1)});
    // stop runs from 0 to 5; stop equal to the row count means no query is ever answered with a
    // stop.
    for (uint64_t stop = 0; stop <= rows.size(); ++stop) {
        CallbackRecorder stopping;
        // A query is answered 0 (go on) until its index reaches stop; with stop 2, queries 0 and 1
        // go on and query 2 stops.
        stopping.cancelAnswer = [stop](uint64_t index) { return index >= stop ? 1 : 0; };
        // Each round has its own engine and reader, so the query count and the work folder start
        // fresh.
        mdb::CMdbEngine run{&CallbackRecorder::Callback, stopping.UserData()};
        CScriptedReader pages{&run};
        pages.AddDefinitionPage(Page(2));
        pages.SetDefinition(Page(2), {{"Id", mdb::jettype::kLong, 4}, {"Name"}, {"Type", mdb::jettype::kInteger, 2}});
        pages.AddDataPage(Page(3), Page(2));
        pages.SetGroupRows(Page(2), rows);
        CatalogList catalog;
        // With stop 2 the first two rows, T5 and T6, are kept, and 2 is returned.
        EXPECT_EQ(run.ReadCatalog(pages, catalog), static_cast<int>(stop)) << stop;
        ASSERT_EQ(catalog.size(), stop);
        // The expected count is min(stop + 1, 5): stop 2 makes 3 queries, but stop 5 makes only 5,
        // because no query follows the last row.
        for (std::size_t i = 0; i < catalog.size(); ++i)
            EXPECT_EQ(catalog[i]->name, "T" + std::to_string(5 + i));
        // One query per row read, and the one answered with a stop.
        EXPECT_EQ(stopping.cancelQueries, std::min<uint64_t>(stop + 1, rows.size())) << stop;
        // This engine is not the fixture's, so TearDown would not remove its work folder.
        run.RemoveWorkFolder();
    }
}
