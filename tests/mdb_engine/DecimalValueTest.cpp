// Decimal columns (Jet type 16) and 64-bit integers (type 19): the exact value of their bytes,
// its text with the user's decimal separator, the scale taken from the column record, and the
// cell of a row holding one.
#include "ColumnValue.h"
#include "DecimalValue.h"
#include "JetTableDefWriter.h"
#include "RowTestHarness.h"
#include "VariantPrinter.h"
#include "VariantText.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

using namespace mdb;
using namespace rowtest;

namespace {

// Sign byte, then the magnitude as four 32-bit little-endian words, the most significant first.
Bytes DecimalBytes(bool negative, const std::array<uint32_t, 4> &words)
{
    // The sign byte tests only bit 0x80, so 0x80 marks a negative value; the 0xFF and 0x01 cases
    // below show that the other bits are ignored.
    Bytes bytes{static_cast<uint8_t>(negative ? 0x80 : 0x00)};
    // Each word adds four little-endian bytes, so the result is always 17 bytes with the low word
    // at indices 13 to 16. For example, 0x1234 puts 0x34 at 13 and 0x12 at 14, which reads as
    // 4660.
    for (uint32_t word : words) {
        const Bytes le = U32Bytes(word);
        bytes.insert(bytes.end(), le.begin(), le.end());
    }
    return bytes;
}

// Puts a small magnitude in the last, least significant word and leaves the three higher words
// zero.
Bytes DecimalBytes(bool negative, uint32_t low) { return DecimalBytes(negative, {0, 0, 0, low}); }

// One row of the table: raw bytes and a scale go in, and the expected text comes out for both a
// "." and a "," separator.
struct DecimalCase {
    const char *what;
    Bytes bytes;
    uint8_t scale;
    std::string point;  // the text with "." as decimal separator
    std::string comma;  // the text with ","
};

// The scale counts the digits after the separator. Trailing zeros of the fraction are dropped, and
// a zero magnitude loses its sign. For example, 1250 at scale 2 gives 12.5, 700 gives 7, and
// negative zero at scale 4 gives "0".
std::vector<DecimalCase> DecimalCases()
{
    // Three full words hold 2^96-1 = 79228162514264337593543950335, and four hold 2^128-1; both
    // must come out exactly.
    constexpr uint32_t kAll = 0xFFFFFFFF;
    return {
        {"one", DecimalBytes(false, 1), 0, "1", "1"},
        {"minus one", DecimalBytes(true, 1), 0, "-1", "-1"},
        {"zero", DecimalBytes(false, 0), 0, "0", "0"},
        {"negative zero", DecimalBytes(true, 0), 4, "0", "0"},
        {"two decimals", DecimalBytes(false, 12345), 2, "123.45", "123,45"},
        {"negative with decimals", DecimalBytes(true, 12345), 2, "-123.45", "-123,45"},
        {"trailing zero of the scale dropped", DecimalBytes(false, 1250), 2, "12.5", "12,5"},
        {"only zeros after the point", DecimalBytes(false, 700), 2, "7", "7"},
        {"below one", DecimalBytes(false, 5), 3, "0.005", "0,005"},
        {"scale above the digits", DecimalBytes(true, 42), 6, "-0.000042", "-0,000042"},
        {"second word", DecimalBytes(false, {0, 0, 1, 0}), 0, "4294967296", "4294967296"},
        {"largest of 28 digits (96 bits)", DecimalBytes(false, {0, kAll, kAll, kAll}), 0,
         "79228162514264337593543950335", "79228162514264337593543950335"},
        {"96 bits at scale 28", DecimalBytes(true, {0, kAll, kAll, kAll}), 28, "-7.9228162514264337593543950335",
         "-7,9228162514264337593543950335"},
        {"all 128 bits", DecimalBytes(false, {kAll, kAll, kAll, kAll}), 0, "340282366920938463463374607431768211455",
         "340282366920938463463374607431768211455"},
        {"words are little-endian", {0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x34, 0x12, 0, 0}, 0, "4660", "4660"},
        {"any sign byte with 0x80 is negative", {0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0}, 0, "-9", "-9"},
        {"a sign byte without 0x80 is positive", {0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0}, 0, "9", "9"},
        // A value cut short by the end of its row reads zeros in place of the missing bytes.
        {"cut after the low word's first byte", {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}, 1, "-0.3", "-0,3"},
        {"only the sign byte", {0x80}, 0, "0", "0"},
        {"bytes beyond 17 are not read", [] {
             // A well-formed 17-byte value of 2, followed by three 0xFF bytes that must not change
             // it.
             Bytes b = DecimalBytes(false, 2);
             b.insert(b.end(), {0xFF, 0xFF, 0xFF});
             return b;
         }(), 0, "2", "2"},
    };
}

class DecimalValueTest : public testing::TestWithParam<DecimalCase> {};

// Each case is decoded once and then printed under two locales, so the separator is the only thing
// that differs between the two expected texts.
TEST_P(DecimalValueTest, ExactTextWithTheUsersSeparator)
{
    const DecimalCase &c = GetParam();
    // The scale is passed in beside the bytes rather than read from them; the last test shows it
    // being taken from the column record.
    const std::optional<COleVariant> value =
        DecodeColumnValue(16, c.bytes, kDecimalSize, JetTextForm::Jet4, c.scale);
    ASSERT_TRUE(value.has_value());
    ASSERT_EQ(value->kind(), COleVariant::Kind::Decimal);
    // The decoded variant keeps the scale itself, not only its effect on the text.
    EXPECT_EQ(value->decimal().scale, c.scale);
    const CTextLocale point = CTextLocale::Make(".", "%m/%d/%Y", "%H:%M:%S");
    const CTextLocale comma = CTextLocale::Make(",", "%d.%m.%Y", "%H:%M:%S");
    EXPECT_EQ(VariantToText(*value, 16, point), c.point);
    EXPECT_EQ(VariantToText(*value, 16, comma), c.comma);
}

// Each case's text becomes its test name, with every non-alphanumeric character turned into '_',
// since gtest names allow only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DecimalValueTest, testing::ValuesIn(DecimalCases()),
                         [](const auto &caseInfo) {
                             std::string name;
                             // The cast to unsigned char keeps std::isalnum defined for bytes
                             // above 0x7F.
                             for (const char ch : std::string(caseInfo.param.what))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

TEST(DecimalValue, EmptyBytesHaveNoValue)
{
    // No bytes at all gives no value, while a lone sign byte decodes as 0.
    EXPECT_FALSE(DecodeColumnValue(16, {}, kDecimalSize, JetTextForm::Jet4, 2).has_value());
    EXPECT_FALSE(DecodeColumnValue(19, {}, 8, JetTextForm::Jet4).has_value());
}

TEST(DecimalValue, BigIntIsASigned64BitInteger)
{
    const CTextLocale locale = CTextLocale::Make(",", "%d.%m.%Y", "%H:%M:%S");
    struct Case {
        int64_t value;
        std::string text;
    };
    // Both int64 extremes are covered; the uint64_t cast below passes the minimum as its
    // two's-complement bit pattern.
    const Case cases[] = {
        {0, "0"},
        {-1, "-1"},
        {4294967296, "4294967296"},
        {std::numeric_limits<int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
    };
    for (const Case &c : cases) {
        const auto value = DecodeColumnValue(19, testsupport::U64Bytes(static_cast<uint64_t>(c.value)), 8,
                                             JetTextForm::Jet4);
        ASSERT_TRUE(value.has_value()) << c.value;
        // The text keeps every digit and uses no group separator, even under the "," locale.
        EXPECT_EQ(VariantToText(*value, 19, locale), c.text);
    }
    // Cut short: the missing high bytes read as zeros.
    EXPECT_EQ(VariantToText(*DecodeColumnValue(19, Bytes{0xFF, 0xFF}, 8, JetTextForm::Jet4), 19, locale), "65535");
}

TEST(DecimalValue, TheOtherNewerTypesStayEmpty)
{
    // Types 17, 18 and 20 to 23 decode to a value that is present but empty. This differs from
    // empty bytes, which give no value at all.
    for (const unsigned type : {17u, 18u, 20u, 21u, 22u, 23u}) {
        // The 17 bytes of 0x11 show that the content of these types is not read into the value.
        const auto value = DecodeColumnValue(type, Bytes(17, 0x11), 17, JetTextForm::Jet4);
        ASSERT_TRUE(value.has_value()) << type;
        EXPECT_TRUE(value->isEmpty()) << type;
    }
}

// The scale comes from the column record: byte 12 in Jet 4 (byte 11 holds the precision).
TEST(DecimalValue, ScaleIsReadFromTheColumnRecordAndGivesTheCell)
{
    // Builds a one-column Jet 4 definition only to cut the raw column record out of it.
    testsupport::JetTableDefWriter writer(JetVersion::kJet4);
    // A column of type 16 and length 17, as the Parse checks below confirm.
    writer.columns.push_back({16, 0, 0, 0x01, 0, 17, "Amount"});
    const Bytes definition = writer.Definition();
    // Copies the 25 bytes that start at column 0's record.
    Bytes record(definition.begin() + static_cast<std::ptrdiff_t>(writer.ColumnRecordOffset(0)),
                 definition.begin() + static_cast<std::ptrdiff_t>(writer.ColumnRecordOffset(0) + 25));
    // Precision and scale are patched after the definition is built; giving them different values
    // shows that m_scale comes from byte 12 and not from byte 11.
    record[11] = 18; // precision
    record[12] = 3;  // scale
    auto column = std::make_unique<CJetColumn>();
    column->Parse(kJet4Format, record.data());
    EXPECT_EQ(column->m_type, 16);
    EXPECT_EQ(column->m_length, 17);
    EXPECT_EQ(column->m_scale, 3);
    column->m_name = "Amount";
    column->m_included = 1;

    // Only a Decimal column has a scale: the same byte of another type is something else.
    record[0] = 4;
    // Changing only byte 0, the type, to 4 makes Parse read a scale of 0 from the same record.
    CJetColumn other;
    other.Parse(kJet4Format, record.data());
    EXPECT_EQ(other.m_scale, 0);

    CTableSchema schema;
    // The schema takes ownership of the column through the unique_ptr.
    schema.m_columns.push_back(std::move(column));
    JetRowWriter row(JetVersion::kJet4, 1);
    // Puts a 17-byte decimal of -1234567 in column 0's fixed area.
    row.Fixed(0, DecimalBytes(true, 1234567));
    row.Bit(0);
    Harness harness(JetVersion::kJet4, {});
    ASSERT_TRUE(harness.Reader().DecodeRow(schema, row.Build(), nullptr));
    // -1234567 at scale 3 puts the point three digits from the right, giving -1234.567.
    EXPECT_EQ(harness.Cells(), std::vector<std::string>{"-1234.567"});
}

} // namespace
