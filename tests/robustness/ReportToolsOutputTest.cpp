// hvn-report and mrv-report as a script uses them: the usage for -h, --help and a missing
// argument, a last line on standard error when the repair fails, and a joined capture
// (`tool db > out 2>&1`) in which every line is whole.
#include "DbfWriter.h"
#include "JetDatabaseBuilder.h"
#include "TempDir.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    bool onOutput; // the usage on standard output (asked for), else on standard error
};

const UsageCase kUsageCases[] = {
    {"help", {"--help"}, 0, true},
    {"h", {"-h"}, 0, true},
    {"no_argument", {}, 2, false},
    {"two_files", {"a.db", "b.db"}, 2, false},
    {"o_without_file", {"-o", "0x1F"}, 2, false},
};

struct ToolUsageCase {
    const char *tool;
    UsageCase usage;
};

class ReportToolUsage : public testing::TestWithParam<ToolUsageCase> {};

TEST_P(ReportToolUsage, IsPrintedOnTheStreamTheCallAsksForWithItsStatus)
{
    const UsageCase &usage = GetParam().usage;
    std::vector<std::string> argv = {BuiltTool(GetParam().tool)};
    argv.insert(argv.end(), usage.arguments.begin(), usage.arguments.end());
    const ToolOutcome run = RunTool(argv, kWatchdogSeconds);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, usage.exitCode);
    const std::string &shown = usage.onOutput ? run.out : run.err;
    const std::string &other = usage.onOutput ? run.err : run.out;
    EXPECT_EQ(shown.rfind("usage: " + argv[0] + " [-o OPTIONS] ", 0), 0u) << shown;
    EXPECT_NE(shown.find(argv[0] + " -h | --help\n"), std::string::npos) << shown;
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
