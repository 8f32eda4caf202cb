// The row, matching and long-value phases read each page whole, once: a page is one system
// read (on the page grid), a group walked again is served from memory, and the long-value
// pages a table's rows lead to again and again are read once. A page cut by the end of the
// file gives exactly the bytes the file holds.
#include "DataPage.h"
#include "NumberedName.h"
#include "ReadFaultSeam.h"
#include "RowTestHarness.h"

#include <gtest/gtest.h>

#include <set>

using namespace mdb;
using namespace rowtest;
using engine::ReadFaultSeam;
using testsupport::LongValuePointer;
using testsupport::LongValueReference;

namespace {

// Counts the system reads of the file layer while it lives, and the distinct offsets read.
class ReadCounter {
public:
    ReadCounter()
    {
        ReadFaultSeam::Reset();
        ReadFaultSeam::SetObserver([this](uint64_t offset, std::size_t) {
            ++reads;
            offsets.insert(offset);
        });
    }
    ~ReadCounter()
    {
        ReadFaultSeam::SetObserver(nullptr);
        ReadFaultSeam::Reset();
    }
    ReadCounter(const ReadCounter &) = delete;
    ReadCounter &operator=(const ReadCounter &) = delete;

    uint64_t reads = 0;
    std::set<uint64_t> offsets;
};

class PageReads : public testing::TestWithParam<JetVersion> {
protected:
    JetVersion Version() const { return GetParam(); }
    uint32_t PageSize() const { return PageSizeOf(Version()); }

    // Id (Long at 0) and Name (Text, variable 0).
    static void Schema(CTableSchema &schema)
    {
        schema.m_columns.push_back(FixedColumn("Id", jettype::kLong, 0, 0, 4));
        schema.m_columns.push_back(VarColumn("Name", jettype::kText, 1, 0, 50));
    }

    Bytes Row(uint32_t id, const std::string &name) const
    {
        JetRowWriter writer(Version(), 2);
        writer.Fixed(0, U32Bytes(id)).Var(StoredText(Version(), name)).Bit(0).Bit(1);
        return writer.Build();
    }

    // Pages 1 to count, each with rowsPerPage rows owned by page 9.
    Bytes Pages(uint32_t count, uint32_t rowsPerPage) const
    {
        JetFileImage image(Version());
        image.SetPage(0, Bytes(PageSize(), 0));
        for (uint32_t p = 1; p <= count; ++p) {
            JetDataPageWriter page(Version(), 9);
            for (uint32_t r = 0; r < rowsPerPage; ++r)
                page.AddRow(Row(100 * p + r, testsupport::Numbered("n", r)));
            image.SetPage(p, page.Build());
        }
        return image.Bytes();
    }
};

TEST_P(PageReads, AGroupIsReadOncePageByPageAndWalkedAgainFromMemory)
{
    constexpr uint32_t kPages = 6;
    Harness harness(Version(), Pages(kPages, 10));
    std::vector<uint64_t> offsets; // the pages on the grid
    for (uint32_t p = 1; p <= kPages; ++p)
        offsets.push_back(uint64_t{p} * PageSize());
    CPageGroup group = MakeGroup(offsets);
    CTableSchema schema;
    Schema(schema);

    ReadCounter counter;
    CTableSchema generic;
    ASSERT_TRUE(harness.Reader().MakeGroupSchema(&group, generic)); // walks every page
    // One system read per page of the grid; a Jet 3 page is half the file layer's buffer, so
    // its next page often comes with it.
    EXPECT_LE(counter.reads, kPages);
    EXPECT_GE(counter.reads, Version() == JetVersion::kJet4 ? kPages : kPages / 2);
    const uint64_t afterFirstWalk = counter.reads;

    // Walked again and read into a table: no further read.
    EXPECT_EQ(harness.Reader().ReadRows(schema, &group, nullptr), kPages * 10);
    EXPECT_EQ(counter.reads, afterFirstWalk);
    EXPECT_EQ(harness.Cells().size(), 2u * kPages * 10);
}

TEST_P(PageReads, LongValuePagesAreReadOnceForAllTheRowsThatLeadToThem)
{
    // Pages 2, 4 and 6 hold one memo each; page 8 holds 40 rows whose memos go round them.
    const uint32_t valuePages[] = {2, 4, 6};
    const std::string memos[] = {"first memo", "second memo", "third memo"};
    JetFileImage image(Version());
    for (uint32_t p = 0; p < 8; ++p)
        image.SetPage(p, Bytes(PageSize(), 0));
    for (std::size_t i = 0; i < 3; ++i) {
        JetDataPageWriter values(Version());
        values.LongValueOwner();
        values.AddRow(StoredText(Version(), memos[i]));
        image.SetPage(valuePages[i], values.Build());
    }
    JetDataPageWriter rows(Version(), 9);
    for (uint32_t r = 0; r < 40; ++r) {
        const Bytes memo = StoredText(Version(), memos[r % 3]);
        const Bytes reference = LongValueReference(static_cast<uint32_t>(memo.size()), 0x40000000u,
                                                   LongValuePointer(valuePages[r % 3], 0));
        JetRowWriter writer(Version(), 1);
        writer.Var(reference).Bit(0);
        rows.AddRow(writer.Build());
    }
    image.SetPage(8, rows.Build());
    Harness harness(Version(), image.Bytes());
    CTableSchema schema;
    schema.m_columns.push_back(VarColumn("Notes", jettype::kMemo, 0, 0, 0));
    CPageGroup group = MakeGroup({8ull * PageSize()});

    ReadCounter counter;
    EXPECT_EQ(harness.Reader().ReadRows(schema, &group, nullptr), 40u);
    EXPECT_EQ(counter.reads, 4u) << "the rows' page and each long values' page, once";
    const std::vector<std::string> cells = harness.Cells();
    ASSERT_EQ(cells.size(), 40u);
    for (uint32_t r = 0; r < 40; ++r)
        EXPECT_EQ(cells[r], memos[r % 3]) << r;
}

// An OLE object's cell reads "OLE Data" whatever its long value holds: on the report road its
// chain of pages (a picture) is not read at all.
TEST_P(PageReads, TheChainOfAnOleObjectIsNotReadForItsCell)
{
    JetFileImage image(Version());
    for (uint32_t p = 0; p < 4; ++p)
        image.SetPage(p, Bytes(PageSize(), 0));
    JetDataPageWriter picture(Version());
    picture.LongValueOwner();
    picture.AddRow(testsupport::ChainRow(0, Bytes(100, 0x5A)));
    image.SetPage(2, picture.Build());
    JetDataPageWriter rows(Version(), 9);
    JetRowWriter writer(Version(), 1);
    writer.Var(LongValueReference(100, 0, LongValuePointer(2, 0))).Bit(0);
    rows.AddRow(writer.Build());
    image.SetPage(4, rows.Build());
    Harness harness(Version(), image.Bytes());
    CTableSchema schema;
    schema.m_columns.push_back(VarColumn("Picture", jettype::kOleObject, 0, 0, 0));
    CPageGroup group = MakeGroup({4ull * PageSize()});

    ReadCounter counter;
    EXPECT_EQ(harness.Reader().ReadRows(schema, &group, nullptr), 1u);
    EXPECT_EQ(harness.Cells(), std::vector<std::string>{"OLE Data"});
    for (const uint64_t offset : counter.offsets)
        EXPECT_GE(offset, 3ull * PageSize()) << "the picture's page was read";
}

TEST_P(PageReads, APageCutByTheEndOfTheFileHasTheBytesTheFileHolds)
{
    JetDataPageWriter writer(Version(), 9);
    const Bytes row0 = Row(1, "a");
    const Bytes row1 = Row(2, "bb");
    writer.AddRow(row0);
    writer.AddRow(row1);
    const Bytes page = writer.Build();
    const JetFormat &format = Version() == JetVersion::kJet4 ? kJet4Format : kJet3Format;
    const std::size_t lowest = writer.Entry(1) & kRowOffsetMask; // where row 1 starts

    struct Case {
        const char *what;
        std::size_t kept;      // bytes of the page in the file
        bool loads;
        bool entry1;           // row 1's entry readable
        std::size_t row1Bytes; // bytes of row 1 there
    };
    const std::size_t header = format.dataHeaderSize;
    const Case cases[] = {
        {"the whole page", page.size(), true, true, row1.size()},
        {"cut inside row 1", lowest + 3, true, true, 3},
        {"cut before row 1", lowest, true, true, 0},
        {"cut inside row 1's entry", header + 3, true, false, 0},
        {"cut inside the header", header - 1, false, false, 0},
    };
    for (const Case &c : cases) {
        Bytes file(PageSize(), 0);
        file.insert(file.end(), page.begin(), page.begin() + static_cast<std::ptrdiff_t>(c.kept));
        Harness harness(Version(), file);
        CDataPage bytes;
        uint64_t knownEnd = UINT64_MAX;
        EXPECT_EQ(bytes.Load(*harness.Reader().Source(), format, PageSize(), knownEnd), c.loads) << c.what;
        if (c.kept < page.size()) {
            EXPECT_EQ(knownEnd, PageSize() + c.kept) << c.what << ": the end the short read found";
        }
        if (!c.loads)
            continue;
        uint16_t entry = 0;
        EXPECT_EQ(bytes.Entry(1, entry), c.entry1) << c.what;
        ByteArray out;
        const auto end = static_cast<uint16_t>(writer.Entry(0) & kRowOffsetMask);
        EXPECT_EQ(bytes.CopyRow(static_cast<uint16_t>(lowest), end, out), c.row1Bytes > 0) << c.what;
        EXPECT_EQ(out.size(), c.row1Bytes) << c.what;
        if (c.row1Bytes > 0) {
            EXPECT_TRUE(std::equal(out.begin(), out.end(), row1.begin())) << c.what;
        }
        if (c.kept == page.size())
            continue;
        // Beyond the end the short read found, nothing more is read.
        ReadCounter counter;
        EXPECT_FALSE(bytes.Load(*harness.Reader().Source(), format, 10ull * PageSize(), knownEnd)) << c.what;
        EXPECT_EQ(counter.reads, 0u) << c.what;
    }
}

} // namespace

INSTANTIATE_TEST_SUITE_P(BothFormats, PageReads, kBothVersions, VersionName);
