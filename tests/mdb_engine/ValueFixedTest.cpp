// Fixed-size column values: the zeroed 16-byte buffer, every type's value, GUID text.
#include "ColumnValue.h"
#include "FixedValue.h"
#include "GuidText.h"
#include "VariantPrinter.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

using mdb::COleVariant;
using mdb::DecodeFixedValue;
using mdb::GuidText;

namespace {

using Bytes = std::vector<uint8_t>;

// Each case is checked twice by DecodesFromZeroedBuffer: once by DecodeFixedValue and once by
// DecodeColumnValue with length 0 and the Jet 4 text form, and both must equal expected.
struct FixedCase {
    const char *name;
    unsigned jetType;
    // Little-endian value bytes, which may be shorter or longer than the type's size: they are
    // read as if placed at the start of a zeroed 16-byte buffer, so missing high bytes count as
    // zero and bytes past the type's size are ignored.
    Bytes bytes;
    COleVariant expected;
};

// Parameterised tests are named by their case.
void PrintTo(const FixedCase &c, std::ostream *out) { *out << c.name; }

// Expected text for GuidRegistryForm: its first eight bytes are zero, so the three little-endian
// groups are all zeros, and bytes 8 to 15 print in order as C000-000000000046.
const std::string kIUnknownGuid = "{00000000-0000-0000-C000-000000000046}";

std::vector<FixedCase> FixedCases()
{
    const int64_t int64Min = std::numeric_limits<int64_t>::min();
    // Worked readings: CurrencyOnePointFive is 0x3A98 = 15000 in units of 1/10000, that is 1.5.
    // SingleShortHasZerosAbove puts 00 00 C0 under a zero top byte, giving the bits 0x00C00000.
    // GuidShortHasZeros reads 01 02 as the first group 00000201. Types 17 and 23 give an Empty
    // variant, which still counts as a value.
    return {
        {"ByteReadsByteZero", 2, {0xFF, 0x01}, COleVariant::FromUI1(255)},
        {"IntegerLittleEndian", 3, {0x34, 0x12}, COleVariant::FromI2(0x1234)},
        {"IntegerNegative", 3, {0x00, 0x80}, COleVariant::FromI2(-32768)},
        {"IntegerOneByteHasZeroAbove", 3, {0xFF}, COleVariant::FromI2(255)},
        {"LongLittleEndian", 4, {0x78, 0x56, 0x34, 0x12}, COleVariant::FromI4(0x12345678)},
        {"LongMinusOne", 4, {0xFF, 0xFF, 0xFF, 0xFF}, COleVariant::FromI4(-1)},
        // A Long cut to two bytes by the end of its row: two zero bytes above them.
        {"LongTwoBytesHasZerosAbove", 4, {0xFF, 0xFF}, COleVariant::FromI4(65535)},
        {"LongReadsOnlyItsFourBytes", 4, {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         COleVariant::FromI4(1)},
        {"CurrencyOnePointFive", 5, {0x98, 0x3A, 0, 0, 0, 0, 0, 0}, COleVariant::FromCurrency(15000)},
        {"CurrencyShortHasZerosAbove", 5, {0x98, 0x3A}, COleVariant::FromCurrency(15000)},
        {"CurrencyMinusOne", 5, Bytes(8, 0xFF), COleVariant::FromCurrency(-1)},
        {"CurrencyMinimum", 5, {0, 0, 0, 0, 0, 0, 0, 0x80}, COleVariant::FromCurrency(int64Min)},
        {"SingleOnePointFive", 6, {0x00, 0x00, 0xC0, 0x3F}, COleVariant::FromR4(1.5f)},
        {"SingleShortHasZerosAbove", 6, {0x00, 0x00, 0xC0},
         COleVariant::FromR4(std::bit_cast<float>(uint32_t{0x00C00000}))},
        {"DoubleOnePointFive", 7, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, COleVariant::FromR8(1.5)},
        {"DoubleShortHasZerosAbove", 7, {0, 0, 0, 0, 0, 0, 0xF8},
         COleVariant::FromR8(std::bit_cast<double>(uint64_t{0x00F8000000000000}))},
        {"DateIsDaysAsDouble", 8, {0, 0, 0, 0, 0x80, 0xD6, 0xE1, 0x40}, COleVariant::FromDate(36532.0)},
        {"DateNegative", 8, {0, 0, 0, 0, 0, 0, 0xF4, 0xBF}, COleVariant::FromDate(-1.25)},
        {"GuidRegistryForm", 15, {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46},
         COleVariant::FromString(kIUnknownGuid)},
        {"GuidShortHasZeros", 15, {0x01, 0x02}, COleVariant::FromString("{00000201-0000-0000-0000-000000000000}")},
        {"Type17IsEmpty", 17, {0x01}, COleVariant::Empty()},
        {"Type23IsEmpty", 23, Bytes(40, 0xAB), COleVariant::Empty()},
    };
}

class FixedValueTest : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedValueTest, DecodesFromZeroedBuffer)
{
    const FixedCase &c = GetParam();
    // The optional tells "no value" (nullopt) apart from an Empty variant, which the Type17 and
    // Type23 cases expect.
    const std::optional<COleVariant> value = DecodeFixedValue(c.jetType, c.bytes);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, c.expected);
    // The shared column decoding gives the same value for the fixed-size types.
    EXPECT_EQ(mdb::DecodeColumnValue(c.jetType, c.bytes, 0, mdb::JetTextForm::Jet4), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Types, FixedValueTest, ::testing::ValuesIn(FixedCases()),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST(FixedValueTest, NoValueForEmptyBytesOrOtherTypes)
{
    const Bytes someBytes(16, 0x41);
    // Types outside the fixed-size set give no value, even with sixteen bytes to read.
    for (const unsigned type : {0u, 1u, 9u, 10u, 11u, 12u, 13u, 14u, 24u, 100u, 255u, 256u})
        EXPECT_FALSE(DecodeFixedValue(type, someBytes).has_value()) << "type " << type;
    // Fixed-size types with no bytes give no value, not a zero. Type 23, which gives Empty for 40
    // bytes above, gives nothing here.
    for (const unsigned type : {2u, 4u, 7u, 8u, 15u, 16u, 23u})
        EXPECT_FALSE(DecodeFixedValue(type, {}).has_value()) << "type " << type;
}

TEST(GuidTextTest, FirstThreeGroupsLittleEndianRestInOrderUpperCase)
{
    // Seventeen bytes: only the first sixteen are read, so the trailing 0xEE does not appear.
    // Bytes 00 01 02 03 form the first group reversed, 03020100, then 0504 and 0706, and bytes 8
    // to 15 print in order.
    const Bytes bytes{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                      0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0xEE};
    EXPECT_EQ(GuidText(bytes), "{03020100-0504-0706-0809-0A0B0C0D0E0F}");
    const Bytes high{0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01,
                     0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    EXPECT_EQ(GuidText(high), "{89ABCDEF-4567-0123-FEDC-BA9876543210}");
    // Empty input reads as sixteen zero bytes.
    EXPECT_EQ(GuidText({}), "{00000000-0000-0000-0000-000000000000}");
    // 38 characters: two braces, 32 hex digits and four dashes.
    EXPECT_EQ(GuidText(high).size(), 38u);
}

TEST(ColumnValueTest, DispatchesByTypeAndTextForm)
{
    using mdb::DecodeColumnValue;
    using mdb::JetTextForm;
    // H and i as UTF-16LE units. Read as Jet 3 single-byte text, the same bytes end at the first
    // zero byte, so that form gives only H.
    const Bytes utf16{'H', 0, 'i', 0};
    EXPECT_EQ(DecodeColumnValue(10, utf16, 0, JetTextForm::Jet4), COleVariant::FromString("Hi"));
    // For type 10 under Jet 4 the length counts characters, so 1 keeps only H.
    EXPECT_EQ(DecodeColumnValue(10, utf16, 1, JetTextForm::Jet4), COleVariant::FromString("H"));
    EXPECT_EQ(DecodeColumnValue(10, utf16, 0, JetTextForm::Jet3), COleVariant::FromString("H"));
    // For type 9 the length cuts the copied bytes to three, zero byte included. Length 0, in the
    // next line, copies all four.
    EXPECT_EQ(DecodeColumnValue(9, utf16, 3, JetTextForm::Jet3), COleVariant::FromBytes({'H', 0, 'i'}));
    EXPECT_EQ(DecodeColumnValue(9, utf16, 0, JetTextForm::Jet4), COleVariant::FromBytes(utf16));
    // Empty input gives no value for types 9, 10 and 16 rather than an empty string or byte array.
    for (const unsigned type : {9u, 10u, 16u})
        EXPECT_FALSE(DecodeColumnValue(type, {}, 0, JetTextForm::Jet4).has_value()) << type;
    // Booleans and long values are the reader's; unknown types have no value.
    for (const unsigned type : {1u, 11u, 12u, 13u, 200u})
        EXPECT_FALSE(DecodeColumnValue(type, utf16, 0, JetTextForm::Jet4).has_value()) << type;
}

} // namespace
