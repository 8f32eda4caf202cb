// The table recovery passes over scripted page knowledge: which table each pass recovers,
// under which name, in which order, and what it leaves for the next pass; the limits of the
// orphan matching; a stop at any of a pass's stop queries.
#include "CallbackRecorder.h"
#include "ObjectNames.h"
#include "PassesTestReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>

using namespace passtest;
using mdb::CatalogEntry;
using mdb::CatalogList;
using mdb::COleVariant;
using testsupport::CallbackRecorder;

namespace {

constexpr uint64_t kPage = 4096;
constexpr uint64_t Page(uint64_t number) { return number * kPage; }
// The orphan matching's limits for a file of 1 MiB, which the few pages of these tests never meet.
const mdb::OrphanMatchLimits kLimits = mdb::OrphanMatchLimits::ForFile(1 << 20, kPage);

Row TextRow(std::initializer_list<const char *> values)
{
    Row row;
    for (const char *value : values)
        row.push_back(COleVariant::FromString(value));
    return row;
}

CatalogList Catalog(std::initializer_list<CatalogEntry> entries)
{
    CatalogList list;
    for (const CatalogEntry &entry : entries)
        list.push_back(std::make_unique<CatalogEntry>(entry));
    return list;
}

class PassesTest : public testing::Test {
protected:
    CallbackRecorder recorder;
    mdb::CMdbEngine engine{&CallbackRecorder::Callback, recorder.UserData()};
    CScriptedReader reader{&engine};
};

} // namespace

TEST_F(PassesTest, CatalogTablesKeepTheirNamesAndSystemTablesAreSetAside)
{
    // Page 5: a user table with two rows; page 6: a system table; page 7: a query (type 5);
    // page 8: a table whose name starts "msys" in other letter case; page 9: an unusable name;
    // page 12: a definition the scan did not find but that parses.
    for (uint64_t page : {5u, 6u, 7u, 8u, 9u})
        reader.AddDefinitionPage(Page(page));
    for (uint64_t page : {5u, 6u, 7u, 8u, 9u, 12u})
        reader.SetDefinition(Page(page), {{"A"}});
    reader.AddDataPage(Page(30), Page(5));
    reader.AddDataPage(Page(31), Page(6));
    reader.AddDataPage(Page(32), Page(7));
    reader.SetGroupRows(Page(5), {TextRow({"x"}), TextRow({"y"})});

    const unsigned long next = NextTableNumber();
    const CatalogList catalog = Catalog({
        {"Customers", 1, 5},
        {"MSysACEs", 1, 6},
        {"Query1", 5, 7},
        {"msysLower", 1, 8},
        {"Bad.Name", 1, 9},
        {"Again", 1, 0x01000005}, // the same definition as Customers (high byte ignored)
        {"Unfound", 1, 12},
    });
    mdb::CTempTableMap tempTables;
    // Customers 1 + 2 rows, msysLower 1, the renamed table 1, Unfound 1.
    EXPECT_EQ(engine.RecoverCatalogTables(reader, catalog, tempTables), 6u);

    const auto tables = ReportedTables(recorder);
    EXPECT_EQ(TableNames(tables), (std::vector<std::string>{"Customers", "msysLower", TableName(next), "Unfound"}));
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_EQ(tables[0].titles, std::vector<std::string>{"A"});
    EXPECT_EQ(tables[0].cells, (std::vector<std::string>{"x", "y"}));

    EXPECT_TRUE(reader.DefinitionDone(Page(5)));
    EXPECT_TRUE(reader.GroupDone(Page(5)));
    EXPECT_TRUE(reader.DefinitionDone(Page(6))); // the system table's pages serve no later pass
    EXPECT_TRUE(reader.GroupDone(Page(6)));
    EXPECT_FALSE(reader.DefinitionDone(Page(7))); // the query is left to the later passes
    EXPECT_FALSE(reader.GroupDone(Page(7)));
    EXPECT_TRUE(tempTables.IsEmpty());
    EXPECT_EQ(mdb::MakeTableName(), TableName(next + 1));
}

TEST_F(PassesTest, UncataloguedDefinitionsWithUnreadGroupsGetGeneratedNames)
{
    // 5: parses, has an unread group; 6: parses, no group; 7: parses, its group was read;
    // 8: does not parse, has a group (a name is used up all the same); 9: done already.
    for (uint64_t page : {5u, 6u, 7u, 8u, 9u})
        reader.AddDefinitionPage(Page(page));
    for (uint64_t page : {5u, 6u, 7u, 9u})
        reader.SetDefinition(Page(page), {{"A"}, {"B"}});
    for (uint64_t page : {5u, 7u, 8u, 9u})
        reader.AddDataPage(Page(20 + page), Page(page));
    reader.Pages().FindGroup(Page(7))->done = true;
    reader.Pages().TableDef(4).done = true;
    reader.SetGroupRows(Page(5), {TextRow({"1", "2"})});

    const unsigned long next = NextTableNumber();
    EXPECT_EQ(engine.RecoverUncataloguedTables(reader), 2u);
    const auto tables = ReportedTables(recorder);
    EXPECT_EQ(TableNames(tables), std::vector<std::string>{TableName(next)});
    EXPECT_EQ(tables[0].titles, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(tables[0].cells, (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(reader.DefinitionDone(Page(5)));
    EXPECT_FALSE(reader.DefinitionDone(Page(6)));
    EXPECT_FALSE(reader.DefinitionDone(Page(8))); // did not parse: stays for later passes
    EXPECT_FALSE(reader.GroupDone(Page(8)));
    EXPECT_EQ(mdb::MakeTableName(), TableName(next + 2));
}

TEST_F(PassesTest, OrphanMatchingRecoversAGroupOnceForEveryDefinitionItFits)
{
    // Free definitions A (page 3) and B (page 4); the groups' owners (pages 40, 41, 42) are
    // not found definitions. Group 40 fits A and B, group 41 fits A only, group 42 fits none.
    // Group 43's owner parses though the scan did not find it.
    reader.AddDefinitionPage(Page(3));
    reader.AddDefinitionPage(Page(4));
    reader.SetDefinition(Page(3), {{"A1"}});
    reader.SetDefinition(Page(4), {{"B1"}, {"B2"}});
    reader.SetDefinition(Page(43), {{"C1"}});
    reader.AddDataPage(Page(100), Page(40)); // bucket 40 % 17 = 6
    reader.AddDataPage(Page(101), Page(41)); // bucket 7
    reader.AddDataPage(Page(102), Page(42)); // bucket 8
    reader.AddDataPage(Page(103), Page(43)); // bucket 9
    reader.fits = {{Page(3), Page(40)}, {Page(4), Page(40)}, {Page(3), Page(41)}};
    reader.SetGroupRows(Page(40), {TextRow({"r"})});
    reader.SetGroupRows(Page(41), {TextRow({"s"}), TextRow({"t"})});

    const unsigned long next = NextTableNumber();
    // Group 40 twice (1 + 1 row each), group 41 with A (1 + 2), group 43 (1 + 0).
    EXPECT_EQ(engine.MatchOrphanPages(reader, kLimits), 8u);
    const auto tables = ReportedTables(recorder);
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_EQ(TableNames(tables), (std::vector<std::string>{TableName(next), TableName(next + 1),
                                                            TableName(next + 2), TableName(next + 3)}));
    EXPECT_EQ(tables[0].titles, std::vector<std::string>{"A1"});
    EXPECT_EQ(tables[0].cells, std::vector<std::string>{"r"});
    EXPECT_EQ(tables[1].titles, (std::vector<std::string>{"B1", "B2"}));
    EXPECT_EQ(tables[1].cells, (std::vector<std::string>{"r", ""})); // the same rows again (B2 Null)
    EXPECT_EQ(tables[2].titles, std::vector<std::string>{"A1"});
    EXPECT_EQ(tables[2].cells, (std::vector<std::string>{"s", "t"}));
    EXPECT_EQ(tables[3].titles, std::vector<std::string>{"C1"});

    // A was still free for group 41 after it matched group 40; after the pass everything that
    // matched is done, and the group that fitted nothing is not.
    EXPECT_TRUE(reader.DefinitionDone(Page(3)));
    EXPECT_TRUE(reader.DefinitionDone(Page(4)));
    EXPECT_TRUE(reader.GroupDone(Page(40)));
    EXPECT_TRUE(reader.GroupDone(Page(41)));
    EXPECT_FALSE(reader.GroupDone(Page(42)));
    EXPECT_TRUE(reader.GroupDone(Page(43)));
    // Every free definition was tried against group 42, none against group 43.
    const std::vector<std::pair<uint64_t, uint64_t>> expected{
        {Page(3), Page(40)}, {Page(4), Page(40)}, {Page(3), Page(41)}, {Page(4), Page(41)},
        {Page(3), Page(42)}, {Page(4), Page(42)}};
    EXPECT_EQ(reader.fitQueries, expected);
}

TEST_F(PassesTest, OrphanMatchingSkipsAnOwnerWhoseDefinitionIsDone)
{
    // Group 50's owner is a found definition already used: it is matched like an orphan.
    reader.AddDefinitionPage(Page(3));
    reader.AddDefinitionPage(Page(50));
    reader.SetDefinition(Page(3), {{"A1"}});
    reader.SetDefinition(Page(50), {{"Z"}});
    reader.Pages().TableDef(1).done = true;
    reader.AddDataPage(Page(100), Page(50));
    reader.fits = {{Page(3), Page(50)}};
    const unsigned long next = NextTableNumber();
    EXPECT_EQ(engine.MatchOrphanPages(reader, kLimits), 1u);
    const auto tables = ReportedTables(recorder);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].name, TableName(next));
    EXPECT_EQ(tables[0].titles, std::vector<std::string>{"A1"});
}

TEST_F(PassesTest, UnusedDefinitionsAreReportedWithoutRows)
{
    reader.AddDefinitionPage(Page(3));
    reader.AddDefinitionPage(Page(4));
    reader.AddDefinitionPage(Page(5));
    reader.SetDefinition(Page(3), {{"X"}, {"Y"}});
    reader.SetDefinition(Page(5), {{"Z"}});
    reader.Pages().TableDef(2).done = true;
    const unsigned long next = NextTableNumber();
    // Page 3: a table; page 4 does not parse but uses up a name; page 5 is done.
    EXPECT_EQ(engine.RecoverSchemaOnlyTables(reader), 1u);
    const auto tables = ReportedTables(recorder);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].name, TableName(next));
    EXPECT_EQ(tables[0].titles, (std::vector<std::string>{"X", "Y"}));
    EXPECT_TRUE(tables[0].cells.empty());
    EXPECT_EQ(recorder.TextsOf(CB_LOG_LINE).back(), "Add 0 records.");
    EXPECT_EQ(mdb::MakeTableName(), TableName(next + 2));
}

TEST_F(PassesTest, OrphanGroupsBecomeGenericTablesInTheFixedGroupOrder)
{
    // Owners 20 and 3 share bucket 3 (the later-created visited first), owner 5 is bucket 5,
    // owner 6's rows have no variable columns, owner 7's group was read already.
    for (uint64_t owner : {3u, 20u, 5u, 6u, 7u})
        reader.AddDataPage(Page(100 + owner), Page(owner));
    reader.genericColumns = {{Page(3), 1}, {Page(20), 2}, {Page(5), 1}, {Page(6), 0}, {Page(7), 3}};
    reader.Pages().FindGroup(Page(7))->done = true;
    reader.SetGroupRows(Page(20), {TextRow({"a", "b"})});

    const unsigned long next = NextTableNumber();
    const std::string firstField = mdb::MakeFieldName();
    const unsigned long field = std::stoul(firstField.substr(std::string("Recovered_Field").size())) + 1;
    auto fieldName = [](unsigned long n) { return "Recovered_Field" + std::to_string(n); };

    EXPECT_EQ(engine.RecoverOrphanGroups(reader), 4u);
    const auto tables = ReportedTables(recorder);
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(TableNames(tables), (std::vector<std::string>{TableName(next), TableName(next + 1), TableName(next + 2)}));
    EXPECT_EQ(tables[0].titles, (std::vector<std::string>{fieldName(field), fieldName(field + 1)})); // owner 20
    EXPECT_EQ(tables[0].cells, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(tables[1].titles, std::vector<std::string>{fieldName(field + 2)}); // owner 3
    EXPECT_EQ(tables[2].titles, std::vector<std::string>{fieldName(field + 3)}); // owner 5
    EXPECT_FALSE(reader.GroupDone(Page(6)));
}

TEST_F(PassesTest, ThePassesInTheirOrderShareTheDoneFlags)
{
    // Catalogued table T (page 4) with its group; an uncatalogued definition U (page 6) with
    // its group; an orphan group (owner 60) that fits U; a definition V (page 8) without data;
    // an orphan group (owner 70) that fits nothing.
    for (uint64_t page : {4u, 6u, 8u})
        reader.AddDefinitionPage(Page(page));
    reader.SetDefinition(Page(4), {{"T1"}});
    reader.SetDefinition(Page(6), {{"U1"}});
    reader.SetDefinition(Page(8), {{"V1"}});
    reader.AddDataPage(Page(10), Page(4));
    reader.AddDataPage(Page(11), Page(6));
    reader.AddDataPage(Page(12), Page(60));
    reader.AddDataPage(Page(13), Page(70));
    reader.fits = {{Page(6), Page(60)}, {Page(8), Page(60)}};
    reader.genericColumns = {{Page(70), 1}};
    const CatalogList catalog = Catalog({{"T", 1, 4}});
    mdb::CTempTableMap tempTables;

    const unsigned long next = NextTableNumber();
    uint32_t total = engine.RecoverCatalogTables(reader, catalog, tempTables);
    total += engine.RecoverUncataloguedTables(reader);
    total += engine.MatchOrphanPages(reader, kLimits); // U is done: only V can take group 60
    total += engine.RecoverSchemaOnlyTables(reader);
    total += engine.RecoverOrphanGroups(reader);
    EXPECT_EQ(total, 4u);

    const auto tables = ReportedTables(recorder);
    EXPECT_EQ(TableNames(tables), (std::vector<std::string>{"T", TableName(next), TableName(next + 1), TableName(next + 2)}));
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_EQ(tables[1].titles, std::vector<std::string>{"U1"});
    EXPECT_EQ(tables[2].titles, std::vector<std::string>{"V1"});
    EXPECT_EQ(tables[3].titles.size(), 1u);
    // Nothing is left undone.
    for (std::size_t i = 0; i < reader.Pages().TableDefCount(); ++i)
        EXPECT_TRUE(reader.Pages().TableDef(i).done) << i;
    for (const auto &[key, group] : reader.Pages().GroupsInOrder())
        EXPECT_TRUE(group->done) << key;
}

TEST_F(PassesTest, CatalogTablesUnderTheEnginesTableNamesGetGeneratedNames)
{
    // Names the engine reports its own tables under, in any letter case, would make the caller
    // drop the table or show it as the relations; a name that only begins like one is kept.
    for (uint64_t page : {5u, 6u, 7u, 8u}) {
        reader.AddDefinitionPage(Page(page));
        reader.SetDefinition(Page(page), {{"A"}});
        reader.AddDataPage(Page(20 + page), Page(page));
        reader.SetGroupRows(Page(page), {TextRow({std::to_string(page).c_str()})});
    }
    const unsigned long next = NextTableNumber();
    const CatalogList catalog = Catalog({
        {"TempMSysObjects", 1, 5},
        {"tempmsysrelationships", 1, 6},
        {"MiravelMSysRelationships", 1, 7},
        {"TempMSysObjects2", 1, 8},
    });
    mdb::CTempTableMap tempTables;
    EXPECT_EQ(engine.RecoverCatalogTables(reader, catalog, tempTables), 8u);
    const auto tables = ReportedTables(recorder);
    EXPECT_EQ(TableNames(tables),
              (std::vector<std::string>{TableName(next), TableName(next + 1), TableName(next + 2), "TempMSysObjects2"}));
    ASSERT_EQ(tables.size(), 4u);
    for (std::size_t i = 0; i < tables.size(); ++i)
        EXPECT_EQ(tables[i].cells, std::vector<std::string>{std::to_string(5 + i)}) << i; // each with its own rows
}

namespace {

// The orphan matching within limits: ten free definitions D0..D9 (pages 3..12) of one column,
// and three orphan groups (owners 40, 41, 42, visited in that order) of two rows each, each
// fitting every definition.
struct MatchingLimitCase {
    const char *what;
    mdb::OrphanMatchLimits limits;
    std::vector<std::pair<uint64_t, std::size_t>> tables; // group owner page, definition index
    std::size_t fitTests;                                 // the last may find the budget spent
    std::vector<std::string> logLines;                    // the matching's own lines
};

void PrintTo(const MatchingLimitCase &c, std::ostream *out) { *out << c.what; }

class OrphanMatchingLimits : public testing::TestWithParam<MatchingLimitCase> {};

const MatchingLimitCase kMatchingLimitCases[] = {
    {"each group with its first three definitions",
     {3, 100, 100},
     {{40, 0}, {40, 1}, {40, 2}, {41, 0}, {41, 1}, {41, 2}, {42, 0}, {42, 1}, {42, 2}},
     9,
     {"Orphan data pages: 3 groups were each recovered with the first 3 table definitions their rows fit, and not "
      "tried with further ones."}},
    {"four tables in all",
     {8, 4, 100},
     {{40, 0}, {40, 1}, {40, 2}, {40, 3}},
     5,
     {"Orphan data pages: the matching stopped at its limit for a file of this size (4 tables or 100 cells), 2 "
      "groups were not matched."}},
    {"the table that reaches five cells is the last",
     {8, 100, 5},
     {{40, 0}, {40, 1}, {40, 2}},
     4,
     {"Orphan data pages: the matching stopped at its limit for a file of this size (100 tables or 5 cells), 2 "
      "groups were not matched."}},
    {"both limits",
     {2, 3, 100},
     {{40, 0}, {40, 1}, {41, 0}},
     4,
     {"Orphan data pages: 1 groups were each recovered with the first 2 table definitions their rows fit, and not "
      "tried with further ones.",
      "Orphan data pages: the matching stopped at its limit for a file of this size (3 tables or 100 cells), 1 "
      "groups were not matched."}},
    {"limits the pass just stays within", {10, 30, 60}, {}, 30, {}},
};

} // namespace

TEST_P(OrphanMatchingLimits, TheMatchingStopsAtItsLimitsAndSaysSo)
{
    const MatchingLimitCase &param = GetParam();
    CallbackRecorder recorder;
    mdb::CMdbEngine engine{&CallbackRecorder::Callback, recorder.UserData()};
    CScriptedReader reader{&engine};
    for (uint64_t d = 0; d < 10; ++d) {
        reader.AddDefinitionPage(Page(3 + d));
        reader.SetDefinition(Page(3 + d), {{"D" + std::to_string(d)}});
    }
    for (uint64_t owner : {40u, 41u, 42u}) {
        reader.AddDataPage(Page(100 + owner), Page(owner));
        reader.SetGroupRows(Page(owner), {TextRow({"r"}), TextRow({"s"})});
        for (uint64_t d = 0; d < 10; ++d)
            reader.fits.insert({Page(3 + d), Page(owner)});
    }
    std::vector<std::pair<uint64_t, std::size_t>> expected = param.tables;
    if (expected.empty()) // every group with every definition
        for (uint64_t owner : {40u, 41u, 42u})
            for (std::size_t d = 0; d < 10; ++d)
                expected.emplace_back(owner, d);

    EXPECT_EQ(engine.MatchOrphanPages(reader, param.limits), 3 * expected.size());
    const auto tables = ReportedTables(recorder);
    ASSERT_EQ(tables.size(), expected.size());
    for (std::size_t i = 0; i < tables.size(); ++i) {
        EXPECT_EQ(tables[i].titles, std::vector<std::string>{"D" + std::to_string(expected[i].second)}) << i;
        EXPECT_EQ(tables[i].cells, (std::vector<std::string>{"r", "s"})) << i;
    }
    std::vector<std::string> lines;
    for (const std::string &line : recorder.TextsOf(CB_LOG_LINE))
        if (line.rfind("Orphan data pages:", 0) == 0)
            lines.push_back(line);
    EXPECT_EQ(lines, param.logLines);
    // A definition past a group's limit is not tried with it, nor is any after the budget is
    // spent; a group the pass did not match is left for the generic tables, and so are the
    // definitions no table was made of.
    EXPECT_EQ(reader.fitQueries.size(), param.fitTests);
    for (uint64_t owner : {40u, 41u, 42u}) {
        const bool matched = std::any_of(expected.begin(), expected.end(), [&](const auto &t) { return t.first == owner; });
        EXPECT_EQ(reader.GroupDone(Page(owner)), matched) << owner;
    }
    for (std::size_t d = 0; d < 10; ++d) {
        const bool used = std::any_of(expected.begin(), expected.end(), [&](const auto &t) { return t.second == d; });
        EXPECT_EQ(reader.DefinitionDone(Page(3 + d)), used) << d;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OrphanMatchingLimits, testing::ValuesIn(kMatchingLimitCases));

TEST(OrphanMatchLimits, InProportionToTheFile)
{
    struct Case {
        uint64_t length;
        uint32_t pageSize;
        uint64_t tables, cells;
    };
    const Case cases[] = {
        {1 << 20, 4096, 8 * 256, 8 * 85 * (1 << 20)},
        {1 << 20, 2048, 8 * 512, 8 * 85 * (1 << 20)},
        {4097, 4096, 16, 8 * 85 * 4097}, // a page begun counts
        {0, 4096, 8, 8 * 85},            // the least: one table, cells of one byte
    };
    for (const Case &c : cases) {
        const mdb::OrphanMatchLimits limits = mdb::OrphanMatchLimits::ForFile(c.length, c.pageSize);
        EXPECT_EQ(limits.definitionsPerGroup, 8u) << c.length;
        EXPECT_EQ(limits.tables, c.tables) << c.length;
        EXPECT_EQ(limits.cells, c.cells) << c.length;
    }
}

namespace {

// Each pass asks the stop query before each item it takes on; a stop ends it there. A pass over
// five items of its kind, whose reader's own operations ask nothing (scripted).
struct StopCase {
    const char *what;
    std::function<void(CScriptedReader &, CatalogList &)> setUp;
    std::function<uint32_t(mdb::CMdbEngine &, CScriptedReader &, const CatalogList &)> run;
};

void PrintTo(const StopCase &c, std::ostream *out) { *out << c.what; }

class PassStops : public testing::TestWithParam<StopCase> {};

void FiveDefinitions(CScriptedReader &reader, bool withGroups)
{
    for (uint64_t page = 3; page < 8; ++page) {
        reader.AddDefinitionPage(Page(page));
        reader.SetDefinition(Page(page), {{"A"}});
        if (withGroups) {
            reader.AddDataPage(Page(20 + page), Page(page));
            reader.SetGroupRows(Page(page), {TextRow({"x"})});
        }
    }
}

const StopCase kStopCases[] = {
    {"catalogued tables",
     [](CScriptedReader &reader, CatalogList &catalog) {
         FiveDefinitions(reader, true);
         for (int32_t page = 3; page < 8; ++page)
             catalog.push_back(std::make_unique<CatalogEntry>(CatalogEntry{"T" + std::to_string(page), 1, page}));
     },
     [](mdb::CMdbEngine &engine, CScriptedReader &reader, const CatalogList &catalog) {
         mdb::CTempTableMap tempTables;
         return engine.RecoverCatalogTables(reader, catalog, tempTables);
     }},
    {"uncatalogued tables", [](CScriptedReader &reader, CatalogList &) { FiveDefinitions(reader, true); },
     [](mdb::CMdbEngine &engine, CScriptedReader &reader, const CatalogList &) {
         return engine.RecoverUncataloguedTables(reader);
     }},
    {"orphan matching",
     [](CScriptedReader &reader, CatalogList &) {
         FiveDefinitions(reader, false);
         for (uint64_t owner : {40u, 41u, 42u}) {
             reader.AddDataPage(Page(100 + owner), Page(owner));
             for (uint64_t page = 3; page < 8; page += 2)
                 reader.fits.insert({Page(page), Page(owner)});
         }
     },
     [](mdb::CMdbEngine &engine, CScriptedReader &reader, const CatalogList &) {
         return engine.MatchOrphanPages(reader, kLimits);
     }},
    {"schema-only tables", [](CScriptedReader &reader, CatalogList &) { FiveDefinitions(reader, false); },
     [](mdb::CMdbEngine &engine, CScriptedReader &reader, const CatalogList &) {
         return engine.RecoverSchemaOnlyTables(reader);
     }},
    {"orphan groups",
     [](CScriptedReader &reader, CatalogList &) {
         for (uint64_t owner = 40; owner < 45; ++owner) {
             reader.AddDataPage(Page(100 + owner), Page(owner));
             reader.genericColumns[Page(owner)] = 1;
         }
     },
     [](mdb::CMdbEngine &engine, CScriptedReader &reader, const CatalogList &) {
         return engine.RecoverOrphanGroups(reader);
     }},
};

// The queries and tables of a pass stopped from its query stopFrom on, and the tables it began after it.
struct StoppedRun {
    uint64_t queries = 0;
    std::size_t tables = 0;
    std::size_t tablesAfterTheStop = 0;
};

StoppedRun RunWithStop(const StopCase &c, uint64_t stopFrom)
{
    CallbackRecorder recorder;
    recorder.cancelAnswer = [stopFrom](uint64_t index) { return index >= stopFrom ? 1 : 0; };
    mdb::CMdbEngine engine{&CallbackRecorder::Callback, recorder.UserData()};
    CScriptedReader reader{&engine};
    CatalogList catalog;
    c.setUp(reader, catalog);
    c.run(engine, reader, catalog);
    StoppedRun run;
    run.queries = recorder.cancelQueries;
    for (std::size_t i = 0; i < recorder.events.size(); ++i) {
        if (recorder.events[i].code == CB_TABLE_BEGIN) {
            ++run.tables;
            if (recorder.queriesBefore[i] > stopFrom)
                ++run.tablesAfterTheStop;
        }
    }
    return run;
}

std::string StopCaseName(const testing::TestParamInfo<StopCase> &info)
{
    std::string name;
    for (const char *c = info.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

} // namespace

TEST_P(PassStops, AStopEndsThePassAtOnceWhereverItComes)
{
    const StopCase &param = GetParam();
    const StoppedRun whole = RunWithStop(param, UINT64_MAX);
    ASSERT_GT(whole.tables, 1u);
    ASSERT_GE(whole.queries, whole.tables); // at least one query before each table
    for (uint64_t stop = 0; stop < whole.queries; ++stop) {
        const StoppedRun run = RunWithStop(param, stop);
        EXPECT_EQ(run.queries, stop + 1) << "stop at query " << stop << ": no query after the stop";
        EXPECT_EQ(run.tablesAfterTheStop, 0u) << "stop at query " << stop;
        EXPECT_LT(run.tables, whole.tables) << "stop at query " << stop;
    }
}

INSTANTIATE_TEST_SUITE_P(Passes, PassStops, testing::ValuesIn(kStopCases), StopCaseName);
