// Which rows of a group's data pages are read: row extents, the row offset entries' flags, the
// page and entry checks, the group's order, done flag and cancels, and single rows by index.
#include "RowTestHarness.h"

#include <gtest/gtest.h>

using namespace mdb;
using namespace rowtest;

namespace {

constexpr uint32_t kReadDeleted = MDBOPT_RECOVER_DELETED_RECORDS;

class RowExtent : public testing::TestWithParam<JetVersion> {
protected:
    JetVersion Version() const { return GetParam(); }
    uint32_t PageSize() const { return PageSizeOf(Version()); }

    // Id (Long, fixed) and Name (Text, variable index 0).
    void SetUp() override
    {
        schema.m_columns.push_back(FixedColumn("Id", jettype::kLong, 0, 0, 4));
        schema.m_columns.push_back(VarColumn("Name", jettype::kText, 1, 0, 50));
    }

    // A row of the schema. Its variable-offset table lies at the row's end, so a row read with a
    // wrong extent does not decode into these values.
    Bytes Row(int32_t id, const std::string &name) const
    {
        JetRowWriter writer(Version(), 2);
        writer.Fixed(0, U32Bytes(static_cast<uint32_t>(id))).Var(StoredText(Version(), name)).Bit(0).Bit(1);
        return writer.Build();
    }

    // The file: page 0 unused, then the given pages.
    Bytes File(const std::vector<Bytes> &pages) const
    {
        JetFileImage image(Version());
        image.SetPage(0, Bytes(PageSize(), 0));
        for (std::size_t i = 0; i < pages.size(); ++i)
            image.SetPage(i + 1, pages[i]);
        return image.Bytes();
    }

    CPageGroup GroupOfPages(std::size_t count) const
    {
        std::vector<uint64_t> offsets;
        for (std::size_t i = 1; i <= count; ++i)
            offsets.push_back(i * PageSize());
        return MakeGroup(offsets);
    }

    // ReadRows over the group; the cells it sent.
    std::vector<std::string> ReadAll(Harness &harness, CPageGroup &group, uint32_t *count = nullptr)
    {
        const uint32_t decoded = harness.Reader().ReadRows(schema, &group, nullptr);
        if (count)
            *count = decoded;
        return harness.Cells();
    }

    CTableSchema schema;
};

using Cells = std::vector<std::string>;

} // namespace

TEST_P(RowExtent, DeletedRowsAreReadOnlyWithTheOptionAndStillBoundTheirNeighbours)
{
    JetDataPageWriter page(Version(), 7);
    page.AddRow(Row(1, "one"));
    page.AddRow(Row(2, "two"), kDeletedRow);
    page.AddRow(Row(3, "three"));
    const Bytes file = File({page.Build()});

    for (uint32_t options : {0u, kReadDeleted}) {
        Harness harness(Version(), file, options);
        CPageGroup group = GroupOfPages(1);
        uint32_t count = 0;
        const Cells cells = ReadAll(harness, group, &count);
        if (options == 0) {
            EXPECT_EQ(cells, (Cells{"1", "one", "3", "three"}));
            EXPECT_EQ(count, 2u);
            EXPECT_EQ(harness.LogLines(), (Cells{"Add 2 records."}));
        } else {
            EXPECT_EQ(cells, (Cells{"1", "one", "2", "two", "3", "three"}));
            EXPECT_EQ(count, 3u);
            EXPECT_EQ(harness.LogLines(), (Cells{"Add 3 records."}));
        }
        EXPECT_TRUE(group.done);
    }
}

TEST_P(RowExtent, OverflowPointerRowsAreNeverDecoded)
{
    // Row 1 moved to row 3: in its place a 4-byte pointer (row 3 of this page) flagged 0x4000
    // alone, followed by stale bytes of the old row; the moved data is flagged 0x8000.
    Bytes pointer = {3, 1, 0, 0};
    const Bytes stale = Row(9, "old");
    pointer.insert(pointer.end(), stale.begin(), stale.end());
    JetDataPageWriter page(Version(), 7);
    page.AddRow(Row(1, "a"));
    page.AddRow(pointer, kPointerRow);
    page.AddRow(Row(3, "c"), kDeletedRow);
    page.AddRow(Row(2, "moved"), kMovedRow);
    for (uint32_t options : {0u, kReadDeleted}) {
        Harness harness(Version(), File({page.Build()}), options);
        CPageGroup group = GroupOfPages(1);
        if (options == 0) {
            EXPECT_EQ(ReadAll(harness, group), (Cells{"1", "a", "2", "moved"}));
        } else {
            EXPECT_EQ(ReadAll(harness, group), (Cells{"1", "a", "3", "c", "2", "moved"}));
        }
    }
    // A bare pointer to row 3 of page 0 reads in both formats as a row of column count 3 and
    // would otherwise give a row of empty cells.
    JetDataPageWriter bare(Version(), 7);
    bare.AddRow(Row(1, "a"));
    bare.AddRow({3, 0, 0, 0}, kPointerRow);
    Harness harness(Version(), File({bare.Build()}), kReadDeleted);
    CPageGroup group = GroupOfPages(1);
    uint32_t count = 0;
    EXPECT_EQ(ReadAll(harness, group, &count), (Cells{"1", "a"}));
    EXPECT_EQ(count, 1u);
}

TEST_P(RowExtent, FlagBits8000And2000ChangeNothing)
{
    JetDataPageWriter page(Version(), 7);
    page.AddRow(Row(1, "a"), 0x8000);
    page.AddRow(Row(2, "b"), 0x2000);
    page.AddRow(Row(3, "c"), 0xA000);
    page.AddRow(Row(4, "d"), 0xC000); // deleted whatever the other bits say
    Harness harness(Version(), File({page.Build()}));
    CPageGroup group = GroupOfPages(1);
    EXPECT_EQ(ReadAll(harness, group), (Cells{"1", "a", "2", "b", "3", "c"}));
}

TEST_P(RowExtent, InvalidEntrySkipsItsRowAndLeavesTheNextWithoutAnEnd)
{
    // Row 1's entry points into the offset table (a masked start below its end) or past the
    // page. Row 1 is lost; row 2 ends where row 1 starts, so it is lost too; row 3 is read.
    const uint16_t insideTable = 3;
    const auto pastPage = static_cast<uint16_t>(PageSize() + 1);
    for (uint16_t invalid : {insideTable, pastPage}) {
        JetDataPageWriter page(Version(), 7);
        page.AddRow(Row(1, "a"));
        page.AddEntry(invalid);
        page.AddRow(Row(3, "c"));
        page.AddRow(Row(4, "d"));
        Harness harness(Version(), File({page.Build()}));
        CPageGroup group = GroupOfPages(1);
        EXPECT_EQ(ReadAll(harness, group), (Cells{"1", "a", "4", "d"})) << invalid;
    }
    // An invalid last entry loses only its own row.
    JetDataPageWriter page(Version(), 7);
    page.AddRow(Row(1, "a"));
    page.AddRow(Row(2, "b"));
    page.AddEntry(insideTable);
    Harness harness(Version(), File({page.Build()}));
    CPageGroup group = GroupOfPages(1);
    EXPECT_EQ(ReadAll(harness, group), (Cells{"1", "a", "2", "b"}));
}

TEST_P(RowExtent, EntryAtThePageEndIsValidAndGivesAnEmptyRow)
{
    // Row 0 starting at the page size is empty and skipped; row 1 ends there too.
    JetDataPageWriter page(Version(), 7);
    page.AddEntry(static_cast<uint16_t>(PageSize()));
    page.AddRow(Row(2, "b"));
    page.AddRow(Row(3, "c"));
    const uint16_t repeat = page.Entry(2);
    page.AddEntry(repeat); // a zero-length row: same start as its predecessor
    Harness harness(Version(), File({page.Build()}));
    CPageGroup group = GroupOfPages(1);
    uint32_t count = 0;
    EXPECT_EQ(ReadAll(harness, group, &count), (Cells{"2", "b", "3", "c"}));
    EXPECT_EQ(count, 2u);
}

TEST_P(RowExtent, RowEndingBelowItsStartIsNoRow)
{
    JetDataPageWriter page(Version(), 7);
    page.AddRow(Row(1, "a"));
    page.AddRow(Row(2, "b"));
    Bytes bytes = page.Build();
    // Entry 1 above entry 0: row 1 would end before it starts.
    testsupport::PutU16(bytes, page.EntryOffset(1), static_cast<uint16_t>(page.Entry(0) + 4));
    Harness harness(Version(), File({bytes}));
    CPageGroup group = GroupOfPages(1);
    EXPECT_EQ(ReadAll(harness, group), (Cells{"1", "a"}));
}

TEST_P(RowExtent, PagesWithoutAnAcceptedRowCountYieldNoRow)
{
    const testsupport::JetLayout &layout = testsupport::LayoutOf(Version());
    for (uint32_t rowCount : {0u, layout.maxRowCount + 1, 0xFFFFu}) {
        JetDataPageWriter page(Version(), 7);
        page.AddRow(Row(1, "a"));
        Bytes bytes = page.Build();
        testsupport::PutU16(bytes, layout.rowCountOffset, static_cast<uint16_t>(rowCount));
        Harness harness(Version(), File({bytes}));
        CPageGroup group = GroupOfPages(1);
        uint32_t count = 9;
        EXPECT_EQ(ReadAll(harness, group, &count), Cells{}) << rowCount;
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(harness.LogLines(), (Cells{"Add 0 records."}));
    }
}

TEST_P(RowExtent, PageOfTheLargestRowCountIsWalkedSafely)
{
    // A page that claims the largest row count: entries the page holds are read, each row in
    // turn (here all of them point past the table's end, so none is valid but none crashes).
    const testsupport::JetLayout &layout = testsupport::LayoutOf(Version());
    JetDataPageWriter page(Version(), 7);
    page.AddRow(Row(5, "e"));
    Bytes bytes = page.Build();
    testsupport::PutU16(bytes, layout.rowCountOffset, static_cast<uint16_t>(layout.maxRowCount));
    Harness harness(Version(), File({bytes}));
    CPageGroup group = GroupOfPages(1);
    EXPECT_EQ(ReadAll(harness, group), Cells{});
}

TEST_P(RowExtent, PagesInGroupOrderAndAPageCutByTheFileEnd)
{
    JetDataPageWriter first(Version(), 7);
    first.AddRow(Row(1, "a"));
    JetDataPageWriter second(Version(), 7);
    second.AddRow(Row(2, "b"));
    second.AddRow(Row(3, "c"));
    Bytes file = File({first.Build(), second.Build()});
    // The group lists page 2 before page 1, a null entry and a page past the end of the file.
    CPageGroup group = MakeGroup({2ull * PageSize(), PageSize()}, true);
    group.entries.push_back(std::make_unique<PageEntry>(PageEntry{100ull * PageSize(), false}));
    Harness harness(Version(), file);
    uint32_t count = 0;
    EXPECT_EQ(ReadAll(harness, group, &count), (Cells{"2", "b", "3", "c", "1", "a"}));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(harness.recorder.cancelQueries, 4u); // before every entry, the null one included

    // The same page cut by the end of the file where row 0 (at the page end) begins: row 0
    // reads no byte and is skipped, row 1 still lies inside the file.
    Bytes cut = File({second.Build()});
    cut.resize(cut.size() - Row(2, "b").size());
    Harness cutHarness(Version(), cut);
    CPageGroup cutGroup = GroupOfPages(1);
    std::vector<std::string> cells = ReadAll(cutHarness, cutGroup);
    EXPECT_EQ(cells, (Cells{"3", "c"}));
}

TEST_P(RowExtent, CancelEndsTheGroupAtTheNextPageAndStillMarksItDone)
{
    JetDataPageWriter first(Version(), 7);
    first.AddRow(Row(1, "a"));
    JetDataPageWriter second(Version(), 7);
    second.AddRow(Row(2, "b"));
    Harness harness(Version(), File({first.Build(), second.Build()}));
    harness.recorder.cancelAnswer = [](uint64_t query) { return query == 1 ? -1 : 0; };
    CPageGroup group = GroupOfPages(2);
    uint32_t count = 0;
    EXPECT_EQ(ReadAll(harness, group, &count), (Cells{"1", "a"}));
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(group.done);
    EXPECT_EQ(harness.LogLines(), (Cells{"Add 1 records."}));
    EXPECT_EQ(harness.recorder.cancelQueries, 2u);
}

TEST_P(RowExtent, NullOrDoneGroupLogsZeroAndSendsNoCell)
{
    JetDataPageWriter page(Version(), 7);
    page.AddRow(Row(1, "a"));
    Harness harness(Version(), File({page.Build()}));
    EXPECT_EQ(harness.Reader().ReadRows(schema, nullptr, nullptr), 0u);
    CPageGroup group = GroupOfPages(1);
    EXPECT_EQ(harness.Reader().ReadRows(schema, &group, nullptr), 1u);
    EXPECT_EQ(harness.Reader().ReadRows(schema, &group, nullptr), 0u); // done now
    EXPECT_EQ(harness.Cells(), (Cells{"1", "a"}));
    EXPECT_EQ(harness.LogLines(), (Cells{"Add 0 records.", "Add 1 records.", "Add 0 records."}));
    EXPECT_EQ(harness.recorder.cancelQueries, 1u);
}

TEST_P(RowExtent, ReadRowOfPageGivesOneRowAndItsDeletedFlag)
{
    JetDataPageWriter page(Version(), 7);
    const Bytes row0 = Row(1, "a");
    const Bytes row1 = Row(2, "bb");
    page.AddRow(row0);
    page.AddRow(row1, kRowDeletedFlag | 0x8000);
    page.AddEntry(2); // invalid: inside the offset table
    Harness harness(Version(), File({page.Build()}));
    const uint64_t offset = PageSize();
    Bytes out;
    int deleted = -1;
    EXPECT_EQ(harness.Reader().ReadRowOfPage(offset, 0, out, deleted), row0.size());
    EXPECT_EQ(out, row0);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(harness.Reader().ReadRowOfPage(offset, 1, out, deleted), row1.size());
    EXPECT_EQ(out, row1);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(harness.Reader().ReadRowOfPage(offset, 2, out, deleted), 0u);
    EXPECT_EQ(harness.Reader().ReadRowOfPage(offset, 3, out, deleted), 0u); // index not below n
    EXPECT_EQ(harness.Reader().ReadRowOfPage(0, 0, out, deleted), 0u);      // page 0: row count 0
    const uint64_t pastEnd = 50ull * PageSize();
    EXPECT_EQ(harness.Reader().ReadRowOfPage(pastEnd, 0, out, deleted), 0u);
    const uint64_t huge = ~0ull;
    EXPECT_EQ(harness.Reader().ReadRowOfPage(huge, 0, out, deleted), 0u);
    EXPECT_TRUE(out.empty());
}

TEST_P(RowExtent, RowOffsetValidityAndRowEnds)
{
    JetDataPageWriter page(Version(), 7);
    page.AddRow(Row(1, "a"));
    page.AddRow(Row(2, "b"), 0xE000);
    page.AddEntry(1);
    Bytes bytes = page.Build();
    Harness harness(Version(), File({bytes}));
    const uint8_t *header = bytes.data();
    const uint32_t tableEnd = testsupport::LayoutOf(Version()).dataHeaderSize + 2 * 3;
    CPageScanner &reader = harness.Reader();
    EXPECT_FALSE(reader.IsRowOffsetValid(header, static_cast<uint16_t>(tableEnd - 1)));
    EXPECT_TRUE(reader.IsRowOffsetValid(header, static_cast<uint16_t>(tableEnd)));
    EXPECT_TRUE(reader.IsRowOffsetValid(header, static_cast<uint16_t>(PageSize())));
    EXPECT_FALSE(reader.IsRowOffsetValid(header, static_cast<uint16_t>(PageSize() + 1)));

    const PageEntry entry{PageSize(), false};
    uint16_t end = 0;
    uint16_t flags = 0;
    ASSERT_TRUE(reader.GetRowEnd(entry, header, 1, end, flags));
    EXPECT_EQ(end, page.Entry(1) & kRowOffsetMask);
    EXPECT_EQ(flags, 0xE000);
    EXPECT_FALSE(reader.GetRowEnd(entry, header, 2, end, flags)); // invalid start
    EXPECT_FALSE(reader.GetRowEnd(entry, header, 3, end, flags)); // not below the row count
}

INSTANTIATE_TEST_SUITE_P(BothFormats, RowExtent, kBothVersions, VersionName);
