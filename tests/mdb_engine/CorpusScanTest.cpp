// The page scan over real Access files: every data page and every first page of a table
// definition is found at its page-aligned offset, and still found when inserted bytes have
// shifted every later page off the page grid.
//
// The expectation is computed here, simply and independently of the engine: a page whose type
// byte is 1, whose row count is 1 to the format's largest and whose masked row offsets never
// increase and lie between the end of the offset table and the page's end is a data page; a
// page whose type byte is 2 or 8 and whose definition header has a plausible length, table type
// and counts starts a table definition. The engine's tests are stricter (the lowest row must
// sit right after the free space, the column records must agree with each other), and on these
// files no real page fails those extra rules. Pages the engine rightly does not find: the
// continuation pages of long definitions (type 2, but their bytes 8 on are the rest of a
// definition, not a header), empty data pages (row count 0), and pages of other types (0 the
// file header, 3 index pages, 4 leaf index pages, 9 usage maps).
#include "JetHarness.h"
#include "TableSchema.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace jettest;
using mdb::CFoundPages;

namespace {

struct ExpectedPage {
    int kind;
    uint64_t owner; // data pages: owner page x page size
    uint16_t columns; // table definitions: the header's column count
    bool operator==(const ExpectedPage &o) const { return kind == o.kind && owner == o.owner; }
};

uint16_t U16(const std::vector<uint8_t> &b, std::size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t U32(const std::vector<uint8_t> &b, std::size_t at) { return U16(b, at) | (static_cast<uint32_t>(U16(b, at + 2)) << 16); }

std::map<uint64_t, ExpectedPage> ExpectedPages(const std::vector<uint8_t> &file, JetVersion version)
{
    const bool jet4 = version == JetVersion::kJet4;
    const std::size_t ps = jet4 ? 4096 : 2048;
    const std::size_t header = jet4 ? 14 : 10, rowCountAt = jet4 ? 12 : 8, maxRows = jet4 ? 2041 : 1019;
    const std::size_t typeAt = jet4 ? 40 : 20, minLength = jet4 ? 55 : 35;
    // Index counts may exceed the column count (two columns, an index on each and one on both):
    // the logical-index records (28 [20] bytes) fit on one page body, the real indexes are at most 255.
    const std::size_t maxLogical = (ps - 8) / (jet4 ? 28 : 20);
    std::map<uint64_t, ExpectedPage> pages;
    for (std::size_t p = 0; p + ps <= file.size(); p += ps) {
        if (file[p] == 1) {
            const std::size_t rows = U16(file, p + rowCountAt);
            if (rows == 0 || rows > maxRows)
                continue;
            const std::size_t tableEnd = header + 2 * rows;
            std::size_t previous = ps;
            bool plausible = true;
            for (std::size_t i = 0; i < rows && plausible; ++i) {
                const std::size_t start = U16(file, p + header + 2 * i) & 0x1FFF;
                plausible = start >= tableEnd && start <= previous;
                previous = start;
            }
            if (plausible)
                pages[p] = {CFoundPages::kDataPage, uint64_t{U32(file, p + 4)} * ps, 0};
        } else if (file[p] == 2 || file[p] == 8) {
            const uint16_t maxColumns = U16(file, p + typeAt + 1), varColumns = U16(file, p + typeAt + 3);
            const uint16_t columns = U16(file, p + typeAt + 5);
            const uint32_t logical = U32(file, p + typeAt + 7), real = U32(file, p + typeAt + 11);
            const uint8_t type = file[p + typeAt];
            if (U32(file, p + 8) >= minLength && (type == 'S' || type == 'N') && columns > 0 && columns <= 255 &&
                columns <= maxColumns && varColumns <= maxColumns && logical <= maxLogical && real <= 255)
                pages[p] = {CFoundPages::kTableDefPage, 0, columns};
        }
    }
    return pages;
}

std::map<uint64_t, ExpectedPage> ScannedPages(mdb::CPageScanner &reader)
{
    std::map<uint64_t, ExpectedPage> found;
    CFoundPages &pages = reader.Pages();
    for (std::size_t i = 0; i < pages.TableDefCount(); ++i)
        found[pages.TableDef(i).offset] = {CFoundPages::kTableDefPage, 0, 0};
    for (const auto &[key, group] : pages.GroupsInOrder())
        for (const auto &entry : group->entries)
            found[entry->offset] = {CFoundPages::kDataPage, key, 0};
    return found;
}

class CorpusScan : public testing::TestWithParam<JetVersion> {
protected:
    std::vector<std::string> Files() const
    {
        return testsupport::CorpusFiles(GetParam() == JetVersion::kJet4 ? "mdb/jet4" : "mdb/jet3", {".mdb"});
    }
    uint32_t PageSize() const { return GetParam() == JetVersion::kJet4 ? 4096 : 2048; }
};

TEST_P(CorpusScan, FindsEveryPageAtItsOffset)
{
    const auto files = Files();
    if (files.empty())
        GTEST_SKIP() << "no corpus";
    for (const std::string &path : files) {
        const std::vector<uint8_t> bytes = testsupport::ReadWholeFile(path);
        const auto expected = ExpectedPages(bytes, GetParam());
        ASSERT_FALSE(expected.empty()) << path;

        ReaderHarness harness(GetParam(), bytes, false);
        const uint32_t count = harness.Reader().ScanPages(0, 3);
        const auto found = ScannedPages(harness.Reader());
        ASSERT_EQ(static_cast<std::size_t>(count), found.size()) << path;
        std::map<uint64_t, ExpectedPage> aligned;
        for (const auto &[offset, page] : found)
            if (offset % PageSize() == 0)
                aligned[offset] = page;
        EXPECT_EQ(aligned, expected) << path;

        // Every definition found on the grid parses with all its columns.
        for (const auto &[offset, page] : expected) {
            if (page.kind != CFoundPages::kTableDefPage)
                continue;
            mdb::CTableSchema schema;
            ASSERT_TRUE(harness.Reader().ParseTableDef(offset, schema)) << path << " at " << offset;
            EXPECT_EQ(schema.m_columns.size(), page.columns) << path << " at " << offset;
        }
    }
}

TEST_P(CorpusScan, FindsShiftedPagesAfterInsertedBytes)
{
    const auto files = Files();
    if (files.empty())
        GTEST_SKIP() << "no corpus";
    constexpr std::size_t kInserted = 1000;
    for (const std::string &path : files) {
        std::vector<uint8_t> bytes = testsupport::ReadWholeFile(path);
        const auto expected = ExpectedPages(bytes, GetParam());
        const uint64_t insertAt = 4ull * PageSize(); // after page 3
        const std::vector<uint8_t> noise = testsupport::NoiseBytes(kInserted, 3);
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(insertAt), noise.begin(), noise.end());

        ReaderHarness harness(GetParam(), bytes, false);
        harness.Reader().ScanPages(0, 3);
        const auto found = ScannedPages(harness.Reader());
        std::size_t shifted = 0;
        for (const auto &[offset, page] : expected) {
            const uint64_t now = offset < insertAt ? offset : offset + kInserted;
            shifted += offset >= insertAt ? 1 : 0;
            const auto it = found.find(now);
            ASSERT_NE(it, found.end()) << path << ": page at " << offset << " not found at " << now;
            EXPECT_EQ(it->second, page) << path << " at " << now;
        }
        EXPECT_GT(shifted, 0u) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, CorpusScan, kBothVersions, VersionParamName);

} // namespace
