// The byte-by-byte page scan: one cancel query, the page tests and one progress report at
// every offset (the holes of a sparse file left out), and what it records.
#include "EngineRun.h"
#include "JetHarness.h"
#include "JetTableDefWriter.h"
#include "ReadFaultSeam.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <tuple>

using namespace jettest;
using mdb::CFoundPages;
using testsupport::JetFileImage;
using testsupport::JetTableDefWriter;
using testsupport::LayoutOf;
using testsupport::MakeDataPage;
using testsupport::NoiseBytes;

namespace {

// What a scan found: (offset, kind, owner key), table definitions first, then the groups in
// visiting order.
using Found = std::vector<std::tuple<uint64_t, int, uint64_t>>;

Found FoundPages(mdb::CPageScanner &reader)
{
    Found found;
    CFoundPages &pages = reader.Pages();
    for (std::size_t i = 0; i < pages.TableDefCount(); ++i)
        found.emplace_back(pages.TableDef(i).offset, CFoundPages::kTableDefPage, 0);
    for (const auto &[key, group] : pages.GroupsInOrder())
        for (const auto &entry : group->entries)
            found.emplace_back(entry->offset, CFoundPages::kDataPage, key);
    return found;
}

// The same through the reader's file-based tests at every offset, in the same order.
Found FoundByFileTests(mdb::CPageScanner &reader, uint64_t length)
{
    CFoundPages pages;
    for (uint64_t p = 0; p < length; ++p) {
        uint64_t owner = 0;
        if (reader.IsDataPage(p, owner))
            pages.AddPage(std::make_unique<mdb::PageEntry>(mdb::PageEntry{p, false}), CFoundPages::kDataPage, owner);
        else if (reader.IsTableDefPage(p) != 0)
            pages.AddPage(std::make_unique<mdb::PageEntry>(mdb::PageEntry{p, false}), CFoundPages::kTableDefPage, 0);
    }
    Found found;
    for (std::size_t i = 0; i < pages.TableDefCount(); ++i)
        found.emplace_back(pages.TableDef(i).offset, CFoundPages::kTableDefPage, 0);
    for (const auto &[key, group] : pages.GroupsInOrder())
        for (const auto &entry : group->entries)
            found.emplace_back(entry->offset, CFoundPages::kDataPage, key);
    return found;
}

JetTableDefWriter SmallDefinition(JetVersion version)
{
    JetTableDefWriter writer(version);
    writer.columns = {{4, 0, 0, 0x01, 0, 4, "Id"}, {10, 1, 0, 0x00, 0, 20, "Name"}};
    return writer;
}

class Scan : public testing::TestWithParam<JetVersion> {
protected:
    JetVersion Version() const { return GetParam(); }
    uint32_t PageSize() const { return LayoutOf(GetParam()).pageSize; }
    std::vector<uint8_t> DataPage(uint32_t owner) const
    {
        return MakeDataPage(Version(), owner, {static_cast<uint16_t>(PageSize() - 20), static_cast<uint16_t>(PageSize() - 45)});
    }
};

TEST_P(Scan, EmptyFile)
{
    ReaderHarness harness(Version(), {});
    EXPECT_EQ(harness.Reader().ScanPages(0, 3), 0u);
    EXPECT_EQ(harness.callback.cancelQueries, 1u);
    EXPECT_TRUE(harness.callback.progress.empty());
}

TEST_P(Scan, StopAtTheFirstQuery)
{
    JetFileImage image(Version());
    image.SetPage(0, DataPage(1));
    ReaderHarness harness(Version(), image.Bytes());
    harness.callback.cancelAnswer = [](uint64_t) { return 1; };
    EXPECT_EQ(harness.Reader().ScanPages(0, 3), 0u);
    EXPECT_EQ(harness.callback.cancelQueries, 1u);
    EXPECT_TRUE(harness.callback.progress.empty());
    EXPECT_EQ(harness.Reader().Pages().PageCount(), 0);
}

TEST_P(Scan, OneQueryAndOneProgressReportPerOffset)
{
    ReaderHarness harness(Version(), NoiseBytes(5000, 1));
    harness.Reader().ScanPages(33, 3);
    const auto &progress = harness.callback.progress;
    ASSERT_EQ(progress.size(), 5000u);
    for (uint64_t p = 0; p < 5000; ++p)
        ASSERT_EQ(progress[p], 33 + (p + 1) * 100 / (5000 * 3)) << p;
    EXPECT_EQ(progress.front(), 33);
    EXPECT_EQ(progress.back(), 66);

    // Query, report, query, report, ... and the query that finds the end of the file.
    const auto &codes = harness.callback.codes;
    ASSERT_EQ(codes.size(), 2 * 5000u + 1);
    for (std::size_t i = 0; i < codes.size(); ++i)
        ASSERT_EQ(codes[i], i % 2 == 0 ? CB_QUERY_CANCEL : CB_PROGRESS) << i;
}

TEST_P(Scan, ProgressFormula)
{
    struct Case {
        std::size_t length;
        uint8_t start;
        uint8_t divisor;
    };
    const Case cases[] = {{5000, 0, 3}, {7, 33, 3}, {1, 0, 3}, {3001, 200, 1}, {4099, 10, 7}};
    for (const Case &c : cases) {
        ReaderHarness harness(Version(), std::vector<uint8_t>(c.length, 0xAA));
        harness.Reader().ScanPages(c.start, c.divisor);
        const auto &progress = harness.callback.progress;
        ASSERT_EQ(progress.size(), c.length);
        for (std::size_t p = 0; p < c.length; ++p) {
            const double quotient = static_cast<double>(p + 1) * 100.0 / static_cast<double>(c.length) / c.divisor;
            const auto expected = static_cast<uint8_t>((c.start + static_cast<unsigned>(std::trunc(quotient))) & 0xFF);
            ASSERT_EQ(progress[p], expected) << c.length << " at " << p;
        }
    }
    // Start 200 with divisor 1 wraps: 200 + 100 = 300, reported as 44.
    ReaderHarness wrap(Version(), std::vector<uint8_t>(100, 0));
    wrap.Reader().ScanPages(200, 1);
    EXPECT_EQ(wrap.callback.progress.back(), 44);
}

TEST_P(Scan, CancelKeepsWhatWasFound)
{
    JetFileImage image(Version());
    image.SetPage(0, DataPage(1));
    image.SetPage(2, DataPage(1));
    ReaderHarness harness(Version(), image.Bytes());
    const uint64_t stopAt = PageSize(); // the query for offset PageSize() answers "stop"
    harness.callback.cancelAnswer = [stopAt](uint64_t index) { return index == stopAt ? 1 : 0; };
    EXPECT_EQ(harness.Reader().ScanPages(0, 3), 1u);
    EXPECT_EQ(harness.callback.progress.size(), stopAt);
    EXPECT_EQ(FoundPages(harness.Reader()), (Found{{0, CFoundPages::kDataPage, PageSize()}}));
}

// A sparse file of 1 TiB: a data page at its start, one at 1 TiB behind a hole, and a hole to
// its end. The offsets inside the holes hold zeros, which begin no page, and are left out: the
// scan ends at once, finds both pages and still ends its progress where a scan of every offset
// would.
TEST_P(Scan, HolesOfASparseFileAreLeftOut)
{
    const uint32_t ps = PageSize();
    constexpr uint64_t kFar = uint64_t{1} << 40;
    testsupport::TempDir dir;
    const std::string path = dir.Write("sparse.mdb", DataPage(1));
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const std::vector<uint8_t> far = DataPage(1);
        const bool made = ::pwrite(fd, far.data(), far.size(), static_cast<off_t>(kFar)) == static_cast<ssize_t>(far.size()) &&
                          ::ftruncate(fd, static_cast<off_t>(kFar + 2 * ps)) == 0;
        const off_t data = made ? ::lseek(fd, off_t{1} << 20, SEEK_DATA) : -1;
        ::close(fd);
        if (!made || data < static_cast<off_t>(kFar / 2))
            GTEST_SKIP() << "this file system makes no sparse file of 1 TiB";
    }
    engine::CFile64Ex source(engine::kSourceBufferSize);
    ASSERT_TRUE(source.Open(path, engine::kSourceOpenFlags));
    ScanCallback callback;
    mdb::CMdbEngine run(&ScanCallback::Callback, callback.UserData());
    const std::unique_ptr<mdb::CPageScanner> reader = MakeReader(Version(), &run, &source);

    EXPECT_EQ(reader->ScanPages(0, 1), 2u);
    EXPECT_EQ(FoundPages(*reader), (Found{{0, CFoundPages::kDataPage, ps}, {kFar, CFoundPages::kDataPage, ps}}));
    EXPECT_LT(callback.cancelQueries, 64ull * ps); // the pages' offsets, not the holes'
    ASSERT_FALSE(callback.progress.empty());
    EXPECT_EQ(callback.progress.back(), 100);
}

TEST_P(Scan, PagesAlignedShiftedAndOverlapping)
{
    const uint32_t ps = PageSize();
    JetFileImage image(Version());
    SmallDefinition(Version()).PlaceIn(image, {1});
    image.SetPage(2, DataPage(1));
    image.SetPage(3, DataPage(1));
    image.SetPage(4, DataPage(7)); // another owner
    SmallDefinition(Version()).PlaceIn(image, {5});
    image.Put(6 * ps + 123, DataPage(1)); // byte-shifted
    // Two overlapping pages: the second begins 50 bytes into the first, behind its offset table.
    image.Put(8 * ps, DataPage(1));
    image.Put(8 * ps + 50, DataPage(9));
    image.Put(10 * ps + 7, SmallDefinition(Version()).Pages({0})[0]); // a shifted definition
    image.Put(12 * ps - 1, std::vector<uint8_t>{0});

    ReaderHarness harness(Version(), image.Bytes());
    EXPECT_EQ(harness.Reader().ScanPages(0, 3), 9u);
    const uint64_t owner1 = ps, owner7 = 7ull * ps, owner9 = 9ull * ps;
    // Groups: owner 1 (bucket of key ps), owner 7, owner 9, in the visiting order.
    Found expected = {{ps, CFoundPages::kTableDefPage, 0}, {5ull * ps, CFoundPages::kTableDefPage, 0},
                      {10ull * ps + 7, CFoundPages::kTableDefPage, 0}};
    CFoundPages order;
    for (const uint64_t key : {owner1, owner7, owner9})
        order.AddPage(std::make_unique<mdb::PageEntry>(), CFoundPages::kDataPage, key);
    for (const auto &[key, group] : order.GroupsInOrder()) {
        if (key == owner1)
            for (const uint64_t offset : {2ull * ps, 3ull * ps, 6ull * ps + 123, 8ull * ps})
                expected.emplace_back(offset, CFoundPages::kDataPage, owner1);
        if (key == owner7)
            expected.emplace_back(4ull * ps, CFoundPages::kDataPage, owner7);
        if (key == owner9)
            expected.emplace_back(8ull * ps + 50, CFoundPages::kDataPage, owner9);
    }
    EXPECT_EQ(FoundPages(harness.Reader()), expected);

    // A second scan starts from an empty container.
    EXPECT_EQ(harness.Reader().ScanPages(0, 3), 9u);
    EXPECT_EQ(FoundPages(harness.Reader()), expected);
}

TEST_P(Scan, SameResultsAsTheFileTestsAtEveryOffset)
{
    // Noise with pages and damaged copies of pages at arbitrary offsets, over
    // more than one window of the scan, ending in a page cut short by the end of the file.
    const uint32_t ps = PageSize();
    const std::size_t length = 70 * ps + 1234;
    JetFileImage image(Version());
    image.Put(0, NoiseBytes(length, 7));
    std::vector<uint8_t> dataPage = MakeDataPage(Version(), 3, {static_cast<uint16_t>(ps - 100), static_cast<uint16_t>(ps - 300), static_cast<uint16_t>(ps - 301)});
    std::vector<uint8_t> definition = SmallDefinition(Version()).Pages({0})[0];
    uint32_t seed = 11;
    for (uint64_t at = 17; at + ps < length; at += 3 * ps / 2 + (seed % 997)) {
        std::vector<uint8_t> page = (seed % 2 == 0) ? dataPage : definition;
        const std::vector<uint8_t> noise = NoiseBytes(4, seed);
        if (seed % 3 == 0)
            page[noise[0] % 64] = noise[1]; // one damaged byte in the header region
        image.Put(at, page);
        seed = seed * 1103515245u + 12345u;
    }
    image.Put(64 * ps - 3, dataPage);  // across the first window's end
    image.Put(length - (ps - 1), dataPage); // cut by the end of the file after its offset table
    image.Bytes().resize(length);

    ReaderHarness harness(Version(), image.Bytes());
    harness.Reader().ScanPages(0, 3);
    const Found scanned = FoundPages(harness.Reader());
    const Found expected = FoundByFileTests(harness.Reader(), length);
    EXPECT_GE(expected.size(), 30u);
    EXPECT_EQ(scanned, expected);
    EXPECT_EQ(harness.Reader().Pages().PageCount(), static_cast<int>(expected.size()));
    EXPECT_NE(std::find(scanned.begin(), scanned.end(),
                        std::make_tuple(uint64_t{64} * ps - 3, int{CFoundPages::kDataPage}, uint64_t{3} * ps)),
              scanned.end());
    EXPECT_NE(std::find(scanned.begin(), scanned.end(),
                        std::make_tuple(uint64_t{length - (ps - 1)}, int{CFoundPages::kDataPage}, uint64_t{3} * ps)),
              scanned.end());
}

TEST_P(Scan, UnreadableSectorReadsAsZeros)
{
    JetFileImage image(Version());
    image.SetPage(1, DataPage(1));
    image.SetPage(2, DataPage(1));
    ReaderHarness harness(Version(), image.Bytes());
    engine::ReadFaultSeam::Reset();
    engine::ReadFaultSeam::AddUnreadableRange(harness.Path(), PageSize(), 512);
    harness.Reader().ScanPages(0, 3);
    engine::ReadFaultSeam::Reset();
    EXPECT_EQ(FoundPages(harness.Reader()), (Found{{2ull * PageSize(), CFoundPages::kDataPage, PageSize()}}));
    EXPECT_EQ(harness.callback.progress.size(), 3ull * PageSize());
}

TEST_P(Scan, WithoutCallback)
{
    JetFileImage image(Version());
    image.SetPage(1, DataPage(4));
    ReaderHarness harness(Version(), image.Bytes(), false);
    EXPECT_EQ(harness.Reader().ScanPages(0, 3), 1u);
}

INSTANTIATE_TEST_SUITE_P(Formats, Scan, kBothVersions, VersionParamName);

} // namespace
