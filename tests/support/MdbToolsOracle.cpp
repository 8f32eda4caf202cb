/*
 * Runs the mdbtools command-line programs as a reference reader for database files and turns their
 * output into rows that can be compared with the engine's. ReadOracle lists user tables with
 * mdb-tables, takes column types from mdb-schema, parses mdb-json's one-object-per-line output
 * with a small JSON reader, and normalizes each cell by column kind. NormalEngine puts the
 * engine's cells into the same form: numbers are rounded to fewer digits, dates are rewritten in
 * one pattern, and GUIDs lose their dashes and are uppercased. RowDifference then compares rows as
 * multisets, so row order does not matter.
 */
#include "MdbToolsOracle.h"

#include "Corpus.h"
#include "TestText.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <tuple>
#include <utility>

// Passed to posix_spawnp so the tools run with the test's environment.
extern char **environ;

namespace mdbtools {
namespace {

using testsupport::AppendUtf8;

// The date and time form mdb-json is asked for.
const char *const kDateFormat = "%m/%d/%Y %H:%M:%S";
// mdb-json's text of every moment before day 0 of the variant calendar (12/30/1899).
const std::string kBeforeDayZero = "01/00/1900 00:00:00";

// UTF-16LE units to UTF-8; a surrogate without its partner is U+FFFD.
std::string Utf16LeToUtf8(const std::vector<uint8_t> &bytes, std::size_t units)
{
    std::string out;
    // Unit i is read from bytes 2i and 2i+1, so the caller must supply at least 2 * units bytes.
    auto unit = [&bytes](std::size_t i) { return static_cast<char32_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t u = unit(i);
        // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else {
            AppendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? char32_t{0xFFFD} : u);
        }
    }
    return out;
}

// A minimal recursive-descent reader over one line of text, with m_at as the cursor. It reads one
// object of flat values; a nested object is accepted only as the binary wrapper.
class JsonReader {
public:
    explicit JsonReader(const std::string &text) : m_text(text) {}

    // Any syntax error yields nullopt. Text after the closing brace is not checked, and for a
    // repeated key the later value wins.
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
    // A word is matched without checking what follows it.
    bool TakeWord(const char *word)
    {
        Skip();
        const std::size_t length = std::char_traits<char>::length(word);
        if (m_text.compare(m_at, length, word) != 0)
            return false;
        m_at += length;
        return true;
    }
    // Needs exactly four hex digits of either case: "00e9" gives 0xE9. On failure the cursor stays
    // mid-escape, but every caller then gives up.
    std::optional<char32_t> Hex4()
    {
        if (m_at + 4 > m_text.size())
            return std::nullopt;
        char32_t value = 0;
        for (int i = 0; i < 4; ++i, ++m_at) {
            const auto c = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(m_text[m_at])));
            if (!std::isxdigit(c))
                return std::nullopt;
            value = (value << 4) | static_cast<char32_t>(std::isdigit(c) ? c - '0' : c - 'a' + 10);
        }
        return value;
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
                std::optional<char32_t> unit = Hex4();
                if (!unit)
                    return std::nullopt;
                if (*unit >= 0xD800 && *unit < 0xDC00 && m_text.compare(m_at, 2, "\\u") == 0) {
                    m_at += 2;
                    const std::optional<char32_t> low = Hex4();
                    if (!low)
                        return std::nullopt;
                    *unit = 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
                }
                AppendUtf8(out, *unit);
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
        // Values are tried in order: string, binary wrapper, the three literals, then a number.
        if (m_at < m_text.size() && m_text[m_at] == '"') {
            std::optional<std::string> s = String();
            if (!s)
                return std::nullopt;
            return JsonValue{JsonValue::kString, *s};
        }
        // Every value inside the wrapper must be a string, and only the "$binary" one is kept.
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
        if (TakeWord("null"))
            return JsonValue{JsonValue::kNull, {}};
        // Booleans become "1" and "0", the text that the Boolean normalization compares against.
        if (TakeWord("true"))
            return JsonValue{JsonValue::kBool, "1"};
        if (TakeWord("false"))
            return JsonValue{JsonValue::kBool, "0"};
        const std::size_t begin = m_at;
        // Any run of these characters is taken as a number; whether it is valid is left to strtod
        // in NormalNumber.
        while (m_at < m_text.size() && std::string("+-.0123456789eE").find(m_text[m_at]) != std::string::npos)
            ++m_at;
        if (begin == m_at)
            return std::nullopt;
        return JsonValue{JsonValue::kNumber, m_text.substr(begin, m_at - begin)};
    }

    // Held by reference, so the text must outlive the reader; ParseJsonRow uses both within one
    // expression.
    const std::string &m_text;
    std::size_t m_at = 0;
};

// The number with the given significant digits (the engine writes Double values with 15 and
// Single values with 7, mdbtools with more or fewer).
std::string NormalNumber(const std::string &text, int digits)
{
    // An empty cell stays empty, and unparsable text comes back with a leading '?' so it does not
    // pass for a number.
    if (text.empty())
        return "";
    char *end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0')
        return "?" + text;
    char buffer[64];
    // The zero test turns -0 into 0, so "-0" and "0" agree. With 12 digits, "3.14159265358979"
    // becomes "3.14159265359".
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value == 0 ? 0.0 : value);
    return buffer;
}

// The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D): the engine keeps
// them as U+0081 ... U+009D, mdbtools writes "?".
std::string UndefinedAsQuestionMark(const std::string &text)
{
    // Works on UTF-8: U+0081 to U+009D are encoded as 0xC2 followed by the same byte, so each
    // matching two-byte sequence becomes a single '?'.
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

// The text the engine shows for Binary bytes: two bytes a character, up to the first zero one.
std::string BinaryCellText(const std::vector<uint8_t> &bytes)
{
    std::size_t units = 0;
    // Counts whole 16-bit units until a 00 00 unit. An odd trailing byte is ignored: 41 00 42 00
    // 00 00 gives 2 units, "AB".
    while (units * 2 + 1 < bytes.size() && (bytes[units * 2] != 0 || bytes[units * 2 + 1] != 0))
        ++units;
    return Utf16LeToUtf8(bytes, units);
}

std::string NormalGuid(std::string text)
{
    // Only dashes are removed and letters uppercased; any braces stay, on both sides alike.
    std::erase(text, '-');
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

bool HaveMdbTools()
{
    // All three tools must start and exit with status 0 for --version.
    for (const char *tool : {"mdb-json", "mdb-schema", "mdb-tables"})
        if (!RunTool({tool, "--version"}))
            return false;
    return true;
}

std::optional<std::string> RunTool(const std::vector<std::string> &argv)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout goes into the pipe, its stderr to /dev/null, and the child's copy of the
    // read end is closed.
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
    ::close(pipeFds[1]);
    std::string out;
    if (spawned == 0) {
        char buffer[65536];
        for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            out.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A non-zero exit or death by a signal yields nullopt, even when output was read.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Empty lines are dropped, so a trailing newline adds no entry; a '\r' is kept.
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

std::optional<JsonRow> ParseJsonRow(const std::string &line) { return JsonReader(line).Object(); }

std::vector<uint8_t> Base64Decode(const std::string &text)
{
    // Characters outside the alphabet, including '=' padding and whitespace, are skipped. Each one
    // adds 6 bits, and a byte is emitted once 8 are available: "QQ==" gives 16 and 16, so 1040 >>
    // 4 = 65, one byte 'A', with 4 bits left over and dropped.
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> out;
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

ColumnKind KindOfSchemaType(const std::string &type)
{
    // mdb-schema's type names by their first word; every other type holds a number.
    constexpr std::pair<const char *, ColumnKind> kKinds[] = {
        {"Text", ColumnKind::kText},     {"Memo", ColumnKind::kText},     {"Boolean", ColumnKind::kBoolean},
        {"DateTime", ColumnKind::kDate}, {"OLE", ColumnKind::kOle},       {"Binary", ColumnKind::kBinary},
        {"Replication", ColumnKind::kGuid}, {"Single", ColumnKind::kSingle}, {"Unknown", ColumnKind::kSkipped},
    };
    // Prefixes are tested in table order and the first match wins; any type that starts with none
    // of them counts as a number.
    for (const auto &[prefix, kind] : kKinds)
        if (type.rfind(prefix, 0) == 0)
            return kind;
    return ColumnKind::kNumber;
}

std::string NormalDate(const std::string &text)
{
    if (text.empty())
        return "";
    // The defaults are day 0 at midnight. A time alone (a colon but no space) keeps the 12/30/1899
    // date, and a date alone gets 00:00:00: "1/2/2000" becomes "01/02/2000 00:00:00".
    int month = 12, day = 30, year = 1899, hour = 0, minute = 0, second = 0;
    std::string date = text;
    std::string time;
    if (const std::size_t space = text.find(' '); space != std::string::npos) {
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
    // Day 0 and every date before 12/30/1899 collapse to mdb-json's single text for them:
    // "12/29/1899 10:00:00" becomes "01/00/1900 00:00:00".
    if (day == 0 || std::make_tuple(year, month, day) < std::make_tuple(1899, 12, 30))
        return kBeforeDayZero;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d", month, day, year, hour, minute, second);
    return buffer;
}

std::string NormalOracle(const JsonValue &value, ColumnKind kind)
{
    if (value.kind == JsonValue::kNull)
        return "";
    switch (kind) {
    // Both sides are rounded to fewer digits than either writer uses (12 for Double, 6 for
    // Single), so differences in the last digits disappear.
    case ColumnKind::kNumber: return NormalNumber(value.text, 12);
    case ColumnKind::kSingle: return NormalNumber(value.text, 6);
    case ColumnKind::kBoolean: return value.text == "0" ? "0" : "1";
    case ColumnKind::kDate: return NormalDate(value.text);
    case ColumnKind::kBinary: return BinaryCellText(Base64Decode(value.text));
    case ColumnKind::kOle: return "OLE Data";
    case ColumnKind::kGuid: {
        const std::vector<uint8_t> bytes =
            value.kind == JsonValue::kBinary ? Base64Decode(value.text) : std::vector<uint8_t>(value.text.begin(), value.text.end());
        return NormalGuid(std::string(bytes.begin(), bytes.end()));
    }
    case ColumnKind::kSkipped: return "";
    case ColumnKind::kText: break;
    }
    return value.text;
}

std::string NormalEngine(const std::string &cell, ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::kText: return UndefinedAsQuestionMark(cell);
    case ColumnKind::kNumber: return NormalNumber(cell, 12);
    case ColumnKind::kSingle: return NormalNumber(cell, 6);
    // An empty Boolean cell counts as "0".
    case ColumnKind::kBoolean: return cell == "0" || cell.empty() ? "0" : "1";
    case ColumnKind::kDate: return NormalDate(cell);
    case ColumnKind::kGuid: return NormalGuid(cell);
    case ColumnKind::kSkipped: return "";
    // Binary and OLE cells are compared as the engine gives them.
    case ColumnKind::kBinary:
    case ColumnKind::kOle: break;
    }
    return cell;
}

std::size_t OracleTable::ComparedCells() const
{
    // Rows times compared columns: 10 rows with 3 columns, one of them skipped, gives 20.
    std::size_t compared = 0;
    for (const OracleColumn &column : columns)
        compared += column.kind == ColumnKind::kSkipped ? 0 : rows.size();
    return compared;
}

std::map<std::string, std::vector<OracleColumn>> ReadSchema(const std::string &file)
{
    std::map<std::string, std::vector<OracleColumn>> tables;
    std::vector<OracleColumn> *current = nullptr;
    // A tool failure reads as empty output, so the result is an empty map. The pointer into the
    // map stays valid because inserting into a std::map does not move its elements.
    for (const std::string &line : Lines(RunTool({"mdb-schema", file}).value_or(""))) {
        if (line.rfind("CREATE TABLE [", 0) == 0) {
            const std::size_t end = line.rfind(']');
            // "CREATE TABLE [" is 14 characters, so the name runs from there to the last ']'.
            current = &tables[line.substr(14, end - 14)];
        } else if (current && line.size() > 2 && line[0] == '\t' && line[1] == '[') {
            const std::size_t end = line.find(']');
            // The type is the text after the tabs that follow the column's ']', with trailing
            // spaces and commas removed.
            const std::size_t typeStart = line.find_first_not_of('\t', end + 1);
            std::string type = typeStart == std::string::npos ? "" : line.substr(typeStart);
            while (!type.empty() && (type.back() == ' ' || type.back() == ','))
                type.pop_back();
            current->push_back({line.substr(2, end - 2), type, KindOfSchemaType(type)});
        } else if (line.rfind(");", 0) == 0) {
            current = nullptr;
        }
    }
    return tables;
}

std::vector<std::string> UserTables(const std::string &file)
{
    return Lines(RunTool({"mdb-tables", "-1", file}).value_or(""));
}

std::optional<OracleTable> ReadTable(const std::string &file, const std::string &name,
                                     const std::vector<OracleColumn> &columns)
{
    // Dates and times are requested in the same form that NormalDate parses.
    const std::optional<std::string> json = RunTool({"mdb-json", "-D", kDateFormat, "-T", kDateFormat, file, name});
    if (!json)
        return std::nullopt;
    OracleTable table{name, columns, {}};
    std::vector<JsonRow> rows;
    for (const std::string &line : Lines(*json)) {
        std::optional<JsonRow> row = ParseJsonRow(line);
        // A single unparsable line makes the whole table fail.
        if (!row)
            return std::nullopt;
        rows.push_back(std::move(*row));
    }
    // A Text column with binary values holds bytes of no known text: not compared.
    for (OracleColumn &column : table.columns)
        for (const JsonRow &row : rows)
            if (const auto it = row.find(column.name);
                it != row.end() && it->second.kind == JsonValue::kBinary && column.kind == ColumnKind::kText)
                column.kind = ColumnKind::kSkipped;
    // Cells follow the schema's column order, and a column missing from a row gives an empty cell.
    for (const JsonRow &row : rows) {
        Row normal;
        for (const OracleColumn &column : table.columns) {
            const auto it = row.find(column.name);
            normal.push_back(it == row.end() ? "" : NormalOracle(it->second, column.kind));
        }
        table.rows.push_back(std::move(normal));
    }
    return table;
}

std::vector<OracleTable> ReadOracle(const std::string &file)
{
    std::vector<OracleTable> tables;
    const auto schema = ReadSchema(file);
    for (const std::string &name : UserTables(file)) {
        const auto columns = schema.find(name);
        std::optional<OracleTable> table =
            ReadTable(file, name, columns == schema.end() ? std::vector<OracleColumn>{} : columns->second);
        if (table)
            tables.push_back(std::move(*table));
    }
    return tables;
}

std::multiset<std::vector<std::string>> ReadOracleRelations(const std::string &file)
{
    std::multiset<std::vector<std::string>> relations;
    // Lines that fail to parse are skipped and missing keys read as empty. The multiset keeps
    // duplicate relations as separate entries.
    for (const std::string &line : Lines(RunTool({"mdb-json", file, "MSysRelationships"}).value_or(""))) {
        std::optional<JsonRow> row = ParseJsonRow(line);
        if (!row)
            continue;
        auto text = [&row](const char *key) { return row->count(key) ? row->at(key).text : std::string(); };
        relations.insert({text("szRelationship"), text("szReferencedObject"), text("szReferencedColumn"),
                          text("szObject"), text("szColumn")});
    }
    return relations;
}

std::pair<std::vector<Row>, std::vector<Row>> RowDifference(const std::vector<Row> &oracle, const std::vector<Row> &engine)
{
    // Each oracle row removes one equal engine row. With oracle {A, A, B} and engine {A, C}, the
    // result is missing {A, B} and left over {C}.
    std::multiset<Row> left(engine.begin(), engine.end());
    std::vector<Row> missing;
    for (const Row &row : oracle) {
        const auto it = left.find(row);
        if (it != left.end())
            left.erase(it);
        else
            missing.push_back(row);
    }
    return {missing, std::vector<Row>(left.begin(), left.end())};
}

std::vector<std::string> CorpusDatabases()
{
    // Jet 3 files come first, then Jet 4.
    std::vector<std::string> files = testsupport::CorpusFiles("mdb/jet3", {".mdb"});
    const std::vector<std::string> jet4 = testsupport::CorpusFiles("mdb/jet4", {".mdb"});
    files.insert(files.end(), jet4.begin(), jet4.end());
    return files;
}

// Any path without "/jet3/" counts as Jet 4.
int JetVersionOfCorpusFile(const std::string &path) { return path.find("/jet3/") != std::string::npos ? 3 : 4; }

} // namespace mdbtools
