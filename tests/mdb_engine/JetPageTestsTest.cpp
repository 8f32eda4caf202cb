// The data-page and table-definition-page tests of both formats: what they accept, what they
// reject, and that they read no more than the file holds.
#include "JetHarness.h"
#include "JetTableDefWriter.h"
#include "NumberedName.h"

#include <gtest/gtest.h>

using namespace jettest;
using testsupport::GetU16;
using testsupport::JetColumnDef;
using testsupport::JetFileImage;
using testsupport::JetLayout;
using testsupport::JetTableDefWriter;
using testsupport::LayoutOf;
using testsupport::MakeDataPage;
using testsupport::PutU16;
using testsupport::PutU32;
using testsupport::PutU8;
using testsupport::RowEntryOffset;

namespace {

// Each helper places the page under test at page 1 of a fresh image, so the tests ask about offset
// pageSize.
class PageTests : public testing::TestWithParam<JetVersion> {
protected:
    JetVersion Version() const { return GetParam(); }
    const JetLayout &Layout() const { return LayoutOf(GetParam()); }

    // The data-page test of a file holding page at page 1; the owner offset, or -1 on failure.
    int64_t DataPageOwner(const std::vector<uint8_t> &page)
    {
        JetFileImage image(Version());
        image.SetPage(1, page);
        ReaderHarness harness(Version(), image.Bytes());
        // The owner is preset to a marker value so that a rejected page can be shown to leave it
        // unwritten. On success the owner comes back as a byte offset, for example owner 7 gives 7
        // * pageSize.
        uint64_t owner = 0xDEAD;
        if (!harness.Reader().IsDataPage(Layout().pageSize, owner)) {
            EXPECT_EQ(owner, 0xDEADu) << "a failed test leaves the owner unchanged";
            return -1;
        }
        return static_cast<int64_t>(owner);
    }

    uint8_t TableDefType(const std::vector<uint8_t> &page)
    {
        JetFileImage image(Version());
        image.SetPage(1, page);
        ReaderHarness harness(Version(), image.Bytes());
        // Returns the table-type byte of an accepted page ('N', 'S') or 0 on rejection.
        return harness.Reader().IsTableDefPage(Layout().pageSize);
    }

    // The first page of a definition of three columns: a fixed Long, a fixed Double, a Text.
    JetTableDefWriter Definition() const
    {
        JetTableDefWriter writer(Version());
        writer.columns = {
            {4, 1, 0, 0x01, 0, 4, "Id"},
            {7, 2, 0, 0x01, 4, 8, "Amount"},
            {10, 3, 0, 0x00, 0, 100, "Remark"},
        };
        return writer;
    }

    // Only the first page of the split definition is kept; the page tests look no further than
    // that page.
    std::vector<uint8_t> FirstPage(const JetTableDefWriter &writer) const { return writer.Pages({1})[0]; }

    // The 8-byte page header comes before the definition body. RecordOnPage(3) is therefore the
    // page offset just past the third and last column record.
    std::size_t RecordOnPage(std::size_t column) const { return 8 + Definition().ColumnRecordOffset(column); }
};

// ---- data pages --------------------------------------------------------------------------

TEST_P(PageTests, OneRowPageIsAcceptedOnlyWithItsExactFreeSpace)
{
    // One row needs one 2-byte offset entry. The free-space field at byte 2 must equal the row
    // start minus the table end exactly: 100 is accepted, and 101 and 99 are both rejected.
    const uint16_t tableEnd = static_cast<uint16_t>(Layout().dataHeaderSize + 2);
    std::vector<uint8_t> page = MakeDataPage(Version(), 7, {static_cast<uint16_t>(tableEnd + 100)});
    ASSERT_EQ(GetU16(page, 2), 100);
    EXPECT_EQ(DataPageOwner(page), 7 * static_cast<int64_t>(Layout().pageSize));
    PutU16(page, 2, 101);
    EXPECT_EQ(DataPageOwner(page), -1);
    PutU16(page, 2, 99);
    EXPECT_EQ(DataPageOwner(page), -1);
}

TEST_P(PageTests, RowCountLimits)
{
    const uint32_t max = Layout().maxRowCount;
    // max zero-length rows fill the page with the offset table exactly.
    const auto tableEndAtMax = static_cast<uint16_t>(Layout().dataHeaderSize + 2 * max);
    // maxRowCount entries end the offset table exactly at the page end, so every row starting at
    // pageSize has length zero. One row more (max + 1) is rejected, and so is a page with no rows.
    ASSERT_EQ(tableEndAtMax, Layout().pageSize);
    EXPECT_EQ(DataPageOwner(MakeDataPage(Version(), 3, std::vector<uint16_t>(max, tableEndAtMax))),
              3 * static_cast<int64_t>(Layout().pageSize));

    std::vector<uint8_t> tooMany = MakeDataPage(Version(), 3, std::vector<uint16_t>(max, tableEndAtMax));
    PutU16(tooMany, Layout().rowCountOffset, static_cast<uint16_t>(max + 1));
    EXPECT_EQ(DataPageOwner(tooMany), -1);

    std::vector<uint8_t> none = MakeDataPage(Version(), 3, {});
    EXPECT_EQ(DataPageOwner(none), -1);
}

TEST_P(PageTests, RowOffsetRules)
{
    // ps + 1 still fits in 16 bits for either page size.
    const uint16_t ps = static_cast<uint16_t>(Layout().pageSize);
    struct Case {
        const char *what;
        std::vector<uint16_t> starts;
        bool accepted;
    };
    // Entries may repeat but never rise, bits 13-15 are masked off before comparing, and only the
    // first entry is checked against the page end.
    const Case cases[] = {
        {"rows downwards", {static_cast<uint16_t>(ps - 10), static_cast<uint16_t>(ps - 30), static_cast<uint16_t>(ps - 31)}, true},
        {"flag bits 13, 14 and 15 are ignored",
         {static_cast<uint16_t>((ps - 10) | 0x2000), static_cast<uint16_t>((ps - 30) | 0x4000),
          static_cast<uint16_t>((ps - 31) | 0x8000)},
         true},
        {"zero-length row (equal entries)", {static_cast<uint16_t>(ps - 10), static_cast<uint16_t>(ps - 10)}, true},
        {"first entry at the page end", {ps, static_cast<uint16_t>(ps - 5)}, true},
        {"first entry past the page end", {static_cast<uint16_t>(ps + 1), static_cast<uint16_t>(ps - 5)}, false},
        {"an entry larger than its predecessor", {static_cast<uint16_t>(ps - 30), static_cast<uint16_t>(ps - 10)}, false},
        {"an increase in the middle",
         {static_cast<uint16_t>(ps - 10), static_cast<uint16_t>(ps - 40), static_cast<uint16_t>(ps - 20),
          static_cast<uint16_t>(ps - 50)},
         false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DataPageOwner(MakeDataPage(Version(), 5, c.starts)) >= 0, c.accepted) << c.what;
    }

    // With three entries the table ends at dataHeaderSize + 6, and a row starting exactly there is
    // accepted.
    const uint16_t tableEnd = static_cast<uint16_t>(Layout().dataHeaderSize + 2 * 3);
    EXPECT_GE(DataPageOwner(MakeDataPage(Version(), 5, {static_cast<uint16_t>(ps - 10), static_cast<uint16_t>(ps - 20), tableEnd})), 0)
        << "the lowest row may start right after the offset table";
}

TEST_P(PageTests, PageTypeAndLongValueOwner)
{
    // The owner number fills bytes 4-7, as the asserts show. The owner offset is computed in 64
    // bits: this number times the page size exceeds 32 bits. Any other page type byte is rejected.
    std::vector<uint8_t> page = MakeDataPage(Version(), 0x4C41564C, {static_cast<uint16_t>(Layout().pageSize - 8)});
    ASSERT_EQ(page[4], 'L');
    ASSERT_EQ(page[7], 'L');
    EXPECT_EQ(DataPageOwner(page), static_cast<int64_t>(0x4C41564CULL * Layout().pageSize));
    for (const uint8_t type : std::vector<uint8_t>{0, 2, 3, 4, 8, 0x81}) {
        PutU8(page, 0, type);
        EXPECT_EQ(DataPageOwner(page), -1) << int{type};
    }
}

TEST_P(PageTests, DataPageCutByTheEndOfTheFile)
{
    const uint32_t ps = Layout().pageSize;
    // The file is one filler page followed by page 1 cut after kept bytes. With 40 rows the offset
    // table ends at RowEntryOffset(40): a page cut one byte short of that is rejected, and a cut
    // exactly there is accepted.
    const std::vector<uint8_t> page = MakeDataPage(Version(), 9, std::vector<uint16_t>(40, static_cast<uint16_t>(ps - 4)));
    const std::size_t tableEnd = RowEntryOffset(Version(), 40);
    struct Case {
        std::size_t kept;
        bool accepted;
    };
    // The rows themselves are not read: a page cut after its offset table still passes.
    const Case cases[] = {{Layout().dataHeaderSize - 1, false}, {Layout().dataHeaderSize, false},
                          {tableEnd - 1, false}, {tableEnd, true}, {ps, true}};
    for (const Case &c : cases) {
        std::vector<uint8_t> file(ps, 0x55);
        file.insert(file.end(), page.begin(), page.begin() + static_cast<std::ptrdiff_t>(c.kept));
        ReaderHarness harness(Version(), file);
        uint64_t owner = 0;
        EXPECT_EQ(harness.Reader().IsDataPage(ps, owner), c.accepted) << c.kept;
    }
}

// ---- table-definition pages ----------------------------------------------------------------

TEST_P(PageTests, DefinitionPageIsAcceptedWithItsTableType)
{
    JetTableDefWriter writer = Definition();
    EXPECT_EQ(TableDefType(FirstPage(writer)), 'N');
    writer.tableType = 'S';
    EXPECT_EQ(TableDefType(FirstPage(writer)), 'S');
    // Page type 8 is accepted like the definition type and keeps the table type 'S'.
    writer.pageType = 8; // a deleted table's definition is judged alike
    EXPECT_EQ(TableDefType(FirstPage(writer)), 'S');
}

TEST_P(PageTests, DefinitionHeaderRejections)
{
    struct Case {
        const char *what;
        std::function<void(JetTableDefWriter &)> damage;
    };
    // The length field must be at least the definition header size. The logical-index count may
    // not exceed the records one page body holds, computed as (pageSize - 8) / record size.
    const uint32_t minLength = Layout().definitionHeaderSize;
    // As many logical-index records as one page body holds (146 in Jet 4, 102 in Jet 3).
    const uint32_t mostLogical = (Layout().pageSize - 8) / Layout().logicalIndexRecordSize;
    // Column counts are checked both against the maximum (3 columns with a maximum of 2 fails) and
    // against the absolute bound (256 fails even with a maximum of 300).
    const Case cases[] = {
        {"page type 1", [](JetTableDefWriter &w) { w.pageType = 1; }},
        {"page type 3", [](JetTableDefWriter &w) { w.pageType = 3; }},
        {"length field below the header size", [&](JetTableDefWriter &w) { w.lengthField = minLength - 1; }},
        {"table type 'X'", [](JetTableDefWriter &w) { w.tableType = 'X'; }},
        {"table type 's'", [](JetTableDefWriter &w) { w.tableType = 's'; }},
        {"maximum column count 0", [](JetTableDefWriter &w) { w.maxColumnCount = 0; }},
        {"column count 0", [](JetTableDefWriter &w) { w.columnCount = 0; }},
        {"column count above the maximum", [](JetTableDefWriter &w) { w.maxColumnCount = 2; }},
        {"column count 256", [](JetTableDefWriter &w) { w.columnCount = 256; w.maxColumnCount = 300; }},
        {"variable count above the maximum", [](JetTableDefWriter &w) { w.varColumnCount = 4; }},
        {"logical index count above a page's records", [&](JetTableDefWriter &w) { w.logicalIndexCount = mostLogical + 1; }},
        {"real index count 256", [](JetTableDefWriter &w) { w.realIndexCount = 256; }},
        {"logical index count 2^32-1", [](JetTableDefWriter &w) { w.logicalIndexCount = 0xFFFFFFFF; }},
    };
    for (const Case &c : cases) {
        JetTableDefWriter writer = Definition();
        c.damage(writer);
        EXPECT_EQ(TableDefType(FirstPage(writer)), 0) << c.what;
    }
    // Every limit reached exactly at once — length equal to the header size, the most logical
    // records, no real indexes — is still accepted.
    JetTableDefWriter atLimit = Definition();
    atLimit.lengthField = minLength;
    atLimit.logicalIndexCount = mostLogical;
    atLimit.realIndexCount = 0;
    EXPECT_EQ(TableDefType(FirstPage(atLimit)), 'N') << "counts at their limits";
}

TEST_P(PageTests, ColumnRecordRejections)
{
    struct Case {
        const char *what;
        std::function<void(std::vector<JetColumnDef> &)> change;
        uint8_t expected;
    };
    // Types 0, 13, 14 and 24 are rejected, while 15 and 23 pass. Fixed columns may touch but not
    // share bytes: Amount at offset 3 crosses Id's bytes 0-3, and at offset 4 it does not.
    // Booleans, length-0 columns and variable columns occupy no fixed bytes. Two variable columns
    // must not share a variable index.
    const Case cases[] = {
        {"type 0", [](auto &c) { c[1].type = 0; }, 0},
        {"type 13", [](auto &c) { c[1].type = 13; }, 0},
        {"type 14", [](auto &c) { c[1].type = 14; }, 0},
        {"type 24", [](auto &c) { c[1].type = 24; }, 0},
        {"types 15 and 23", [](auto &c) { c[1].type = 15; c[2].type = 23; }, 'N'},
        {"repeated column number", [](auto &c) { c[2].number = 1; }, 0},
        {"overlapping fixed columns", [](auto &c) { c[1].fixedOffset = 3; }, 0},
        {"adjacent fixed columns", [](auto &c) { c[1].fixedOffset = 4; }, 'N'},
        {"overlapping fixed Boolean", [](auto &c) { c[1].type = 1; c[1].fixedOffset = 0; c[1].length = 1; }, 'N'},
        {"overlapping fixed column of length 0", [](auto &c) { c[1].fixedOffset = 0; c[1].length = 0; }, 'N'},
        {"two variable columns, one index", [](auto &c) { c[1].flags = 0; c[1].varIndex = 0; }, 0},
        {"two variable columns, two indexes", [](auto &c) { c[1].flags = 0; c[1].varIndex = 1; }, 'N'},
        {"a variable column at a fixed column's offset", [](auto &c) { c[2].fixedOffset = 0; c[2].length = 4; }, 'N'},
    };
    for (const Case &c : cases) {
        JetTableDefWriter writer = Definition();
        c.change(writer.columns);
        EXPECT_EQ(TableDefType(FirstPage(writer)), c.expected) << c.what;
    }
}

TEST_P(PageTests, OnlyTheColumnRecordsOfTheFirstPageAreChecked)
{
    JetTableDefWriter writer(Version());
    for (uint16_t i = 0; i < 255; ++i)
        writer.columns.push_back({4, i, 0, 0x01, static_cast<uint16_t>(4 * i), 4, testsupport::Numbered("c", i)});
    // onFirstPage counts the column records that lie whole on the first page after its 8-byte
    // header. Breaking the first record past that point changes nothing, while breaking the last
    // whole one rejects the page.
    const std::size_t onFirstPage = (Layout().pageSize - 8 - writer.ColumnRecordOffset(0)) / Layout().columnRecordSize;
    ASSERT_LT(onFirstPage, 255u);
    EXPECT_EQ(TableDefType(FirstPage(writer)), 'N');

    writer.columns[onFirstPage].type = 0; // the first record that does not lie whole on the page
    EXPECT_EQ(TableDefType(FirstPage(writer)), 'N');
    writer.columns[onFirstPage - 1].type = 0; // the last one that does
    EXPECT_EQ(TableDefType(FirstPage(writer)), 0);
}

TEST_P(PageTests, ManyRealIndexesLeaveOnlyTheHeader)
{
    // R real-index entries push the column records towards the end of the first page. Only
    // Jet 3, whose 8-byte entries can fill its 2048-byte page, is left with no whole record
    // (R = 249, 250) or none at all (R >= 251): such a page is accepted on its header alone.
    // The page holds zeros where records would be, and a record of type 0 rejects the page.
    struct Case {
        uint32_t realIndexes;
        uint8_t jet3;
        uint8_t jet4;
    };
    const Case cases[] = {{248, 0, 0}, {249, 'N', 0}, {250, 'N', 0}, {251, 'N', 0}, {255, 'N', 0}};
    for (const Case &c : cases) {
        JetTableDefWriter writer(Version());
        writer.columnCount = 255;
        writer.maxColumnCount = 255;
        writer.realIndexCount = c.realIndexes;
        // The expected type depends on the format: Jet 4 rejects every count here, and Jet 3
        // accepts from 249 on.
        EXPECT_EQ(TableDefType(FirstPage(writer)), Version() == JetVersion::kJet3 ? c.jet3 : c.jet4) << c.realIndexes;
    }
}

TEST_P(PageTests, DefinitionCutByTheEndOfTheFile)
{
    const std::vector<uint8_t> page = FirstPage(Definition());
    const std::size_t header = 8 + Layout().definitionHeaderSize;
    const std::size_t records = RecordOnPage(3);
    struct Case {
        std::size_t kept;
        uint8_t expected;
    };
    // A page cut anywhere before the end of its third column record is rejected, even with a
    // complete header; a page cut exactly at that end is accepted.
    const Case cases[] = {{7, 0}, {header - 1, 0}, {header, 0}, {records - 1, 0}, {records, 'N'}};
    for (const Case &c : cases) {
        std::vector<uint8_t> file(Layout().pageSize, 0);
        file.insert(file.end(), page.begin(), page.begin() + static_cast<std::ptrdiff_t>(c.kept));
        ReaderHarness harness(Version(), file);
        EXPECT_EQ(harness.Reader().IsTableDefPage(Layout().pageSize), c.expected) << c.kept;
    }
}

TEST_P(PageTests, OffsetsBeyondTheEndOfTheFile)
{
    // The file is a single page, so offset pageSize is already past its end. The offsets 2^40 and
    // 2^63 - 1 are also rejected by both tests rather than read.
    ReaderHarness harness(Version(), MakeDataPage(Version(), 1, {100}));
    uint64_t owner = 0;
    for (const uint64_t offset : {uint64_t{Layout().pageSize}, uint64_t{1} << 40, ~uint64_t{0} >> 1}) {
        EXPECT_FALSE(harness.Reader().IsDataPage(offset, owner));
        EXPECT_EQ(harness.Reader().IsTableDefPage(offset), 0);
    }
}

TEST_P(PageTests, PageOffsetIsPageNumberTimesPageSize)
{
    ReaderHarness harness(Version(), {});
    EXPECT_EQ(harness.Reader().PageOffset(0), 0u);
    EXPECT_EQ(harness.Reader().PageOffset(2), 2u * Layout().pageSize);
    // PageOffset works in 64 bits: page 0xFFFFFFFF times the page size exceeds 32 bits.
    EXPECT_EQ(harness.Reader().PageOffset(0xFFFFFFFFull), 0xFFFFFFFFull * Layout().pageSize);
}

INSTANTIATE_TEST_SUITE_P(Formats, PageTests, kBothVersions, VersionParamName);

} // namespace
