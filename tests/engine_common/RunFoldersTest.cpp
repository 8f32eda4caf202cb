// The run folders' names and the sweep of those that dead runs left: only this user's own
// folders of the run-folder form whose process is gone are removed, with what they hold and
// without following a link; a live run's folder, another user's, a foreign name, a link and a
// plain file stay. A run's removal of its own folder does not follow a link either.
#include "RunFolders.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

using testsupport::TempDir;

struct DeadProcess {
    pid_t pid;
    uint64_t startTime;
};

// A child that runs until Release: its id and start time, read while it runs.
class ChildProcess {
public:
    ChildProcess()
    {
        int ends[2] = {-1, -1};
        if (::pipe(ends) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ends[1]);
            char byte = 0;
            while (::read(ends[0], &byte, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(ends[0]);
        m_release = ends[1];
        m_startTime = engine::ProcessStartTime(m_pid).value_or(0);
    }
    ~ChildProcess()
    {
        Release();
        Reap();
    }

    pid_t Pid() const { return m_pid; }
    uint64_t StartTime() const { return m_startTime; }
    // Lets the child end, and waits until it has (a zombie: not yet reaped).
    void Release()
    {
        if (m_release < 0)
            return;
        ::close(m_release);
        m_release = -1;
        siginfo_t info {};
        ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT);
    }
    void Reap()
    {
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    uint64_t m_startTime = 0;
};

// A process that has ended and was reaped: its id and the start time it had.
DeadProcess EndedProcess()
{
    ChildProcess child;
    const DeadProcess dead{child.Pid(), child.StartTime()};
    child.Release();
    child.Reap();
    return dead;
}

std::string RunName(pid_t pid, uint64_t startTime, const std::string &random = "a1B2c3")
{
    return "ZPK" + std::to_string(pid) + "-" + std::to_string(startTime) + "-" + random;
}

void MakeFolderWithAFile(const std::string &path)
{
    std::filesystem::create_directory(path);
    std::ofstream(path + "/ZPK1.MDB") << "recovered rows";
}

TEST(RunFolders, ANameHoldsTheProcessAndItsStartTime)
{
    const std::optional<uint64_t> start = engine::ProcessStartTime(::getpid());
    if (!start)
        GTEST_SKIP() << "no /proc here";
    EXPECT_EQ(engine::RunFolderPrefix(), "ZPK" + std::to_string(::getpid()) + "-" + std::to_string(*start) + "-");

    const TempDir dir;
    std::string templateName;
    const std::string made = engine::MakeRunFolder(dir.Path() + "/", templateName);
    EXPECT_EQ(templateName, dir.Path() + "/" + engine::RunFolderPrefix() + "XXXXXX");
    ASSERT_EQ(made.size(), templateName.size());
    EXPECT_TRUE(made.starts_with(dir.Path() + "/" + engine::RunFolderPrefix()));
    struct stat status {};
    ASSERT_EQ(::lstat(made.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    // A folder of this live process is never swept.
    engine::RemoveStaleRunFolders(dir.Path());
    EXPECT_EQ(::access(made.c_str(), F_OK), 0);
}

TEST(RunFolders, TheSweepRemovesOnlyTheFoldersOfDeadRunsOfThisUser)
{
    const std::optional<uint64_t> ownStart = engine::ProcessStartTime(::getpid());
    if (!ownStart)
        GTEST_SKIP() << "no /proc here";
    const DeadProcess dead = EndedProcess();
    const TempDir dir;
    const TempDir outside;
    MakeFolderWithAFile(outside.File("kept"));

    struct Case {
        const char *what;
        std::string name;
        std::function<void(const std::string &path)> make;
        bool removed;
    };
    const Case cases[] = {
        {"a dead run's folder with its work database", RunName(dead.pid, dead.startTime), MakeFolderWithAFile, true},
        {"an empty folder of a dead run", RunName(dead.pid, dead.startTime, "Zz9Yy8"),
         [](const std::string &path) { std::filesystem::create_directory(path); }, true},
        {"a live process id with another start time (the id was reused)", RunName(::getpid(), *ownStart + 1),
         MakeFolderWithAFile, true},
        {"a dead run's folder holding a link out and a folder", RunName(dead.pid, dead.startTime, "link00"),
         [&](const std::string &path) {
             MakeFolderWithAFile(path);
             std::filesystem::create_directory_symlink(outside.File("kept"), path + "/out");
             MakeFolderWithAFile(path + "/inner");
         },
         true},
        {"this live process's folder", RunName(::getpid(), *ownStart), MakeFolderWithAFile, false},
        {"a live process's folder made without its start time", RunName(::getpid(), 0, "nostrt"),
         MakeFolderWithAFile, false},
        {"a dead run's folder made without its start time", RunName(dead.pid, 0, "nostr2"), MakeFolderWithAFile,
         true},
        {"a link named as a dead run's folder", RunName(dead.pid, dead.startTime, "symlnk"),
         [&](const std::string &path) { std::filesystem::create_directory_symlink(outside.File("kept"), path); }, false},
        {"a plain file named as a dead run's folder", RunName(dead.pid, dead.startTime, "plain0"),
         [](const std::string &path) { std::ofstream(path) << "x"; }, false},
        {"the old name without process", "ZPKa1B2c3", MakeFolderWithAFile, false},
        {"a random part of five characters", RunName(dead.pid, dead.startTime, "a1B2c"), MakeFolderWithAFile, false},
        {"a random part with a dot", RunName(dead.pid, dead.startTime, "a1.2c3"), MakeFolderWithAFile, false},
        {"another prefix", "ZPQ" + RunName(dead.pid, dead.startTime).substr(3), MakeFolderWithAFile, false},
        {"a folder of another program", "tmp-" + RunName(dead.pid, dead.startTime), MakeFolderWithAFile, false},
    };
    for (const Case &c : cases)
        c.make(dir.File(c.name));
    engine::RemoveStaleRunFolders(dir.Path() + "/");
    for (const Case &c : cases) {
        struct stat status {};
        EXPECT_EQ(::lstat(dir.File(c.name).c_str(), &status) != 0, c.removed) << c.what;
    }
    // Nothing a link pointed at was touched.
    EXPECT_EQ(::access(outside.File("kept/ZPK1.MDB").c_str(), F_OK), 0);
}

TEST(RunFolders, ARunRemovesItsOwnFolderWithWhatItHoldsAndNothingItPointsAt)
{
    const TempDir dir;
    const TempDir outside;
    MakeFolderWithAFile(outside.File("kept"));
    const std::string folder = dir.File("ZPK1-2-abcdef");
    MakeFolderWithAFile(folder);
    MakeFolderWithAFile(folder + "/inner");
    std::filesystem::create_directory_symlink(outside.File("kept"), folder + "/out");
    engine::RemoveRunFolder(folder);
    struct stat status {};
    EXPECT_NE(::lstat(folder.c_str(), &status), 0);
    EXPECT_EQ(::access(outside.File("kept/ZPK1.MDB").c_str(), F_OK), 0);
    // A link in the folder's place is not followed, and a folder that is gone is no error.
    const std::string link = dir.File("ZPK1-2-link00");
    std::filesystem::create_directory_symlink(outside.File("kept"), link);
    engine::RemoveRunFolder(link);
    engine::RemoveRunFolder(folder);
    EXPECT_EQ(::access(outside.File("kept/ZPK1.MDB").c_str(), F_OK), 0);
}

// A run killed while its parent does not reap it (a parent that waits for nothing, or a
// sandbox's init) leaves a zombie, whose /proc entry stays: it runs no more, so its folder goes.
TEST(RunFolders, TheFolderOfAnEndedRunWhoseProcessIsNotReapedYetIsSwept)
{
    if (!engine::ProcessStartTime(::getpid()))
        GTEST_SKIP() << "no /proc here";
    ChildProcess child;
    ASSERT_GT(child.Pid(), 0);
    ASSERT_NE(child.StartTime(), 0u);
    const TempDir dir;
    const std::string path = dir.File(RunName(child.Pid(), child.StartTime()));
    MakeFolderWithAFile(path);
    engine::RemoveStaleRunFolders(dir.Path());
    EXPECT_EQ(::access(path.c_str(), F_OK), 0) << "the folder of a running process went";

    child.Release();
    EXPECT_FALSE(engine::ProcessStartTime(child.Pid()).has_value());
    engine::RemoveStaleRunFolders(dir.Path());
    EXPECT_NE(::access(path.c_str(), F_OK), 0) << "a zombie's folder stayed";
}

TEST(RunFolders, AnotherUsersFolderStays)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a superuser can give a folder to another user";
    const DeadProcess dead = EndedProcess();
    const TempDir dir;
    const std::string path = dir.File(RunName(dead.pid, dead.startTime));
    MakeFolderWithAFile(path);
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    engine::RemoveStaleRunFolders(dir.Path());
    EXPECT_EQ(::access((path + "/ZPK1.MDB").c_str(), F_OK), 0);
}

} // namespace
