// The cell text of every kind of value, with the conventions pinned.
#include "JetTypeNumbers.h"
#include "VariantPrinter.h"
#include "VariantText.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using mdb::COleVariant;
using mdb::CTextLocale;
using mdb::VariantToText;

// One parameterised case: a value, the Jet column type it is read as, and the text expected under
// each of two pinned conventions.
struct CellCase {
    const char *name;
    COleVariant value;
    unsigned jetType;
    std::string classic; // "C" conventions
    std::string german;  // "," and day.month.year
};

// Parameterised tests are named by their case.
void PrintTo(const CellCase &c, std::ostream *out) { *out << c.name; }

// The column type chooses the text: an OLE object column writes OLE Data for any non-Null value,
// even empty bytes or Empty, while Null is empty text for every type.
std::vector<CellCase> CellCases()
{
    using namespace mdb::jettype;
    // Text and Memo stop at the first zero byte; Binary bytes are read low byte first as UTF-16,
    // an odd last byte dropped, the text ending at the first zero unit, an unpaired surrogate
    // replaced; a date out of range writes nothing.
    return {
        {"NullIsEmpty", COleVariant::Null(), kLong, "", ""},
        {"NullOleObjectIsEmpty", COleVariant::Null(), kOleObject, "", ""},
        {"OleObjectBytes", COleVariant::FromBytes({'H', 0}), kOleObject, "OLE Data", "OLE Data"},
        {"OleObjectEmptyBytes", COleVariant::FromBytes({}), kOleObject, "OLE Data", "OLE Data"},
        {"OleObjectEmptyValue", COleVariant::Empty(), kOleObject, "OLE Data", "OLE Data"},
        {"EmptyValue", COleVariant::Empty(), 16, "", ""},
        {"BoolTrue", COleVariant::FromBool(true), kBoolean, "-1", "-1"},
        {"BoolFalse", COleVariant::FromBool(false), kBoolean, "0", "0"},
        {"Byte", COleVariant::FromUI1(255), kByte, "255", "255"},
        {"Integer", COleVariant::FromI2(-32768), kInteger, "-32768", "-32768"},
        {"Long", COleVariant::FromI4(std::numeric_limits<int32_t>::max()), kLong, "2147483647",
         "2147483647"},
        {"Currency", COleVariant::FromCurrency(-12345678), kCurrency, "-1234.5678", "-1234,5678"},
        {"CurrencyMaximum", COleVariant::FromCurrency(std::numeric_limits<int64_t>::max()), kCurrency,
         "922337203685477.5807", "922337203685477,5807"},
        {"Single", COleVariant::FromR4(0.1f), kSingle, "0.1", "0,1"},
        {"SingleNaN", COleVariant::FromR4(std::numeric_limits<float>::quiet_NaN()), kSingle, "NaN",
         "NaN"},
        {"Double", COleVariant::FromR8(1.0 / 3.0), kDouble, "0.333333333333333",
         "0,333333333333333"},
        {"DoubleInfinity", COleVariant::FromR8(-std::numeric_limits<double>::infinity()), kDouble,
         "-Infinity", "-Infinity"},
        {"DateAndTime", COleVariant::FromDate(36526.75), kDateTime, "01/01/2000 18:00:00",
         "01.01.2000 18:00:00"},
        {"DateOnly", COleVariant::FromDate(-1.0), kDateTime, "12/29/1899", "29.12.1899"},
        {"TimeOnly", COleVariant::FromDate(0.5), kDateTime, "12:00:00", "12:00:00"},
        {"DateOutOfRange", COleVariant::FromDate(1e10), kDateTime, "", ""},
        {"String", COleVariant::FromString("\xC3\xA9t\xC3\xA9"), kText, "\xC3\xA9t\xC3\xA9",
         "\xC3\xA9t\xC3\xA9"},
        {"StringUpToZero", COleVariant::FromString(std::string("ab\0cd", 5)), kMemo, "ab", "ab"},
        {"GuidString", COleVariant::FromString("{00000000-0000-0000-C000-000000000046}"), kGuid,
         "{00000000-0000-0000-C000-000000000046}", "{00000000-0000-0000-C000-000000000046}"},
        {"BytesAsUtf16", COleVariant::FromBytes({'H', 0, 'i', 0}), kBinary, "Hi", "Hi"},
        {"BytesOddLastDropped", COleVariant::FromBytes({'H', 0, 'i'}), kBinary, "H", "H"},
        {"BytesUpToZeroCharacter", COleVariant::FromBytes({'A', 0, 0, 0, 'B', 0}), kBinary, "A", "A"},
        {"BytesSurrogatePair", COleVariant::FromBytes({0x3D, 0xD8, 0x00, 0xDE}), kBinary,
         "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"BytesUnpairedSurrogate", COleVariant::FromBytes({0x00, 0xDC}), kBinary, "\xEF\xBF\xBD",
         "\xEF\xBF\xBD"},
        {"BytesEmpty", COleVariant::FromBytes({}), kBinary, "", ""},
    };
}

class VariantToTextTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(VariantToTextTest, CellText)
{
    const CellCase &c = GetParam();
    // The classic %y and the German %Y both come out as four-digit years, so DateOnly gives 1899
    // under each.
    const CTextLocale classic = CTextLocale::Make(".", "%m/%d/%y", "%H:%M:%S");
    const CTextLocale german = CTextLocale::Make(",", "%d.%m.%Y", "%H:%M:%S");
    // Every case runs under both conventions, so only the separator and the date order can differ
    // between its two texts.
    EXPECT_EQ(VariantToText(c.value, c.jetType, classic), c.classic);
    EXPECT_EQ(VariantToText(c.value, c.jetType, german), c.german);
}

// Each instance is named by its case, so the names must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, VariantToTextTest, ::testing::ValuesIn(CellCases()),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST(VariantToTextUserTest, UsesTheUserConventions)
{
    const COleVariant value = COleVariant::FromDate(36526.75);
    // The overload without a locale must match an explicit CTextLocale::User(), whatever the
    // user's conventions are.
    EXPECT_EQ(VariantToText(value, mdb::jettype::kDateTime),
              VariantToText(value, mdb::jettype::kDateTime, CTextLocale::User()));
    // Boolean text does not follow the conventions in the cases above, so -1 is expected under the
    // user's too.
    EXPECT_EQ(VariantToText(COleVariant::FromBool(true), mdb::jettype::kBoolean), "-1");
}

} // namespace
