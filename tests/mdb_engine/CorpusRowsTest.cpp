// The rows of the real test files, read through the definitions and data pages the page tests
// find (without the catalog), against what mdbtools exports for each user table.
//
// Each table's definition is found by its column names; its data pages by their owner field.
// Values are compared after normalising their forms: numbers by value, Booleans as 0/1, dates
// as "MM/DD/YYYY HH:MM:SS", Binary as the cell's rendering of the bytes, OLE objects as
// "OLE Data" whenever mdbtools has a value.
#include "RowTestHarness.h"
#include "TextEncoding.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>

extern char **environ;

using namespace mdb;
using namespace rowtest;

namespace {

// ---- Running mdbtools ---------------------------------------------------------------------

std::optional<std::string> RunTool(const std::vector<std::string> &argv)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char *> args;
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string out;
    if (spawned == 0) {
        char buffer[65536];
        for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            out.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeFds[0]);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// ---- The flat JSON objects of mdb-json ------------------------------------------------------

struct JsonValue {
    enum Kind { kString, kNumber, kBinary } kind = kString;
    std::string text; // string, number as written, base64 of a binary
};
using JsonRow = std::map<std::string, JsonValue>;

class JsonReader {
public:
    explicit JsonReader(const std::string &text) : m_text(text) {}

    std::optional<JsonRow> Object()
    {
        JsonRow row;
        if (!Take('{'))
            return std::nullopt;
        if (Take('}'))
            return row;
        do {
            std::optional<std::string> key = String();
            if (!key || !Take(':'))
                return std::nullopt;
            std::optional<JsonValue> value = Value();
            if (!value)
                return std::nullopt;
            row[*key] = *value;
        } while (Take(','));
        if (!Take('}'))
            return std::nullopt;
        return row;
    }

private:
    void Skip()
    {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at])))
            ++m_at;
    }
    bool Take(char c)
    {
        Skip();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    std::optional<std::string> String()
    {
        if (!Take('"'))
            return std::nullopt;
        std::string out;
        while (m_at < m_text.size() && m_text[m_at] != '"') {
            char c = m_text[m_at++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_at >= m_text.size())
                return std::nullopt;
            c = m_text[m_at++];
            switch (c) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                if (m_at + 4 > m_text.size())
                    return std::nullopt;
                char32_t unit = static_cast<char32_t>(std::stoul(m_text.substr(m_at, 4), nullptr, 16));
                m_at += 4;
                if (unit >= 0xD800 && unit < 0xDC00 && m_text.compare(m_at, 2, "\\u") == 0) {
                    const auto low = static_cast<char32_t>(std::stoul(m_text.substr(m_at + 2, 4), nullptr, 16));
                    m_at += 6;
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendUtf8(out, unit);
                break;
            }
            default: out += c; break;
            }
        }
        if (!Take('"'))
            return std::nullopt;
        return out;
    }
    std::optional<JsonValue> Value()
    {
        Skip();
        if (m_at < m_text.size() && m_text[m_at] == '"') {
            std::optional<std::string> s = String();
            if (!s)
                return std::nullopt;
            return JsonValue{JsonValue::kString, *s};
        }
        if (Take('{')) { // {"$binary": base64, "$type": subtype}
            JsonValue binary{JsonValue::kBinary, {}};
            do {
                std::optional<std::string> key = String();
                if (!key || !Take(':'))
                    return std::nullopt;
                std::optional<std::string> data = String();
                if (!data)
                    return std::nullopt;
                if (*key == "$binary")
                    binary.text = *data;
            } while (Take(','));
            if (!Take('}'))
                return std::nullopt;
            return binary;
        }
        const std::size_t begin = m_at;
        while (m_at < m_text.size() && std::string("+-.0123456789eE").find(m_text[m_at]) != std::string::npos)
            ++m_at;
        if (begin == m_at)
            return std::nullopt;
        return JsonValue{JsonValue::kNumber, m_text.substr(begin, m_at - begin)};
    }

    const std::string &m_text;
    std::size_t m_at = 0;
};

Bytes Base64(const std::string &text)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    Bytes out;
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        const std::size_t value = alphabet.find(c);
        if (value == std::string::npos)
            continue;
        buffer = (buffer << 6) | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(buffer >> bits));
        }
    }
    return out;
}

// ---- Normal forms ---------------------------------------------------------------------------

// A cell date ("MM/DD/YYYY", "HH:MM:SS" or both) in the form of mdb-json's -T pattern.
std::string NormalDate(const std::string &cell)
{
    if (cell.empty())
        return cell;
    if (cell.find('/') == std::string::npos)
        return "12/30/1899 " + cell;
    if (cell.find(':') == std::string::npos)
        return cell + " 00:00:00";
    return cell;
}

bool SameNumber(const std::string &ours, const std::string &theirs, double relative)
{
    char *end = nullptr;
    const double a = std::strtod(ours.c_str(), &end);
    if (end == ours.c_str() || *end != '\0')
        return false;
    const double b = std::strtod(theirs.c_str(), nullptr);
    return std::fabs(a - b) <= relative * std::max(std::fabs(a), std::fabs(b)) + 1e-12;
}

// The cell text of Binary bytes: two bytes a character, up to the first zero character.
std::string BinaryCellText(const Bytes &bytes)
{
    std::size_t units = 0;
    while (units * 2 + 1 < bytes.size() && (bytes[units * 2] != 0 || bytes[units * 2 + 1] != 0))
        ++units;
    return Utf16LeToUtf8(bytes.data(), units);
}

// mdbtools 1.0 writes every byte above 0x7F of a Jet 3 text as '?', where the engine gives
// the byte's Windows-1252 character: a '?' of theirs stands for one non-ASCII character of ours.
bool SameJet3Text(const std::string &ours, const std::string &theirs)
{
    std::size_t a = 0;
    for (char c : theirs) {
        if (a >= ours.size())
            return false;
        const auto lead = static_cast<unsigned char>(ours[a]);
        if (c == '?' && lead >= 0x80) {
            a += lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            continue;
        }
        if (ours[a] != c)
            return false;
        ++a;
    }
    return a == ours.size();
}

// Why our cell differs from mdbtools' value, or "" when they agree.
std::string Compare(const CJetColumn &column, const std::string &cell, const std::optional<JsonValue> &expected,
                    JetVersion version)
{
    // Decimal (type 16) is exact on both sides; the other newer types carry no value of ours.
    if (column.m_type >= 17 && column.m_type <= 23 && column.m_type != 19)
        return cell.empty() ? "" : "'" + cell + "' for a type without a value";
    if (column.m_type == kJetOle) {
        const bool hasValue = expected.has_value();
        return (cell == "OLE Data") == hasValue ? "" : "OLE cell '" + cell + "'";
    }
    if (!expected)
        return cell.empty() ? "" : "'" + cell + "' where mdbtools has NULL";
    const std::string &theirs = expected->text;
    bool same = false;
    switch (column.m_type) {
    case kJetBoolean: same = (cell == "-1" ? "1" : cell) == theirs; break;
    case kJetByte:
    case kJetInteger:
    case kJetLong: same = cell == theirs; break;
    case kJetCurrency:
    case kJetDouble: same = SameNumber(cell, theirs, 1e-12); break;
    case 16: same = cell == theirs || SameNumber(cell, theirs, 1e-15); break;
    case kJetSingle: same = SameNumber(cell, theirs, 1e-6); break;
    case kJetDateTime:
        // mdbtools writes every moment before 1900 as "01/00/1900 00:00:00".
        same = NormalDate(cell) == theirs ||
               (theirs == "01/00/1900 00:00:00" && cell.size() >= 10 && cell.compare(6, 2, "18") <= 0);
        break;
    case kJetBinary: same = cell == BinaryCellText(Base64(theirs)); break;
    case kJetGuid: {
        // mdbtools gives a GUID as the bytes of its braced text.
        const Bytes text = expected->kind == JsonValue::kBinary ? Base64(theirs) : Bytes(theirs.begin(), theirs.end());
        // mdbtools 1.0 also leaves out the hyphen after the fourth group: compare without them.
        std::string upper(text.begin(), text.end());
        std::string ours = cell;
        std::erase(upper, '-');
        std::erase(ours, '-');
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        same = ours == upper;
        break;
    }
    case kJetText:
    case kJetMemo: same = version == JetVersion::kJet3 ? SameJet3Text(cell, theirs) : cell == theirs; break;
    default: same = cell == theirs; break;
    }
    return same ? "" : "'" + cell + "' vs mdbtools '" + theirs + "'";
}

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

struct ExpectedTable {
    std::string name;
    std::vector<std::string> columns;
    std::vector<JsonRow> rows;
};

std::optional<ExpectedTable> Export(const std::string &path, const std::string &table)
{
    const auto header = RunTool({"mdb-export", path, table});
    const auto json = RunTool({"mdb-json", "-D", "%m/%d/%Y %H:%M:%S", "-T", "%m/%d/%Y %H:%M:%S", path, table});
    if (!header || !json)
        return std::nullopt;
    ExpectedTable expected{table, {}, {}};
    const std::vector<std::string> headerLines = Lines(*header);
    if (!headerLines.empty()) {
        std::stringstream names(headerLines[0]);
        for (std::string name; std::getline(names, name, ',');)
            expected.columns.push_back(name);
    }
    for (const std::string &line : Lines(*json)) {
        JsonReader reader(line);
        std::optional<JsonRow> row = reader.Object();
        if (!row)
            return std::nullopt;
        expected.rows.push_back(*row);
    }
    return expected;
}

// Every difference between our rows and mdbtools' rows, in row order.
std::vector<std::string> Differences(const TableRun &run, const ExpectedTable &expected, JetVersion version)
{
    std::vector<std::string> out;
    if (run.rows.size() != expected.rows.size())
        out.push_back("rows: " + std::to_string(run.rows.size()) + " vs mdbtools " +
                      std::to_string(expected.rows.size()));
    const std::size_t rows = std::min(run.rows.size(), expected.rows.size());
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < run.columns.size(); ++c) {
            const CJetColumn &column = *run.columns[c];
            const auto it = expected.rows[r].find(column.m_name);
            std::optional<JsonValue> value;
            if (it != expected.rows[r].end())
                value = it->second;
            const std::string why = Compare(column, run.rows[r][c], value, version);
            if (!why.empty())
                out.push_back("row " + std::to_string(r) + " " + column.m_name + ": " + why);
        }
    }
    return out;
}

struct CorpusCase {
    std::string path;
    JetVersion version;
};

std::vector<CorpusCase> CorpusFiles()
{
    std::vector<CorpusCase> files;
    const std::string dir = testsupport::CorpusDir();
    if (dir.empty())
        return files;
    for (const auto &[sub, version] : {std::pair{"mdb/jet3", JetVersion::kJet3}, std::pair{"mdb/jet4", JetVersion::kJet4}}) {
        std::vector<std::string> paths;
        for (const auto &entry : std::filesystem::directory_iterator(std::filesystem::path(dir) / sub))
            if (entry.path().extension() == ".mdb")
                paths.push_back(entry.path().string());
        std::sort(paths.begin(), paths.end());
        for (const std::string &path : paths)
            files.push_back({path, version});
    }
    return files;
}

bool HaveMdbTools() { return RunTool({"mdb-ver", "-M"}).has_value() || RunTool({"mdb-json", "--version"}).has_value(); }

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
    if (!HaveMdbTools())
        GTEST_SKIP() << "mdbtools (mdb-json, mdb-export, mdb-tables) is not installed";
    std::size_t tablesCompared = 0;
    std::size_t rowsCompared = 0;
    for (const CorpusCase &file : CorpusFiles()) {
        const std::string name = std::filesystem::path(file.path).filename().string();
        CorpusFile corpus(file.path, file.version, 0);
        ASSERT_FALSE(corpus.found.definitions.empty()) << name << ": no table definition parses";
        const auto tables = RunTool({"mdb-tables", "-1", file.path});
        ASSERT_TRUE(tables.has_value()) << name;

        // Every definition with the table's column names (several tables may share them) read
        // and compared; exact matches are paired first, then the closest of what is left.
        std::vector<std::string> tableNames = Lines(*tables);
        std::vector<std::vector<Candidate>> candidates(tableNames.size());
        for (std::size_t t = 0; t < tableNames.size(); ++t) {
            const std::optional<ExpectedTable> expected = Export(file.path, tableNames[t]);
            ASSERT_TRUE(expected.has_value()) << name << " " << tableNames[t] << ": mdbtools export failed";
            for (std::size_t d = 0; d < corpus.found.definitions.size(); ++d) {
                const FoundDefinition &definition = corpus.found.definitions[d];
                if (definition.tableType != kUserTableType || definition.names != expected->columns)
                    continue;
                const TableRun run = corpus.Read(definition.offset);
                EXPECT_EQ(run.count, run.rows.size());
                candidates[t].push_back({d, Differences(run, *expected, file.version), run.rows.size()});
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
    for (const CorpusCase &file : CorpusFiles()) {
        const std::string name = std::filesystem::path(file.path).filename().string();
        CorpusFile normal(file.path, file.version, 0);
        CorpusFile withDeleted(file.path, file.version, MDBOPT_RECOVER_DELETED_RECORDS);
        for (const FoundDefinition &definition : normal.found.definitions) {
            const TableRun a = normal.Read(definition.offset);
            const TableRun b = withDeleted.Read(definition.offset);
            EXPECT_EQ(b.rows, a.rows) << name << " definition at " << definition.offset;
        }
    }
}

