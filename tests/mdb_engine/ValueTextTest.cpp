// Text values of both Jet versions, their cuts and forms, and the conversions to UTF-8.
#include "BinaryValue.h"
#include "TextEncoding.h"
#include "TextValue.h"
#include "VariantPrinter.h"

#include <gtest/gtest.h>

using mdb::DecodeJet3Text;
using mdb::DecodeJet4Text;

namespace {

using Bytes = std::vector<uint8_t>;

struct TextCase {
    const char *name;
    Bytes bytes;
    uint32_t maxLength;
    std::string expected; // UTF-8
};

// Parameterised tests are named by their case.
void PrintTo(const TextCase &c, std::ostream *out) { *out << c.name; }

// U+FFFD, what an unpaired surrogate becomes.
const std::string kReplacement = "\xEF\xBF\xBD";

std::vector<TextCase> Jet4Cases()
{
    return {
        {"SizeZeroIsEmpty", {}, 0, ""},
        {"SizeOneIsOneByteCharacter", {'A'}, 0, "A"},
        {"SizeOneIsWindows1252", {0xE9}, 0, "\xC3\xA9"},
        {"SizeOneEuro", {0x80}, 5, "\xE2\x82\xAC"},
        {"SizeOneZeroIsEmpty", {0x00}, 0, ""},
        {"MarkerAloneIsEmpty", {0xFF, 0xFE}, 0, ""},
        {"MarkerThenBytes", {0xFF, 0xFE, 'a', 'b', 'c'}, 0, "abc"},
        {"MarkerThenOneByte", {0xFF, 0xFE, 'a'}, 0, "a"},
        {"MarkerCutToMaximum", {0xFF, 0xFE, 'a', 'b', 'c'}, 2, "ab"},
        {"MarkerMaximumEqualToCount", {0xFF, 0xFE, 'a', 'b'}, 2, "ab"},
        {"MarkerMaximumAboveCount", {0xFF, 0xFE, 'a', 'b'}, 3, "ab"},
        {"MarkerEndsAtZeroByte", {0xFF, 0xFE, 'a', 0, 'c'}, 0, "a"},
        {"MarkerBytesAreWindows1252", {0xFF, 0xFE, 0x80, 0x9F, 0xE9}, 0,
         "\xE2\x82\xAC\xC5\xB8\xC3\xA9"},
        {"Utf16", {'H', 0, 'i', 0}, 0, "Hi"},
        {"Utf16OddLastByteDropped", {'H', 0, 'i', 0, '!'}, 0, "Hi"},
        {"Utf16TwoBytesOneCharacter", {'A', 0}, 0, "A"},
        {"Utf16EndsAtZeroCharacter", {'H', 0, 0, 0, 'i', 0}, 0, "H"},
        {"Utf16ZeroLowByteIsNoEnd", {0x00, 0x01, 'i', 0}, 0, "\xC4\x80i"},
        {"Utf16CutToMaximumCharacters", {'H', 0, 'i', 0, '!', 0}, 2, "Hi"},
        {"Utf16MaximumZeroCutsNothing", {'H', 0, 'i', 0, '!', 0}, 0, "Hi!"},
        {"Utf16MaximumAboveCount", {'H', 0, 'i', 0}, 9, "Hi"},
        {"Utf16Euro", {0xAC, 0x20}, 0, "\xE2\x82\xAC"},
        {"Utf16Cyrillic", {0x1F, 0x04, 0x40, 0x04}, 0, "\xD0\x9F\xD1\x80"},
        {"Utf16BigEndianMarkIsACharacter", {0xFE, 0xFF, 'a', 0}, 0, "\xEF\xBF\xBE" "a"},
        {"SurrogatePair", {0x3D, 0xD8, 0x00, 0xDE}, 0, "\xF0\x9F\x98\x80"},
        {"SurrogatePairThenText", {0x3D, 0xD8, 0x00, 0xDE, 'x', 0}, 0, "\xF0\x9F\x98\x80x"},
        {"UnpairedHighSurrogate", {0x3D, 0xD8, 'A', 0}, 0, kReplacement + "A"},
        {"UnpairedHighSurrogateAtEnd", {'A', 0, 0x3D, 0xD8}, 0, "A" + kReplacement},
        {"UnpairedLowSurrogate", {0x00, 0xDE, 'A', 0}, 0, kReplacement + "A"},
        {"PairCutByMaximum", {0x3D, 0xD8, 0x00, 0xDE}, 1, kReplacement},
        {"HighSurrogateBeforeZero", {0x3D, 0xD8, 0, 0, 0x00, 0xDE}, 0, kReplacement},
    };
}

std::vector<TextCase> Jet3Cases()
{
    return {
        {"SizeZeroIsEmpty", {}, 0, ""},
        {"Bytes", {'a', 'b', 'c'}, 0, "abc"},
        {"CutToMaximumBytes", {'a', 'b', 'c'}, 2, "ab"},
        {"MaximumEqualToSize", {'a', 'b', 'c'}, 3, "abc"},
        {"MaximumAboveSize", {'a', 'b', 'c'}, 4, "abc"},
        {"EndsAtZeroByte", {'a', 0, 'c'}, 0, "a"},
        {"LeadingZeroIsEmpty", {0, 'a'}, 0, ""},
        {"NoMarkerInJet3", {0xFF, 0xFE, 'a'}, 0, "\xC3\xBF\xC3\xBE" "a"},
        {"LatinOne", {0xA0, 0xC4, 0xFF}, 0, "\xC2\xA0\xC3\x84\xC3\xBF"},
        {"SingleByteOfUtf16", {'H', 0, 'i', 0}, 0, "H"},
    };
}

class Jet4TextTest : public ::testing::TestWithParam<TextCase> {};
class Jet3TextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(Jet4TextTest, Decodes)
{
    const TextCase &c = GetParam();
    EXPECT_EQ(DecodeJet4Text(c.bytes, c.maxLength), c.expected);
}

TEST_P(Jet3TextTest, Decodes)
{
    const TextCase &c = GetParam();
    EXPECT_EQ(DecodeJet3Text(c.bytes, c.maxLength), c.expected);
}

auto CaseName = [](const auto &caseInfo) { return std::string(caseInfo.param.name); };
INSTANTIATE_TEST_SUITE_P(Forms, Jet4TextTest, ::testing::ValuesIn(Jet4Cases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Forms, Jet3TextTest, ::testing::ValuesIn(Jet3Cases()), CaseName);

// Bytes 0x80-0x9F of Windows-1252: 27 characters and five C1 controls of the same value.
TEST(Windows1252Test, HighControlRange)
{
    Bytes bytes;
    for (int b = 0x80; b <= 0x9F; ++b)
        bytes.push_back(static_cast<uint8_t>(b));
    const std::string expected =
        "\xE2\x82\xAC"  "\xC2\x81"      "\xE2\x80\x9A" "\xC6\x92"     // 80 81 82 83
        "\xE2\x80\x9E"  "\xE2\x80\xA6"  "\xE2\x80\xA0" "\xE2\x80\xA1" // 84 85 86 87
        "\xCB\x86"      "\xE2\x80\xB0"  "\xC5\xA0"     "\xE2\x80\xB9" // 88 89 8A 8B
        "\xC5\x92"      "\xC2\x8D"      "\xC5\xBD"     "\xC2\x8F"     // 8C 8D 8E 8F
        "\xC2\x90"      "\xE2\x80\x98"  "\xE2\x80\x99" "\xE2\x80\x9C" // 90 91 92 93
        "\xE2\x80\x9D"  "\xE2\x80\xA2"  "\xE2\x80\x93" "\xE2\x80\x94" // 94 95 96 97
        "\xCB\x9C"      "\xE2\x84\xA2"  "\xC5\xA1"     "\xE2\x80\xBA" // 98 99 9A 9B
        "\xC5\x93"      "\xC2\x9D"      "\xC5\xBE"     "\xC5\xB8";    // 9C 9D 9E 9F
    EXPECT_EQ(DecodeJet3Text(bytes, 0), expected);
    Bytes marked{0xFF, 0xFE};
    marked.insert(marked.end(), bytes.begin(), bytes.end());
    EXPECT_EQ(DecodeJet4Text(marked, 0), expected);
}

TEST(Utf8ValidityTest, AcceptsWellFormedOnly)
{
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xA9", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
        {"\xC3", false},             // cut short
        {"\xC0\x80", false},         // overlong zero
        {"\xE0\x80\x80", false},     // overlong
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xFF", false},
        {"\xE9t\xE9", false},        // Windows-1252
    };
    for (const Case &c : cases)
        EXPECT_EQ(mdb::IsValidUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
    EXPECT_EQ(mdb::AsUtf8("\xC3\xA9"), "\xC3\xA9");
    EXPECT_EQ(mdb::AsUtf8("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
}

TEST(BinaryValueTest, CopiesBytesCutToLength)
{
    using mdb::COleVariant;
    using mdb::DecodeBinaryValue;
    const Bytes bytes{1, 0, 3};
    EXPECT_EQ(DecodeBinaryValue(bytes, 0), COleVariant::FromBytes({1, 0, 3}));
    EXPECT_EQ(DecodeBinaryValue(bytes, 2), COleVariant::FromBytes({1, 0}));
    EXPECT_EQ(DecodeBinaryValue(bytes, 3), COleVariant::FromBytes({1, 0, 3}));
    EXPECT_EQ(DecodeBinaryValue(bytes, 255), COleVariant::FromBytes({1, 0, 3}));
    EXPECT_EQ(DecodeBinaryValue({}, 0), COleVariant::FromBytes({}));
}

} // namespace
