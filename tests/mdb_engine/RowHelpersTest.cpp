// The null bitmap, the cutting of a column's bytes, the column order and the Jet 3
// variable-offset table with its jump bytes.
#include "Jet3RowLayout.h"
#include "NumberedName.h"
#include "RowHelpers.h"
#include "RowTestHarness.h"

#include <gtest/gtest.h>

using namespace mdb;
using namespace rowtest;

// The bitmap 0x05, 0x80 sets bits 0 and 2 of byte 0 and the top bit of byte 1. Bit n is read from
// byte n / 8 at bit n % 8, counted from the least significant end, so bit 15 is byte 1, bit 7,
// which gives 1.
TEST(RowHelpers, TestNullBitReadsLeastSignificantFirstAndClearPastTheEnd)
{
    const uint8_t bitmap[] = {0x05, 0x80};
    struct Case {
        uint32_t bit;
        int expected;
    };
    // Bit 16 and bit 0xFFFFFFFF lie past the two bytes given as the length, so they read as clear
    // rather than reading outside the array.
    const Case cases[] = {{0, 1}, {1, 0}, {2, 1}, {7, 0}, {8, 0}, {15, 1}, {16, 0}, {0xFFFFFFFFu, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(TestNullBit(bitmap, 2, c.bit), c.expected) << c.bit;
    EXPECT_EQ(TestNullBit(bitmap, 1, 15), 0); // the bitmap ends before byte 1
    // With a length of zero even bit 0, which is set in the array, reads as clear.
    EXPECT_EQ(TestNullBit(bitmap, 0, 0), 0);
}

TEST(RowHelpers, ExtractBytesCutsToTheSource)
{
    const uint8_t source[] = {1, 2, 3, 4, 5};
    struct Case {
        uint32_t position;
        uint32_t length;
        Bytes expected;
    };
    // The length is cut to what remains of the 5-byte source: position 3 with length 10 gives the
    // 2 bytes 4 and 5. Position 5 or beyond gives nothing. A length of 0xFFFFFFFF from position 0
    // still yields the whole source.
    const Case cases[] = {
        {0, 5, {1, 2, 3, 4, 5}}, {1, 2, {2, 3}},   {3, 10, {4, 5}},
        {4, 1, {5}},             {5, 1, {}},       {2, 0, {}},
        {0xFFFFFFFFu, 4, {}},    {0, 0xFFFFFFFFu, {1, 2, 3, 4, 5}},
    };
    for (const Case &c : cases) {
        Bytes out = {9, 9, 9}; // emptied first
        // The returned count equals the size of the output, and the output holds only the cut
        // bytes.
        EXPECT_EQ(ExtractBytes(source, 5, c.position, c.length, out), c.expected.size());
        EXPECT_EQ(out, c.expected) << c.position << " " << c.length;
    }
}

TEST(RowHelpers, ColumnsCompareAsUnsigned16BitNumbers)
{
    CJetColumn low;
    low.m_number = 1;
    CJetColumn high;
    high.m_number = 0xFFFF;
    // The numbers compare as unsigned 16-bit values, so 0xFFFF counts as 65535 and 1 - 65535 =
    // -65534. Read as signed, 0xFFFF would be -1 and sort first.
    EXPECT_EQ(CompareColumnNumbers(&low, &high), 1 - 65535);
    EXPECT_EQ(CompareColumnNumbers(&high, &low), 65534);
    EXPECT_EQ(CompareColumnNumbers(&low, &low), 0);

    ColumnList columns;
    // Column names are c1 to c5 in list order, so the expected order below can be read back to the
    // numbers 3, 1, 0xFFFF, 2, 1.
    for (uint16_t number : std::initializer_list<uint16_t>{3, 1, 0xFFFF, 2, 1}) {
        columns.push_back(std::make_unique<CJetColumn>());
        columns.back()->m_number = number;
        columns.back()->m_name = testsupport::Numbered("c", columns.size());
    }
    SortColumnsByNumber(columns);
    std::vector<std::string> order;
    for (const auto &column : columns)
        order.push_back(column->m_name);
    // Number 1 gives c2 and c5, number 2 gives c4, number 3 gives c1, and 0xFFFF comes last as c3.
    // Here the two columns numbered 1 keep their list order.
    EXPECT_EQ(order, (std::vector<std::string>{"c2", "c5", "c4", "c1", "c3"}));
}

namespace {

struct ParsedTable {
    bool ok = false;
    uint32_t jumpCount = 0;
    uint16_t varCount = 0;
    // When parsing succeeds, offsets holds varCount + 1 values: one start per variable column,
    // then the end of the data.
    std::vector<uint32_t> offsets; // full offsets of entries 0..vc
};

// Parses a Jet 3 row built by the writer: the area between byte 0 and the null bitmap.
ParsedTable Parse(const Bytes &row, std::size_t bitmapLength)
{
    ParsedTable parsed;
    const uint8_t *jumps = nullptr;
    const uint8_t *table = nullptr;
    // The area passed starts after byte 0 and stops before the null bitmap, so its length is the
    // row size less 1 and less bitmapLength.
    parsed.ok = ParseJet3VarOffsets(row.data() + 1, static_cast<uint32_t>(row.size() - 1 - bitmapLength), jumps,
                                    parsed.jumpCount, table, parsed.varCount);
    if (parsed.ok)
        for (uint32_t i = 0; i <= parsed.varCount; ++i)
            parsed.offsets.push_back(Jet3FullOffset(table[parsed.varCount - i], jumps, parsed.jumpCount, i));
    return parsed;
}

} // namespace

TEST(Jet3VarOffsets, JumpBytesAreFoundByTrial)
{
    struct Case {
        const char *what;
        std::vector<std::size_t> varSizes;
        uint32_t expectedJumps;
    };
    // The expected jump count follows how many 256-byte boundaries the variable data crosses. A
    // single column that spans two boundaries still needs two jumps.
    const Case cases[] = {
        {"short row", {3, 4}, 0},
        {"EOD just below 256", {100, 150}, 0},
        {"second column starts past 256", {300, 5}, 1},
        {"EOD past 512", {200, 200, 200}, 2},
        {"one column spans two boundaries", {10, 600, 1}, 2},
    };
    for (const Case &c : cases) {
        testsupport::JetRowWriter writer(JetVersion::kJet3, 4);
        writer.Fixed(0, {1, 2});
        for (std::size_t i = 0; i < c.varSizes.size(); ++i)
            writer.Var(Bytes(c.varSizes[i], static_cast<uint8_t>('a' + i)));
        const Bytes row = writer.Build();
        // Four columns fit their null bits in one bitmap byte.
        const ParsedTable parsed = Parse(row, 1);
        ASSERT_TRUE(parsed.ok) << c.what;
        EXPECT_EQ(parsed.jumpCount, c.expectedJumps) << c.what;
        EXPECT_EQ(parsed.varCount, c.varSizes.size()) << c.what;
        for (std::size_t i = 0; i <= c.varSizes.size(); ++i)
            EXPECT_EQ(parsed.offsets[i], writer.VarOffset(i)) << c.what << " entry " << i;
    }
}

TEST(Jet3VarOffsets, DummyJumpByteAboveEveryIndexCountsForNothing)
{
    // A jump byte whose value is above vc counts in the trial but raises no offset.
    testsupport::JetRowWriter writer(JetVersion::kJet3, 3);
    writer.Var(Ascii("abc")).Var(Ascii("de")).JumpBytes({200});
    const ParsedTable parsed = Parse(writer.Build(), 1);
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.jumpCount, 1u);
    // Data starts at 1, "abc" ends at 4 and "de" at 6. The jump byte of 200 lies above varCount 2,
    // so it raises none of these offsets.
    EXPECT_EQ(parsed.offsets, (std::vector<uint32_t>{1, 4, 6}));
}

TEST(Jet3VarOffsets, RowsThatNeverAddUpFail)
{
    testsupport::JetRowWriter writer(JetVersion::kJet3, 2);
    writer.Var(Ascii("abc"));
    Bytes row = writer.Build();
    const auto parts = writer.Layout();
    const uint8_t *jumps = nullptr;
    const uint8_t *table = nullptr;
    uint32_t jumpCount = 0;
    uint16_t varCount = 0;

    // Each failing case changes one byte of a copy. The length passed leaves out byte 0 and the
    // one bitmap byte.
    Bytes wrongEod = row;
    wrongEod[parts.tableStart] = 3; // EOD no longer where the table starts
    EXPECT_FALSE(ParseJet3VarOffsets(wrongEod.data() + 1, static_cast<uint32_t>(row.size() - 2), jumps, jumpCount,
                                     table, varCount));
    Bytes zeroCount = row;
    zeroCount[parts.varCountAt] = 0;
    EXPECT_FALSE(ParseJet3VarOffsets(zeroCount.data() + 1, static_cast<uint32_t>(row.size() - 2), jumps, jumpCount,
                                     table, varCount));
    Bytes hugeCount = row;
    hugeCount[parts.varCountAt] = 250; // the table would not fit
    EXPECT_FALSE(ParseJet3VarOffsets(hugeCount.data() + 1, static_cast<uint32_t>(row.size() - 2), jumps, jumpCount,
                                     table, varCount));
    // An empty area and a null pointer both fail before any byte is read.
    EXPECT_FALSE(ParseJet3VarOffsets(row.data() + 1, 0, jumps, jumpCount, table, varCount));
    EXPECT_FALSE(ParseJet3VarOffsets(nullptr, 5, jumps, jumpCount, table, varCount));
}
