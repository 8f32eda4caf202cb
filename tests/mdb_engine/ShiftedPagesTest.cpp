// Pages that stand past their places because bytes were inserted before them: a page number
// (a catalog entry, the owner of a data page, the next page of a definition) finds the page the
// scan found at its place or less than one page size beyond it, and the tables behind the
// insertion come back under their own names with their own rows, not under the layout of
// another table their rows happen to fit.
#include "CallbackRecorder.h"
#include "FoundPages.h"
#include "JetDatabaseBuilder.h"
#include "PagePlace.h"
#include "PassesTestReader.h"
#include "TempDir.h"
#include "ArgumentBlock.h"
#include "mrv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using mdb::CFoundPages;
using mdb::FoundPageAt;
using mdb::PageEntry;
using mdb::ShiftBefore;
using testsupport::JetDatabaseBuilder;
using testsupport::JetTestTable;
using testsupport::JetVersion;

namespace {

std::vector<std::unique_ptr<PageEntry>> Pages(const std::vector<uint64_t> &offsets)
{
    std::vector<std::unique_ptr<PageEntry>> pages;
    for (const uint64_t offset : offsets)
        pages.push_back(std::make_unique<PageEntry>(PageEntry{offset, false}));
    return pages;
}

struct PlaceCase {
    const char *name;
    std::vector<uint64_t> found;
    uint64_t place;
    uint64_t expected;
};

class FoundPageAtTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(FoundPageAtTest, ResolvesThePlaceOfAPageNumber)
{
    EXPECT_EQ(FoundPageAt(Pages(GetParam().found), GetParam().place, 4096), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FoundPageAtTest,
    testing::Values(PlaceCase{"at_its_place", {4096, 8192, 8200}, 8192, 8192},
                    PlaceCase{"one_byte_past", {4096, 8193}, 8192, 8193},
                    PlaceCase{"one_short_of_a_page_past", {12287}, 8192, 12287},
                    // A page a whole page size beyond is the next page, not this one moved.
                    PlaceCase{"a_whole_page_past", {12288}, 8192, 8192},
                    PlaceCase{"only_before_the_place", {8191}, 8192, 8192},
                    PlaceCase{"the_nearest_of_several", {8300, 9000}, 8192, 8300},
                    PlaceCase{"nothing_found", {}, 8192, 8192},
                    PlaceCase{"beyond_4_GiB", {0x100000000ull + 4096 + 7}, 0x100000000ull + 4096,
                              0x100000000ull + 4096 + 7}),
    [](const testing::TestParamInfo<PlaceCase> &kind) { return std::string(kind.param.name); });

TEST(ShiftBefore, TheDistanceOfTheLastFoundPageBeforeThePlaceFromTheGrid)
{
    EXPECT_EQ(ShiftBefore(Pages({}), 8192, 4096), 0u);
    EXPECT_EQ(ShiftBefore(Pages({4096 + 9}), 8192, 4096), 9u);
    EXPECT_EQ(ShiftBefore(Pages({4096 + 9, 8192 + 30}), 16384, 4096), 30u);
    EXPECT_EQ(ShiftBefore(Pages({4096 + 9, 8192}), 8192, 4096), 9u); // the place itself is not before it
    EXPECT_EQ(ShiftBefore(Pages({12288 + 5}), 8192, 4096), 0u);       // only pages after it
}

TEST(ResolveShiftedOwners, GroupsTakeTheKeyOfTheDefinitionThatMoved)
{
    CFoundPages pages;
    auto add = [&](uint64_t offset, int kind, uint64_t owner) {
        pages.AddPage(std::make_unique<PageEntry>(PageEntry{offset, false}), kind, owner);
    };
    add(8192, CFoundPages::kTableDefPage, 0);          // page 2 where it belongs
    add(3 * 4096 + 5, CFoundPages::kTableDefPage, 0);  // page 3, 5 bytes past its place
    add(9 * 4096 + 5, CFoundPages::kTableDefPage, 0);  // page 9's place + 1 page + 5: page 10
    add(4 * 4096 + 5, CFoundPages::kDataPage, 8192);
    add(5 * 4096 + 5, CFoundPages::kDataPage, 3 * 4096);
    add(6 * 4096 + 5, CFoundPages::kDataPage, 3 * 4096);
    add(7 * 4096 + 5, CFoundPages::kDataPage, 8 * 4096); // its definition is gone
    add(8 * 4096 + 5, CFoundPages::kDataPage, uint64_t{0x4C41564C} * 4096);
    pages.ResolveShiftedOwners(4096);

    ASSERT_NE(pages.FindGroup(8192), nullptr);
    EXPECT_EQ(pages.FindGroup(8192)->entries.size(), 1u);
    EXPECT_EQ(pages.FindGroup(3 * 4096), nullptr);
    ASSERT_NE(pages.FindGroup(3 * 4096 + 5), nullptr);
    ASSERT_EQ(pages.FindGroup(3 * 4096 + 5)->entries.size(), 2u);
    EXPECT_EQ(pages.FindGroup(3 * 4096 + 5)->entries[0]->offset, 5u * 4096 + 5);
    EXPECT_NE(pages.FindGroup(8 * 4096), nullptr);
    EXPECT_NE(pages.FindGroup(uint64_t{0x4C41564C} * 4096), nullptr);
    EXPECT_EQ(pages.GroupsInOrder().size(), 4u);
    EXPECT_EQ(pages.PageCount(), 8);
}

// --- Whole runs over small databases with bytes inserted -----------------------------------

// Two tables of the same layout (a Long and a Text), so that the rows of each fit the other,
// and a table whose definition is chained onto a second page.
JetTestTable Table(const std::string &name, const std::string &textColumn, const std::vector<std::string> &texts)
{
    JetTestTable table{name, {{"ID", 4, 4}, {textColumn, 10, 40}}, {}};
    for (std::size_t i = 0; i < texts.size(); ++i)
        table.rows.push_back({std::to_string(i + 1), texts[i]});
    return table;
}

JetTestTable WideTable(JetVersion version)
{
    JetTestTable table{"Wide", {}, {}};
    const int columns = version == JetVersion::kJet3 ? 90 : 130;
    for (int c = 0; c < columns; ++c)
        table.columns.push_back({"A_rather_long_column_name_" + std::to_string(c), 10, 20});
    for (int r = 0; r < 2; ++r) {
        testsupport::JetTestRow row;
        for (int c = 0; c < columns; ++c)
            row.push_back(std::to_string(r * 1000 + c));
        table.rows.push_back(row);
    }
    return table;
}

struct InsertionCase {
    JetVersion version;
    std::size_t k;
    bool afterHeader; // else before the first user table's definition
};

class InsertedBytesRun : public testing::TestWithParam<InsertionCase> {};

TEST_P(InsertedBytesRun, EveryTableComesBackUnderItsOwnName)
{
    const InsertionCase &param = GetParam();
    const std::vector<JetTestTable> tables{Table("Orders", "Note", {"first", "second", "third"}),
                                           Table("Shippers", "Company", {"Speedy", "United"}), WideTable(param.version)};
    JetDatabaseBuilder builder(param.version);
    for (const JetTestTable &table : tables)
        builder.AddTable(table);
    testsupport::JetFileImage image = builder.Build();
    const uint32_t pageSize = image.PageSize();
    ASSERT_NE(builder.DefinitionPage("Wide") + 1, builder.DataPages("Wide").front()) << "the definition is not chained";
    const uint64_t insertAt = param.afterHeader ? pageSize : uint64_t{builder.DefinitionPage("Orders")} * pageSize;
    image.Insert(insertAt, std::vector<uint8_t>(param.k, 0x5A));

    testsupport::TempDir dir;
    const std::string path = dir.Write("inserted.mdb", image.Bytes());
    testsupport::CallbackRecorder recorder;
    const testsupport::ScopedTmpDir tmp;
    const EngineArgumentBlock block = testsupport::MaskedBlock(MRV_BLOCK_MASK, path.c_str(), 0x1F, &recorder);
    EXPECT_EQ(RepairDatabase(&block), 1);

    const std::vector<passtest::ReportedTable> reported = passtest::ReportedTables(recorder);
    for (const JetTestTable &table : tables) {
        SCOPED_TRACE(table.name);
        const auto found = std::find_if(reported.begin(), reported.end(),
                                        [&](const passtest::ReportedTable &t) { return t.name == table.name; });
        ASSERT_NE(found, reported.end()) << "not reported under its name";
        ASSERT_EQ(found->titles.size(), table.columns.size());
        for (std::size_t c = 0; c < table.columns.size(); ++c)
            EXPECT_EQ(found->titles[c], table.columns[c].name);
        std::vector<std::string> expected;
        for (const testsupport::JetTestRow &row : table.rows)
            for (const auto &cell : row)
                expected.push_back(cell.value_or(""));
        EXPECT_EQ(found->cells, expected);
    }
    // No rows turn up a second time under a generated name.
    for (const passtest::ReportedTable &t : reported) {
        if (t.name.rfind("Recovered_Table", 0) == 0) {
            EXPECT_TRUE(t.cells.empty()) << t.name << " holds rows";
        }
    }
}

std::vector<InsertionCase> InsertionCases()
{
    std::vector<InsertionCase> cases;
    for (const JetVersion version : {JetVersion::kJet3, JetVersion::kJet4}) {
        const std::size_t page = version == JetVersion::kJet3 ? 2048 : 4096;
        for (const std::size_t k : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{512}, page / 2, page - 1})
            for (const bool afterHeader : {false, true})
                cases.push_back({version, k, afterHeader});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, InsertedBytesRun, testing::ValuesIn(InsertionCases()),
                         [](const testing::TestParamInfo<InsertionCase> &kind) {
                             return std::string(kind.param.version == JetVersion::kJet3 ? "Jet3" : "Jet4") + "_k" +
                                    std::to_string(kind.param.k) +
                                    (kind.param.afterHeader ? "_after_the_header" : "_before_the_tables");
                         });

} // namespace
