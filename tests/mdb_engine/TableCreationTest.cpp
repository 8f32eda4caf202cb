// Table creation on the report road and the DAO road, recovering a table from its definition,
// and matching groups of orphan data pages to definitions or to a generic schema.
#include "DaoDatabase.h"
#include "DaoRecordset.h"
#include "JetTableDefWriter.h"
#include "ObjectNames.h"
#include "RowTestHarness.h"

#include <gtest/gtest.h>

using namespace mdb;
using namespace rowtest;

namespace {

using Texts = std::vector<std::string>;
using testsupport::JetColumnDef;
using testsupport::JetTableDefWriter;

// One event as a test writes it: code and text.
struct Event {
    // Matches the code field of the recorder's events, so a test can list the callback constants
    // it expects.
    int32_t code;
    std::string text;
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of events in the order they
    // were sent.
    bool operator==(const Event &) const = default;
};

// Copies only what the recorder's Significant() yields, keeping code and text, so each test can
// state the exact sequence as a plain vector.
std::vector<Event> EventsOf(const Harness &harness)
{
    std::vector<Event> events;
    for (const auto &e : harness.recorder.Significant())
        events.push_back({e.code, e.text});
    return events;
}

// gtest finds this PrintTo by argument-dependent lookup, because Event and PrintTo share the
// anonymous namespace, and prints a failing event as "code:text".
void PrintTo(const Event &event, std::ostream *out) { *out << event.code << ":" << event.text; }

// Each test runs once per Jet version through the instantiation at the end, so page sizes and text
// lengths must always come from Version().
class TableCreation : public testing::TestWithParam<JetVersion> {
protected:
    JetVersion Version() const { return GetParam(); }
    // Page n of every image built here starts at n * PageSize(). For example, on a 4096-byte page,
    // the first data page (page 2) starts at 8192.
    uint32_t PageSize() const { return PageSizeOf(Version()); }

    // Id (Long), Name (Text), Flag (Boolean): the definition at page 1, data pages from page 2.
    JetTableDefWriter Definition() const
    {
        JetTableDefWriter writer(Version());
        // The same three columns that ThreeColumns gives a schema. The Name length differs by
        // format: 100 on Jet4 and 50 on Jet3.
        writer.columns = {
            JetColumnDef{4, 0, 0, 0x01, 0, 4, "Id"},
            JetColumnDef{10, 1, 0, 0x00, 0, static_cast<uint16_t>(Version() == JetVersion::kJet4 ? 100 : 50), "Name"},
            JetColumnDef{1, 2, 0, 0x01, 4, 0, "Flag"},
        };
        return writer;
    }
    Bytes Row(int32_t id, const std::string &name, bool flag) const
    {
        JetRowWriter writer(Version(), 3);
        // Id goes into the fixed area at offset 0 and Name into the variable part. Bits 0 and 1
        // are set for those two columns, and Bit(2, flag) carries the Boolean, which the reports
        // show as "-1" or "0".
        writer.Fixed(0, U32Bytes(static_cast<uint32_t>(id))).Var(StoredText(Version(), name)).Bit(0).Bit(1);
        writer.Bit(2, flag);
        return writer.Build();
    }
    // The definition at page 1 and the data pages behind it.
    Bytes File(const std::vector<Bytes> &dataPages, bool withDefinition = true) const
    {
        JetFileImage image(Version());
        // Page 0 is left all zeros, so nothing in these tests depends on a file header.
        image.SetPage(0, Bytes(PageSize(), 0));
        // Without the definition, page 1 is all zeros, so a parse of it fails;
        // RecoverTableOnDoneOrUnparsableDefinitions relies on that.
        if (withDefinition)
            Definition().PlaceIn(image, {1});
        else
            image.SetPage(1, Bytes(PageSize(), 0));
        // Data pages follow the definition from page 2 on, the same places Group() points at.
        for (std::size_t i = 0; i < dataPages.size(); ++i)
            image.SetPage(2 + i, dataPages[i]);
        return image.Bytes();
    }
    Bytes Page(const std::vector<Bytes> &rows, uint16_t flags = 0) const
    {
        JetDataPageWriter page(Version(), 1);
        // The flags apply to every row of the page, so one Page call makes a page of deleted rows
        // or a page of overflow pointer rows.
        for (const Bytes &row : rows)
            page.AddRow(row, flags);
        return page.Build();
    }
    // The offsets of pages 2 to pages+1, matching File(). For example, Group(2) on a 4096-byte
    // page is {8192, 12288}.
    CPageGroup Group(std::size_t pages) const
    {
        std::vector<uint64_t> offsets;
        for (std::size_t i = 0; i < pages; ++i)
            offsets.push_back((2 + i) * PageSize());
        return MakeGroup(offsets);
    }
    // Registers the offset as a table definition page with owner 0, as a scan would. RecoverTable
    // and TableDef(0) then find it as the first and only entry.
    static void AddDefinitionEntry(Harness &harness, uint64_t offset)
    {
        harness.Reader().Pages().AddPage(std::make_unique<PageEntry>(PageEntry{offset, false}),
                                         CFoundPages::kTableDefPage, 0);
    }
    // Builds the schema directly, without parsing a definition, so the CreateTable tests depend on
    // no page layout.
    static void ThreeColumns(CTableSchema &schema)
    {
        schema.m_columns.push_back(FixedColumn("Id", jettype::kLong, 0, 0, 4));
        schema.m_columns.push_back(VarColumn("Name", jettype::kText, 1, 0, 50));
        schema.m_columns.push_back(FixedColumn("Flag", jettype::kBoolean, 2, 4, 0));
    }
};

} // namespace

// With no group and no work database, CreateTable counts only the table itself (1). The titles
// follow the two log lines and end with the "\r\n" cell.
TEST_P(TableCreation, ReportRoadSendsTheExactSequence)
{
    Harness harness(Version(), File({}));
    CTableSchema schema;
    ThreeColumns(schema);
    EXPECT_EQ(harness.Reader().CreateTable(schema, "Orders", nullptr, nullptr), 1);
    EXPECT_EQ(EventsOf(harness), (std::vector<Event>{
                                     {CB_TABLE_BEGIN, "Orders"},
                                     {CB_LOG_LINE, "-"},
                                     {CB_LOG_LINE, "Create table 'Orders'."},
                                     {CB_REPORT_CELL, "Id"},
                                     {CB_REPORT_CELL, "Name"},
                                     {CB_REPORT_CELL, "Flag"},
                                     {CB_REPORT_CELL, "\r\n"},
                                     {CB_LOG_LINE, "Add 0 records."},
                                 }));
}

// Five rows on two pages plus the table make 6. The leading spaces are stripped from the name
// before it is announced and logged, and Booleans come out as -1 and 0.
TEST_P(TableCreation, ReportRoadCountsTheTableAndEveryRow)
{
    const Bytes file = File({Page({Row(1, "a", true), Row(2, "b", false), Row(3, "c", true)}),
                             Page({Row(4, "d", false), Row(5, "e", true)})});
    Harness harness(Version(), file);
    CTableSchema schema;
    ThreeColumns(schema);
    CPageGroup group = Group(2);
    EXPECT_EQ(harness.Reader().CreateTable(schema, "  Orders", &group, nullptr), 6);
    EXPECT_TRUE(group.done);
    EXPECT_EQ(harness.Cells(), (Texts{"Id", "Name", "Flag", "\r\n", "1", "a", "-1", "2", "b", "0", "3", "c", "-1",
                                      "4", "d", "0", "5", "e", "-1"}));
    EXPECT_EQ(harness.recorder.TextsOf(CB_TABLE_BEGIN), (Texts{"Orders"})); // the cleaned name
    EXPECT_EQ(harness.LogLines(), (Texts{"-", "Create table 'Orders'.", "Add 5 records."}));
}

// MakeTableName advances a shared counter, so the expected replacement is read off one fresh name
// plus one. For example, if before is "Recovered_Table4", the replacement is "Recovered_Table5".
// An empty schema still ends its title row with "\r\n".
TEST_P(TableCreation, UnusableNameIsReplacedOnceAndUsedEverywhere)
{
    Harness harness(Version(), File({}));
    CTableSchema schema;
    const std::string before = MakeTableName();
    const unsigned long next = std::stoul(before.substr(std::string("Recovered_Table").size())) + 1;
    const std::string expected = "Recovered_Table" + std::to_string(next);
    EXPECT_EQ(harness.Reader().CreateTable(schema, "bad.name", nullptr, nullptr), 1);
    EXPECT_EQ(EventsOf(harness), (std::vector<Event>{
                                     {CB_TABLE_BEGIN, expected},
                                     {CB_LOG_LINE, "-"},
                                     {CB_LOG_LINE, "Create table '" + expected + "'."},
                                     {CB_REPORT_CELL, "\r\n"},
                                     {CB_LOG_LINE, "Add 0 records."},
                                 }));
}

// The cancel answer is 0 only for query 0, so the walk stops after the first row. The result 2
// (table plus one row) and the "Add 1 records." line keep what was already reported, and the group
// still counts as done.
TEST_P(TableCreation, CancelDuringTheRowsKeepsWhatWasReported)
{
    Harness harness(Version(), File({Page({Row(1, "a", true)}), Page({Row(2, "b", true)})}));
    harness.recorder.cancelAnswer = [](uint64_t query) { return query >= 1 ? 1 : 0; };
    CTableSchema schema;
    ThreeColumns(schema);
    CPageGroup group = Group(2);
    EXPECT_EQ(harness.Reader().CreateTable(schema, "T", &group, nullptr), 2);
    EXPECT_TRUE(group.done);
    EXPECT_EQ(harness.LogLines(), (Texts{"-", "Create table 'T'.", "Add 1 records."}));
}

// With a work database, the rows are reported and also written to a table of that name, so the
// count is 1 + 2 = 3.
TEST_P(TableCreation, DaoRoadWritesTheRowsIntoTheWorkTable)
{
    Harness harness(Version(), File({Page({Row(7, "seven", true), Row(8, "eight", false)})}));
    CDaoDatabase database;
    database.Create(harness.Dir().File("work.mdb"));
    CTableSchema schema;
    ThreeColumns(schema);
    CPageGroup group = Group(1);
    EXPECT_EQ(harness.Reader().CreateTable(schema, "TempMSysObjects", &group, &database), 3);
    EXPECT_EQ(harness.Cells(), (Texts{"Id", "Name", "Flag", "\r\n", "7", "seven", "-1", "8", "eight", "0"}));

    CDaoRecordset recordset(&database);
    recordset.Open(dbOpenTable, "TempMSysObjects");
    std::vector<Texts> rows;
    // Reading the rows back checks the stored types: the Long as i4, the Text as a string and the
    // Boolean as a bool.
    for (; !recordset.IsEOF(); recordset.MoveNext()) {
        rows.push_back({std::to_string(recordset.GetFieldValue(0).i4()), recordset.GetFieldValue(1).str(),
                        recordset.GetFieldValue(2).boolValue() ? "true" : "false"});
    }
    EXPECT_EQ(rows, (std::vector<Texts>{{"7", "seven", "true"}, {"8", "eight", "false"}}));
    recordset.Close();

    // The same table again: DAO refuses it (the work-database layer already at its creation):
    // the table is announced, without titles or rows, and counts nothing.
    harness.Clear();
    CTableSchema again;
    ThreeColumns(again);
    CPageGroup second = Group(1);
    // A second table of the same name fails at creation, so no titles or rows follow, the count is
    // 0 and the group stays open for another attempt.
    EXPECT_EQ(harness.Reader().CreateTable(again, "TempMSysObjects", &second, &database), 0);
    EXPECT_EQ(EventsOf(harness), (std::vector<Event>{
                                     {CB_TABLE_BEGIN, "TempMSysObjects"},
                                     {CB_LOG_LINE, "-"},
                                     {CB_LOG_LINE, "Create table 'TempMSysObjects'."},
                                 }));
    EXPECT_FALSE(second.done);
    database.Close();
}

// The first call reports the table and marks its definition entry done. The second call for the
// same definition returns 0, sends no event and does not touch the new group.
TEST_P(TableCreation, RecoverTableOncePerDefinition)
{
    Harness harness(Version(), File({Page({Row(1, "a", true), Row(2, "b", false)})}));
    const uint64_t definition = PageSize();
    AddDefinitionEntry(harness, definition);
    CPageGroup group = Group(1);
    EXPECT_EQ(harness.Reader().RecoverTable(definition, "People", &group, nullptr), 3);
    EXPECT_EQ(harness.Cells(), (Texts{"Id", "Name", "Flag", "\r\n", "1", "a", "-1", "2", "b", "0"}));
    EXPECT_TRUE(harness.Reader().Pages().TableDef(0).done);

    harness.Clear();
    CPageGroup other = Group(1);
    EXPECT_EQ(harness.Reader().RecoverTable(definition, "People", &other, nullptr), 0);
    EXPECT_TRUE(harness.recorder.events.empty());
    EXPECT_FALSE(other.done);
}

// The only found entry names page 5, so recovering from page 1 still parses and reports the
// titles. It returns 1 and leaves the unrelated entry not done.
TEST_P(TableCreation, RecoverTableOfADefinitionTheScanDidNotFind)
{
    Harness harness(Version(), File({}));
    AddDefinitionEntry(harness, 5 * PageSize()); // another definition
    EXPECT_EQ(harness.Reader().RecoverTable(PageSize(), "People", nullptr, nullptr), 1);
    EXPECT_EQ(harness.Cells(), (Texts{"Id", "Name", "Flag", "\r\n"}));
    EXPECT_FALSE(harness.Reader().Pages().TableDef(0).done);
}

// An all-zero definition page returns 0 silently without marking the entry, and an entry already
// marked done also returns 0 with no events.
TEST_P(TableCreation, RecoverTableOnDoneOrUnparsableDefinitions)
{
    Harness harness(Version(), File({}, false));
    AddDefinitionEntry(harness, PageSize());
    EXPECT_EQ(harness.Reader().RecoverTable(PageSize(), "T", nullptr, nullptr), 0);
    EXPECT_TRUE(harness.recorder.events.empty());
    EXPECT_FALSE(harness.Reader().Pages().TableDef(0).done); // a later pass may try again

    Harness done(Version(), File({}));
    AddDefinitionEntry(done, PageSize());
    done.Reader().Pages().TableDef(0).done = true;
    EXPECT_EQ(done.Reader().RecoverTable(PageSize(), "T", nullptr, nullptr), 0);
    EXPECT_TRUE(done.recorder.events.empty());
}

// GroupFitsTableDef only answers and reports nothing, so every case below also checks that no
// event was sent.
TEST_P(TableCreation, GroupFitsTableDef)
{
    const uint64_t definition = PageSize();
    const testsupport::JetLayout &layout = testsupport::LayoutOf(Version());
    // A row with Name as a fixed column at offset 8: it lies past the fixed area.
    JetRowWriter misfit(Version(), 3);
    misfit.Fixed(0, U32Bytes(1)).Bit(0).Bit(1).Bit(2).WithVarTable();
    // A row count one above the format's maximum makes the page unusable, and the fit fails. A
    // count of 0 only skips the page.
    Bytes tooMany = Page({Row(1, "a", true)});
    testsupport::PutU16(tooMany, layout.rowCountOffset, static_cast<uint16_t>(layout.maxRowCount + 1));
    Bytes noRows = Page({Row(1, "a", true)});
    testsupport::PutU16(noRows, layout.rowCountOffset, 0);

    struct Case {
        const char *what;
        std::vector<Bytes> pages;
        bool expected;
    };
    const Case cases[] = {
        {"rows that fit", {Page({Row(1, "a", true), Row(2, "", false)}), Page({Row(3, "c", true)})}, true},
        {"empty group", {}, true},
        {"a deleted row that does not fit", {Page({Row(1, "a", true)}), Page({misfit.Build()}, kDeletedRow)},
         false},
        {"an overflow pointer row is no row", {Page({Row(1, "a", true)}), Page({{1, 2, 0, 0}}, kPointerRow)}, true},
        {"a row count above the largest", {Page({Row(1, "a", true)}), tooMany}, false},
        {"a page without rows is skipped", {noRows, Page({Row(1, "a", true)})}, true},
    };
    for (const Case &c : cases) {
        Harness harness(Version(), File(c.pages));
        CPageGroup group = Group(c.pages.size());
        EXPECT_EQ(harness.Reader().GroupFitsTableDef(definition, &group), c.expected) << c.what;
        EXPECT_EQ(harness.recorder.events.size(), 0u) << c.what;
    }
    Harness harness(Version(), File({Page({Row(1, "a", true)})}));
    // A null group fits trivially, while an offset that is a data page has no definition to fit.
    EXPECT_TRUE(harness.Reader().GroupFitsTableDef(definition, nullptr));
    CPageGroup group = Group(1);
    EXPECT_FALSE(harness.Reader().GroupFitsTableDef(2 * PageSize(), &group)); // a data page: no definition
    harness.recorder.cancelAnswer = [](uint64_t) { return 1; };
    // A cancelled check answers false and leaves the group not done.
    EXPECT_FALSE(harness.Reader().GroupFitsTableDef(definition, &group));
    EXPECT_FALSE(group.done);
}

// Definitions with the same columns (copies of one database in a file) share the answer for a
// group that fits; a group that does not fit, another group, other columns and a cancelled walk
// are each tested on their own.
TEST_P(TableCreation, GroupFitsTableDefSharesTheAnswerOfEqualColumns)
{
    // Pages: 0 empty, 1 the definition, 2 and 3 its data pages, 4 a copy of the definition,
    // 5 a definition whose Id column is 8 bytes long (no row of the group holds it).
    JetFileImage image(Version());
    image.SetPage(0, Bytes(PageSize(), 0));
    Definition().PlaceIn(image, {1});
    image.SetPage(2, Page({Row(1, "a", true), Row(2, "b", false)}));
    JetRowWriter misfit(Version(), 3);
    misfit.Fixed(0, U32Bytes(1)).Bit(0).Bit(1).Bit(2).WithVarTable();
    image.SetPage(3, Page({misfit.Build()}));
    Definition().PlaceIn(image, {4});
    JetTableDefWriter wider = Definition();
    wider.columns[0].length = 8;
    wider.PlaceIn(image, {5});
    Harness harness(Version(), image.Bytes());
    // Page 2 holds rows of the definition. Page 3 holds only the misfit row, so a group of it
    // never fits.
    CPageGroup fitting = MakeGroup({2 * PageSize()});
    CPageGroup notFitting = MakeGroup({3 * PageSize()});
    const uint64_t first = PageSize();
    const uint64_t copy = 4 * PageSize();
    const uint64_t other = 5 * PageSize();

    // The cancelled answer must not be stored, or the later call for the same definition and group
    // would return false.
    harness.recorder.cancelAnswer = [](uint64_t) { return 1; };
    EXPECT_FALSE(harness.Reader().GroupFitsTableDef(first, &fitting)); // cancelled: not kept
    harness.recorder.cancelAnswer = [](uint64_t) { return 0; };
    // The second round repeats the first, so answers given from what an earlier call stored must
    // match fresh ones. The copy on page 4 shares the answer of page 1, while page 5 with its
    // 8-byte Id does not.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(harness.Reader().GroupFitsTableDef(first, &fitting)) << round;
        EXPECT_TRUE(harness.Reader().GroupFitsTableDef(copy, &fitting)) << round;
        EXPECT_FALSE(harness.Reader().GroupFitsTableDef(other, &fitting)) << round;
        EXPECT_FALSE(harness.Reader().GroupFitsTableDef(first, &notFitting)) << round;
        EXPECT_FALSE(harness.Reader().GroupFitsTableDef(copy, &notFitting)) << round;
    }
}

TEST_P(TableCreation, MakeGroupSchemaTakesTheMostVariableColumns)
{
    // A row with no variable columns still gets a variable table, so it is a well-formed row that
    // counts 0.
    auto rowWith = [&](std::size_t vars) {
        JetRowWriter writer(Version(), static_cast<uint16_t>(vars));
        for (std::size_t i = 0; i < vars; ++i)
            writer.Var(Ascii("v"));
        if (vars == 0)
            writer.WithVarTable();
        return writer.Build();
    };
    const testsupport::JetLayout &layout = testsupport::LayoutOf(Version());
    Bytes ignored = Page({rowWith(9)});
    testsupport::PutU16(ignored, layout.rowCountOffset, static_cast<uint16_t>(layout.maxRowCount + 1));

    struct Case {
        const char *what;
        std::vector<Bytes> pages;
        std::size_t expected;
    };
    // On Jet4 a row of 300 variable columns is built, and on Jet3 one of 255. Both must yield 255
    // columns.
    const std::size_t many = Version() == JetVersion::kJet4 ? 300 : 255;
    const Case cases[] = {
        {"3, 7, 5", {Page({rowWith(3), rowWith(7)}), Page({rowWith(5)})}, 7},
        {"a page of too many rows is ignored", {Page({rowWith(2)}), ignored}, 2},
        {"255 at most", {Page({rowWith(many)}), Page({rowWith(4)})}, 255},
        {"no variable columns", {Page({rowWith(0), rowWith(0)})}, 0},
        {"deleted rows count too", {Page({rowWith(1)}), Page({rowWith(6)}, kDeletedRow)}, 6},
        {"overflow pointer rows do not", {Page({rowWith(1)}), Page({rowWith(6)}, kPointerRow)}, 1},
    };
    for (const Case &c : cases) {
        Harness harness(Version(), File(c.pages));
        CPageGroup group = Group(c.pages.size());
        CTableSchema schema;
        schema.m_columns.push_back(FixedColumn("Old", jettype::kLong, 0, 0, 4));
        // The result is true only when at least one column was made. The old Id column is always
        // dropped, as the size check shows, even when the result is 0.
        EXPECT_EQ(harness.Reader().MakeGroupSchema(&group, schema), c.expected > 0) << c.what;
        ASSERT_EQ(schema.m_columns.size(), c.expected) << c.what;
        // The generated columns are all Text, numbered and indexed 0..n-1 in order, with names
        // starting with Recovered_Field.
        for (std::size_t k = 0; k < c.expected; ++k) {
            EXPECT_EQ(schema.m_columns[k]->m_type, jettype::kText);
            EXPECT_EQ(schema.m_columns[k]->m_varIndex, k);
            EXPECT_EQ(schema.m_columns[k]->m_number, k);
            EXPECT_EQ(schema.m_columns[k]->m_name.rfind("Recovered_Field", 0), 0u);
        }
        EXPECT_FALSE(group.done);
    }

    // A cancel leaves the schema untouched.
    Harness harness(Version(), File({Page({rowWith(3)})}));
    harness.recorder.cancelAnswer = [](uint64_t) { return 1; };
    CPageGroup group = Group(1);
    CTableSchema schema;
    schema.m_columns.push_back(FixedColumn("Old", jettype::kLong, 0, 0, 4));
    // A cancelled walk and a null group both return false and leave the existing schema as it was.
    EXPECT_FALSE(harness.Reader().MakeGroupSchema(&group, schema));
    ASSERT_EQ(schema.m_columns.size(), 1u);
    EXPECT_EQ(schema.m_columns[0]->m_name, "Old");
    EXPECT_FALSE(harness.Reader().MakeGroupSchema(nullptr, schema));
}

// kBothVersions runs every TableCreation test on Jet3 and Jet4, and VersionName gives the instance
// names.
INSTANTIATE_TEST_SUITE_P(BothFormats, TableCreation, kBothVersions, VersionName);
