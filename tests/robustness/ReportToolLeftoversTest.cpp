// What mrv-report leaves in the temporary folder: nothing. Ended by SIGINT, SIGTERM or SIGHUP
// in the middle of a repair, the signal stops the run through the engine's cancel query, the
// engine removes its work folder, the last log line says the run was stopped ("User aborts the
// repair process", the programs' text), and the tool ends with 128 + the signal's number; at start it
// removes the work folders that dead runs left. The tool runs with a temporary folder of its
// own. For the signal its standard output is a pipe that the test leaves unread until the
// signal is sent, so the run is held in the middle (its work folder made, a report cell
// waiting to be written).
#include "JetFixture.h"
#include "RunFolders.h"
#include "TempDir.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using testsupport::TempDir;

constexpr unsigned kWatchdogSeconds = 120;

bool HoldsAWorkFolder(const std::string &folder)
{
    for (const std::string &name : testsupport::FolderEntries(folder))
        if (name.starts_with("ZPK"))
            return true;
    return false;
}

class ReportToolEndSignal : public testing::TestWithParam<int> {};

TEST_P(ReportToolEndSignal, StopsTheRunAndLeavesNoWorkFolder)
{
    const TempDir dir;
    const std::string database = dir.Write("many.mdb", robustness::MakeJetDatabase(4, 20000));
    const TempDir tmp;
    const std::string tool = robustness::BuiltTool("MRV/mrv-report");
    const std::string tmpdir = "TMPDIR=" + tmp.Path();
    const std::string log = dir.Path() + "/log.txt";

    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (::dup2(out[1], 1) < 0 || err < 0 || ::dup2(err, 2) < 0)
            ::_exit(127);
        ::signal(SIGALRM, SIG_DFL);
        ::alarm(kWatchdogSeconds);
        char *const argv[] = {const_cast<char *>(tool.c_str()), const_cast<char *>(database.c_str()), nullptr};
        char *const envp[] = {const_cast<char *>(tmpdir.c_str()), nullptr};
        ::execve(argv[0], argv, envp);
        ::_exit(127);
    }
    ::close(out[1]);

    // The run is held by the full pipe once it reports cells; its work folder stands by then.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kWatchdogSeconds / 2);
    while (!HoldsAWorkFolder(tmp.Path()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool heldWithAFolder = HoldsAWorkFolder(tmp.Path());
    ::kill(pid, GetParam());

    char buffer[65536];
    while (::read(out[0], buffer, sizeof buffer) > 0) {
    }
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);

    EXPECT_TRUE(heldWithAFolder) << "the run never made its work folder";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam());
    EXPECT_EQ(testsupport::FolderEntries(tmp.Path()), std::vector<std::string>{});
    std::ifstream logFile(log);
    std::string lastLine;
    for (std::string line; std::getline(logFile, line);)
        lastLine = line;
    EXPECT_EQ(lastLine, "User aborts the repair process");
}

INSTANTIATE_TEST_SUITE_P(Signals, ReportToolEndSignal, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int> &signal) { return std::string(sigabbrev_np(signal.param)); });

TEST(ReportToolStart, RemovesTheWorkFoldersOfDeadRunsOnly)
{
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const TempDir tmp;
    const std::string dead = "ZPK" + std::to_string(ended) + "-1-a1B2c3";
    const std::string live = engine::RunFolderPrefix() + "d4E5f6"; // this test's own process
    const std::string foreign = "ZPKa1B2c3";
    for (const std::string &name : {dead, live, foreign}) {
        std::filesystem::create_directory(tmp.File(name));
        std::ofstream(tmp.File(name) + "/ZPK1.MDB") << "rows";
    }
    const testsupport::ScopedEnv tmpdir("TMPDIR", tmp.Path());
    const robustness::ToolOutcome run =
        robustness::RunTool({robustness::BuiltTool("MRV/mrv-report"), tmp.File("missing.mdb")}, kWatchdogSeconds);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(testsupport::FolderEntries(tmp.Path()), (std::vector<std::string>{live, foreign}));
}

} // namespace
