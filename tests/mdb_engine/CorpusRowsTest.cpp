// The rows of the real test files, read through the definitions and data pages the page tests
// find (without the catalog), against what mdbtools exports for each user table.
//
// Each table's definition is found by its column names; its data pages by their owner field.
// Values are compared in the oracle's normal forms (MdbToolsOracle.h), row by row in page order.
#include "MdbToolsOracle.h"
#include "RowTestHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

using namespace mdb;
using namespace rowtest;

namespace {

// ---- The file as the page tests see it -------------------------------------------------------

struct FoundDefinition {
    uint64_t offset;
    uint8_t tableType; // 'N' user table, 'S' system table
    std::vector<std::string> names;
    bool used = false;
    bool pageTestAccepts = true;
};

// The table type of a page that starts like a table definition (type byte 2, 'N' or 'S' in the
// header). Not the page test: that one refuses some real definitions (more logical indexes
// than columns, as foreign keys make), and the rows of those tables are compared all the same.
std::optional<uint8_t> DefinitionPageType(CPageScanner &reader, uint64_t offset)
{
    uint8_t header[64] = {};
    reader.Source()->Seek(static_cast<int64_t>(offset), engine::CFile64::begin);
    if (reader.Source()->Read(header, sizeof header) != sizeof header || header[0] != kTableDefPageType)
        return std::nullopt;
    const uint8_t type = header[reader.Format().tableTypeOffset];
    if (type != kUserTableType && type != kSystemTableType)
        return std::nullopt;
    return type;
}

struct FoundFile {
    std::vector<FoundDefinition> definitions;
    std::map<uint64_t, std::vector<uint64_t>> dataPages; // owner offset -> page offsets
};

FoundFile WalkPages(CPageScanner &reader, uint64_t fileLength)
{
    FoundFile found;
    const uint32_t pageSize = reader.Format().pageSize;
    for (uint64_t offset = 0; offset + pageSize <= fileLength; offset += pageSize) {
        uint64_t owner = 0;
        if (reader.IsDataPage(offset, owner)) {
            found.dataPages[owner].push_back(offset);
        } else if (const std::optional<uint8_t> tableType = DefinitionPageType(reader, offset)) {
            CTableSchema schema;
            if (!reader.ParseTableDef(offset, schema))
                continue;
            FoundDefinition definition{offset, *tableType, {}};
            definition.pageTestAccepts = reader.IsTableDefPage(offset) != 0;
            for (const auto &column : schema.m_columns)
                definition.names.push_back(column ? column->m_name : "");
            found.definitions.push_back(definition);
        }
    }
    return found;
}

struct TableRun {
    std::vector<std::vector<std::string>> rows; // cells of each decoded row
    std::vector<const CJetColumn *> columns;
    uint32_t count = 0;
};

class CorpusFile {
public:
    CorpusFile(const std::string &path, JetVersion version, uint32_t options) : m_path(path)
    {
        PinCLocale();
        m_engine.MutableOptions().SetOptions(options);
        if (!m_file.Open(path, engine::CFile64::modeRead | engine::CFile64::shareDenyWrite))
            throw std::runtime_error("cannot open " + path);
        if (version == JetVersion::kJet4)
            m_reader = std::make_unique<CJet4RowReader>(&m_engine, &m_file);
        else
            m_reader = std::make_unique<CJet3RowReader>(&m_engine, &m_file);
        found = WalkPages(*m_reader, m_file.GetLength());
    }

    CPageScanner &Reader() { return *m_reader; }

    CPageGroup GroupOf(uint64_t definition) const
    {
        const auto it = found.dataPages.find(definition);
        return MakeGroup(it == found.dataPages.end() ? std::vector<uint64_t>{} : it->second);
    }

    // The table of a definition read on the report road.
    TableRun Read(uint64_t definition)
    {
        TableRun run;
        m_schema = std::make_unique<CTableSchema>();
        if (!m_reader->ParseTableDef(definition, *m_schema))
            return run;
        m_recorder.events.clear();
        CPageGroup group = GroupOf(definition);
        run.count = static_cast<uint32_t>(m_reader->CreateTable(*m_schema, "T", &group, nullptr) - 1);
        const std::vector<std::string> cells = m_recorder.TextsOf(CB_REPORT_CELL);
        const std::size_t width = m_schema->m_columns.size();
        for (const auto &column : m_schema->m_columns)
            run.columns.push_back(column.get());
        for (std::size_t at = width + 1; width > 0 && at + width <= cells.size(); at += width)
            run.rows.emplace_back(cells.begin() + static_cast<std::ptrdiff_t>(at),
                                  cells.begin() + static_cast<std::ptrdiff_t>(at + width));
        return run;
    }

    FoundFile found;

private:
    std::string m_path;
    testsupport::CallbackRecorder m_recorder;
    CMdbEngine m_engine{&testsupport::CallbackRecorder::Callback, m_recorder.UserData()};
    engine::CFile64Ex m_file{4096};
    std::unique_ptr<CPageScanner> m_reader;
    std::unique_ptr<CTableSchema> m_schema;
};

// Every difference between our rows and mdbtools' rows, in row order.
std::vector<std::string> Differences(const TableRun &run, const mdbtools::OracleTable &expected)
{
    std::vector<std::string> out;
    if (run.rows.size() != expected.rows.size())
        out.push_back("rows: " + std::to_string(run.rows.size()) + " vs mdbtools " +
                      std::to_string(expected.rows.size()));
    std::vector<int> oracleColumn;
    for (const CJetColumn *column : run.columns) {
        const auto at = std::find_if(expected.columns.begin(), expected.columns.end(),
                                     [column](const mdbtools::OracleColumn &c) { return c.name == column->m_name; });
        oracleColumn.push_back(at == expected.columns.end() ? -1 : static_cast<int>(at - expected.columns.begin()));
    }
    const std::size_t rows = std::min(run.rows.size(), expected.rows.size());
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < run.columns.size(); ++c) {
            const CJetColumn &column = *run.columns[c];
            const std::string &cell = run.rows[r][c];
            std::string why;
            if (column.m_type >= 17 && column.m_type <= 23 && column.m_type != 19) {
                // The newer types but BigInt carry no value of ours.
                if (!cell.empty())
                    why = "'" + cell + "' for a type without a value";
            } else if (oracleColumn[c] < 0) {
                why = "a column mdbtools does not list";
            } else {
                const auto index = static_cast<std::size_t>(oracleColumn[c]);
                const std::string ours = mdbtools::NormalEngine(cell, expected.columns[index].kind);
                const std::string &theirs = expected.rows[r][index];
                if (ours != theirs)
                    why = "'" + ours + "' vs mdbtools '" + theirs + "'";
            }
            if (!why.empty())
                out.push_back("row " + std::to_string(r) + " " + column.m_name + ": " + why);
        }
    }
    return out;
}

JetVersion VersionOf(const std::string &path)
{
    return mdbtools::JetVersionOfCorpusFile(path) == 3 ? JetVersion::kJet3 : JetVersion::kJet4;
}

} // namespace

struct Candidate {
    std::size_t definition;
    std::vector<std::string> differences;
    std::size_t rows;
};

TEST(CorpusRows, UserTablesGiveTheRowsMdbToolsExports)
{
    if (testsupport::CorpusDir().empty())
        GTEST_SKIP() << "no corpus folder";
    if (!mdbtools::HaveMdbTools())
        GTEST_SKIP() << "mdbtools (mdb-json, mdb-schema, mdb-tables) is not installed";
    std::size_t tablesCompared = 0;
    std::size_t rowsCompared = 0;
    for (const std::string &path : mdbtools::CorpusDatabases()) {
        const std::string name = std::filesystem::path(path).filename().string();
        CorpusFile corpus(path, VersionOf(path), 0);
        ASSERT_FALSE(corpus.found.definitions.empty()) << name << ": no table definition parses";
        const auto schema = mdbtools::ReadSchema(path);

        // Every definition with the table's column names (several tables may share them) read
        // and compared; exact matches are paired first, then the closest of what is left.
        const std::vector<std::string> tableNames = mdbtools::UserTables(path);
        ASSERT_FALSE(tableNames.empty()) << name;
        std::vector<std::vector<Candidate>> candidates(tableNames.size());
        for (std::size_t t = 0; t < tableNames.size(); ++t) {
            const auto columns = schema.find(tableNames[t]);
            ASSERT_NE(columns, schema.end()) << name << " " << tableNames[t] << ": not in mdb-schema's list";
            const std::optional<mdbtools::OracleTable> expected = mdbtools::ReadTable(path, tableNames[t], columns->second);
            ASSERT_TRUE(expected.has_value()) << name << " " << tableNames[t] << ": mdbtools export failed";
            std::vector<std::string> names;
            for (const mdbtools::OracleColumn &column : expected->columns)
                names.push_back(column.name);
            for (std::size_t d = 0; d < corpus.found.definitions.size(); ++d) {
                const FoundDefinition &definition = corpus.found.definitions[d];
                if (definition.tableType != kUserTableType || definition.names != names)
                    continue;
                const TableRun run = corpus.Read(definition.offset);
                EXPECT_EQ(run.count, run.rows.size());
                candidates[t].push_back({d, Differences(run, *expected), run.rows.size()});
            }
        }
        std::vector<const Candidate *> chosen(tableNames.size(), nullptr);
        for (bool exactOnly : {true, false}) {
            for (std::size_t t = 0; t < tableNames.size(); ++t) {
                for (const Candidate &candidate : candidates[t]) {
                    FoundDefinition &definition = corpus.found.definitions[candidate.definition];
                    if (chosen[t] || definition.used || (exactOnly && !candidate.differences.empty()))
                        continue;
                    if (!exactOnly) {
                        // The closest unused one.
                        const Candidate *closest = &candidate;
                        for (const Candidate &other : candidates[t])
                            if (!corpus.found.definitions[other.definition].used &&
                                other.differences.size() < closest->differences.size())
                                closest = &other;
                        chosen[t] = closest;
                        corpus.found.definitions[closest->definition].used = true;
                        break;
                    }
                    chosen[t] = &candidate;
                    definition.used = true;
                }
            }
        }

        for (std::size_t t = 0; t < tableNames.size(); ++t) {
            const std::string &table = tableNames[t];
            ++tablesCompared;
            if (!chosen[t]) {
                ADD_FAILURE() << name << " " << table << ": no definition with its column names";
                continue;
            }
            const FoundDefinition &definition = corpus.found.definitions[chosen[t]->definition];
            // Real definitions pass the page test, also those with more indexes than columns.
            EXPECT_TRUE(definition.pageTestAccepts) << name << " " << table << ": the page test refuses its definition";
            rowsCompared += chosen[t]->rows;
            CPageGroup group = corpus.GroupOf(definition.offset);
            // Every table's own pages fit its definition, also rows with unused bytes in front
            // of their offset table (testV2000.mdb Table1, row 0 of page 27: EOD 60, table at 62).
            EXPECT_TRUE(corpus.Reader().GroupFitsTableDef(definition.offset, &group))
                << name << " " << table << ": whether its own pages fit its definition";
            const std::vector<std::string> &differences = chosen[t]->differences;
            std::string report;
            for (std::size_t i = 0; i < differences.size() && i < 20; ++i)
                report += "\n  " + differences[i];
            EXPECT_TRUE(differences.empty()) << name << " " << table << ": " << differences.size() << " differences"
                                             << report;
        }
    }
    EXPECT_GT(tablesCompared, 0u);
    std::cout << "compared " << tablesCompared << " tables, " << rowsCompared << " rows\n";
}

TEST(CorpusRows, RecoveringDeletedRecordsAddsNoRowsOfGarbage)
{
    // In these files Access left its deleted rows without bytes, and rows that grew out of
    // their page left behind short pointer rows flagged like deleted ones: reading deleted
    // records must give exactly the rows of the normal read.
    if (testsupport::CorpusDir().empty())
        GTEST_SKIP() << "no corpus folder";
    for (const std::string &path : mdbtools::CorpusDatabases()) {
        const std::string name = std::filesystem::path(path).filename().string();
        CorpusFile normal(path, VersionOf(path), 0);
        CorpusFile withDeleted(path, VersionOf(path), MDBOPT_RECOVER_DELETED_RECORDS);
        for (const FoundDefinition &definition : normal.found.definitions) {
            const TableRun a = normal.Read(definition.offset);
            const TableRun b = withDeleted.Read(definition.offset);
            EXPECT_EQ(b.rows, a.rows) << name << " definition at " << definition.offset;
        }
    }
}

