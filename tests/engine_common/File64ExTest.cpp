// CFile64Ex: the two-buffer read cache, direct reads, the end flag and unreadable pieces.
//
// The read fault seam's observer records every system read, so each case asserts exactly
// which reads reached the system.
#include "File64Ex.h"
#include "ReadFaultSeam.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <numeric>
#include <utility>

using engine::CFile64;
using engine::CFile64Ex;
using engine::ReadFaultSeam;
using testsupport::TempDir;

namespace {

constexpr uint32_t kSourceFlags = CFile64::modeRead | CFile64::shareDenyWrite | CFile64::typeBinary;

std::vector<uint8_t> Pattern(std::size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 7 + i / 256) & 0xFF);
    return bytes;
}

class File64ExTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReadFaultSeam::Reset();
        m_content = Pattern(64 * 1024);
        m_path = m_dir.Write("data.bin", m_content);
        ASSERT_TRUE(m_file.Open(m_path, kSourceFlags));
        ASSERT_EQ(m_file.SectorSize() % 512, 0u);
    }
    void TearDown() override { ReadFaultSeam::Reset(); }

    void Watch()
    {
        m_reads.clear();
        ReadFaultSeam::SetObserver([this](uint64_t offset, std::size_t count) { m_reads.emplace_back(offset, count); });
    }
    std::vector<uint8_t> ReadAt(uint64_t position, uint32_t count)
    {
        std::vector<uint8_t> out(count);
        m_file.Seek(static_cast<int64_t>(position), CFile64::begin);
        out.resize(m_file.Read(out.data(), count));
        return out;
    }
    std::vector<uint8_t> Expected(uint64_t position, std::size_t count) const
    {
        const auto first = m_content.begin() + static_cast<std::ptrdiff_t>(position);
        return {first, first + static_cast<std::ptrdiff_t>(count)};
    }

    TempDir m_dir;
    std::vector<uint8_t> m_content;
    std::string m_path;
    CFile64Ex m_file{4096};
    std::vector<std::pair<uint64_t, std::size_t>> m_reads;
};

} // namespace

TEST_F(File64ExTest, LargeReadGoesDirectThenTheRestThroughABuffer)
{
    Watch();
    EXPECT_EQ(ReadAt(0, 10000), Expected(0, 10000));
    // 8192 bytes straight into the caller's memory (one read of whole sectors), then one
    // buffer filled at 8192.
    ASSERT_EQ(m_reads.size(), 2u);
    EXPECT_EQ(m_reads[0], std::make_pair(uint64_t{0}, std::size_t{8192}));
    EXPECT_EQ(m_reads[1], std::make_pair(uint64_t{8192}, std::size_t{4096}));
    // Bytes 9000..9100 are in that buffer: no system read.
    EXPECT_EQ(ReadAt(9000, 100), Expected(9000, 100));
    EXPECT_EQ(m_reads.size(), 2u);
    EXPECT_EQ(m_file.GetPosition(), 9100u);
}

TEST_F(File64ExTest, TwoRegionsStayBufferedAndAThirdReplacesByTheRule)
{
    // Positions on 4096-byte boundaries, so that each buffer fill is one system read.
    Watch();
    ReadAt(0, 16);     // A empty: A := 0
    ReadAt(40960, 16); // B empty: B := 40960
    ReadAt(8, 16);
    ReadAt(40968, 16);
    EXPECT_EQ(m_reads.size(), 2u) << "alternating reads of two regions stay buffered";
    ReadAt(49152, 16); // both start before 49152: the lower one, A, := 49152
    EXPECT_EQ(m_reads.size(), 3u);
    ReadAt(40970, 4);  // B kept
    EXPECT_EQ(m_reads.size(), 3u);
    ReadAt(0, 4);      // B starts at or after 0: B := 0
    EXPECT_EQ(m_reads.size(), 4u);
    ReadAt(49156, 4);  // A kept
    EXPECT_EQ(m_reads.size(), 4u);
    ReadAt(20480, 4);  // B (0) is before, A (49152) after: A := 20480
    ReadAt(1, 4);      // B kept
    EXPECT_EQ(m_reads.size(), 5u);
    EXPECT_EQ(m_reads.back().first, 20480u);
    EXPECT_EQ(ReadAt(20481, 3), Expected(20481, 3));
}

TEST_F(File64ExTest, DirectReadStartsWithAHeadPieceUpToTheSectorBoundary)
{
    Watch();
    const uint32_t sector = m_file.SectorSize();
    std::vector<uint8_t> out(9000);
    m_file.Seek(100, CFile64::begin);
    ASSERT_EQ(m_file.Read(out.data(), 9000), 9000u);
    EXPECT_EQ(out, Expected(100, 9000));
    ASSERT_GE(m_reads.size(), 2u);
    EXPECT_EQ(m_reads[0], std::make_pair(uint64_t{100}, std::size_t{sector - 100}));
    EXPECT_EQ(m_reads[1].first, uint64_t{sector});
}

TEST_F(File64ExTest, ReadsAcrossAndAtTheEndOfTheFile)
{
    const uint64_t size = m_content.size();
    EXPECT_EQ(ReadAt(size - 10, 100), Expected(size - 10, 10));
    EXPECT_TRUE(m_file.IsEOF());
    m_file.Seek(5, CFile64::begin);
    EXPECT_FALSE(m_file.IsEOF());

    uint8_t byte = 0;
    m_file.Seek(static_cast<int64_t>(size), CFile64::begin);
    EXPECT_EQ(m_file.Read(&byte, 1), 0u);
    EXPECT_TRUE(m_file.IsEOF());
    // A direct read that crosses the end.
    std::vector<uint8_t> big(20000);
    m_file.Seek(static_cast<int64_t>(size - 5000), CFile64::begin);
    EXPECT_EQ(m_file.Read(big.data(), 20000), 5000u);
    EXPECT_TRUE(m_file.IsEOF());
    big.resize(5000);
    EXPECT_EQ(big, Expected(size - 5000, 5000));
    // Far beyond the end.
    m_file.Seek(1ll << 40, CFile64::begin);
    EXPECT_EQ(m_file.Read(big.data(), 100), 0u);
}

TEST_F(File64ExTest, SeekFromTheEnd)
{
    EXPECT_EQ(m_file.Seek(-1, CFile64::end), m_content.size() - 1);
    uint8_t byte = 0;
    EXPECT_EQ(m_file.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, m_content.back());
    EXPECT_EQ(m_file.Seek(-3, CFile64::current), m_content.size() - 3);
    EXPECT_EQ(m_file.Seek(7, 9), m_content.size() - 3); // unknown origin: no move
}

TEST_F(File64ExTest, AnUnreadableSectorReadsAsZerosWithTheTrueDataAround)
{
    const uint32_t sector = m_file.SectorSize();
    ReadFaultSeam::AddUnreadableRange(m_path, 3ull * sector, sector);
    std::vector<uint8_t> out(8 * sector);
    m_file.Seek(0, CFile64::begin);
    ASSERT_EQ(m_file.Read(out.data(), 8 * sector), 8 * sector);
    std::vector<uint8_t> expected = Expected(0, 8 * sector);
    std::fill(expected.begin() + 3 * sector, expected.begin() + 4 * sector, 0);
    EXPECT_EQ(out, expected);
    // Small reads through the cache around the bad sector.
    EXPECT_EQ(ReadAt(3ull * sector - 4, 8),
              (std::vector<uint8_t>{expected[3 * sector - 4], expected[3 * sector - 3], expected[3 * sector - 2],
                                    expected[3 * sector - 1], 0, 0, 0, 0}));
}

TEST_F(File64ExTest, AFailedHeadPieceIsZerosAndTheSectorsBehindItAreRead)
{
    const uint64_t sector = m_file.SectorSize();
    ReadFaultSeam::AddUnreadableRange(m_path, sector + 105, 1);
    // The buffer is filled at sector + 100: its head piece [sector + 100, 2 sector) fails.
    EXPECT_EQ(ReadAt(sector + 100, 16), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(ReadAt(2 * sector - 2, 4),
              (std::vector<uint8_t>{0, 0, m_content[2 * sector], m_content[2 * sector + 1]}));
    // A fill that starts on a sector boundary loses the whole sector, and only it.
    CFile64Ex other(4096);
    ASSERT_TRUE(other.Open(m_path, kSourceFlags));
    std::vector<uint8_t> out(4 * sector);
    ASSERT_EQ(other.Read(out.data(), static_cast<uint32_t>(out.size())), out.size());
    std::vector<uint8_t> expected = Expected(0, 4 * sector);
    std::fill(expected.begin() + static_cast<std::ptrdiff_t>(sector),
              expected.begin() + static_cast<std::ptrdiff_t>(2 * sector), 0);
    EXPECT_EQ(out, expected);
}

TEST_F(File64ExTest, AFailedReadOfWholeSectorsIsRetriedSectorBySector)
{
    // The first system read (all 8 sectors of the buffer at once) fails; the sectors are then
    // read one by one and all of them come back, so a passing fault loses nothing.
    Watch();
    ReadFaultSeam::FailNthRead(1);
    EXPECT_EQ(ReadAt(0, 16), Expected(0, 16));
    EXPECT_TRUE(ReadFaultSeam::NthReadFired());
    EXPECT_EQ(m_reads.size(), 1u + 4096u / m_file.SectorSize());
    EXPECT_EQ(ReadAt(30000, 16), Expected(30000, 16));
}

TEST(File64ExEnd, AnUnreadablePieceAtTheEndReadsAsZerosOnlyUpToTheEnd)
{
    TempDir dir;
    CFile64Ex probe(4096);
    const std::vector<uint8_t> content = Pattern(4 * 4096 + 100);
    const std::string path = dir.Write("short.bin", content);
    ASSERT_TRUE(probe.Open(path, kSourceFlags));
    const uint64_t sector = probe.SectorSize();
    const uint64_t size = content.size();
    ReadFaultSeam::Reset();
    ReadFaultSeam::AddUnreadableRange(path, size - 50, 50);
    // The failing last piece starts at the last sector boundary and holds size % sector bytes.
    const uint64_t lastPiece = size - size % sector;
    std::vector<uint8_t> expected(content);
    std::fill(expected.begin() + static_cast<std::ptrdiff_t>(lastPiece), expected.end(), 0);
    const struct Case {
        const char *what;
        uint64_t at;
        uint32_t count;
    } cases[] = {
        {"one direct read past the end", 0, 8 * 4096},
        {"a buffered read at the end", size - 10, 64},
        {"a direct read from inside the last piece", lastPiece + 7, 2 * 4096},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CFile64Ex file(4096);
        ASSERT_TRUE(file.Open(path, kSourceFlags));
        file.Seek(static_cast<int64_t>(c.at), CFile64::begin);
        std::vector<uint8_t> out(c.count);
        out.resize(file.Read(out.data(), c.count));
        EXPECT_EQ(out, std::vector<uint8_t>(expected.begin() + static_cast<std::ptrdiff_t>(c.at), expected.end()));
        EXPECT_TRUE(file.IsEOF());
    }
    ReadFaultSeam::Reset();
}

TEST_F(File64ExTest, UnsupportedOperationsThrowAndLeaveTheObjectUsable)
{
    EXPECT_THROW(m_file.Duplicate(), engine::CNotSupportedException);
    EXPECT_THROW(m_file.LockRange(0, 1), engine::CNotSupportedException);
    EXPECT_THROW(m_file.UnlockRange(0, 1), engine::CNotSupportedException);
    EXPECT_EQ(ReadAt(5, 5), Expected(5, 5));
}

TEST(File64ExHandle, AnObjectOnAnExistingHandleDoesNotCloseIt)
{
    TempDir dir;
    const std::string path = dir.Write("memo", Pattern(100));
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    {
        CFile64Ex memo(fd, 4096);
        EXPECT_EQ(memo.SectorSize(), 512u);
        uint8_t bytes[10];
        memo.Seek(90, CFile64::begin);
        EXPECT_EQ(memo.Read(bytes, 20), 10u);
    }
    EXPECT_NE(::fcntl(fd, F_GETFD), -1);
    ::close(fd);
}

TEST(File64ExHandle, ZeroBufferSizeMeans4096AndOpenFailureFillsTheException)
{
    CFile64Ex file(0);
    EXPECT_EQ(file.BufferSize(), 4096u);
    engine::CFileException error;
    EXPECT_FALSE(file.Open("/nonexistent/db.mdb", kSourceFlags, &error));
    EXPECT_EQ(error.m_cause, engine::CFileException::fileNotFound);
    uint8_t byte;
    EXPECT_EQ(file.Read(&byte, 1), 0u); // no file: nothing read, no crash
}

TEST(File64ExSparse, PositionsAndLengthsBeyondFourGigabytes)
{
    TempDir dir;
    const std::string path = dir.Write("sparse", {});
    const uint64_t at = (4ull << 30) + 12345;
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "JET4", 4, static_cast<off_t>(at)), 4);
    ::close(fd);
    CFile64Ex file(4096);
    ASSERT_TRUE(file.Open(path, kSourceFlags));
    EXPECT_EQ(file.GetLength(), at + 4);
    EXPECT_EQ(file.Seek(-4, CFile64::end), at);
    char text[5] = {};
    EXPECT_EQ(file.Read(text, 8), 4u);
    EXPECT_STREQ(text, "JET4");
    EXPECT_EQ(file.GetPosition(), at + 4);
}
