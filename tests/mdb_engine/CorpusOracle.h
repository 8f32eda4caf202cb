// The corpus tests' oracle and the comparison of what the engine reports with it.
//
// mdbtools reads the healthy files: `mdb-tables -1` lists the user tables, `mdb-schema` gives
// each column's type, `mdb-json FILE TABLE` the rows (one JSON object per row; a Null is an
// absent key). Both sides are normalised before they are compared:
//   numbers    parsed and written with 6 significant digits (Single keeps 7, mdbtools 4
//              decimals for Currency; both become the same text)
//   Boolean    mdbtools 1/0, the engine -1/0: "true"/"false"
//   DateTime   mdbtools "MM/DD/YY HH:MM:SS", the engine the C locale's "MM/DD/YYYY" and/or
//              "HH:MM:SS": both become "MM/DD/YY HH:MM:SS"
//   Binary, OLE, Memo-as-binary ({"$binary": ...}): not compared (the engine reports OLE
//              objects as "OLE Data" and binary values as text); they are counted apart
//   Numeric    (Decimal) numbers like the others
//   Text       the five bytes Windows-1252 leaves undefined: "?" (mdbtools' substitute)
//   dates      mdbtools cannot write dates before 1900 ("01/00/00"): such a cell matches any
//   Null       "" on both sides (the engine's cell of a Null is empty)
#pragma once

#include "TextEncoding.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include "CallbackRecorder.h"
#include "PassesTestReader.h"
#include "TempDir.h"
#include "mrv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace corpus {

inline std::string Capture(const std::string &command)
{
    std::string out;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

inline std::string Quote(const std::string &text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

inline bool HaveMdbTools() { return std::system("command -v mdb-json >/dev/null 2>&1 && command -v mdb-schema >/dev/null 2>&1") == 0; }

// --- A small JSON reader for mdb-json's lines -----------------------------------------------------

struct JsonValue {
    enum Kind { kNull, kString, kNumber, kBool, kBinary } kind = kNull;
    std::string text;
};

class JsonLine {
public:
    explicit JsonLine(const std::string &line) : m_s(line) {}

    // key -> value; false when the line is not an object.
    bool Parse(std::map<std::string, JsonValue> &object)
    {
        Skip();
        if (!Eat('{'))
            return false;
        Skip();
        if (Eat('}'))
            return true;
        for (;;) {
            Skip();
            std::string key;
            if (!String(key))
                return false;
            Skip();
            if (!Eat(':'))
                return false;
            Skip();
            JsonValue value;
            if (!Value(value))
                return false;
            object[key] = value;
            Skip();
            if (Eat(','))
                continue;
            return Eat('}');
        }
    }

private:
    void Skip()
    {
        while (m_i < m_s.size() && (m_s[m_i] == ' ' || m_s[m_i] == '\t' || m_s[m_i] == '\r' || m_s[m_i] == '\n'))
            ++m_i;
    }
    bool Eat(char c)
    {
        if (m_i < m_s.size() && m_s[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }
    bool Hex4(uint32_t &value)
    {
        if (m_i + 4 > m_s.size())
            return false;
        value = static_cast<uint32_t>(std::stoul(m_s.substr(m_i, 4), nullptr, 16));
        m_i += 4;
        return true;
    }
    bool String(std::string &out)
    {
        if (!Eat('"'))
            return false;
        while (m_i < m_s.size()) {
            const char c = m_s[m_i++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_i >= m_s.size())
                return false;
            const char e = m_s[m_i++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                uint32_t cp = 0;
                if (!Hex4(cp))
                    return false;
                if (cp >= 0xD800 && cp < 0xDC00 && m_i + 6 <= m_s.size() && m_s[m_i] == '\\' && m_s[m_i + 1] == 'u') {
                    m_i += 2;
                    uint32_t low = 0;
                    if (!Hex4(low))
                        return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                mdb::AppendUtf8(out, cp);
                break;
            }
            default: out += e;
            }
        }
        return false;
    }
    bool Value(JsonValue &value)
    {
        if (m_i >= m_s.size())
            return false;
        const char c = m_s[m_i];
        if (c == '"') {
            value.kind = JsonValue::kString;
            return String(value.text);
        }
        if (c == '{') {
            std::map<std::string, JsonValue> inner;
            if (!Parse(inner))
                return false;
            value.kind = JsonValue::kBinary;
            return true;
        }
        if (m_s.compare(m_i, 4, "null") == 0) {
            m_i += 4;
            value.kind = JsonValue::kNull;
            return true;
        }
        if (m_s.compare(m_i, 4, "true") == 0 || m_s.compare(m_i, 5, "false") == 0) {
            value.kind = JsonValue::kBool;
            value.text = m_s[m_i] == 't' ? "1" : "0";
            m_i += m_s[m_i] == 't' ? 4 : 5;
            return true;
        }
        const std::size_t start = m_i;
        while (m_i < m_s.size() && std::string("+-.0123456789eE").find(m_s[m_i]) != std::string::npos)
            ++m_i;
        value.kind = JsonValue::kNumber;
        value.text = m_s.substr(start, m_i - start);
        return m_i > start;
    }

    const std::string &m_s;
    std::size_t m_i = 0;
};

// --- Normalised values --------------------------------------------------------------------------

enum class ColumnKind { kText, kNumber, kBoolean, kDate, kSkipped };

inline ColumnKind KindOfSchemaType(const std::string &type)
{
    if (type.rfind("Text", 0) == 0 || type.rfind("Memo", 0) == 0 || type.rfind("Replication", 0) == 0)
        return ColumnKind::kText;
    if (type.rfind("Boolean", 0) == 0)
        return ColumnKind::kBoolean;
    if (type.rfind("DateTime", 0) == 0)
        return ColumnKind::kDate;
    if (type.rfind("OLE", 0) == 0 || type.rfind("Binary", 0) == 0)
        return ColumnKind::kSkipped;
    return ColumnKind::kNumber;
}

inline std::string NormalNumber(const std::string &text)
{
    if (text.empty())
        return "";
    char *end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str())
        return "?" + text;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6g", value == 0 ? 0.0 : value);
    return buffer;
}

// "MM/DD/YY HH:MM:SS" from "MM/DD/YY[YY]", "HH:MM:SS" or both.
inline std::string NormalDate(const std::string &text)
{
    if (text.empty())
        return "";
    int month = 12, day = 30, year = 1899, hour = 0, minute = 0, second = 0;
    std::string date = text;
    std::string time;
    const std::size_t space = text.find(' ');
    if (space != std::string::npos) {
        date = text.substr(0, space);
        time = text.substr(space + 1);
    } else if (text.find(':') != std::string::npos) {
        date.clear();
        time = text;
    }
    if (!date.empty() && std::sscanf(date.c_str(), "%d/%d/%d", &month, &day, &year) != 3)
        return "?" + text;
    if (!time.empty() && std::sscanf(time.c_str(), "%d:%d:%d", &hour, &minute, &second) != 3)
        return "?" + text;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%02d %02d:%02d:%02d", month, day, year % 100, hour, minute, second);
    return buffer;
}

// An oracle cell that mdbtools could not write; it matches any engine cell.
inline const std::string kAnyCell = "\x01(any)";

inline std::string NormalOracle(const JsonValue &value, ColumnKind kind)
{
    if (value.kind == JsonValue::kNull)
        return "";
    switch (kind) {
    case ColumnKind::kNumber: return NormalNumber(value.text);
    case ColumnKind::kBoolean: return value.text == "0" ? "false" : "true";
    case ColumnKind::kDate: {
        // mdbtools writes dates before 1900 as "01/00/00 00:00:00": such a cell matches any.
        const std::string date = NormalDate(value.text);
        return date.compare(3, 2, "00") == 0 ? kAnyCell : date;
    }
    default: return value.text;
    }
}

// The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D): the engine keeps
// them as U+0081 ... U+009D, mdbtools writes "?".
inline std::string UndefinedAsQuestionMark(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next == 0x81 || next == 0x8D || next == 0x8F || next == 0x90 || next == 0x9D) {
                out += '?';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

inline std::string NormalEngine(const std::string &cell, ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::kText: return UndefinedAsQuestionMark(cell);
    case ColumnKind::kNumber: return NormalNumber(cell);
    case ColumnKind::kBoolean: return cell == "0" || cell.empty() ? "false" : "true";
    case ColumnKind::kDate: return NormalDate(cell);
    default: return cell;
    }
}

using Row = std::vector<std::string>;

inline bool RowsMatch(const Row &oracle, const Row &engine)
{
    if (oracle.size() != engine.size())
        return false;
    for (std::size_t i = 0; i < oracle.size(); ++i)
        if (oracle[i] != kAnyCell && oracle[i] != engine[i])
            return false;
    return true;
}

// The oracle rows no engine row matches, and the engine rows left over.
inline std::pair<std::vector<Row>, std::vector<Row>> RowDifference(const std::vector<Row> &oracle,
                                                                   const std::vector<Row> &engine)
{
    std::multiset<Row> left(engine.begin(), engine.end());
    std::vector<Row> pending;
    for (const Row &row : oracle) {
        const auto it = left.find(row);
        if (it != left.end())
            left.erase(it);
        else
            pending.push_back(row);
    }
    std::vector<Row> missing;
    for (const Row &row : pending) {
        auto it = std::find_if(left.begin(), left.end(), [&](const Row &candidate) { return RowsMatch(row, candidate); });
        if (it != left.end())
            left.erase(it);
        else
            missing.push_back(row);
    }
    return {missing, std::vector<Row>(left.begin(), left.end())};
}

// --- The oracle's view of one file --------------------------------------------------------------

struct OracleColumn {
    std::string name;
    ColumnKind kind = ColumnKind::kText;
};

struct OracleTable {
    std::string name;
    std::vector<OracleColumn> columns;
    std::vector<std::vector<std::string>> rows; // normalised, in column order
    std::size_t ComparedCells() const
    {
        std::size_t compared = 0;
        for (const OracleColumn &column : columns)
            compared += column.kind == ColumnKind::kSkipped ? 0 : rows.size();
        return compared;
    }
};

// Column names and kinds of every table from mdb-schema's CREATE TABLE statements.
inline std::map<std::string, std::vector<OracleColumn>> ReadSchema(const std::string &file)
{
    std::map<std::string, std::vector<OracleColumn>> tables;
    std::istringstream in(Capture("mdb-schema " + Quote(file) + " 2>/dev/null"));
    std::string line;
    std::vector<OracleColumn> *current = nullptr;
    while (std::getline(in, line)) {
        if (line.rfind("CREATE TABLE [", 0) == 0) {
            const std::size_t end = line.rfind(']');
            current = &tables[line.substr(14, end - 14)];
        } else if (current && line.size() > 2 && line[0] == '\t' && line[1] == '[') {
            const std::size_t end = line.find(']');
            std::size_t typeStart = line.find_first_not_of('\t', end + 1);
            current->push_back({line.substr(2, end - 2),
                                KindOfSchemaType(typeStart == std::string::npos ? "" : line.substr(typeStart))});
        } else if (line.rfind(");", 0) == 0) {
            current = nullptr;
        }
    }
    return tables;
}

inline std::vector<OracleTable> ReadOracle(const std::string &file)
{
    std::vector<OracleTable> tables;
    const auto schema = ReadSchema(file);
    std::istringstream names(Capture("mdb-tables -1 " + Quote(file) + " 2>/dev/null"));
    std::string name;
    while (std::getline(names, name)) {
        if (name.empty())
            continue;
        OracleTable table;
        table.name = name;
        const auto it = schema.find(name);
        if (it != schema.end())
            table.columns = it->second;
        std::istringstream rows(Capture("mdb-json " + Quote(file) + " " + Quote(name) + " 2>/dev/null"));
        std::string line;
        while (std::getline(rows, line)) {
            std::map<std::string, JsonValue> object;
            if (!JsonLine(line).Parse(object))
                continue;
            std::vector<std::string> row;
            for (OracleColumn &column : table.columns) {
                const auto value = object.find(column.name);
                if (value != object.end() && value->second.kind == JsonValue::kBinary)
                    column.kind = ColumnKind::kSkipped; // binary content of a Memo or Text
                row.push_back(value == object.end() ? "" : NormalOracle(value->second, column.kind));
            }
            table.rows.push_back(std::move(row));
        }
        // Columns not compared hold "" on both sides.
        for (std::size_t c = 0; c < table.columns.size(); ++c)
            if (table.columns[c].kind == ColumnKind::kSkipped)
                for (auto &row : table.rows)
                    row[c].clear();
        tables.push_back(std::move(table));
    }
    return tables;
}

// The relation rows of MSysRelationships as the engine reports them: name, primary table,
// primary field, foreign table, foreign field.
inline std::multiset<std::vector<std::string>> ReadOracleRelations(const std::string &file)
{
    std::multiset<std::vector<std::string>> relations;
    std::istringstream rows(Capture("mdb-json " + Quote(file) + " MSysRelationships 2>/dev/null"));
    std::string line;
    while (std::getline(rows, line)) {
        std::map<std::string, JsonValue> object;
        if (!JsonLine(line).Parse(object))
            continue;
        auto text = [&](const char *key) { return object.count(key) ? object[key].text : std::string(); };
        relations.insert({text("szRelationship"), text("szReferencedObject"), text("szReferencedColumn"),
                          text("szObject"), text("szColumn")});
    }
    return relations;
}

// --- One run of the export ------------------------------------------------------------------------

// Keeps the text events only (a scan reports progress and asks to cancel at every byte), and
// the last progress value.
struct EngineRun {
    testsupport::CallbackRecorder recorder;
    int result = -1;
    int lastProgress = -1;
    std::vector<passtest::ReportedTable> tables;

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
        EngineArgumentBlock block{};
        block.sourcePath = reinterpret_cast<uintptr_t>(path.c_str());
        block.options = options;
        block.callback = reinterpret_cast<uintptr_t>(&EngineRun::Callback);
        block.userData = reinterpret_cast<uintptr_t>(this);
        EngineMaskBlock(&block, MRV_BLOCK_MASK);
        result = RepairDatabase(&block);
        tables = passtest::ReportedTables(recorder);
    }
};

// The rows of a reported table, its cells normalised by the oracle's column kinds (matched by
// title), in the oracle's column order; a column the report lacks reads as "".
inline std::vector<std::vector<std::string>> NormalRows(const passtest::ReportedTable &table,
                                                        const std::vector<OracleColumn> &columns)
{
    std::vector<std::vector<std::string>> rows;
    const std::size_t width = table.titles.size();
    if (width == 0)
        return rows;
    std::vector<int> position;
    for (const OracleColumn &column : columns) {
        int at = -1;
        for (std::size_t i = 0; i < width; ++i)
            if (table.titles[i] == column.name)
                at = static_cast<int>(i);
        position.push_back(at);
    }
    for (std::size_t start = 0; start + width <= table.cells.size(); start += width) {
        std::vector<std::string> row;
        for (std::size_t c = 0; c < columns.size(); ++c)
            row.push_back(position[c] < 0 || columns[c].kind == ColumnKind::kSkipped
                              ? std::string()
                              : NormalEngine(table.cells[start + static_cast<std::size_t>(position[c])], columns[c].kind));
        rows.push_back(std::move(row));
    }
    return rows;
}

// The normalised values of each column of each reported table, counted, made once per kind.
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

// The oracle's cells of one table found in a reported table, column by column and without
// regard to row order or column names (generic columns have generated names): for each oracle
// column, the best-matching reported column's common values.
struct WantedColumn {
    ColumnKind kind;
    std::vector<std::pair<std::string, std::size_t>> values; // value, count
    std::size_t wildcards = 0;
};

inline std::vector<WantedColumn> WantedColumns(const OracleTable &oracle)
{
    std::vector<WantedColumn> columns;
    for (std::size_t c = 0; c < oracle.columns.size(); ++c) {
        WantedColumn column{oracle.columns[c].kind, {}, 0};
        if (column.kind != ColumnKind::kSkipped) {
            std::map<std::string, std::size_t> counts;
            for (const auto &row : oracle.rows) {
                if (row[c] == kAnyCell)
                    ++column.wildcards;
                else
                    ++counts[row[c]];
            }
            column.values.assign(counts.begin(), counts.end());
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

inline std::size_t CellsFound(const std::vector<WantedColumn> &wantedColumns, ReportIndex &index, std::size_t table)
{
    const passtest::ReportedTable &reported = index.Tables()[table];
    const std::size_t width = reported.titles.size();
    if (width == 0)
        return 0;
    const std::size_t rows = reported.cells.size() / width;
    std::size_t found = 0;
    for (const WantedColumn &column : wantedColumns) {
        const ColumnKind kind = column.kind;
        if (kind == ColumnKind::kSkipped)
            continue;
        const auto &wanted = column.values;
        const std::size_t wildcards = column.wildcards;
        std::size_t best = 0;
        for (std::size_t d = 0; d < width; ++d) {
            const ReportIndex::Counts &have = index.Column(table, d, kind);
            std::size_t common = 0;
            for (const auto &[value, count] : wanted) {
                const auto it = have.find(value);
                if (it != have.end())
                    common += std::min(count, it->second);
            }
            // A cell mdbtools could not write matches any value the others left over.
            common += std::min(wildcards, rows > common ? rows - common : 0);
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

// Every file of the Access corpus.
inline std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files;
    const std::string dir = testsupport::CorpusDir();
    if (dir.empty())
        return files;
    for (const char *sub : {"/mdb/jet3/", "/mdb/jet4/"}) {
        std::istringstream names(Capture("ls " + Quote(dir + sub) + " 2>/dev/null"));
        std::string name;
        while (std::getline(names, name))
            if (name.size() > 4 && name.substr(name.size() - 4) == ".mdb")
                files.push_back(dir + sub + name);
    }
    return files;
}


// A test-name-safe form of a corpus file's name.
inline std::string FileParamName(const testing::TestParamInfo<std::string> &param)
{
    std::string name = std::filesystem::path(param.param).stem().string();
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

} // namespace corpus
