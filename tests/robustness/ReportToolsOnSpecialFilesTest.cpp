// hvn-report and mrv-report pointed at something that is no file: a named pipe (nobody ever
// writes to it), a folder, a character device. Each must return at once with the engine's
// cannot-open error and exit status 1 (nothing recovered); a program that waits is ended by
// the watchdog and fails the case.
#include "TempDir.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>

namespace {

using robustness::BuiltTool;
using robustness::RunTool;
using testsupport::TempDir;

constexpr unsigned kWatchdogSeconds = 60; // far above a refused open, also under sanitizers

struct SpecialFile {
    const char *name;
    std::function<std::string(const TempDir &)> make; // its path, "" when it cannot be made
};

const SpecialFile kSpecialFiles[] = {
    {"fifo",
     [](const TempDir &dir) {
         const std::string path = dir.File("never-written.dat");
         return ::mkfifo(path.c_str(), 0600) == 0 ? path : std::string();
     }},
    {"folder", [](const TempDir &dir) { return dir.Path(); }},
    {"char_device", [](const TempDir &) { return std::string("/dev/null"); }},
};

struct ToolCase {
    const char *tool; // below the output folder
    SpecialFile file;
};

class ReportToolOnSpecialFile : public testing::TestWithParam<ToolCase> {};

TEST_P(ReportToolOnSpecialFile, ReturnsAtOnceWithTheCannotOpenError)
{
    TempDir dir;
    const std::string path = GetParam().file.make(dir);
    if (path.empty())
        GTEST_SKIP() << "cannot make a " << GetParam().file.name << " here";
    const robustness::ToolOutcome run = RunTool({BuiltTool(GetParam().tool), path}, kWatchdogSeconds);
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut) << GetParam().tool << " waited on " << path;
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("ERROR: Error 1: Cannot open the file to be repaired."), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

std::vector<ToolCase> AllCases()
{
    std::vector<ToolCase> cases;
    for (const char *tool : {"HVN/hvn-report", "MRV/mrv-report"})
        for (const SpecialFile &file : kSpecialFiles)
            cases.push_back({tool, file});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Tools, ReportToolOnSpecialFile, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<ToolCase> &kind) {
                             const std::string tool = kind.param.tool;
                             return tool.substr(tool.find('/') + 1, 3) + "_" + kind.param.file.name;
                         });

} // namespace
