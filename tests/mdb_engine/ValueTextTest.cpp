// Text values of both Jet versions, their cuts and forms (Jet 4's compressed form with its
// switches, Jet 3's code pages), and the conversions to UTF-8.
#include "BinaryValue.h"
#include "CellText.h"
#include "CodePage.h"
#include "ColumnValue.h"
#include "TextEncoding.h"
#include "TextValue.h"
#include "VariantPrinter.h"

#include <gtest/gtest.h>

using mdb::DecodeJet3Text;
using mdb::DecodeJet4Text;

namespace {

using Bytes = std::vector<uint8_t>;

// One decoding case shared by Jet4Cases and Jet3Cases. A maxLength of 0 means no cut, and a
// maxLength above the text's length changes nothing.
struct TextCase {
    const char *name;
    Bytes bytes;
    // Jet 4 counts it in UTF-16 units, of either run size in the compressed form. Jet 3 counts it
    // in bytes.
    uint32_t maxLength;
    std::string expected; // UTF-8
};

// Parameterised tests are named by their case.
void PrintTo(const TextCase &c, std::ostream *out) { *out << c.name; }

// U+FFFD, what an unpaired surrogate becomes.
const std::string kReplacement = "\xEF\xBF\xBD";

// Bytes starting FF FE are the compressed form. The text starts in a one-byte run read as
// Windows-1252. A zero byte where a character would start switches between one-byte and two-byte
// runs, and the pairs of a two-byte run are UTF-16LE units. Trace CompressedSwitchInTheMiddle:
// "Dnevni iztr" are one-byte characters, the zero switches, 7E 01 is U+017E ž, and the next zero
// switches back for "ek". Without the marker the bytes are plain UTF-16LE ending at a zero unit,
// and a single byte alone is one Windows-1252 character.
std::vector<TextCase> Jet4Cases()
{
    // Cuts on a b 0 7E 01 60 01 0 c, whose characters are a, b, ž, Š, c: maxLength 2 stops before
    // the first switch, 3 after ž, 4 at the end of the two-byte run, and 5 or 9 keeps all five. A
    // byte left over in a two-byte run is dropped, so after three zeros 'b' is lost. A cut or zero
    // unit that leaves a surrogate unpaired yields U+FFFD.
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
        {"MarkerZeroThenHalfACharacter", {0xFF, 0xFE, 'a', 0, 'c'}, 0, "a"},
        {"MarkerBytesAreWindows1252", {0xFF, 0xFE, 0x80, 0x9F, 0xE9}, 0,
         "\xE2\x82\xAC\xC5\xB8\xC3\xA9"},
        // Compressed texts switch between one-byte and two-byte characters at each zero byte.
        {"CompressedSwitchAtTheStart", {0xFF, 0xFE, 0, 0x60, 0x01, 0, 'I', 'F', 'R', 'A', 'N', 'T', 'I'}, 0, "ŠIFRANTI"},
        {"CompressedSwitchInTheMiddle",
         {0xFF, 0xFE, 'D', 'n', 'e', 'v', 'n', 'i', ' ', 'i', 'z', 't', 'r', 0, 0x7E, 0x01, 0, 'e', 'k'}, 0,
         "Dnevni iztržek"},
        {"CompressedSwitchesSeveralTimes", {0xFF, 0xFE, 0, 0x0D, 0x01, 0, 'a', 0, 0x0D, 0x01, 0, 'a'}, 0, "čača"},
        {"CompressedEndsInATwoByteRun", {0xFF, 0xFE, 'a', 0, 0x7E, 0x01}, 0, "až"},
        {"CompressedZeroAsTheLastByte", {0xFF, 0xFE, 'a', 'b', 0}, 0, "ab"},
        {"CompressedZeroAsTheLastByteOfATwoByteRun", {0xFF, 0xFE, 0, 0x7E, 0x01, 0}, 0, "ž"},
        {"CompressedTwoZerosInARowSwitchTwice", {0xFF, 0xFE, 'a', 0, 0, 'b'}, 0, "ab"},
        {"CompressedThreeZerosEndInATwoByteRun", {0xFF, 0xFE, 'a', 0, 0, 0, 'b'}, 0, "a"},
        {"CompressedOddByteAfterATwoByteRunDropped", {0xFF, 0xFE, 'a', 0, 0x7E, 0x01, 'x'}, 0, "až"},
        {"CompressedTwoByteRunHoldsAnyUnit", {0xFF, 0xFE, 0, 0x7E, 0x01, 'a', 0, 0xAC, 0x20}, 0, "ža€"},
        {"CompressedSurrogatePairInATwoByteRun", {0xFF, 0xFE, 'x', 0, 0x3D, 0xD8, 0x01, 0xDE}, 0, "x\U0001F601"},
        {"CompressedOneByteRunAfterATwoByteRunIsWindows1252", {0xFF, 0xFE, 0, 0x0D, 0x01, 0, 0x80, 0xE9}, 0, "č€é"},
        {"CompressedMaximumCountsCharactersOfBothSizes",
         {0xFF, 0xFE, 'a', 'b', 0, 0x7E, 0x01, 0x60, 0x01, 0, 'c'}, 3, "abž"},
        {"CompressedMaximumAtTheEndOfATwoByteRun", {0xFF, 0xFE, 'a', 'b', 0, 0x7E, 0x01, 0x60, 0x01, 0, 'c'}, 4, "abžŠ"},
        {"CompressedMaximumBeforeASwitch", {0xFF, 0xFE, 'a', 'b', 0, 0x7E, 0x01, 0x60, 0x01, 0, 'c'}, 2, "ab"},
        {"CompressedMaximumEqualToCount", {0xFF, 0xFE, 'a', 'b', 0, 0x7E, 0x01, 0x60, 0x01, 0, 'c'}, 5, "abžŠc"},
        {"CompressedMaximumAboveCount", {0xFF, 0xFE, 'a', 'b', 0, 0x7E, 0x01, 0x60, 0x01, 0, 'c'}, 9, "abžŠc"},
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

// Jet 3 text with no code page given: bytes are read as Windows-1252 up to the first zero byte and
// cut to maxLength bytes. FF FE is no marker here, so it becomes ÿþ, and UTF-16 bytes stop after
// their first character.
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

// Jet 3 texts in the code page their database header names.
struct CodePageCase {
    const char *name;
    // The number as a header stores it. It is looked up with CTextCodePage::FromNumber, and the
    // test stops if it is not taken.
    uint16_t codePage;
    Bytes bytes;
    // Counted in bytes, so a cut may split a double-byte character: cutting 93 FA 96 7B at 3
    // leaves 日 and a lone lead byte, which becomes U+FFFD.
    uint32_t maxLength;
    std::string expected; // UTF-8
};

void PrintTo(const CodePageCase &c, std::ostream *out) { *out << c.name; }

// In double-byte pages a lead byte takes the next byte as its trail only if that byte can follow
// it. In 932, 95 5C is 表, but 5C after 'a' stays a backslash. A lead byte at the end, or before a
// space, becomes U+FFFD. The marks of 1255 and 1258 come out as separate code points, not
// composed.
std::vector<CodePageCase> CodePageCases()
{
    return {
        {"Windows1252", 1252, {0x80, 0xE9, 0x8A}, 0, "€éŠ"},
        {"Windows1250Slovenian", 1250, {'i', 'z', 't', 'r', 0x9E, 'e', 'k', ',', ' ', 0xE8, 'a', 'j'}, 0, "iztržek, čaj"},
        {"Windows1250Capitals", 1250, {0x8A, 'I', 'F', 'R', 'A', 'N', 'T', 'I', ' ', 0xC8, 'A', 'J'}, 0, "ŠIFRANTI ČAJ"},
        {"Windows1251Cyrillic", 1251, {0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2, ',', ' ', 0xEC, 0xE8, 0xF0}, 0, "Привет, мир"},
        {"Windows1251CutToMaximumBytes", 1251, {0xCF, 0xF0, 0xE8}, 2, "Пр"},
        {"Windows1251EndsAtZeroByte", 1251, {0xCF, 0, 0xF0}, 0, "П"},
        {"Windows1253Greek", 1253, {0xC1, 0xE8, 0xDE, 0xED, 0xE1}, 0, "Αθήνα"},
        {"Windows1253UndefinedByteIsItsOwnCharacter", 1253, {'a', 0xAA, 'b'}, 0, "a\u00AAb"},
        {"Windows1256Arabic", 1256,
         {0xD5, 0xED, 0xCF, 0xE1, 0xED, 0xF8, 0xC9, ' ', 0xC7, 0xE1, 0xE3, 0xF5, 0xCE, 0xCA, 0xC7, 0xD1}, 0,
         "صيدليّة المُختار"},
        {"Windows874Thai", 874, {0xC0, 0xD2, 0xC9, 0xD2, 0xE4, 0xB7, 0xC2}, 0, "ภาษาไทย"},
        // Marks stay characters of their own, as Windows converts them.
        {"Windows1255MarksStayApart", 1255, {0xF9, 0xC8, 0xD1, 0xEC, 0xE5, 0xC9, 0xED}, 0,
         "\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD"},
        {"Windows1258MarksStayApart", 1258, {'V', 'i', 0xEA, 0xF2, 't'}, 0, "Vi\u00EA\u0323t"},
        // Double-byte code pages: a lead byte and the next byte make one character.
        {"Windows932Japanese", 932, {0x93, 0xFA, 0x96, 0x7B, 0x8C, 0xEA, 0x82, 0xCC, 0x95, 0x5C}, 0, "日本語の表"},
        {"Windows932AsciiBackslashIsNoTrailByte", 932, {'a', '\\', 'b'}, 0, "a\\b"},
        {"Windows932HalfWidthKatakana", 932, {0xB1, 0xB2}, 0, "ｱｲ"},
        {"Windows932LeadByteAtTheEnd", 932, {'a', 0x93}, 0, "a\uFFFD"},
        {"Windows932CutInsideACharacter", 932, {0x93, 0xFA, 0x96, 0x7B}, 3, "日\uFFFD"},
        {"Windows932LeadByteBeforeAByteThatCannotFollow", 932, {0x93, ' ', 'x'}, 0, "\uFFFD x"},
        {"Windows936Chinese", 936, {0xD6, 0xD0, 0xCE, 0xC4, 0x80}, 0, "中文€"},
        {"Windows949Korean", 949, {0xC7, 0xD1, 0xB1, 0xB9, 0xBE, 0xEE}, 0, "한국어"},
        {"Windows950Chinese", 950, {0xA4, 0xA4, 0xA4, 0xE5, 0xA6, 0x72}, 0, "中文字"},
    };
}

// Both suites take TextCase; only the decoder they call differs.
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

class Jet3CodePageTest : public ::testing::TestWithParam<CodePageCase> {};

// The same text on both roads: the value a work database receives and the report cell.
TEST_P(Jet3CodePageTest, Decodes)
{
    const CodePageCase &c = GetParam();
    const std::optional<mdb::CTextCodePage> codePage = mdb::CTextCodePage::FromNumber(c.codePage);
    ASSERT_TRUE(codePage.has_value());
    EXPECT_EQ(DecodeJet3Text(c.bytes, c.maxLength, *codePage), c.expected);
    // The form is built from false and the address of codePage, so it points into that local and
    // must not be used after it goes.
    const mdb::JetTextForm form{false, &*codePage};
    // Type 10 through the shared column decoder must give the same text as the direct
    // DecodeJet3Text call.
    EXPECT_EQ(mdb::DecodeColumnValue(10, c.bytes, c.maxLength, form), mdb::COleVariant::FromString(c.expected));
    std::string cell;
    const mdb::CTextLocale locale = mdb::CTextLocale::Make(".", "%m/%d/%Y", "%H:%M:%S");
    // The cell text written for the report must match the decoded value exactly, and the write
    // must report success.
    EXPECT_TRUE(mdb::WriteColumnText(10, c.bytes, c.maxLength, form, 0, locale, cell));
    EXPECT_EQ(cell, c.expected);
}

// Names each instantiated test after its case. gtest requires these names to be unique within a
// list and to contain only letters, digits and underscores.
auto CaseName = [](const auto &caseInfo) { return std::string(caseInfo.param.name); };
INSTANTIATE_TEST_SUITE_P(Forms, Jet4TextTest, ::testing::ValuesIn(Jet4Cases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Forms, Jet3TextTest, ::testing::ValuesIn(Jet3Cases()), CaseName);
INSTANTIATE_TEST_SUITE_P(CodePages, Jet3CodePageTest, ::testing::ValuesIn(CodePageCases()), CaseName);

// The Windows ANSI code pages are the ones taken; any other number (a damaged header's) is not.
TEST(CodePageTest, OnlyTheWindowsAnsiCodePagesAreTaken)
{
    // IsDoubleByte is checked against the range 932 to 950, so 874, though below it, must be
    // single-byte, and 1250 to 1258 above it as well.
    const uint16_t taken[] = {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
    // The neighbours 1249 and 1259 are refused along with other well-known numbers, so only the
    // exact list is accepted.
    const uint16_t refused[] = {0, 1, 437, 850, 1200, 1249, 1259, 20127, 65001, 17019, 0xFFFF};
    for (const uint16_t number : taken) {
        const std::optional<mdb::CTextCodePage> codePage = mdb::CTextCodePage::FromNumber(number);
        ASSERT_TRUE(codePage.has_value()) << number;
        EXPECT_EQ(codePage->Number(), number);
        EXPECT_EQ(codePage->IsDoubleByte(), number >= 932 && number <= 950) << number;
    }
    for (const uint16_t number : refused)
        EXPECT_FALSE(mdb::CTextCodePage::FromNumber(number).has_value()) << number;
    // A default-constructed CTextCodePage is Windows-1252.
    EXPECT_EQ(mdb::CTextCodePage().Number(), 1252);
}

// Bytes 0x80-0x9F of Windows-1252: 27 characters and five C1 controls of the same value.
TEST(Windows1252Test, HighControlRange)
{
    // All 32 bytes 0x80 to 0x9F in order, with no zero byte, so neither decoder stops early.
    Bytes bytes;
    for (int b = 0x80; b <= 0x9F; ++b)
        bytes.push_back(static_cast<uint8_t>(b));
    // Bytes 81, 8D, 8F, 90 and 9D have no Windows-1252 character. Each becomes the C1 control of
    // the same value, written as two UTF-8 bytes, C2 then the byte.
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
    // With the FF FE marker and no zero bytes, the compressed form stays in a single one-byte run,
    // so Jet 4 must give the same Windows-1252 text as Jet 3.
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
    // Truncated, overlong, surrogate and above-U+10FFFF sequences are rejected, as are lone bytes
    // of Windows-1252 text.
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
    // AsUtf8 returns valid UTF-8 unchanged and reads invalid input as Windows-1252, so E9 t E9
    // becomes é t é.
    EXPECT_EQ(mdb::AsUtf8("\xC3\xA9"), "\xC3\xA9");
    EXPECT_EQ(mdb::AsUtf8("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
}

TEST(BinaryValueTest, CopiesBytesCutToLength)
{
    using mdb::COleVariant;
    using mdb::DecodeBinaryValue;
    const Bytes bytes{1, 0, 3};
    // Length 0 means no cut, and a length at or above the size copies everything. Zero bytes are
    // kept, unlike in text.
    EXPECT_EQ(DecodeBinaryValue(bytes, 0), COleVariant::FromBytes({1, 0, 3}));
    EXPECT_EQ(DecodeBinaryValue(bytes, 2), COleVariant::FromBytes({1, 0}));
    EXPECT_EQ(DecodeBinaryValue(bytes, 3), COleVariant::FromBytes({1, 0, 3}));
    EXPECT_EQ(DecodeBinaryValue(bytes, 255), COleVariant::FromBytes({1, 0, 3}));
    // Empty input still gives a value, an empty byte array. DecodeColumnValue for type 9, by
    // contrast, gives no value for empty bytes.
    EXPECT_EQ(DecodeBinaryValue({}, 0), COleVariant::FromBytes({}));
}

} // namespace
