// CFile64: opening, its failures, 64-bit positions and the object's state after each operation.
#include "File64.h"
#include "LockingProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

using engine::CFile64;
using engine::CFileException;
using testsupport::LockingProcess;
using testsupport::TempDir;

namespace {

// Read-only, deny-write, binary open. Most opens here use it; only the deny-none cases pass their
// own flags.
constexpr uint32_t kSourceFlags = CFile64::modeRead | CFile64::shareDenyWrite | CFile64::typeBinary;

} // namespace

TEST(File64Open, MissingFileFillsTheExceptionAndKeepsTheExpandedPath)
{
    TempDir dir;
    const std::string missing = dir.File("missing.mdb");
    CFile64 file;
    CFileException error;
    // A failed open reports through the optional exception object: its cause, the raw errno, and
    // the file name, which also appears in the error text.
    EXPECT_FALSE(file.Open(missing, kSourceFlags, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(error.m_osError, ENOENT);
    EXPECT_EQ(error.m_fileName, missing);
    EXPECT_NE(error.ErrorText().find(missing), std::string::npos);
    EXPECT_FALSE(file.IsOpen());
    // The path is kept even though the open failed.
    EXPECT_EQ(file.GetFilePath(), missing);
    EXPECT_FALSE(file.Open(missing, kSourceFlags, nullptr)); // no exception object: no crash
}

TEST(File64Open, RelativeNameIsStoredAsFullPath)
{
    TempDir dir;
    dir.Write("db.mdb", {1, 2, 3});
    const auto cwd = std::filesystem::current_path();
    // The working directory changes only for the open and is restored before any check. The stored
    // path must therefore have been made absolute at open time, not when it is asked for.
    std::filesystem::current_path(dir.Path());
    CFile64 file;
    EXPECT_TRUE(file.Open("./db.mdb", kSourceFlags));
    std::filesystem::current_path(cwd);
    EXPECT_EQ(file.GetFilePath(), dir.File("db.mdb"));
    // GetFileName is the last path component; GetFileTitle drops its extension, so "db.mdb" gives
    // "db".
    EXPECT_EQ(file.GetFileName(), "db.mdb");
    EXPECT_EQ(file.GetFileTitle(), "db");
}

TEST(File64Open, FileLockedByAnotherProcessIsASharingViolation)
{
    TempDir dir;
    const std::string path = dir.Write("locked.dbf", {1, 2, 3});
    // A second process holds a lock on the file. Locked() confirms the lock is in place before the
    // open is tried, so the failure below can only come from that lock.
    LockingProcess holder(path);
    ASSERT_TRUE(holder.Locked());
    CFile64 file;
    CFileException error;
    EXPECT_FALSE(file.Open(path, kSourceFlags, &error));
    // A deny-write open against another process's lock reports sharingViolation rather than
    // accessDenied.
    EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
    EXPECT_EQ(error.m_fileName, path);
    EXPECT_FALSE(file.IsOpen());
    // Deny none takes no lock and opens.
    EXPECT_TRUE(file.Open(path, CFile64::modeRead | CFile64::shareDenyNone));
}

TEST(File64Open, TwoReadersWithDenyWriteShareTheFile)
{
    TempDir dir;
    const std::string path = dir.Write("shared.mdb", {1});
    CFile64 first;
    CFile64 second;
    // Deny-write shuts out writers only: a second deny-write reader in the same process still
    // opens.
    EXPECT_TRUE(first.Open(path, kSourceFlags));
    EXPECT_TRUE(second.Open(path, kSourceFlags));
}

TEST(File64Open, FolderAndUnreadableFileFail)
{
    TempDir dir;
    CFile64 file;
    CFileException error;
    // A folder opened as a file is accessDenied. A missing folder in the path is fileNotFound. A
    // path that passes through a plain file is badPath.
    EXPECT_FALSE(file.Open(dir.Path(), kSourceFlags, &error));
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);

    EXPECT_FALSE(file.Open(dir.File("no/such/dir/x.mdb"), kSourceFlags, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    const std::string notADir = dir.Write("plain", {0});
    EXPECT_FALSE(file.Open(notADir + "/x.mdb", kSourceFlags, &error));
    EXPECT_EQ(error.m_cause, CFileException::badPath);
}

// Files that are no regular file: each is refused at the open, which must not wait. A named
// pipe with no writer would keep a blocking open waiting for good, so the test process has a
// watchdog: SIGALRM ends it if an open hangs.
struct NotAFileCase {
    // Used both in the skip message and, through the instantiation's name generator, as the test's
    // name.
    const char *name;
    // Open flags for the case; one fifo case uses deny-none to show that refusal does not depend
    // on the share mode.
    uint32_t flags;
    // Makes the file in the folder and returns its path; "" skips the case.
    std::function<std::string(const TempDir &)> make;
};

std::string MakeFifo(const TempDir &dir)
{
    const std::string path = dir.File("pipe.mdb");
    // An empty result skips the case, for file systems that cannot hold a fifo.
    return ::mkfifo(path.c_str(), 0600) == 0 ? path : std::string();
}

std::string MakeSocket(const TempDir &dir)
{
    const std::string path = dir.File("socket.dbf");
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // sun_path is a fixed array that must hold the path plus its terminator; a longer temp path
    // skips the case instead of truncating it.
    if (path.size() >= sizeof address.sun_path)
        return {};
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind is what creates the socket's node at the path, so an unbound socket leaves nothing to
    // open.
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd); // the name stays in the folder
    return bound ? path : std::string();
}

class File64NotAFile : public testing::TestWithParam<NotAFileCase> {};

TEST_P(File64NotAFile, IsRefusedAtOnceAsAccessDenied)
{
    TempDir dir;
    const std::string path = GetParam().make(dir);
    if (path.empty())
        GTEST_SKIP() << "cannot make " << GetParam().name << " here";
    ::alarm(60);
    CFile64 file;
    CFileException error;
    const bool opened = file.Open(path, GetParam().flags, &error);
    ::alarm(0);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(file.IsOpen());
    // Every non-regular kind maps to accessDenied, whatever errno the system would give for it.
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);
    EXPECT_EQ(error.m_fileName, path);
    EXPECT_NE(error.ErrorText().find(path), std::string::npos);
}

// Six kinds, each named after its case so a failure shows which kind of file was wrongly opened.
INSTANTIATE_TEST_SUITE_P(
    Kinds, File64NotAFile,
    testing::Values(NotAFileCase{"fifo", kSourceFlags, MakeFifo},
                    NotAFileCase{"fifo_deny_none", CFile64::modeRead | CFile64::shareDenyNone, MakeFifo},
                    NotAFileCase{"folder", kSourceFlags, [](const TempDir &dir) { return dir.Path(); }},
                    NotAFileCase{"char_device", kSourceFlags, [](const TempDir &) { return std::string("/dev/null"); }},
                    NotAFileCase{"socket", kSourceFlags, MakeSocket},
                    NotAFileCase{"link_to_fifo", kSourceFlags,
                                 [](const TempDir &dir) {
                                     const std::string fifo = MakeFifo(dir);
                                     const std::string link = dir.File("link.mdb");
                                     // Opening through a symlink must judge the fifo it points at,
                                     // not the link itself.
                                     return !fifo.empty() && ::symlink(fifo.c_str(), link.c_str()) == 0 ? link
                                                                                                          : std::string();
                                 }}),
    [](const testing::TestParamInfo<NotAFileCase> &kind) { return std::string(kind.param.name); });

TEST(File64Open, RegularFileReadsBlockingAfterTheOpen)
{
    // The open itself never waits; the descriptor it keeps reads as a plain blocking one.
    TempDir dir;
    const std::string path = dir.Write("plain.mdb", {1, 2});
    CFile64 file;
    ASSERT_TRUE(file.Open(path, kSourceFlags));
    // Any non-blocking flag used for the open must be cleared afterward; otherwise later reads
    // could return early.
    EXPECT_EQ(::fcntl(file.Handle(), F_GETFL) & O_NONBLOCK, 0);
}

TEST(File64Open, SourceFlagsNeverWrite)
{
    TempDir dir;
    const std::string path = dir.Write("ro.mdb", {7, 7});
    CFile64 file;
    ASSERT_TRUE(file.Open(path, kSourceFlags));
    // A write on a read-only open throws. After Close, the file's two bytes are unchanged.
    EXPECT_THROW(file.Write("x", 1), CFileException);
    file.Close();
    EXPECT_EQ(testsupport::ReadWholeFile(path), (std::vector<uint8_t>{7, 7}));
}

TEST(File64Read, ZeroCountAndEndOfFile)
{
    TempDir dir;
    const std::string path = dir.Write("f", {1, 2, 3});
    CFile64 file;
    ASSERT_TRUE(file.Open(path, kSourceFlags));
    uint8_t buffer[8] = {};
    // A zero count reads nothing. Eight asked of a 3-byte file gives 3, and the next read, now at
    // the end, gives 0.
    EXPECT_EQ(file.Read(buffer, 0), 0u);
    EXPECT_EQ(file.Read(buffer, 8), 3u);
    EXPECT_EQ(file.Read(buffer, 8), 0u);
}

TEST(File64Positions, BeyondFourGigabytesInASparseFile)
{
    TempDir dir;
    const std::string path = dir.Write("sparse", {});
    // Five GiB lies beyond what 32 bits can address, so length, seek and read all exercise 64-bit
    // offsets.
    const uint64_t fiveGiB = 5ull << 30;
    {
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        // Writing at that offset leaves a hole before it; the length is fiveGiB + 3.
        ASSERT_EQ(::pwrite(fd, "END", 3, static_cast<off_t>(fiveGiB)), 3);
        ::close(fd);
    }
    CFile64 file;
    ASSERT_TRUE(file.Open(path, kSourceFlags));
    EXPECT_EQ(file.GetLength(), fiveGiB + 3);
    EXPECT_EQ(file.Seek(static_cast<int64_t>(fiveGiB), CFile64::begin), fiveGiB);
    EXPECT_EQ(file.GetPosition(), fiveGiB);
    char text[4] = {};
    EXPECT_EQ(file.Read(text, 3), 3u);
    EXPECT_STREQ(text, "END");
    // A position whose low 32 bits are all set is a position like any other.
    EXPECT_EQ(file.Seek(0xFFFFFFFFll, CFile64::begin), 0xFFFFFFFFull);
    // From the end, -1 gives fiveGiB + 2. From there, -2 relative to the current position gives
    // fiveGiB.
    EXPECT_EQ(file.Seek(-1, CFile64::end), fiveGiB + 2);
    EXPECT_EQ(file.Seek(-2, CFile64::current), fiveGiB);
}

// The data regions of a sparse file: each written block lies in a region, the holes between
// them are left out, and no region reaches past the length asked about. The descriptor's
// position stays where it was.
TEST(File64Positions, DataRegionsLeaveTheHolesOut)
{
    TempDir dir;
    const std::string path = dir.Write("sparse", {});
    constexpr uint64_t kMiB = 1u << 20;
    // Three 4096-byte blocks with holes between them. The ftruncate below extends the file past
    // the last block, so the file also ends in a hole.
    const uint64_t blocks[] = {0, 8 * kMiB, 5ull << 30};
    {
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        const std::vector<char> data(4096, 'd');
        for (const uint64_t at : blocks)
            ASSERT_EQ(::pwrite(fd, data.data(), data.size(), static_cast<off_t>(at)), 4096);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>((5ull << 30) + 16 * kMiB)), 0);
        ::close(fd);
    }
    CFile64 file;
    ASSERT_TRUE(file.Open(path, kSourceFlags));
    const uint64_t length = file.GetLength();
    // Position 100 is set first so the check below can show that the region queries do not move
    // it.
    ASSERT_EQ(file.Seek(100, CFile64::begin), 100u);

    std::vector<std::pair<uint64_t, uint64_t>> regions;
    uint64_t start = 0;
    uint64_t end = 0;
    // Each search starts at the previous region's end. The cap of eight stops a query that keeps
    // returning regions from looping without end.
    for (uint64_t from = 0; regions.size() < 8 && file.NextDataRegion(from, length, start, end); from = end) {
        ASSERT_GE(start, from);
        ASSERT_LT(start, end);
        regions.emplace_back(start, end);
    }
    EXPECT_EQ(file.GetPosition(), 100u);
    // One region covering the whole file means the file system reports no holes, so the hole
    // checks below cannot apply.
    if (regions.size() == 1 && regions[0] == std::make_pair(uint64_t{0}, length))
        GTEST_SKIP() << "the file system does not tell its holes";
    ASSERT_EQ(regions.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_LE(regions[i].first, blocks[i]) << i;
        EXPECT_GE(regions[i].second, blocks[i] + 4096) << i;
        // The first region staying under 4 MiB shows the 8 MiB gap before the second block was not
        // counted as data.
        EXPECT_LT(regions[i].second - regions[i].first, 4 * kMiB) << i << ": a hole counted as data";
    }
    // A length below the file's end bounds the regions; nothing lies at or after it.
    ASSERT_TRUE(file.NextDataRegion(8 * kMiB + 100, 8 * kMiB + 200, start, end));
    EXPECT_EQ(start, 8 * kMiB + 100);
    EXPECT_EQ(end, 8 * kMiB + 200);
    // Searching from the last region's end finds only the trailing hole, so no region is returned.
    // Starting at the length itself also finds nothing.
    EXPECT_FALSE(file.NextDataRegion(regions[2].second, length, start, end));
    EXPECT_FALSE(file.NextDataRegion(length, length, start, end));
}

TEST(File64State, CloseAbortAndDuplicate)
{
    TempDir dir;
    const std::string path = dir.Write("f", {1, 2, 3, 4});
    CFile64 idle;
    idle.SetFilePath("/x/y");
    // On a never-opened object, Close does not throw and clears the path; Abort clears it too.
    EXPECT_NO_THROW(idle.Close());
    EXPECT_EQ(idle.GetFilePath(), "");
    idle.SetFilePath("/x/y");
    idle.Abort();
    EXPECT_EQ(idle.GetFilePath(), "");

    CFile64 file;
    ASSERT_TRUE(file.Open(path, kSourceFlags));
    // The duplicate has its own descriptor and no path. It still reads byte 1 at offset 0 after
    // the original is closed.
    auto copy = file.Duplicate();
    ASSERT_TRUE(copy->IsOpen());
    EXPECT_NE(copy->Handle(), file.Handle());
    EXPECT_EQ(copy->GetFilePath(), "");
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    uint8_t byte = 0;
    EXPECT_EQ(copy->Read(&byte, 1), 1u); // the duplicate owns its own descriptor
    EXPECT_EQ(byte, 1);
}

TEST(File64State, ObjectOnAnExistingHandleLeavesItOpen)
{
    TempDir dir;
    const std::string path = dir.Write("f", {9});
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    { CFile64 borrowed(fd); }
    EXPECT_NE(::fcntl(fd, F_GETFD), -1);
    ::close(fd);
}

TEST(File64State, StatusOfAnOpenFile)
{
    TempDir dir;
    // A name starting with a dot is expected to set attribute bit 0x02 in the status.
    const std::string path = dir.Write(".hidden", {1, 2, 3, 4, 5});
    CFile64 file;
    ASSERT_TRUE(file.Open(path, kSourceFlags));
    engine::CFileStatus status;
    ASSERT_TRUE(file.GetStatus(status));
    // Size, full name and both times come from the open file; the times are only checked to be
    // nonzero.
    EXPECT_EQ(status.m_size, 5u);
    EXPECT_EQ(status.m_szFullName, path);
    EXPECT_NE(status.m_attribute & 0x02, 0);
    EXPECT_NE(status.m_mtime, 0);
    EXPECT_NE(status.m_ctime, 0);
}
