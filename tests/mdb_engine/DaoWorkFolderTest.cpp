// CWorkFolder: the private folder of a run's work databases, its place, its mode, its names
// and its removal on every road out of a run.
#include "DaoTestSupport.h"
#include "RunFolders.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

using daotest::FolderEntries;
using daotest::ScopedEnv;
using mdb::CDaoDatabase;
using mdb::CWorkFolder;
using testsupport::TempDir;

// The folder name is the run prefix plus exactly six characters; lstat checks the path itself, so
// a symlink would not pass as a folder; the mode must be exactly 0700 and the owner the current
// user.
TEST(DaoWorkFolder, IsAPrivateZpkFolderInTmpdir)
{
    TempDir temp;
    ScopedEnv tmpdir("TMPDIR", temp.Path());
    CWorkFolder work;
    // "ZPK<pid>-<start time>-" and six random characters: a folder a dead run left is known.
    const std::string prefix = temp.Path() + "/" + engine::RunFolderPrefix();
    EXPECT_EQ(work.Path().substr(0, prefix.size()), prefix);
    EXPECT_EQ(work.Path().size(), prefix.size() + 6);
    struct stat status {};
    ASSERT_EQ(::lstat(work.Path().c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_EQ(status.st_uid, ::getuid());
}

TEST(DaoWorkFolder, ModeIs0700WhateverTheUmask)
{
    TempDir temp;
    ScopedEnv tmpdir("TMPDIR", temp.Path());
    // With umask 0 a default mode would let group and other bits through, so a 0700 result shows
    // the mode is set regardless of the umask.
    const mode_t old = ::umask(0);
    struct stat status {};
    {
        CWorkFolder work;
        ::lstat(work.Path().c_str(), &status);
    }
    ::umask(old);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
}

TEST(DaoWorkFolder, TempFolderIsTmpdirWhenItNamesAFolderElseTmp)
{
    TempDir temp;
    const std::string file = temp.Write("plain-file", {1});
    struct Case {
        std::string tmpdir;
        std::string expected;
    };
    // Trailing slashes collapse to one; a missing path, a plain file or an empty value falls back
    // to /tmp/, while "/" stays "/".
    const Case cases[] = {
        {temp.Path(), temp.Path() + "/"},
        {temp.Path() + "/", temp.Path() + "/"},
        {temp.Path() + "//", temp.Path() + "/"},
        {temp.Path() + "/missing", "/tmp/"},
        {file, "/tmp/"},
        {"", "/tmp/"},
        {"/", "/"},
    };
    for (const Case &c : cases) {
        ScopedEnv tmpdir("TMPDIR", c.tmpdir);
        EXPECT_EQ(CWorkFolder::TempFolder(), c.expected) << "TMPDIR=" << c.tmpdir;
    }
    ScopedEnv restore("TMPDIR", "");
    ::unsetenv("TMPDIR");
    EXPECT_EQ(CWorkFolder::TempFolder(), "/tmp/");
}

TEST(DaoWorkFolder, NewDatabasePathsAreUniqueMdbNamesInsideTheFolder)
{
    TempDir temp;
    ScopedEnv tmpdir("TMPDIR", temp.Path());
    CWorkFolder work;
    const std::string first = work.NewDatabasePath();
    // Names count up from ZPK1.MDB; because the file ZPK2.MDB already exists, the next call skips
    // it and gives ZPK3.MDB.
    EXPECT_EQ(first, work.Path() + "/ZPK1.MDB");
    std::ofstream(work.Path() + "/ZPK2.MDB") << "taken";
    EXPECT_EQ(work.NewDatabasePath(), work.Path() + "/ZPK3.MDB"); // a taken name is skipped
    EXPECT_EQ(work.NewDatabasePath(), work.Path() + "/ZPK4.MDB");
}

TEST(DaoWorkFolder, FolderAndEveryFileInItAreRemovedAtTheNormalEnd)
{
    TempDir temp;
    ScopedEnv tmpdir("TMPDIR", temp.Path());
    std::string folder;
    {
        CWorkFolder work;
        folder = work.Path();
        CDaoDatabase first;
        first.Create(work.NewDatabasePath());
        CDaoDatabase second;
        second.Create(work.NewDatabasePath());
        second.Close();
        std::ofstream(folder + "/ZPK9.MDB-journal") << "side file";
        std::filesystem::create_symlink("/etc/passwd", folder + "/link");
        // The four entries are two databases, the journal file and the symlink.
        EXPECT_EQ(FolderEntries(folder).size(), 4u);
        // first stays open: the folder goes all the same
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(FolderEntries(temp.Path()).empty());
    EXPECT_TRUE(std::filesystem::exists("/etc/passwd")); // the link was removed, not followed
    // This plain TEST has no DaoTest fixture, so it ends DAO itself.
    mdb::AfxDaoTerm();
}

TEST(DaoWorkFolder, FolderIsRemovedWhenAnExceptionEndsTheRun)
{
    TempDir temp;
    ScopedEnv tmpdir("TMPDIR", temp.Path());
    // Append raises daoNoFieldDefined, and unwinding destroys the CWorkFolder, which removes the
    // folder.
    auto run = [] {
        CWorkFolder work;
        CDaoDatabase db;
        db.Create(work.NewDatabasePath());
        mdb::CDaoTableDef def(&db);
        def.Create("T");
        def.Append(); // a table without fields: DAO refuses it
    };
    EXPECT_EQ(daotest::DaoErrorOf(run), mdb::daoNoFieldDefined);
    EXPECT_TRUE(FolderEntries(temp.Path()).empty());

    // A non-DAO exception unwinds the same way and leaves the temporary folder empty too.
    auto failingRun = [] {
        CWorkFolder work;
        CDaoDatabase db;
        db.Create(work.NewDatabasePath());
        throw std::runtime_error("not a DAO error");
    };
    EXPECT_THROW(failingRun(), std::runtime_error);
    EXPECT_TRUE(FolderEntries(temp.Path()).empty());
}

TEST(DaoWorkFolder, RemoveDatabaseDeletesTheFileAndItsSideFilesOnlyInsideTheFolder)
{
    TempDir temp;
    ScopedEnv tmpdir("TMPDIR", temp.Path());
    CWorkFolder work;
    const std::string path = work.NewDatabasePath();
    {
        CDaoDatabase db;
        db.Create(path);
    }
    std::ofstream(path + "-journal") << "x";
    std::ofstream(work.Path() + "/other.MDB") << "x";
    // The database goes with its "-journal" file, but other.MDB stays.
    EXPECT_TRUE(work.RemoveDatabase(path));
    EXPECT_EQ(FolderEntries(work.Path()), std::vector<std::string>{"other.MDB"});
    EXPECT_FALSE(work.RemoveDatabase(path)); // gone already

    const std::string outside = temp.Write("outside.MDB", {1});
    // A path outside the folder, given directly or through "..", returns false and the file stays.
    EXPECT_FALSE(work.RemoveDatabase(outside));
    EXPECT_FALSE(work.RemoveDatabase(work.Path() + "/../outside.MDB"));
    EXPECT_TRUE(std::filesystem::exists(outside));
    mdb::AfxDaoTerm();
}

TEST(DaoWorkFolder, AFolderThatCannotBeMadeIsAFileException)
{
    TempDir temp;
    const std::string locked = temp.Path() + "/locked";
    std::filesystem::create_directory(locked);
    // With read and execute rights only, nothing can be made inside this folder.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    ScopedEnv tmpdir("TMPDIR", locked);
    if (::access(locked.c_str(), W_OK) == 0)
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    try {
        CWorkFolder work;
        ADD_FAILURE() << "made " << work.Path();
    } catch (const engine::CFileException &error) {
        EXPECT_EQ(error.m_cause, engine::CFileException::accessDenied);
        // The exception names the creation template, ending in "XXXXXX", and not a made folder.
        EXPECT_EQ(error.m_fileName, locked + "/" + engine::RunFolderPrefix() + "XXXXXX");
    }
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST(DaoWorkFolder, AFolderLeftAtProgramExitIsRemovedButNotByAForkedChild)
{
    TempDir temp;
    ScopedEnv tmpdir("TMPDIR", temp.Path());
    CWorkFolder parentFolder;
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child makes a folder it never destroys, tells its name and exits normally: its
        // copy of parentFolder is never destroyed either, but exit runs the static clean-up.
        auto *leaked = new CWorkFolder;
        const std::string path = leaked->Path() + "\n";
        (void)!::write(pipeEnds[1], path.data(), path.size());
        // std::exit runs the static clean-up, which removes the child's leaked folder.
        std::exit(0);
    }
    ::close(pipeEnds[1]);
    std::string childFolder;
    char c = 0;
    while (::read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        childFolder += c;
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(childFolder.empty());
    EXPECT_FALSE(std::filesystem::exists(childFolder));
    // The child's exit removed only its own folder, and the parent's folder is still there.
    EXPECT_TRUE(std::filesystem::is_directory(parentFolder.Path()));
    EXPECT_EQ(FolderEntries(temp.Path()).size(), 1u);
}
