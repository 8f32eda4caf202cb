// Every value kind as a row cell: the bytes a column holds and the text of its cell.
#include "RowTestHarness.h"

#include <gtest/gtest.h>

using namespace mdb;
using namespace rowtest;

namespace {

struct ValueCase {
    const char *what;
    uint16_t type;
    bool fixed;
    uint16_t length; // the column's length (Jet 4 Text: characters)
    Bytes bytes;
    std::string expected;
};

// The cell of a one-column row holding bytes.
std::string CellOf(JetVersion version, const ValueCase &c)
{
    CTableSchema schema;
    if (c.fixed)
        schema.m_columns.push_back(FixedColumn("V", c.type, 0, 0, c.length));
    else
        schema.m_columns.push_back(VarColumn("V", c.type, 0, 0, c.length));
    JetRowWriter writer(version, 1);
    if (c.fixed)
        writer.Fixed(0, c.bytes);
    else
        writer.Var(c.bytes);
    writer.Bit(0);
    Harness harness(version, {});
    EXPECT_TRUE(harness.Reader().DecodeRow(schema, writer.Build(), nullptr)) << c.what;
    const std::vector<std::string> cells = harness.Cells();
    EXPECT_EQ(cells.size(), 1u) << c.what;
    return cells.empty() ? std::string("<none>") : cells[0];
}

Bytes Guid()
{
    return {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
}

void Check(JetVersion version, const std::vector<ValueCase> &cases)
{
    for (const ValueCase &c : cases)
        EXPECT_EQ(CellOf(version, c), c.expected) << testsupport::VersionName(version) << ": " << c.what;
}

class RowValue : public testing::TestWithParam<JetVersion> {};

} // namespace

TEST_P(RowValue, FixedKindsAndTheirTexts)
{
    Check(GetParam(), {
        {"Byte", jettype::kByte, true, 1, {0xFF}, "255"},
        {"Integer", jettype::kInteger, true, 2, {0xFE, 0xFF}, "-2"},
        {"Long", jettype::kLong, true, 4, U32Bytes(0xFFFFFFFFu), "-1"},
        {"Long of two bytes", jettype::kLong, true, 4, {0x00, 0x80}, "32768"},
        {"Currency", jettype::kCurrency, true, 8, testsupport::U64Bytes(15000), "1.5"},
        {"Currency negative", jettype::kCurrency, true, 8, testsupport::U64Bytes(static_cast<uint64_t>(-12345678)),
         "-1234.5678"},
        {"Single", jettype::kSingle, true, 4, testsupport::FloatBytes(1.5f), "1.5"},
        {"Double", jettype::kDouble, true, 8, testsupport::DoubleBytes(3.14159), "3.14159"},
        {"Date and time", jettype::kDateTime, true, 8, testsupport::DoubleBytes(36526.5), "01/01/2000 12:00:00"},
        {"Date at midnight", jettype::kDateTime, true, 8, testsupport::DoubleBytes(36526.0), "01/01/2000"},
        {"Time alone", jettype::kDateTime, true, 8, testsupport::DoubleBytes(0.25), "06:00:00"},
        {"GUID", jettype::kGuid, true, 16, Guid(), "{12345678-9ABC-DEF0-0123-456789ABCDEF}"},
        {"GUID cut short", jettype::kGuid, true, 16, {0x01, 0x02}, "{00000201-0000-0000-0000-000000000000}"},
        {"type 17: an empty value", 17, true, 8, {1, 2, 3, 4, 5, 6, 7, 8}, ""},
        {"type 23: an empty value", 23, true, 8, {1, 2, 3, 4, 5, 6, 7, 8}, ""},
        {"type 13: no value", 13, true, 4, {1, 2, 3, 4}, ""},
        {"type 0: no value", 0, true, 4, {1, 2, 3, 4}, ""},
    });
}

TEST_P(RowValue, BinaryAndOleObjects)
{
    Check(GetParam(), {
        {"Binary as UTF-16 characters", jettype::kBinary, false, 255, {'h', 0, 'i', 0}, "hi"},
        {"Binary cut to its length", jettype::kBinary, false, 2, {'h', 0, 'i', 0}, "h"},
        {"Binary up to a zero character", jettype::kBinary, false, 255, {'a', 0, 0, 0, 'b', 0}, "a"},
        {"OLE object with a value", jettype::kOleObject, false, 0,
         testsupport::LongValueReference(3, 0x80000000u, 0, {1, 2, 3}), "OLE Data"},
        {"OLE object whose reference is short", jettype::kOleObject, false, 0, {1, 2, 3}, "OLE Data"},
        {"OLE object pointing nowhere", jettype::kOleObject, false, 0,
         testsupport::LongValueReference(3, 0x40000000u, 0x12345601u), "OLE Data"},
        {"Memo inline", jettype::kMemo, false, 0,
         testsupport::LongValueReference(static_cast<uint32_t>(StoredText(GetParam(), "memo").size()), 0x80000000u, 0,
                                         StoredText(GetParam(), "memo")),
         "memo"},
    });
}

TEST(RowValueJet4, TextForms)
{
    Check(JetVersion::kJet4, {
        {"UTF-16", jettype::kText, false, 50, Utf16Le(u"Gr\u00fc\u00dfe \u20ac"), "Gr\u00fc\u00dfe \u20ac"},
        {"one byte is one character", jettype::kText, false, 50, {'Z'}, "Z"},
        {"one zero byte", jettype::kText, false, 50, {0}, ""},
        {"after FF FE one byte per character", jettype::kText, false, 50, {0xFF, 0xFE, 'h', 'i', 0xE9}, "hi\u00e9"},
        {"one-byte form ends at a zero", jettype::kText, false, 50, {0xFF, 0xFE, 'h', 0, 'x'}, "h"},
        {"one-byte form cut to the length", jettype::kText, false, 2, {0xFF, 0xFE, 'a', 'b', 'c'}, "ab"},
        {"odd size drops the last byte", jettype::kText, false, 50, {'a', 0, 'b', 0, 'c'}, "ab"},
        {"zero character ends the text", jettype::kText, false, 50, {'a', 0, 0, 0, 'b', 0}, "a"},
        {"cut to the length in characters", jettype::kText, false, 3, Utf16Le(u"abcdef"), "abc"},
        {"length 0 cuts nothing", jettype::kText, false, 0, Utf16Le(u"abcdef"), "abcdef"},
        {"surrogate pair", jettype::kText, false, 50, Utf16Le(u"\U0001F600"), "\U0001F600"},
    });
}

TEST(RowValueJet3, TextForms)
{
    Check(JetVersion::kJet3, {
        {"Windows-1252", jettype::kText, false, 50, {'c', 'a', 'f', 0xE9, ' ', 0x80}, "caf\u00e9 \u20ac"},
        {"cut to the length in bytes", jettype::kText, false, 3, Ascii("abcdef"), "abc"},
        {"length 0 cuts nothing", jettype::kText, false, 0, Ascii("abcdef"), "abcdef"},
        {"zero byte ends the text", jettype::kText, false, 50, {'a', 0, 'b'}, "a"},
        {"FF FE has no meaning", jettype::kText, false, 50, {0xFF, 0xFE, 'a'}, "\u00ff\u00fea"},
    });
}

INSTANTIATE_TEST_SUITE_P(BothFormats, RowValue, kBothVersions, VersionName);
