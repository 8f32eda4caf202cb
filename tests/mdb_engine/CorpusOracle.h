// The Access engine's report of a corpus file against the oracle (MdbToolsOracle.h: what
// mdbtools reads, and the normal forms of both sides): one run of the export, the reported
// tables' rows in the oracle's normal forms, and the share of the oracle's cells a run brought
// back.
#pragma once

#include "ArgumentBlock.h"
#include "CallbackRecorder.h"
#include "Corpus.h"
#include "MdbToolsOracle.h"
#include "PassesTestReader.h"
#include "TempDir.h"
#include "mrv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace corpus {

using namespace mdbtools;

// Every Access file of the corpus, or the placeholder case "" without a corpus.
inline std::vector<std::string> CorpusFiles() { return testsupport::CorpusCases(CorpusDatabases()); }
inline std::string FileParamName(const testing::TestParamInfo<std::string> &info)
{
    return testsupport::CorpusParamName(info);
}

// A test over one corpus file, its parameter: the placeholder case and a machine without
// mdbtools skip. Cell texts of numbers and dates follow the locale: the tests read them in "C".
class CorpusFileTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_CORPUS(GetParam().empty());
        if (!HaveMdbTools())
            GTEST_SKIP() << "mdbtools (mdb-json, mdb-schema, mdb-tables) is not installed";
    }
    const std::string &File() const { return GetParam(); }

private:
    testsupport::ScopedEnv m_locale{"LC_ALL", "C"};
};

// --- One run of the export ------------------------------------------------------------------------

// Keeps the text events only (a scan reports progress and asks to cancel at every byte), and
// the last progress value. The run's temporary folder is one of its own (TMPDIR names it);
// leftovers says what the run left there.
struct EngineRun {
    testsupport::CallbackRecorder recorder;
    int result = -1;
    int lastProgress = -1;
    std::vector<passtest::ReportedTable> tables;
    std::string leftovers;

    static int32_t Callback(int32_t code, const void *data, uintptr_t userData)
    {
        auto *self = reinterpret_cast<EngineRun *>(userData);
        if (code == CB_PROGRESS)
            self->lastProgress = *static_cast<const uint8_t *>(data);
        else if (code != CB_QUERY_CANCEL)
            self->recorder.events.push_back({code, data ? static_cast<const char *>(data) : "", -1, {}});
        return 0;
    }

    void Run(const std::string &path, uint32_t options = 0x1F)
    {
        const EngineArgumentBlock block = testsupport::MaskedBlock(MRV_BLOCK_MASK, path.c_str(), options,
                                                                   &EngineRun::Callback, reinterpret_cast<uintptr_t>(this));
        const testsupport::ScopedTmpDir tmp;
        result = RepairDatabase(&block);
        leftovers = tmp.Leftovers();
        tables = passtest::ReportedTables(recorder);
    }
};

// The rows of a reported table in the oracle's normal forms (columns matched by title), in the
// oracle's column order; a column the report lacks reads as "".
inline std::vector<Row> NormalRows(const passtest::ReportedTable &table, const std::vector<OracleColumn> &columns)
{
    std::vector<Row> rows;
    const std::size_t width = table.titles.size();
    if (width == 0)
        return rows;
    std::vector<int> position;
    for (const OracleColumn &column : columns) {
        const auto at = std::find(table.titles.begin(), table.titles.end(), column.name);
        position.push_back(at == table.titles.end() ? -1 : static_cast<int>(at - table.titles.begin()));
    }
    for (std::size_t start = 0; start + width <= table.cells.size(); start += width) {
        Row row;
        for (std::size_t c = 0; c < columns.size(); ++c)
            row.push_back(position[c] < 0 ? std::string()
                                          : NormalEngine(table.cells[start + static_cast<std::size_t>(position[c])],
                                                         columns[c].kind));
        rows.push_back(std::move(row));
    }
    return rows;
}

// The normal forms of each column of each reported table, counted, made once per kind.
class ReportIndex {
public:
    using Counts = std::map<std::string, std::size_t>;

    explicit ReportIndex(const std::vector<passtest::ReportedTable> &tables) : m_tables(tables) {}

    const Counts &Column(std::size_t table, std::size_t column, ColumnKind kind)
    {
        const auto key = std::make_tuple(table, column, static_cast<int>(kind));
        auto it = m_cache.find(key);
        if (it != m_cache.end())
            return it->second;
        Counts counts;
        const passtest::ReportedTable &reported = m_tables[table];
        const std::size_t width = reported.titles.size();
        for (std::size_t r = 0; width && (r + 1) * width <= reported.cells.size(); ++r)
            ++counts[NormalEngine(reported.cells[r * width + column], kind)];
        return m_cache.emplace(key, std::move(counts)).first->second;
    }

    const std::vector<passtest::ReportedTable> &Tables() const { return m_tables; }

private:
    const std::vector<passtest::ReportedTable> &m_tables;
    std::map<std::tuple<std::size_t, std::size_t, int>, Counts> m_cache;
};

// The oracle's cells of one table, column by column: each compared column's values, counted.
struct WantedColumn {
    ColumnKind kind;
    std::map<std::string, std::size_t> values;
};

inline std::vector<WantedColumn> WantedColumns(const OracleTable &oracle)
{
    std::vector<WantedColumn> columns;
    for (std::size_t c = 0; c < oracle.columns.size(); ++c) {
        WantedColumn column{oracle.columns[c].kind, {}};
        if (column.kind != ColumnKind::kSkipped)
            for (const Row &row : oracle.rows)
                ++column.values[row[c]];
        columns.push_back(std::move(column));
    }
    return columns;
}

// The oracle's cells found in one reported table, without regard to row order or column names
// (generic columns have generated names): for each oracle column, the reported column that
// holds most of its values.
inline std::size_t CellsFound(const std::vector<WantedColumn> &wantedColumns, ReportIndex &index, std::size_t table)
{
    const std::size_t width = index.Tables()[table].titles.size();
    std::size_t found = 0;
    for (const WantedColumn &column : wantedColumns) {
        if (column.kind == ColumnKind::kSkipped)
            continue;
        std::size_t best = 0;
        for (std::size_t d = 0; d < width; ++d) {
            const ReportIndex::Counts &have = index.Column(table, d, column.kind);
            std::size_t common = 0;
            for (const auto &[value, count] : column.values)
                if (const auto it = have.find(value); it != have.end())
                    common += std::min(count, it->second);
            best = std::max(best, common);
        }
        found += best;
    }
    return found;
}

// The share of the oracle's cells that the run reported: for each oracle table, the reported
// table that holds most of its cells.
inline std::pair<std::size_t, std::size_t> RecoveredCells(const std::vector<OracleTable> &oracle,
                                                          const std::vector<passtest::ReportedTable> &tables)
{
    ReportIndex index(tables);
    std::size_t found = 0;
    std::size_t total = 0;
    for (const OracleTable &table : oracle) {
        total += table.ComparedCells();
        const std::vector<WantedColumn> wanted = WantedColumns(table);
        std::size_t best = 0;
        for (std::size_t t = 0; t < tables.size(); ++t) {
            const std::string &name = tables[t].name;
            if (name == "TempMSysObjects" || name == "TempMSysRelationships" || name == "MiravelMSysRelationships")
                continue;
            best = std::max(best, CellsFound(wanted, index, t));
        }
        found += best;
    }
    return {found, total};
}

} // namespace corpus
