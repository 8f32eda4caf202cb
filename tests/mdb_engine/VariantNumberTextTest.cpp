// Number texts: integers, currency extremes, single and double precision, NaN and infinity.
#include "NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

using mdb::CurrencyText;
using mdb::DoubleText;
using mdb::SingleText;

// The int32_t minimum has no positive counterpart, so its text checks that the magnitude is
// written whole.
TEST(NumberTextTest, Integers)
{
    EXPECT_EQ(mdb::IntegerText(0), "0");
    EXPECT_EQ(mdb::IntegerText(255), "255");
    EXPECT_EQ(mdb::IntegerText(-32768), "-32768");
    EXPECT_EQ(mdb::IntegerText(std::numeric_limits<int32_t>::min()), "-2147483648");
}

TEST(NumberTextTest, CurrencyHasAtMostFourDecimalsWithoutTrailingZeros)
{
    // The amount is counted in ten-thousandths: 12345678 is 1234.5678, and 10050 is 1.005, inner
    // zeros kept and trailing ones dropped.
    struct Case {
        int64_t tenThousandths;
        const char *point;
        const char *comma;
    };
    // The int64_t extremes reach 922337203685477.5807 and -.5808; minimum plus 8 ends in 5800, so
    // its two trailing zeros go and -...58 is left.
    const Case cases[] = {
        {0, "0", "0"},
        {10000, "1", "1"},
        {-10000, "-1", "-1"},
        {15000, "1.5", "1,5"},
        {12345678, "1234.5678", "1234,5678"},
        {1230, "0.123", "0,123"},
        {10050, "1.005", "1,005"},
        {-120034, "-12.0034", "-12,0034"},
        {100, "0.01", "0,01"},
        {1, "0.0001", "0,0001"},
        {-1, "-0.0001", "-0,0001"},
        {-5000, "-0.5", "-0,5"},
        {10000000000000, "1000000000", "1000000000"}, // no digit grouping
        {std::numeric_limits<int64_t>::max(), "922337203685477.5807", "922337203685477,5807"},
        {std::numeric_limits<int64_t>::min(), "-922337203685477.5808", "-922337203685477,5808"},
        {std::numeric_limits<int64_t>::min() + 8, "-922337203685477.58", "-922337203685477,58"},
    };
    for (const Case &c : cases) {
        // Each case is written with both separators; only that one character differs between the
        // columns.
        EXPECT_EQ(CurrencyText(c.tenThousandths, "."), c.point) << c.tenThousandths;
        EXPECT_EQ(CurrencyText(c.tenThousandths, ","), c.comma) << c.tenThousandths;
        // The form that writes into a string replaces what it held.
        std::string text = "stale text longer than any amount";
        // The target already holds text longer than any amount, so a result that appended or kept
        // a tail would not match.
        mdb::WriteCurrencyText(c.tenThousandths, ".", text);
        EXPECT_EQ(text, c.point) << c.tenThousandths;
    }
}

TEST(NumberTextTest, DoubleHasFifteenSignificantDigits)
{
    struct Case {
        double value;
        const char *text;
    };
    // The exponent form starts at 1e15, which would need sixteen digits, and below 0.0001; the
    // exponent is signed and has at least two digits (E-05, E+15), three when needed (E+100); -0.0
    // and a negative NaN lose their sign.
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.5, "1.5"},
        {-2.25, "-2.25"},
        {100.0, "100"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {0.1 + 0.2, "0.3"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E+15"},
        {1234567890123456.0, "1.23456789012346E+15"},
        {1e100, "1E+100"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-1.5e-7, "-1.5E-07"},
        {std::numeric_limits<double>::max(), "1.79769313486232E+308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DoubleText(c.value, "."), c.text) << std::bit_cast<uint64_t>(c.value);
    // With a comma separator only the decimal point changes; exponent texts keep their E.
    EXPECT_EQ(DoubleText(1.5, ","), "1,5");
    EXPECT_EQ(DoubleText(-1.5e20, ","), "-1,5E+20");
    EXPECT_EQ(DoubleText(1234.0, ","), "1234");
}

// Seven significant digits: 16777216 needs eight, so it takes the exponent form, rounded to
// 1.677722E+07, while 1234567 fits and stays whole.
TEST(NumberTextTest, SingleHasSevenSignificantDigits)
{
    struct Case {
        float value;
        const char *text;
    };
    const Case cases[] = {
        {0.0f, "0"},
        {-0.0f, "0"},
        {0.1f, "0.1"},  // 0.100000001490116 as a double: seven digits give the float back
        {1.1f, "1.1"},
        {-2.5f, "-2.5"},
        {1234567.0f, "1234567"},
        {16777216.0f, "1.677722E+07"},
        {1.0f / 3.0f, "0.3333333"},
        {0.00001f, "1E-05"},
        {std::numeric_limits<float>::max(), "3.402823E+38"},
        {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SingleText(c.value, "."), c.text) << std::bit_cast<uint32_t>(c.value);
    // The separator is a string of any length, here two bytes, put in whole between the digits.
    EXPECT_EQ(SingleText(0.5f, "\xD9\xAB"), "0\xD9\xAB" "5"); // a multi-byte separator
}

} // namespace
