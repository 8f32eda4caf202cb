// hvn-report and mrv-report as a script uses them: the usage for -h, --help and for bad usage
// (a missing file, an unknown switch, an option word that is not one), the version, the option
// word as C writes numbers, a last line on standard error when the repair fails, control
// characters of the file written escaped, and a joined capture (`tool db > out 2>&1`) in which
// every line is whole.
#include "DbfWriter.h"
#include "JetDatabaseBuilder.h"
#include "ReportCommandLine.h"
#include "TempDir.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using robustness::BuiltTool;
using robustness::Capture;
using robustness::RunTool;
using robustness::ToolOutcome;
using testsupport::TempDir;

constexpr unsigned kWatchdogSeconds = 120;
constexpr const char *kTools[] = {"HVN/hvn-report", "MRV/mrv-report"};

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string LastLine(const std::string &text)
{
    const std::vector<std::string> lines = Lines(text);
    return lines.empty() ? std::string() : lines.back();
}

std::string ToolName(const std::string &tool) { return tool.substr(tool.find('/') + 1); }

// --- The usage ----------------------------------------------------------------------------------

struct UsageCase {
    const char *name;
    std::vector<std::string> arguments;
    int exitCode;
    bool onOutput;       // the usage on standard output (asked for), else on standard error
    const char *problem; // bad usage: the line before the usage, after "<tool>: "
};

// "<file>" stands for a file that exists: bad usage opens nothing, also when the file is there.
const UsageCase kUsageCases[] = {
    {"help", {"--help"}, 0, true, nullptr},
    {"h", {"-h"}, 0, true, nullptr},
    {"help_with_a_file", {"<file>", "-h"}, 0, true, nullptr},
    {"no_argument", {}, 2, false, "no FILE.* named"},
    {"two_files", {"a.db", "b.db"}, 2, false, "more than one file: 'b.db'"},
    {"o_without_file", {"-o", "0x1F"}, 2, false, "no FILE.* named"},
    {"o_without_value", {"<file>", "-o"}, 2, false, "-o needs an option word"},
    {"o_not_a_number", {"-o", "foo", "<file>"}, 2, false, "'foo' is not an option word (0 to 0xFFFFFFFF)"},
    {"o_negative", {"-o", "-1", "<file>"}, 2, false, "'-1' is not an option word (0 to 0xFFFFFFFF)"},
    {"o_above_32_bits", {"-o", "0x100000000", "<file>"}, 2, false,
     "'0x100000000' is not an option word (0 to 0xFFFFFFFF)"},
    {"o_with_trailing_text", {"-o", "31x", "<file>"}, 2, false, "'31x' is not an option word (0 to 0xFFFFFFFF)"},
    {"o_with_an_escape", {"-o", "\x1b[2J", "<file>"}, 2, false,
     "'\\x1b[2J' is not an option word (0 to 0xFFFFFFFF)"},
    {"unknown_switch", {"-x", "<file>"}, 2, false, "unknown switch '-x'"},
    {"unknown_long_switch", {"<file>", "--verbose"}, 2, false, "unknown switch '--verbose'"},
    {"lone_dash", {"-"}, 2, false, "unknown switch '-'"},
};

struct ToolUsageCase {
    const char *tool;
    UsageCase usage;
};

class ReportToolUsage : public testing::TestWithParam<ToolUsageCase> {};

TEST_P(ReportToolUsage, IsPrintedOnTheStreamTheCallAsksForWithItsStatus)
{
    const UsageCase &usage = GetParam().usage;
    const TempDir dir;
    const std::string file = dir.Write("table.db", std::vector<uint8_t>(4096, 0));
    std::vector<std::string> argv = {BuiltTool(GetParam().tool)};
    for (const std::string &argument : usage.arguments)
        argv.push_back(argument == "<file>" ? file : argument);
    const ToolOutcome run = RunTool(argv, kWatchdogSeconds);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, usage.exitCode);
    const std::string &shown = usage.onOutput ? run.out : run.err;
    const std::string &other = usage.onOutput ? run.err : run.out;
    std::string problem = usage.problem ? usage.problem : "";
    if (const std::size_t star = problem.find("FILE.*"); star != std::string::npos)
        problem.replace(star, 6, GetParam().tool[0] == 'H' ? "FILE.dbf" : "FILE.mdb");
    const std::string firstLine = usage.problem ? argv[0] + ": " + problem + "\n" : "";
    EXPECT_EQ(shown.rfind(firstLine + "usage: " + argv[0] + " [-o OPTIONS] ", 0), 0u) << shown;
    EXPECT_NE(shown.find(argv[0] + " -h | --help\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find(argv[0] + " --version\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Exit status: 0 when"), std::string::npos) << shown;
    EXPECT_EQ(other, "");
    // The usage is no run: nothing was opened, so no engine text can be in it.
    EXPECT_EQ(shown.find("Cannot open"), std::string::npos) << shown;
    EXPECT_EQ(shown.back(), '\n');
}

std::vector<ToolUsageCase> AllUsageCases()
{
    std::vector<ToolUsageCase> cases;
    for (const char *tool : kTools)
        for (const UsageCase &usage : kUsageCases)
            cases.push_back({tool, usage});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Tools, ReportToolUsage, testing::ValuesIn(AllUsageCases()),
                         [](const testing::TestParamInfo<ToolUsageCase> &kind) {
                             return ToolName(kind.param.tool).substr(0, 3) + "_" + kind.param.usage.name;
                         });

// The usage names every flag and field of the option word by its name in the engine's header.
TEST(ReportToolUsage, NamesTheOptionBitsOfTheEnginesHeader)
{
    const struct {
        const char *tool;
        std::vector<std::string> lines;
    } kCases[] = {
        {"HVN/hvn-report",
         {"    bit 0       0x00000001  DBFOPT_RECOVER_DELETED ", "    bit 1       0x00000002  DBFOPT_REPAIR_DATE ",
          "    bit 2       0x00000004  DBFOPT_SPLIT_TABLE ", "    bit 3       0x00000008  DBFOPT_READ_MEMO ",
          "    bit 4       0x00000010  DBFOPT_IGNORE_ZERO_MEMO ", "    bits 8-15   0x0000FF00  DBFOPT_VERSION_SHIFT ",
          "    bits 16-31  0xFFFF0000  DBFOPT_MAX_FIELDS_SHIFT "}},
        {"MRV/mrv-report",
         {"    bit 0       0x00000001  MDBOPT_RECOVER_DELETED_TABLES ", "    bit 1       0x00000002  MDBOPT_RECOVER_DELETED_RECORDS ",
          "    bit 2       0x00000004  MDBOPT_MATCH_ORPHAN_PAGES ", "    bit 3       0x00000008  MDBOPT_RECOVER_INDEXES ",
          "    bit 4       0x00000010  MDBOPT_RECOVER_RELATIONS ", "    bits 16-31  0xFFFF0000  MDBFMT_SHIFT "}},
    };
    for (const auto &tool : kCases) {
        const ToolOutcome run = RunTool({BuiltTool(tool.tool), "--help"}, kWatchdogSeconds);
        ASSERT_EQ(run.exitCode, 0);
        for (const std::string &line : tool.lines)
            EXPECT_NE(run.out.find("\n" + line), std::string::npos) << tool.tool << ": " << line << "\n" << run.out;
    }
}

TEST(ReportToolVersion, PrintsTheSuitesVersionOnly)
{
    for (const char *tool : kTools) {
        const std::string path = BuiltTool(tool);
        const ToolOutcome run = RunTool({path, "--version"}, kWatchdogSeconds);
        EXPECT_EQ(run.exitCode, 0) << tool;
        EXPECT_EQ(run.out, path + " 1.0.0.0\n");
        EXPECT_EQ(run.err, "");
    }
}

// -o takes a 32-bit word as C writes numbers, and nothing else.
struct OptionWordCase {
    const char *text;
    std::optional<unsigned long> word;
};
const OptionWordCase kOptionWordCases[] = {
    {"31", 31},          {"0x1F", 31},        {"0X1f", 31},         {"037", 31},        {"0", 0},
    {"00", 0},           {"0xFFFFFFFF", 0xFFFFFFFFul}, {"4294967295", 0xFFFFFFFFul}, {"037777777777", 0xFFFFFFFFul},
    {"", std::nullopt},  {"foo", std::nullopt}, {"-1", std::nullopt}, {"+1", std::nullopt}, {" 1", std::nullopt},
    {"1 ", std::nullopt}, {"0x", std::nullopt}, {"0x-1", std::nullopt}, {"0x100000000", std::nullopt},
    {"4294967296", std::nullopt}, {"08", std::nullopt}, {"1e3", std::nullopt}, {"0x1F\n", std::nullopt},
};
TEST(ReportToolOptionWord, IsANumberOfTheWordsRange)
{
    for (const OptionWordCase &c : kOptionWordCases)
        EXPECT_EQ(report::ParseOptionWord(c.text), c.word) << "'" << c.text << "'";
}

// --- A failed repair ----------------------------------------------------------------------------

// A dBASE III table of 40 records whose first descriptor is garbled (no test passes) and
// whose header's record count does not fit the file, so that nothing measures the lost field:
// the engine accepts no field and the repair fails. (A zeroed first sector no longer fails:
// the records behind it are read.)
std::vector<uint8_t> TableWithItsFirstDescriptorGarbled()
{
    testsupport::DbfWriter table(0x03);
    table.AddField("NAME", 'C', 20).AddField("CITY", 'C', 15).AddField("AMOUNT", 'N', 8, 2);
    for (int r = 0; r < 40; ++r)
        table.AddRecord({"Name " + std::to_string(r), "City " + std::to_string(r), "  123.45"});
    std::vector<uint8_t> bytes = table.Bytes();
    std::fill_n(bytes.begin() + 32, 12, uint8_t{'#'});
    bytes[32 + 16] = 0;
    testsupport::PutLE32(bytes, 4, 1000);
    return bytes;
}

struct FailureCase {
    const char *tool;
    const char *fileName;
    std::vector<uint8_t> (*make)();
};

const FailureCase kFailureCases[] = {
    {"HVN/hvn-report", "garbled.dbf", &TableWithItsFirstDescriptorGarbled},
    {"MRV/mrv-report", "zeros.mdb", [] { return std::vector<uint8_t>(8 * 4096, 0); }},
};

class ReportToolFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(ReportToolFailure, EndsWithTheFailureLineAndStatusOne)
{
    const TempDir dir;
    const std::string path = dir.Write(GetParam().fileName, GetParam().make());
    const ToolOutcome run = RunTool({BuiltTool(GetParam().tool), path}, kWatchdogSeconds);
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(LastLine(run.err), "Fail to repair file '" + path + "'!") << run.err;
    EXPECT_EQ(run.err.back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(Tools, ReportToolFailure, testing::ValuesIn(kFailureCases),
                         [](const testing::TestParamInfo<FailureCase> &kind) {
                             return ToolName(kind.param.tool).substr(0, 3);
                         });

TEST(ReportToolFailure, NoFailureLineWhenTheRepairSucceeds)
{
    testsupport::DbfWriter table(0x03);
    table.AddField("NAME", 'C', 10).AddRecord({"Alpha"}).AddRecord({"Beta"});
    const TempDir dir;
    const std::string path = dir.Write("good.dbf", table.Bytes());
    const ToolOutcome run = RunTool({BuiltTool("HVN/hvn-report"), path}, kWatchdogSeconds);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "NAME\tC\t10\t0\nrecords\t" + std::to_string(table.HeaderLength()) + "\t2\n");
    EXPECT_EQ(run.err.find("Fail to repair"), std::string::npos) << run.err;
}

// --- Control characters of the file -------------------------------------------------------------

// What a terminal must not receive raw: ESC and BEL (a title set, a screen cleared), the C1
// control sequence introducer, a right-to-left override, a line separator.
const std::string kTerminalAttack = "\x1b]2;OWNED\x07\x1b[2J";

// Bytes of a stream that a terminal would act on: controls but the line ends (and, in a
// report, the tabs between cells), C1 controls as UTF-8, the bidirectional controls.
std::vector<std::string> RawControls(const std::string &stream, bool tabsAllowed)
{
    std::vector<std::string> found;
    for (const std::string &line : Lines(stream)) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            const auto byte = static_cast<unsigned char>(line[i]);
            const bool c0 = byte < 0x20 && !(tabsAllowed && byte == '\t');
            const bool c1 = byte == 0xC2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) < 0xA0 &&
                            static_cast<unsigned char>(line[i + 1]) >= 0x80;
            const bool bidi = line.compare(i, 3, "\u202e") == 0 || line.compare(i, 3, "\u2028") == 0 ||
                              line.compare(i, 3, "\u2066") == 0;
            if (c0 || c1 || bidi || byte == 0x7F)
                found.push_back(line);
        }
    }
    return found;
}

TEST(ReportToolEscapes, MrvWritesTheControlsOfNamesCellsAndLogEscaped)
{
    testsupport::JetDatabaseBuilder builder(testsupport::JetVersion::kJet4);
    testsupport::JetTestTable table;
    table.name = "Notes";
    table.columns = {{"ID", 4, 4}, {"TEXT\u2028" + kTerminalAttack, 10, 120}};
    table.rows = {{"1", kTerminalAttack},
                  {"2", "rtl\u202egpj.dbf"},
                  {"3", "tab\there, back\\slash, csi \xc2\x9b" "2J, isolate \u2066x\u2069"}};
    builder.AddTable(table);
    const TempDir dir;
    const std::string path = dir.Write("hostile.mdb", builder.Build().Bytes());
    const ToolOutcome run = RunTool({BuiltTool("MRV/mrv-report"), path}, kWatchdogSeconds);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(RawControls(run.out, true), std::vector<std::string>{}) << run.out;
    EXPECT_EQ(RawControls(run.err, false), std::vector<std::string>{}) << run.err;
    // (The engine gives the column whose name holds controls a name of its own.)
    EXPECT_NE(run.out.find("\n1\t\\x1b]2;OWNED\\x07\\x1b[2J\n"
                           "2\trtl\\u202egpj.dbf\n"
                           "3\ttab\\there, back\\\\slash, csi \\x9b2J, isolate \\u2066x\\u2069\n"),
              std::string::npos)
        << run.out;
}

// A table name that holds escapes reaches the report's title line and the engine's log lines.
TEST(ReportToolEscapes, MrvWritesTheControlsOfATableNameEscaped)
{
    testsupport::JetDatabaseBuilder builder(testsupport::JetVersion::kJet4);
    testsupport::JetTestTable table;
    table.name = "T" + kTerminalAttack;
    table.columns = {{"ID", 4, 4}};
    table.rows = {{"1"}};
    builder.AddTable(table);
    const TempDir dir;
    const std::string path = dir.Write("name.mdb", builder.Build().Bytes());
    const ToolOutcome run = RunTool({BuiltTool("MRV/mrv-report"), path}, kWatchdogSeconds);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(RawControls(run.out, true), std::vector<std::string>{}) << run.out;
    EXPECT_EQ(RawControls(run.err, false), std::vector<std::string>{}) << run.err;
    EXPECT_EQ(run.out.find(kTerminalAttack), std::string::npos);
    EXPECT_EQ(run.err.find(kTerminalAttack), std::string::npos);
}

// A field name of a DBF descriptor is raw bytes (the engine's repair makes a name of letters,
// digits and '_' of it); a file name with controls is written escaped in the log lines.
TEST(ReportToolEscapes, HvnWritesTheControlsOfFieldNamesAndOfTheFileNameEscaped)
{
    testsupport::DbfWriter table(0x03);
    table.AddField("A\x1b[2J", 'C', 10).AddField("B\x9b\x07", 'N', 4).AddRecord({"x", "1"});
    const TempDir dir;
    const std::string path = dir.Write("t\x1b]2;OWNED\x07.dbf", table.Bytes());
    const ToolOutcome run = RunTool({BuiltTool("HVN/hvn-report"), path}, kWatchdogSeconds);
    EXPECT_EQ(RawControls(run.out, true), std::vector<std::string>{}) << run.out;
    EXPECT_EQ(RawControls(run.err, false), std::vector<std::string>{}) << run.err;
    EXPECT_EQ(run.out.rfind("A__2J\tC\t10\t0\nB__\tN\t4\t0\n", 0), 0u) << run.out;

    // A failed run names the file in its last line.
    const std::string empty = dir.Write("e\x1b[2J\u202e.dbf", std::vector<uint8_t>(1024, 0));
    const ToolOutcome failed = RunTool({BuiltTool("HVN/hvn-report"), empty}, kWatchdogSeconds);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(RawControls(failed.err, false), std::vector<std::string>{}) << failed.err;
    EXPECT_EQ(LastLine(failed.err), "Fail to repair file '" + dir.Path() + "/e\\x1b[2J\\u202e.dbf'!");
}

// --- A joined capture ---------------------------------------------------------------------------

// Three tables of 300 rows each with long texts: many times the C library's output buffer,
// with the engine's log lines ("Create table ...", "Add 300 records.", progress) between the
// tables' cells.
std::vector<uint8_t> DatabaseOfLongTables()
{
    testsupport::JetDatabaseBuilder builder(testsupport::JetVersion::kJet4);
    for (const char *name : {"Customers", "Orders", "Cities"}) {
        testsupport::JetTestTable table;
        table.name = name;
        table.columns = {{"ID", 4, 4}, {"TEXT", 10, 120}};
        for (int id = 1; id <= 300; ++id)
            table.rows.push_back({std::to_string(id), std::string(name) + " row " + std::to_string(id) + " " +
                                                          std::string(40 + id % 50, 'a' + static_cast<char>(id % 26))});
        builder.AddTable(table);
    }
    return builder.Build().Bytes();
}

TEST(ReportToolJoinedCapture, HoldsEveryLineWholeInTheOrderOfEachStream)
{
    const TempDir dir;
    const std::string path = dir.Write("long.mdb", DatabaseOfLongTables());
    const std::string tool = BuiltTool("MRV/mrv-report");
    const ToolOutcome separate = RunTool({tool, path}, kWatchdogSeconds);
    const ToolOutcome joined = RunTool({tool, path}, kWatchdogSeconds, Capture::Joined);
    ASSERT_EQ(separate.exitCode, 0) << separate.err;
    ASSERT_EQ(joined.exitCode, 0);
    ASSERT_GT(separate.out.size(), 16u * 4096u) << "the report must outgrow the output buffer many times";
    ASSERT_NE(separate.out.find("== Cities\nID\tTEXT\n"), std::string::npos) << separate.out.substr(0, 2000);

    const std::vector<std::string> cellLines = Lines(separate.out);
    const std::vector<std::string> logLines = Lines(separate.err);
    const auto isCellLine = [&](const std::string &line) {
        return std::find(cellLines.begin(), cellLines.end(), line) != cellLines.end();
    };
    const auto isLogLine = [&](const std::string &line) {
        return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
    };
    std::vector<std::string> joinedCells;
    std::vector<std::string> joinedLog;
    std::size_t logBeforeFirstCell = 0;
    bool logBetweenCells = false; // a log line after one cell line and before another
    for (const std::string &line : Lines(joined.out)) {
        ASSERT_TRUE(isCellLine(line) != isLogLine(line)) << "not a whole line of one stream: " << line;
        if (isCellLine(line)) {
            if (joinedCells.empty())
                logBeforeFirstCell = joinedLog.size();
            else if (joinedLog.size() > logBeforeFirstCell)
                logBetweenCells = true;
            joinedCells.push_back(line);
        } else {
            joinedLog.push_back(line);
        }
    }
    EXPECT_EQ(joinedCells, cellLines);
    EXPECT_EQ(joinedLog, logLines);
    EXPECT_TRUE(logBetweenCells) << "the case must interleave the two streams";
}

} // namespace
