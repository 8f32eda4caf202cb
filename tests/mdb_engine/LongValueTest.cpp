// Long values: inline data, one row, chains of rows, and the damage a chain can carry.
#include "RowTestHarness.h"

#include <gtest/gtest.h>

using namespace mdb;
using namespace rowtest;
using testsupport::ChainRow;
using testsupport::LongValuePointer;
using testsupport::LongValueReference;

namespace {

constexpr uint32_t kInline = 0x80000000u;
constexpr uint32_t kOneRow = 0x40000000u;
constexpr uint32_t kChain = 0;

class LongValue : public testing::TestWithParam<JetVersion> {
protected:
    JetVersion Version() const { return GetParam(); }

    // Long-value pages 2 and 3, page 4 whose row count is not accepted. Page 2:
    //   row 0  chain "alpha" -> page 3 row 0     row 1  one row "single"
    //   row 2  chain of 4 bytes -> page 3 row 1  row 3  chain "loop" -> page 2 row 4
    //   row 4  chain "back" -> page 2 row 3      row 5  chain "self" -> itself
    //   row 6  chain "far" -> page 9000 row 0    row 7  chain "x" -> page 4 row 0
    //   row 8  deleted one row "gone"
    // Page 3: row 0 chain "beta" -> page 3 row 2, row 1 chain "after4" (end),
    //   row 2 chain "gamma" (end).
    Bytes File() const
    {
        JetDataPageWriter page2(Version());
        page2.LongValueOwner();
        page2.AddRow(ChainRow(LongValuePointer(3, 0), Ascii("alpha")));
        page2.AddRow(Ascii("single"));
        page2.AddRow(ChainRow(LongValuePointer(3, 1), {}));
        page2.AddRow(ChainRow(LongValuePointer(2, 4), Ascii("loop")));
        page2.AddRow(ChainRow(LongValuePointer(2, 3), Ascii("back")));
        page2.AddRow(ChainRow(LongValuePointer(2, 5), Ascii("self")));
        page2.AddRow(ChainRow(LongValuePointer(9000, 0), Ascii("far")));
        page2.AddRow(ChainRow(LongValuePointer(4, 0), Ascii("x")));
        page2.AddRow(Ascii("gone"), kRowDeletedFlag);
        JetDataPageWriter page3(Version());
        page3.LongValueOwner();
        page3.AddRow(ChainRow(LongValuePointer(3, 2), Ascii("beta")));
        page3.AddRow(ChainRow(0, Ascii("after4")));
        page3.AddRow(ChainRow(0, Ascii("gamma")));
        JetDataPageWriter page4(Version());
        page4.AddRow(ChainRow(0, Ascii("never")));
        Bytes bad = page4.Build();
        testsupport::PutU16(bad, testsupport::LayoutOf(Version()).rowCountOffset, 0);

        JetFileImage image(Version());
        image.SetPage(0, Bytes(PageSizeOf(Version()), 0));
        image.SetPage(1, Bytes(PageSizeOf(Version()), 0));
        image.SetPage(2, page2.Build());
        image.SetPage(3, page3.Build());
        image.SetPage(4, bad);
        return image.Bytes();
    }

    std::string Assemble(const Bytes &reference)
    {
        Harness harness(Version(), File());
        const Bytes value = harness.Reader().AssembleLongValue(reference);
        return std::string(value.begin(), value.end());
    }
};

} // namespace

TEST_P(LongValue, InlineForm)
{
    EXPECT_EQ(Assemble(LongValueReference(3, kInline, 0, Ascii("abc"))), "abc");
    EXPECT_EQ(Assemble(LongValueReference(3, kInline | kOneRow, 0, Ascii("abc"))), "abc"); // both bits: inline
    EXPECT_EQ(Assemble(LongValueReference(2, kInline, 0, Ascii("abc"))), "ab");             // cut to L
    EXPECT_EQ(Assemble(LongValueReference(9, kInline, 0, Ascii("abc"))), "abc");            // L above: all found
    EXPECT_EQ(Assemble(LongValueReference(0, kInline, 0, Ascii("abc"))), "");
    EXPECT_EQ(Assemble(LongValueReference(5, kInline, 0)), "");
    EXPECT_EQ(Assemble(Bytes(11, 0x80)), ""); // shorter than a reference
}

TEST_P(LongValue, OneRowForm)
{
    EXPECT_EQ(Assemble(LongValueReference(6, kOneRow, LongValuePointer(2, 1))), "single");
    EXPECT_EQ(Assemble(LongValueReference(3, kOneRow, LongValuePointer(2, 1))), "sin");
    EXPECT_EQ(Assemble(LongValueReference(100, kOneRow, LongValuePointer(2, 8))), "gone"); // deleted: read all the same
    EXPECT_EQ(Assemble(LongValueReference(6, kOneRow, 0)), "");
    EXPECT_EQ(Assemble(LongValueReference(6, kOneRow, LongValuePointer(2, 99))), "");  // index not below n
    EXPECT_EQ(Assemble(LongValueReference(6, kOneRow, LongValuePointer(4, 0))), "");   // row count 0
    EXPECT_EQ(Assemble(LongValueReference(6, kOneRow, LongValuePointer(0xFFFFFF, 0))), ""); // past the end
}

TEST_P(LongValue, ChainForm)
{
    EXPECT_EQ(Assemble(LongValueReference(14, kChain, LongValuePointer(2, 0))), "alphabetagamma");
    EXPECT_EQ(Assemble(LongValueReference(7, kChain, LongValuePointer(2, 0))), "alphabe");
    EXPECT_EQ(Assemble(LongValueReference(1000, kChain, LongValuePointer(2, 0))), "alphabetagamma");
    // A row of exactly 4 bytes adds nothing and continues.
    EXPECT_EQ(Assemble(LongValueReference(6, kChain, LongValuePointer(2, 2))), "after4");
    // The chain ends at a row that cannot be read, with what was gathered.
    EXPECT_EQ(Assemble(LongValueReference(100, kChain, LongValuePointer(2, 6))), "far");
    EXPECT_EQ(Assemble(LongValueReference(100, kChain, LongValuePointer(2, 7))), "x");
    EXPECT_EQ(Assemble(LongValueReference(100, kChain, LongValuePointer(77, 0))), "");
    EXPECT_EQ(Assemble(LongValueReference(100, kChain, 0)), "");
}

TEST_P(LongValue, ChainsThatLeadBackToTheirOwnRowsEnd)
{
    // 3 -> 4 -> 3 -> ...: each row is read once.
    EXPECT_EQ(Assemble(LongValueReference(1000, kChain, LongValuePointer(2, 3))), "loopback");
    EXPECT_EQ(Assemble(LongValueReference(0x3FFFFFFF, kChain, LongValuePointer(2, 5))), "self");
    EXPECT_EQ(Assemble(LongValueReference(6, kChain, LongValuePointer(2, 3))), "loopba");
}

TEST_P(LongValue, LengthLargerThanTheFileGivesTheDataFound)
{
    EXPECT_EQ(Assemble(LongValueReference(0x3FFFFFFF, kChain, LongValuePointer(2, 0))), "alphabetagamma");
    EXPECT_EQ(Assemble(LongValueReference(0x3FFFFFFF, kOneRow, LongValuePointer(2, 1))), "single");
    EXPECT_EQ(Assemble(LongValueReference(0x3FFFFFFF, kInline, 0, Ascii("abc"))), "abc");
}

TEST_P(LongValue, RowIndex255IsAddressable)
{
    JetDataPageWriter page(Version());
    page.LongValueOwner();
    for (int i = 0; i < 256; ++i)
        page.AddRow({static_cast<uint8_t>(i), static_cast<uint8_t>('A' + i % 26)});
    JetFileImage image(Version());
    image.SetPage(1, page.Build());
    Harness harness(Version(), image.Bytes());
    const Bytes value = harness.Reader().AssembleLongValue(LongValueReference(2, kOneRow, LongValuePointer(1, 255)));
    EXPECT_EQ(value, (Bytes{255, static_cast<uint8_t>('A' + 255 % 26)}));
    Bytes row;
    int deleted = -1;
    EXPECT_EQ(harness.Reader().ReadLongValueRow(LongValuePointer(1, 255), row, deleted), 2u);
    EXPECT_EQ(deleted, 0);
}

TEST_P(LongValue, MemoAndOleCells)
{
    CTableSchema schema;
    schema.m_columns.push_back(VarColumn("Memo", jettype::kMemo, 0, 0, 0));
    schema.m_columns.push_back(VarColumn("Ole", jettype::kOleObject, 1, 1, 0));
    const Bytes text = StoredText(Version(), "chained memo");
    JetDataPageWriter lval(Version());
    lval.LongValueOwner();
    lval.AddRow(ChainRow(LongValuePointer(1, 1), Bytes(text.begin(), text.begin() + 6)));
    lval.AddRow(ChainRow(0, Bytes(text.begin() + 6, text.end())));
    JetFileImage image(Version());
    image.SetPage(1, lval.Build());
    Harness harness(Version(), image.Bytes());

    JetRowWriter row(Version(), 2);
    row.Var(LongValueReference(static_cast<uint32_t>(text.size()), kChain, LongValuePointer(1, 0)));
    row.Var(LongValueReference(0, kChain, LongValuePointer(1, 0))); // an OLE object of length 0
    row.Bit(0).Bit(1);
    ASSERT_TRUE(harness.Reader().DecodeRow(schema, row.Build(), nullptr));
    EXPECT_EQ(harness.Cells(), (std::vector<std::string>{"chained memo", "OLE Data"}));
    EXPECT_EQ(harness.Reader().ReadLongText(LongValueReference(5, kChain, LongValuePointer(1, 0))),
              Version() == JetVersion::kJet4 ? "ch" : "chain"); // Jet 4: an odd byte is dropped
}

TEST(LongValueJet4, MemoAfterFfFeIsOneBytePerCharacter)
{
    Harness harness(JetVersion::kJet4, {});
    // The zero switches to two-byte characters, of which 'x' is only half.
    const Bytes reference = LongValueReference(7, kInline, 0, {0xFF, 0xFE, 'm', 0xE9, 'm', 0, 'x'});
    EXPECT_EQ(harness.Reader().ReadLongText(reference), "m\u00e9m");
}

// A compressed Memo switches between one-byte and two-byte characters at each zero byte, also
// where the rows of its chain part the value inside a two-byte character.
TEST(LongValueJet4, CompressedMemoIsReadWhole)
{
    const Bytes text = testsupport::CompressedJet4Text(u"Dnevni iztr\u017eek \u0160IFRANTI \u010dokolada");
    Harness inlineHarness(JetVersion::kJet4, {});
    const std::string expected = "Dnevni iztr\u017eek \u0160IFRANTI \u010dokolada";
    EXPECT_EQ(inlineHarness.Reader().ReadLongText(LongValueReference(static_cast<uint32_t>(text.size()), kInline, 0, text)),
              expected);

    const std::size_t split = 14; // FF FE "Dnevni iztr" 00 7E | 01: inside the two-byte "ž"
    ASSERT_EQ(text[split], 0x7E);
    JetDataPageWriter lval(JetVersion::kJet4);
    lval.LongValueOwner();
    lval.AddRow(ChainRow(LongValuePointer(1, 1), Bytes(text.begin(), text.begin() + split + 1)));
    lval.AddRow(ChainRow(0, Bytes(text.begin() + split + 1, text.end())));
    JetFileImage image(JetVersion::kJet4);
    image.SetPage(1, lval.Build());
    Harness harness(JetVersion::kJet4, image.Bytes());
    EXPECT_EQ(harness.Reader().ReadLongText(
                  LongValueReference(static_cast<uint32_t>(text.size()), kChain, LongValuePointer(1, 0))),
              expected);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, LongValue, kBothVersions, VersionName);
