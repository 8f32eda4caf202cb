// Jet 4 rows whose variable data ends before their offset table: Access leaves such rows with
// unused bytes between the data (its end-of-data entry, EOD) and the table. They fit their
// table's definition, so orphan pages holding them are still matched to it.
#include "JetTableDefWriter.h"
#include "RowTestHarness.h"

#include <gtest/gtest.h>

using namespace mdb;
using namespace rowtest;

namespace {

// Id (Long, fixed at 0), Name (Text, variable 0), Note (Text, variable 1).
void Schema(CTableSchema &schema)
{
    schema.m_columns.push_back(FixedColumn("Id", jettype::kLong, 0, 0, 4));
    schema.m_columns.push_back(VarColumn("Name", jettype::kText, 1, 0, 50));
    schema.m_columns.push_back(VarColumn("Note", jettype::kText, 2, 1, 50));
}

JetRowWriter Row(uint32_t id, const std::u16string &name, const std::u16string &note)
{
    JetRowWriter writer(JetVersion::kJet4, 3);
    writer.Fixed(0, U32Bytes(id)).Var(Utf16Le(name)).Var(Utf16Le(note)).Bit(0).Bit(1).Bit(2);
    return writer;
}

// The row with gap bytes inserted right before its offset table: the entries keep their values,
// so EOD now lies gap bytes below the table.
Bytes WithGapBeforeTable(const JetRowWriter &writer, std::size_t gap)
{
    Bytes row = writer.Build();
    row.insert(row.begin() + static_cast<std::ptrdiff_t>(writer.Layout().tableStart), gap, uint8_t{0});
    return row;
}

} // namespace

TEST(RowOffsetTableGap, RowsFitWhenTheirDataEndsAtOrBeforeTheTable)
{
    CTableSchema schema;
    Schema(schema);
    const JetRowWriter writer = Row(7, u"abc", u"de");
    const auto parts = writer.Layout();
    struct Case {
        const char *what;
        Bytes row;
        bool fits;
    };
    Bytes eodAboveTable = writer.Build();
    testsupport::PutU16(eodAboveTable, parts.tableStart, static_cast<uint16_t>(parts.tableStart + 2));
    Bytes eodBelowFirstStart = writer.Build();
    testsupport::PutU16(eodBelowFirstStart, parts.tableStart, static_cast<uint16_t>(parts.varDataStart - 1));
    const Case cases[] = {
        {"EOD at the table", writer.Build(), true},
        {"two unused bytes before the table", WithGapBeforeTable(writer, 2), true},
        {"many unused bytes before the table", WithGapBeforeTable(writer, 40), true},
        {"EOD above the table", eodAboveTable, false},
        {"EOD below the start of the variable data", eodBelowFirstStart, false},
    };
    Harness harness(JetVersion::kJet4, {});
    for (const Case &c : cases)
        EXPECT_EQ(harness.Reader().RowFitsSchema(schema, c.row), c.fits) << c.what;

    // The gap changes nothing in the decoded values.
    ASSERT_TRUE(harness.Reader().DecodeRow(schema, WithGapBeforeTable(writer, 2), nullptr));
    EXPECT_EQ(harness.Cells(), (std::vector<std::string>{"7", "abc", "de"}));
}

// The table's data pages, off the page grid (the owner field no longer leads to the definition),
// are matched to the definition by their rows, the row with the gap included.
TEST(RowOffsetTableGap, OrphanPagesWithSuchARowAreMatchedToTheirDefinition)
{
    testsupport::JetTableDefWriter definition(JetVersion::kJet4);
    definition.columns = {{4, 0, 0, 0x01, 0, 4, "Id"}, {10, 1, 0, 0x00, 0, 100, "Name"}, {10, 2, 1, 0x00, 0, 100, "Note"}};
    testsupport::JetDataPageWriter page(JetVersion::kJet4, 3);
    page.AddRow(WithGapBeforeTable(Row(1, u"first", u"x"), 2));
    page.AddRow(Row(2, u"second", u"y").Build());

    JetFileImage image(JetVersion::kJet4);
    definition.PlaceIn(image, {3});
    image.SetPage(4, page.Build());
    image.Insert(0, Bytes(100, 0)); // every page 100 bytes off the grid

    Harness harness(JetVersion::kJet4, image.Bytes());
    harness.Reader().ScanPages(0, 3);
    const uint32_t recovered = harness.Engine().MatchOrphanPages(
        harness.Reader(), mdb::OrphanMatchLimits::ForFile(image.Bytes().size(), image.PageSize()));
    EXPECT_EQ(recovered, 3u); // the table and both rows
    EXPECT_EQ(harness.Cells(), (std::vector<std::string>{"Id", "Name", "Note", "\r\n", "1", "first", "x", "2", "second", "y"}));
}
