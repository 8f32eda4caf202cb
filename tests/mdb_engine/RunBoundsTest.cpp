// Whole runs over crafted databases whose parts point at one another: what a run reports stays
// in proportion to the file (the long-value budget over the cells and the catalog's work
// database), and an honest file is never cut.
#include "EngineHelpers.h"
#include "Exceptions.h"
#include "JetDataPageWriter.h"
#include "JetDatabaseBuilder.h"
#include "LongValueBudget.h"
#include "MrvStrings.h"
#include "WholeRun.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace passtest;
using testsupport::JetDatabaseBuilder;
using testsupport::JetTestColumn;
using testsupport::JetTestLongValue;
using testsupport::JetTestRow;
using testsupport::JetTestTable;
using testsupport::JetVersion;

namespace {

constexpr uint8_t kLongType = 4, kTextType = 10, kMemoType = 12;
const std::string kMark = "(Truncated...)";
constexpr uint64_t kFloor = mdb::CLongValueBudget::kFloor;

// A text of the given length, and its bytes as the format stores a Memo (Jet 4: UTF-16LE).
std::string LongText(std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; text.size() < length; ++i)
        text += "line " + std::to_string(i) + " of a long memo; ";
    text.resize(length);
    return text;
}

std::vector<uint8_t> StoredMemo(JetVersion version, const std::string &text)
{
    if (version == JetVersion::kJet3)
        return std::vector<uint8_t>(text.begin(), text.end());
    return testsupport::Utf16Le(std::u16string(text.begin(), text.end()));
}

std::size_t CharBytes(JetVersion version) { return version == JetVersion::kJet4 ? 2 : 1; }

// The cells of one long value read again and again under the budget: the first ones whole, one
// cut where the budget ends, the rest the mark alone.
void ExpectCutWhereTheBudgetEnds(const std::vector<std::string> &cells, const std::string &text,
                                 std::size_t charBytes)
{
    const uint64_t stored = text.size() * charBytes;
    const uint64_t whole = kFloor / stored;
    const uint64_t partChars = (kFloor % stored) / charBytes;
    ASSERT_GT(cells.size(), whole + 1) << "the fixture does not exceed the budget";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i < whole)
            EXPECT_EQ(cells[i], text) << "cell " << i;
        else if (i == whole && partChars != 0)
            EXPECT_EQ(cells[i], text.substr(0, partChars) + kMark) << "cell " << i;
        else
            EXPECT_EQ(cells[i], kMark) << "cell " << i;
    }
}

std::vector<std::string> CutLines(const RunCallback &callback)
{
    std::vector<std::string> lines;
    for (const std::string &line : callback.recorder.TextsOf(CB_LOG_LINE))
        if (line.find("(Truncated...)") != std::string::npos)
            lines.push_back(line);
    return lines;
}

std::string CutLine(std::size_t count)
{
    return mdb::FormatMrvString(mdb::IDS_LONG_VALUES_CUT, static_cast<unsigned long>(count));
}

class RunBoundsTest : public testing::TestWithParam<JetVersion> {};

TEST_P(RunBoundsTest, ManyCellsOfOneLongValueShareTheBudget)
{
    // 8 rows of 8 Memo columns, every cell the same chain of 300 KB: 19 MB of text from a file
    // of about 330 KB (whose budget is the floor).
    const std::string text = LongText(300000 / CharBytes(GetParam()));
    JetDatabaseBuilder builder(GetParam());
    const std::size_t shared = builder.AddLongValue(JetTestLongValue{StoredMemo(GetParam(), text), std::nullopt});
    JetTestTable table{"Notes", {{"ID", kLongType, 4}}, {}};
    for (int column = 0; column < 8; ++column)
        table.columns.push_back({"M" + std::to_string(column), kMemoType, 0});
    for (int row = 0; row < 8; ++row) {
        JetTestRow cells{std::to_string(row)};
        cells.resize(9, "#" + std::to_string(shared));
        table.rows.push_back(cells);
    }
    builder.AddTable(table);

    WholeRun run;
    EXPECT_EQ(run.Run(builder.Build().Bytes()), 1);
    const ReportedTable *notes = run.Table("Notes");
    ASSERT_NE(notes, nullptr);
    std::vector<std::string> memos;
    for (const std::vector<std::string> &row : RowsOf(*notes))
        memos.insert(memos.end(), row.begin() + 1, row.end());
    ASSERT_EQ(memos.size(), 64u);
    ExpectCutWhereTheBudgetEnds(memos, text, CharBytes(GetParam()));
    const std::size_t cut = 64 - kFloor / (text.size() * CharBytes(GetParam()));
    EXPECT_EQ(CutLines(run.callback), std::vector<std::string>{CutLine(cut)});
}

TEST_P(RunBoundsTest, AnHonestFileIsNeverCut)
{
    // Long values that together are most of the file, each read once, and an inline one.
    JetDatabaseBuilder builder(GetParam());
    JetTestTable table{"Letters", {{"ID", kLongType, 4}, {"Body", kMemoType, 0}}, {}};
    std::vector<std::string> texts;
    for (int i = 0; i < 3; ++i) {
        texts.push_back(std::to_string(i) + LongText(200000));
        const std::size_t value = builder.AddLongValue(JetTestLongValue{StoredMemo(GetParam(), texts.back()), std::nullopt});
        table.rows.push_back({std::to_string(i), "#" + std::to_string(value)});
    }
    texts.push_back("short and inline");
    table.rows.push_back({"3", texts.back()});
    builder.AddTable(table);

    WholeRun run;
    EXPECT_EQ(run.Run(builder.Build().Bytes()), 1);
    const ReportedTable *letters = run.Table("Letters");
    ASSERT_NE(letters, nullptr);
    const auto rows = RowsOf(*letters);
    ASSERT_EQ(rows.size(), texts.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i][1], texts[i]) << "row " << i;
    EXPECT_TRUE(CutLines(run.callback).empty());
}

// The bytes of the files below a folder.
uint64_t BytesBelow(const std::string &folder)
{
    uint64_t bytes = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file(error))
            bytes += it->file_size(error);
    return bytes;
}

TEST_P(RunBoundsTest, TheCatalogsWorkDatabaseFallsUnderTheBudget)
{
    // A catalog whose Name is a Memo, every one of its 201 rows the same chain of 400 KB: 80 MB
    // of names that go into the catalog's work database, from a file of about 440 KB.
    const std::string name = LongText(400000 / CharBytes(GetParam()));
    JetDatabaseBuilder builder(GetParam());
    builder.CatalogNamesFrom(builder.AddLongValue(JetTestLongValue{StoredMemo(GetParam(), name), std::nullopt}));
    builder.AddTable({"Customers", {{"ID", kLongType, 4}, {"City", kTextType, 30}}, {{"1", "Oslo"}, {"2", "Rome"}}});
    for (int i = 0; i < 200; ++i)
        builder.AddCatalogRow({0, "", 5});

    WholeRun run;
    uint64_t workBytes = 0;
    bool catalogRead = false;
    run.callback.onEvent = [&](int32_t code, const char *text) {
        // The catalog's rows are in its work database when its table's count is logged.
        if (code == CB_LOG_LINE && !catalogRead && std::string(text).rfind("Add ", 0) == 0) {
            catalogRead = true;
            workBytes = BytesBelow(run.tmp.Path());
        }
    };
    EXPECT_EQ(run.Run(builder.Build().Bytes()), 1);
    ASSERT_TRUE(catalogRead);
    EXPECT_GT(workBytes, 0u) << "no work database seen";
    // The names in the database, and a little of SQLite's own for each row and page.
    EXPECT_LE(workBytes, kFloor + 1024 * 1024);

    const ReportedTable *catalog = run.Table("TempMSysObjects");
    ASSERT_NE(catalog, nullptr);
    ASSERT_EQ(catalog->titles, (std::vector<std::string>{"Id", "Name", "Type"}));
    std::vector<std::string> names;
    for (const std::vector<std::string> &row : RowsOf(*catalog))
        names.push_back(row[1]);
    ASSERT_EQ(names.size(), 201u);
    ExpectCutWhereTheBudgetEnds(names, name, CharBytes(GetParam()));
    EXPECT_EQ(CutLines(run.callback),
              std::vector<std::string>{CutLine(201 - kFloor / (name.size() * CharBytes(GetParam())))});
    // The table is still recovered, under a generated name: its catalog name is no table name.
    const auto tables = run.Tables();
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[1].cells, (std::vector<std::string>{"1", "Oslo", "2", "Rome"}));
}

INSTANTIATE_TEST_SUITE_P(BothFormats, RunBoundsTest,
                         testing::Values(JetVersion::kJet3, JetVersion::kJet4),
                         [](const testing::TestParamInfo<JetVersion> &param) {
                             return std::string(testsupport::VersionName(param.param));
                         });

} // namespace
