// The repair driver: the Jet version choice, the pages set aside, deleted tables, and whole
// runs over small databases built in code (progress, catalog names, system tables, generated
// names, user tables under the engine's own table names, relations, an exception in mid-run,
// nothing left in the temporary folder).
#include "CallbackRecorder.h"
#include "DaoException.h"
#include "EngineHelpers.h"
#include "Exceptions.h"
#include "MrvStrings.h"
#include "File64Ex.h"
#include "JetDatabaseBuilder.h"
#include "PassesTestReader.h"
#include "OpenedSource.h"
#include "TempDir.h"
#include "WholeRun.h"
#include "mrv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace passtest;
using testsupport::CallbackRecorder;
using testsupport::JetDatabaseBuilder;
using testsupport::JetTestTable;
using testsupport::JetVersion;
using testsupport::TempDir;

namespace {

// Five low option bits set; tests clear MDBOPT_RECOVER_RELATIONS from it to run without relation
// recovery.
constexpr uint32_t kAllOptions = 0x1F;

using OpenFile = testsupport::OpenedSource;

// A zero-filled header with byte 0 and byte 20 set only where the size reaches them. A size of 20
// leaves byte 20 unset, and 0 gives an empty file; both count as short headers in the version
// tests.
std::vector<uint8_t> Header(uint8_t byte0, uint8_t byte20, std::size_t size = 4096)
{
    std::vector<uint8_t> bytes(size, 0);
    if (size > 0)
        bytes[0] = byte0;
    if (size > 20)
        bytes[20] = byte20;
    return bytes;
}

// Bob's City is null, and kCustomerRows expects it back as an empty string.
JetTestTable Customers()
{
    return {"Customers",
            {{"ID", 4, 4}, {"Name", 10, 50}, {"City", 10, 30}},
            {{"1", "Alice", "Oslo"}, {"2", "Bob", std::nullopt}, {"3", "Carol", "Rome"}}};
}

JetTestTable Orders()
{
    return {"Orders", {{"OrderID", 4, 4}, {"CustomerID", 4, 4}, {"Note", 10, 40}},
            {{"10", "1", "first"}, {"11", "3", "second"}}};
}

// Two catalogued tables and one relation, given as name, referencing table and column, referenced
// table and column.
JetDatabaseBuilder SampleDatabase(JetVersion version)
{
    JetDatabaseBuilder builder(version);
    builder.AddTable(Customers()).AddTable(Orders());
    builder.AddRelations({{"CustomersOrders", "Orders", "CustomerID", "Customers", "ID"}});
    return builder;
}

const std::vector<std::vector<std::string>> kCustomerRows{{"1", "Alice", "Oslo"}, {"2", "Bob", ""}, {"3", "Carol", "Rome"}};
const std::vector<std::vector<std::string>> kOrderRows{{"10", "1", "first"}, {"11", "3", "second"}};

// Every whole-run test runs once per Jet format, through the instantiation at the end of the file.
class DriverRunTest : public testing::TestWithParam<JetVersion> {};

} // namespace

// --- The Jet version choice -------------------------------------------------------------------

TEST(ChooseJetVersion, TheReaderThatFoundMorePagesWins)
{
    // An engine with no callback; the scripted readers need it only to exist.
    mdb::CMdbEngine engine(nullptr, 0);
    // Byte 20 = 1 would pick Jet 4 on a tie, but here the page counts differ, so they decide.
    OpenFile source(Header(0, 1)); // the header says Jet 4; the counts decide first
    // Each tuple is Jet 3 pages, Jet 4 pages, expected version. {3, 2} gives 3 even though only
    // Jet 4 sees a system table at its page 2, so the count is checked before that test.
    for (const auto &[jet3Pages, jet4Pages, expected] : std::vector<std::tuple<int, int, int>>{{3, 2, 3}, {1, 2, 4}}) {
        CScriptedReader jet3(&engine, mdb::kJet3Format);
        CScriptedReader jet4(&engine, mdb::kJet4Format);
        // Jet 3 pages are 2048 bytes apart and Jet 4 pages 4096.
        for (int i = 0; i < jet3Pages; ++i)
            jet3.AddDataPage(static_cast<uint64_t>(i) * 2048, 0);
        for (int i = 0; i < jet4Pages; ++i)
            jet4.AddDefinitionPage(static_cast<uint64_t>(i) * 4096);
        jet4.tableTypes[8192] = 'S';
        EXPECT_EQ(mdb::CMdbEngine::ChooseJetVersion(source.File(), jet3, jet4), expected);
    }
}

// Each reader finds one definition, so the counts tie. The next test is which reader sees an 'S'
// table at its own page 2, and the header decides only when both or neither do.
TEST(ChooseJetVersion, OnATieTheOneSystemTableAtPage2Wins)
{
    mdb::CMdbEngine engine(nullptr, 0);
    struct Case {
        std::vector<uint8_t> header;
        uint8_t jet3Type, jet4Type;
        int expected;
    };
    // By these cases, Jet 3 wins from the header only when byte 0 and byte 20 are both zero in a
    // header longer than 20 bytes. A short or empty file gives 4.
    const std::vector<Case> cases{
        {Header(0, 1), 'S', 0, 3},   // only Jet 3 sees it, whatever the header says
        {Header(0, 0), 'N', 'S', 4}, // only Jet 4 sees a system table
        {Header(0, 0), 'S', 'S', 3}, // both: the header decides (Jet 3 bytes)
        {Header(0, 1), 0, 0, 4},     // neither: byte 20 = 1
        {Header(0, 0), 0, 0, 3},
        {Header(7, 0), 0, 0, 4},     // byte 0 not zero
        {Header(0, 0, 20), 0, 0, 4}, // a short header
        {{}, 0, 0, 4},               // an empty file
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        OpenFile source(cases[i].header);
        CScriptedReader jet3(&engine, mdb::kJet3Format);
        CScriptedReader jet4(&engine, mdb::kJet4Format);
        // 4096 is page 2 at Jet 3's 2048-byte pages, and 8192 is page 2 at Jet 4's 4096-byte
        // pages.
        jet3.AddDefinitionPage(4096);
        jet4.AddDefinitionPage(8192);
        jet3.tableTypes[4096] = cases[i].jet3Type;
        jet4.tableTypes[8192] = cases[i].jet4Type;
        EXPECT_EQ(mdb::CMdbEngine::ChooseJetVersion(source.File(), jet3, jet4), cases[i].expected) << "case " << i;
    }
}

// --- Pages set aside --------------------------------------------------------------------------

TEST(DriverPages, PagesOfNoTableAreSetAside)
{
    mdb::CMdbEngine engine(nullptr, 0);
    CScriptedReader reader(&engine);
    reader.AddDefinitionPage(4096);      // page 1's definition
    reader.AddDefinitionPage(8192);
    reader.AddDataPage(40960, 0);        // owned by page 0
    reader.AddDataPage(45056, 4096);     // owned by page 1
    reader.AddDataPage(49152, uint64_t{0x4C41564C} * 4096); // long values
    reader.AddDataPage(53248, 8192);
    // Marks as done the group owned by page 0, page 1's definition with its group, and the
    // long-value group. Only page 2's definition and group stay for recovery.
    mdb::CMdbEngine::SetAsidePages(reader);
    EXPECT_TRUE(reader.GroupDone(0));
    EXPECT_TRUE(reader.DefinitionDone(4096));
    EXPECT_TRUE(reader.GroupDone(4096));
    EXPECT_TRUE(reader.GroupDone(uint64_t{0x4C41564C} * 4096));
    EXPECT_FALSE(reader.DefinitionDone(8192));
    EXPECT_FALSE(reader.GroupDone(8192));
}

TEST(DriverPages, DeletedTableDefinitionsAndTheirPagesAreDropped)
{
    mdb::CMdbEngine engine(nullptr, 0);
    std::vector<uint8_t> bytes(5 * 4096, 0);
    // Byte 0 of each page is its type: 2 is a live definition, 8 a deleted one.
    bytes[2 * 4096] = 2;
    bytes[3 * 4096] = 8; // a deleted table's definition
    bytes[4 * 4096] = 8; // deleted too, but already done
    OpenFile source(bytes);
    CScriptedReader reader(&engine);
    for (uint64_t page : {2u, 3u, 4u})
        reader.AddDefinitionPage(page * 4096);
    reader.AddDataPage(9 * 4096, 2 * 4096);
    reader.AddDataPage(10 * 4096, 3 * 4096);
    // Index 2 in offset order is the definition at page 4, which is marked done before the drop.
    reader.Pages().TableDef(2).done = true;
    // Reads each definition's type byte from the file. Only the deleted one at page 3 and its data
    // group become done; page 2 and its group stay open.
    mdb::CMdbEngine::DropDeletedTables(source.File(), reader);
    EXPECT_FALSE(reader.DefinitionDone(2 * 4096));
    EXPECT_FALSE(reader.GroupDone(2 * 4096));
    EXPECT_TRUE(reader.DefinitionDone(3 * 4096));
    EXPECT_TRUE(reader.GroupDone(3 * 4096));
}

TEST(DriverPages, AStopEndsTheDroppingOfDeletedTables)
{
    // Five deleted tables' definitions: a stop before the k-th leaves it and those after it.
    std::vector<uint8_t> bytes(8 * 4096, 0);
    for (uint64_t page = 2; page < 7; ++page)
        bytes[page * 4096] = 8;
    OpenFile source(bytes);
    // For stop values 0 to 5, the cancel callback answers 1 from query index stop onwards.
    for (uint64_t stop = 0; stop <= 5; ++stop) {
        CallbackRecorder recorder;
        recorder.cancelAnswer = [stop](uint64_t index) { return index >= stop ? 1 : 0; };
        mdb::CMdbEngine engine(&CallbackRecorder::Callback, recorder.UserData());
        CScriptedReader reader(&engine);
        for (uint64_t page = 2; page < 7; ++page)
            reader.AddDefinitionPage(page * 4096);
        mdb::CMdbEngine::DropDeletedTables(source.File(), reader);
        for (uint64_t page = 2; page < 7; ++page)
            EXPECT_EQ(reader.DefinitionDone(page * 4096), page - 2 < stop) << "stop " << stop << ", page " << page;
        // One query per definition reached. Stop 2 asks at indices 0, 1 and 2 and quits on the
        // third; stop 5 is never answered with 1, so it asks five times.
        EXPECT_EQ(recorder.cancelQueries, std::min<uint64_t>(stop + 1, 5)) << stop;
    }
}

// --- Whole runs -------------------------------------------------------------------------------

TEST_P(DriverRunTest, ANormalRunReportsTheCatalogTablesAndTheRelations)
{
    JetDatabaseBuilder builder = SampleDatabase(GetParam());
    WholeRun run;
    // A run that recovered something returns 1.
    EXPECT_EQ(run.Run(builder.Build().Bytes()), 1);

    // Progress: 0, the two scans (rising, up to 66), then 72 ... 96 and 100.
    const std::vector<int> progress = run.callback.recorder.Progress();
    // At least seven values: the initial 0 plus the six fixed steps, so the front and the tail
    // cannot overlap.
    ASSERT_GE(progress.size(), 7u);
    EXPECT_EQ(progress.front(), 0);
    // The last six values step by 6 from 72 to 96, then 100. Everything before them is the scan
    // part, which must rise and end at 66.
    const std::vector<int> tail(progress.end() - 6, progress.end());
    EXPECT_EQ(tail, (std::vector<int>{72, 78, 84, 90, 96, 100}));
    const std::vector<int> scan(progress.begin(), progress.end() - 6);
    EXPECT_TRUE(std::is_sorted(scan.begin(), scan.end()));
    EXPECT_EQ(scan.back(), 66);

    // User tables under their own names with their rows; system tables only as work tables.
    EXPECT_EQ(TableNames(run.Tables()), (std::vector<std::string>{"TempMSysObjects", "Customers", "Orders",
                                                                   "TempMSysRelationships", "MiravelMSysRelationships"}));
    const ReportedTable *customers = run.Table("Customers");
    ASSERT_NE(customers, nullptr);
    EXPECT_EQ(customers->titles, (std::vector<std::string>{"ID", "Name", "City"}));
    EXPECT_EQ(RowsOf(*customers), kCustomerRows);
    const ReportedTable *orders = run.Table("Orders");
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(RowsOf(*orders), kOrderRows);
    const ReportedTable *relations = run.Table("MiravelMSysRelationships");
    ASSERT_NE(relations, nullptr);
    // Cells come in the order name, referenced table and column, then referencing table and
    // column; the builder took Orders first.
    EXPECT_EQ(relations->cells, (std::vector<std::string>{"CustomersOrders", "Customers", "ID", "Orders", "CustomerID"}));
    // No error is reported on a sound database.
    EXPECT_TRUE(run.callback.recorder.TextsOf(CB_MDB_ERROR).empty());
}

TEST_P(DriverRunTest, UserTablesUnderTheEnginesTableNamesComeBackUnderGeneratedNames)
{
    // A caller drops the engine's work tables by their names and shows the relations' table as
    // the relations: user tables of those names (in any letter case) get generated ones, so that
    // each of the engine's names stands once, for the engine's own table.
    JetDatabaseBuilder builder(GetParam());
    builder.AddTable(Customers());
    // The lower-case name shows that the match against the engine's names ignores letter case.
    const std::vector<std::string> hostile{"TempMSysObjects", "tempmsysrelationships", "MiravelMSysRelationships"};
    for (const std::string &name : hostile)
        builder.AddTable({name, {{"Value", 10, 50}}, {{name + " row"}}});
    builder.AddRelations({{"CustomersOrders", "Orders", "CustomerID", "Customers", "ID"}});
    const std::vector<uint8_t> bytes = builder.Build().Bytes();
    // The three user tables must be renamed both with and without relation recovery.
    for (const uint32_t options : {kAllOptions, kAllOptions & ~MDBOPT_RECOVER_RELATIONS}) {
        // Read just before the run, because generated names continue from this counter: the three
        // tables get next, next+1 and next+2 in the order they were added.
        const unsigned long next = NextTableNumber();
        WholeRun run;
        EXPECT_EQ(run.Run(bytes, options), 1);
        // TempMSysRelationships is reported in both runs; MiravelMSysRelationships appears only
        // when MDBOPT_RECOVER_RELATIONS is set.
        std::vector<std::string> expected{"TempMSysObjects", "Customers", TableName(next), TableName(next + 1),
                                          TableName(next + 2), "TempMSysRelationships"};
        if (options & MDBOPT_RECOVER_RELATIONS)
            expected.push_back("MiravelMSysRelationships");
        const auto tables = run.Tables();
        EXPECT_EQ(TableNames(tables), expected) << options;
        ASSERT_EQ(tables.size(), expected.size());
        for (std::size_t i = 0; i < hostile.size(); ++i) {
            // Renaming keeps each table's single column and row as they were.
            EXPECT_EQ(tables[2 + i].titles, std::vector<std::string>{"Value"});
            EXPECT_EQ(tables[2 + i].cells, std::vector<std::string>{hostile[i] + " row"});
        }
        if (options & MDBOPT_RECOVER_RELATIONS) {
            EXPECT_EQ(tables.back().cells,
                      (std::vector<std::string>{"CustomersOrders", "Customers", "ID", "Orders", "CustomerID"}));
        }
    }
}

TEST_P(DriverRunTest, WithoutTheOptionsDeletedTablesAndRelationsAreLeftOutAnd84IsStillSent)
{
    JetDatabaseBuilder builder(GetParam());
    JetTestTable deleted = Orders();
    // Page type 8 marks Orders' definition as a deleted table.
    deleted.definitionPageType = 8;
    builder.AddTable(Customers()).AddTable(deleted);
    builder.AddRelations({{"CustomersOrders", "Orders", "CustomerID", "Customers", "ID"}});
    const std::vector<uint8_t> bytes = builder.Build().Bytes();
    {
        WholeRun run;
        // With options 0, the deleted Orders and the relations table are left out, yet the
        // progress still passes through 84.
        EXPECT_EQ(run.Run(bytes, 0), 1);
        EXPECT_EQ(TableNames(run.Tables()), (std::vector<std::string>{"TempMSysObjects", "Customers", "TempMSysRelationships"}));
        const std::vector<int> progress = run.callback.recorder.Progress();
        EXPECT_EQ(std::vector<int>(progress.end() - 6, progress.end()), (std::vector<int>{72, 78, 84, 90, 96, 100}));
    }
    {
        WholeRun run;
        // The deleted-tables option alone brings Orders back with its rows, but no relations
        // table, since the relations bit is clear.
        EXPECT_EQ(run.Run(bytes, MDBOPT_RECOVER_DELETED_TABLES), 1);
        const ReportedTable *orders = run.Table("Orders");
        ASSERT_NE(orders, nullptr);
        EXPECT_EQ(RowsOf(*orders), kOrderRows);
        EXPECT_EQ(run.Table("MiravelMSysRelationships"), nullptr);
    }
}

TEST_P(DriverRunTest, WithoutTheCatalogTheTablesComeBackUnderGeneratedNames)
{
    JetDatabaseBuilder builder = SampleDatabase(GetParam());
    testsupport::JetFileImage image = builder.Build();
    const uint32_t pageSize = image.PageSize();
    // Zero the catalog's definition and its data pages.
    std::fill_n(image.Bytes().begin() + 2 * pageSize, pageSize, 0);
    for (uint32_t page : builder.CatalogDataPages())
        std::fill_n(image.Bytes().begin() + static_cast<std::ptrdiff_t>(page) * pageSize, pageSize, 0);

    const unsigned long next = NextTableNumber();
    WholeRun run;
    EXPECT_EQ(run.Run(image.Bytes()), 1);
    // Customers, Orders and MSysRelationships in page order, the relations not (no catalog).
    const auto tables = run.Tables();
    // With no catalog, all three definitions get generated names. The fourth is the system
    // relationships table, which keeps its system column titles.
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_EQ(tables[0].name, "TempMSysObjects");
    EXPECT_TRUE(tables[0].cells.empty());
    EXPECT_EQ(tables[1].name, TableName(next));
    EXPECT_EQ(RowsOf(tables[1]), kCustomerRows);
    EXPECT_EQ(tables[2].name, TableName(next + 1));
    EXPECT_EQ(RowsOf(tables[2]), kOrderRows);
    EXPECT_EQ(tables[3].name, TableName(next + 2));
    EXPECT_EQ(tables[3].titles, (std::vector<std::string>{"szRelationship", "grbit", "ccolumn", "icolumn", "szObject",
                                                          "szColumn", "szReferencedObject", "szReferencedColumn"}));
}

TEST_P(DriverRunTest, UncataloguedAndSchemaOnlyDefinitionsGetGeneratedNamesInPageOrder)
{
    JetDatabaseBuilder builder(GetParam());
    JetTestTable hidden = Orders();
    hidden.inCatalog = false;
    // An uncatalogued table with columns but no rows.
    JetTestTable schemaOnly{"Empty", {{"A", 4, 4}, {"B", 10, 10}}, {}};
    schemaOnly.inCatalog = false;
    // Empty is added first but comes back last: the uncatalogued pass with rows runs before the
    // schema-only step.
    builder.AddTable(schemaOnly).AddTable(Customers()).AddTable(hidden);

    const unsigned long next = NextTableNumber();
    WholeRun run;
    EXPECT_EQ(run.Run(builder.Build().Bytes()), 1);
    const auto tables = run.Tables();
    ASSERT_EQ(TableNames(tables), (std::vector<std::string>{"TempMSysObjects", "Customers", TableName(next), TableName(next + 1)}));
    // The uncatalogued pass first (Orders with its rows), the schema-only step after it.
    EXPECT_EQ(tables[2].titles, (std::vector<std::string>{"OrderID", "CustomerID", "Note"}));
    EXPECT_EQ(RowsOf(tables[2]), kOrderRows);
    EXPECT_EQ(tables[3].titles, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(tables[3].cells.empty());
}

TEST_P(DriverRunTest, DataPagesWithoutADefinitionBecomeAGenericTable)
{
    JetDatabaseBuilder builder(GetParam());
    builder.AddTable(Customers());
    testsupport::JetFileImage image = builder.Build();
    const uint32_t pageSize = image.PageSize();
    // Only Customers' definition page is zeroed, so its data pages remain without an owner.
    std::fill_n(image.Bytes().begin() + static_cast<std::ptrdiff_t>(builder.DefinitionPage("Customers")) * pageSize,
                pageSize, 0);

    const unsigned long next = NextTableNumber();
    // Takes the number after "Recovered_Field" from a fresh name and adds 1; the run's first
    // generated field name follows the one made here.
    const unsigned long field = std::stoul(mdb::MakeFieldName().substr(std::string("Recovered_Field").size())) + 1;
    WholeRun run;
    EXPECT_EQ(run.Run(image.Bytes()), 1);
    const auto tables = run.Tables();
    ASSERT_EQ(TableNames(tables), (std::vector<std::string>{"TempMSysObjects", TableName(next)}));
    // Text columns for the two variable columns of the rows; the fixed ID is not among them.
    EXPECT_EQ(tables[1].titles, (std::vector<std::string>{"Recovered_Field" + std::to_string(field),
                                                          "Recovered_Field" + std::to_string(field + 1)}));
    // Only the two variable text columns come back, and Bob's null City is an empty string.
    EXPECT_EQ(RowsOf(tables[1]), (std::vector<std::vector<std::string>>{{"Alice", "Oslo"}, {"Bob", ""}, {"Carol", "Rome"}}));
}

TEST_P(DriverRunTest, AGroupThatFitsTwoDefinitionsIsRecoveredTwice)
{
    // Customers' own definition is gone; two uncatalogued definitions of its layout have no
    // rows of their own, so its pages are matched with each of them.
    JetDatabaseBuilder builder(GetParam());
    JetTestTable copy1{"Copy1", {{"X1", 4, 4}, {"Y1", 10, 50}, {"Z1", 10, 30}}, {}};
    JetTestTable copy2{"Copy2", {{"X2", 4, 4}, {"Y2", 10, 50}, {"Z2", 10, 30}}, {}};
    // Both copies have Customers' column types and lengths but no rows and no catalog entry.
    copy1.inCatalog = copy2.inCatalog = false;
    builder.AddTable(copy1).AddTable(copy2).AddTable(Customers());
    testsupport::JetFileImage image = builder.Build();
    const uint32_t pageSize = image.PageSize();
    std::fill_n(image.Bytes().begin() + static_cast<std::ptrdiff_t>(builder.DefinitionPage("Customers")) * pageSize,
                pageSize, 0);

    const unsigned long next = NextTableNumber();
    WholeRun run;
    EXPECT_EQ(run.Run(image.Bytes()), 1);
    const auto tables = run.Tables();
    // Two generated tables, each holding Customers' rows under its own column titles.
    ASSERT_EQ(TableNames(tables), (std::vector<std::string>{"TempMSysObjects", TableName(next), TableName(next + 1)}));
    EXPECT_EQ(tables[1].titles, (std::vector<std::string>{"X1", "Y1", "Z1"}));
    EXPECT_EQ(RowsOf(tables[1]), kCustomerRows);
    EXPECT_EQ(tables[2].titles, (std::vector<std::string>{"X2", "Y2", "Z2"}));
    EXPECT_EQ(RowsOf(tables[2]), kCustomerRows);
}

TEST_P(DriverRunTest, AnExceptionInMidRunEndsItWithItsMessageAndProgress100)
{
    const std::vector<uint8_t> bytes = SampleDatabase(GetParam()).Build().Bytes();
    struct Case {
        int atProgress;
        std::function<void()> thrower;
        std::string message;
        int result;
    };
    // Everything before the exception was counted (the catalogued tables of pass 1), unless
    // memory ran out: such a run failed, whatever it had reported.
    const std::vector<Case> cases{
        {78, [] { throw mdb::CDaoException(3035, "System resource exceeded."); }, "Error 4: DAO error. System resource exceeded.", 1},
        {84, [] { throw engine::CFileException(engine::CFileException::hardIO, 5, "x.mdb"); },
         engine::FormatErrorMessage(mdb::MrvStrings(), mdb::IDS_ERROR_GENERAL,
                                    engine::CFileException(engine::CFileException::hardIO, 5, "x.mdb")), 1},
        {90, [] { throw std::bad_alloc(); },
         engine::FormatErrorMessage(mdb::MrvStrings(), mdb::IDS_ERROR_GENERAL, engine::CMemoryException()), 0},
        {90, [] { throw engine::CMemoryException(); },
         engine::FormatErrorMessage(mdb::MrvStrings(), mdb::IDS_ERROR_GENERAL, engine::CMemoryException()), 0},
        {96, [] { throw 42; }, "Error 3: Unknown error.", 1},
    };
    for (const Case &c : cases) {
        WholeRun run;
        // The run's callback throws when it is sent this progress value.
        run.callback.throwAtProgress = c.atProgress;
        run.callback.thrower = c.thrower;
        EXPECT_EQ(run.Run(bytes), c.result) << c.message;
        const auto &events = run.callback.recorder.events;
        ASSERT_GE(events.size(), 3u);
        // The last three events are the progress that threw, the error text, then a final 100.
        EXPECT_EQ(events[events.size() - 2].code, CB_MDB_ERROR);
        EXPECT_EQ(events[events.size() - 2].text, c.message);
        EXPECT_EQ(events[events.size() - 3].progress, c.atProgress);
        EXPECT_EQ(events.back().progress, 100);
        // After an exception the relations table is never reported, even when the exception comes
        // as late as 96.
        EXPECT_EQ(run.Table("MiravelMSysRelationships"), nullptr);
    }
}

TEST(DriverRun, AnExceptionBeforeAnythingWasRecoveredGivesZero)
{
    const std::vector<uint8_t> bytes = SampleDatabase(JetVersion::kJet4).Build().Bytes();
    WholeRun run;
    // At 66 nothing has been reported yet, so a DAO error gives 0 here, while the same kind of
    // error at 78 gives 1.
    run.callback.throwAtProgress = 66; // the last progress of the second scan
    run.callback.thrower = [] { throw mdb::CDaoException(3000, "Reserved error."); };
    EXPECT_EQ(run.Run(bytes), 0);
    // A DAO exception's text is prefixed with "Error 4: DAO error. ".
    EXPECT_EQ(run.callback.recorder.TextsOf(CB_MDB_ERROR), std::vector<std::string>{"Error 4: DAO error. Reserved error."});
    EXPECT_EQ(run.callback.recorder.Progress().back(), 100);
}

TEST(DriverRun, AnEmptySourceRecoversNothing)
{
    WholeRun run;
    // An empty source yields no scan progress: only 0 and the six fixed steps, and result 0.
    EXPECT_EQ(run.Run({}), 0);
    EXPECT_EQ(run.callback.recorder.Progress(), (std::vector<int>{0, 72, 78, 84, 90, 96, 100}));
    // The catalog's work table is announced (empty), nothing else.
    EXPECT_EQ(run.callback.recorder.TextsOf(CB_TABLE_BEGIN), std::vector<std::string>{"TempMSysObjects"});
    EXPECT_TRUE(run.callback.recorder.TextsOf(CB_MDB_ERROR).empty());
}

// The version name becomes the test-name suffix of each format.
std::string FormatName(const testing::TestParamInfo<JetVersion> &param) { return testsupport::VersionName(param.param); }

INSTANTIATE_TEST_SUITE_P(BothFormats, DriverRunTest, testing::Values(JetVersion::kJet3, JetVersion::kJet4), FormatName);
