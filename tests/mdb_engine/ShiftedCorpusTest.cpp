// The corpus files shifted off their page grid (bytes inserted before the first page): every
// owner field and catalog entry then names a place 100 bytes before its page. Each table that
// mdbtools reads with rows must come back with all of them under its own column titles, also
// tables with more indexes than columns and rows with unused bytes before their offset table.
// Memo values and the tables whose definition continues on further pages are left out here;
// the insertion test of the robustness suite compares them too, with the healthy file's report.
#include "CorpusOracle.h"
#include "JetHarness.h"
#include "TableSchema.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

// The positions of the Memo columns of a table (mdb-schema's type "Memo/Hyperlink (255)").
std::set<std::size_t> MemoColumns(const corpus::OracleTable &table)
{
    std::set<std::size_t> memo;
    for (std::size_t column = 0; column < table.columns.size(); ++column)
        if (table.columns[column].type.rfind("Memo", 0) == 0)
            memo.insert(column);
    return memo;
}

// The column titles of the tables whose definition has a next page, as the healthy file has them.
std::set<std::vector<std::string>> MultiPageTables(const std::string &file, const std::vector<uint8_t> &bytes)
{
    const auto version = file.find("/jet3/") != std::string::npos ? jettest::JetVersion::kJet3
                                                                   : jettest::JetVersion::kJet4;
    jettest::ReaderHarness harness(version, bytes, false);
    mdb::CPageScanner &reader = harness.Reader();
    reader.ScanPages(0, 3);
    std::set<std::vector<std::string>> tables;
    for (std::size_t i = 0; i < reader.Pages().TableDefCount(); ++i) {
        const uint64_t offset = reader.Pages().TableDef(i).offset;
        mdb::CTableSchema schema;
        if (testsupport::GetU32(bytes, offset + 4) == 0 || !reader.ParseTableDef(offset, schema))
            continue;
        std::vector<std::string> titles;
        for (const auto &column : schema.m_columns)
            titles.push_back(column->m_name);
        tables.insert(titles);
    }
    return tables;
}

std::vector<corpus::Row> WithoutColumns(std::vector<corpus::Row> rows, const std::set<std::size_t> &columns)
{
    for (corpus::Row &row : rows)
        for (const std::size_t c : columns)
            if (c < row.size())
                row[c].clear();
    return rows;
}

class ShiftedCorpusTest : public corpus::CorpusFileTest {};

} // namespace

TEST_P(ShiftedCorpusTest, EveryTableWithRowsComesBackWhole)
{
    const std::string &file = File();
    const std::vector<corpus::OracleTable> oracle = corpus::ReadOracle(file);
    ASSERT_FALSE(oracle.empty());

    std::vector<uint8_t> bytes = testsupport::ReadWholeFile(file);
    const std::set<std::vector<std::string>> multiPage = MultiPageTables(file, bytes);
    bytes.insert(bytes.begin(), 100, uint8_t{0});
    testsupport::TempDir tmp;
    const std::string shifted = tmp.Write("shifted.mdb", bytes);
    corpus::EngineRun run;
    run.Run(shifted);
    EXPECT_EQ(run.result, 1);

    for (const corpus::OracleTable &table : oracle) {
        if (table.rows.empty())
            continue;
        SCOPED_TRACE(table.name);
        std::vector<std::string> titles;
        for (const corpus::OracleColumn &column : table.columns)
            titles.push_back(column.name);
        if (multiPage.count(titles) != 0)
            continue;
        const std::set<std::size_t> memo = MemoColumns(table);
        const std::vector<corpus::Row> expected = WithoutColumns(table.rows, memo);
        std::size_t fewestMissing = table.rows.size();
        for (const passtest::ReportedTable &reported : run.tables) {
            if (reported.titles != titles)
                continue;
            const auto [missing, extra] =
                corpus::RowDifference(expected, WithoutColumns(corpus::NormalRows(reported, table.columns), memo));
            (void)extra; // a group may also fit other definitions: extra rows are allowed
            fewestMissing = std::min(fewestMissing, missing.size());
        }
        EXPECT_EQ(fewestMissing, 0u) << "rows of " << table.rows.size() << " missing in every table with its titles";
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, ShiftedCorpusTest, testing::ValuesIn(corpus::CorpusFiles()), corpus::FileParamName);
