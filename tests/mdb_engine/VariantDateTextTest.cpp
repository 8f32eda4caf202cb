// Date texts: the calendar of the variant date, which of date and time is written, rounding,
// dates before 1899 and the range limits.
#include "DateText.h"

#include "TestRandom.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <string>
#include <vector>

namespace {

using mdb::CTextLocale;
using mdb::DateText;
using mdb::SplitOleDate;

constexpr double kSecond = 1.0 / 86400.0;

// The "C" conventions, pinned: month/day/four-digit year and a 24-hour time.
const CTextLocale &Classic()
{
    static const CTextLocale locale = CTextLocale::Make(".", "%m/%d/%y", "%H:%M:%S");
    return locale;
}

TEST(DateTextTest, CalendarOfVariantDates)
{
    struct Case {
        double days;
        int year, month, day, hour, minute, second, weekday, yearDay;
    };
    const Case cases[] = {
        {0.0, 1899, 12, 30, 0, 0, 0, 6, 363},
        {1.0, 1899, 12, 31, 0, 0, 0, 0, 364},
        {2.0, 1900, 1, 1, 0, 0, 0, 1, 0},
        {60.0, 1900, 2, 28, 0, 0, 0, 3, 58},  // 1900 is no leap year here
        {61.0, 1900, 3, 1, 0, 0, 0, 4, 59},
        {25569.0, 1970, 1, 1, 0, 0, 0, 4, 0},
        {36526.0, 2000, 1, 1, 0, 0, 0, 6, 0},
        {36585.0, 2000, 2, 29, 0, 0, 0, 2, 59}, // 2000 is one
        {36891.75, 2000, 12, 31, 18, 0, 0, 0, 365},
        {-1.0, 1899, 12, 29, 0, 0, 0, 5, 362},
        // Before 1899 the fraction's magnitude is still the time of day.
        {-1.25, 1899, 12, 29, 6, 0, 0, 5, 362},
        {-0.5, 1899, 12, 30, 12, 0, 0, 6, 363},
        {-36522.0, 1800, 1, 1, 0, 0, 0, 3, 0},
        {-657434.0, 100, 1, 1, 0, 0, 0, 5, 0},
        {-657434.5, 100, 1, 1, 12, 0, 0, 5, 0},
        {2958465.0, 9999, 12, 31, 0, 0, 0, 5, 364},
        {2958465.0 + 86399 * kSecond, 9999, 12, 31, 23, 59, 59, 5, 364},
        // Rounded to the second; a time that rounds to 24:00 is the next midnight.
        {1.0 + 0.4 * kSecond, 1899, 12, 31, 0, 0, 0, 0, 364},
        {1.0 + 0.6 * kSecond, 1899, 12, 31, 0, 0, 1, 0, 364},
        {1.0 + 3723 * kSecond, 1899, 12, 31, 1, 2, 3, 0, 364},
        {1.99999999, 1900, 1, 1, 0, 0, 0, 1, 0},
        {-1.99999999, 1899, 12, 30, 0, 0, 0, 6, 363},
    };
    for (const Case &c : cases) {
        const auto parts = SplitOleDate(c.days);
        ASSERT_TRUE(parts.has_value()) << c.days;
        EXPECT_EQ(parts->year, c.year) << c.days;
        EXPECT_EQ(parts->month, c.month) << c.days;
        EXPECT_EQ(parts->day, c.day) << c.days;
        EXPECT_EQ(parts->hour, c.hour) << c.days;
        EXPECT_EQ(parts->minute, c.minute) << c.days;
        EXPECT_EQ(parts->second, c.second) << c.days;
        EXPECT_EQ(parts->weekday, c.weekday) << c.days;
        EXPECT_EQ(parts->yearDay, c.yearDay) << c.days;
    }
}

TEST(DateTextTest, OutsideTheDateRangeHasNoText)
{
    const double cases[] = {
        -657435.0,                       // 31 December 99
        2958466.0,                       // 1 January 10000
        2958465.0 + 86399.6 * kSecond,   // rounds into 10000
        1e300,
        -1e300,
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
    };
    for (const double days : cases) {
        EXPECT_FALSE(SplitOleDate(days).has_value()) << days;
        EXPECT_EQ(DateText(days, Classic()), "") << days;
    }
}

TEST(DateTextTest, DateAloneTimeAloneOrBoth)
{
    struct Case {
        double days;
        const char *text;
    };
    const Case cases[] = {
        {0.0, "00:00:00"},                  // day 0 at midnight: the time alone
        {0.5, "12:00:00"},                  // day 0: the time alone
        {-0.75, "18:00:00"},
        {0.2 * kSecond, "00:00:00"},
        {1.0, "12/31/1899"},                // midnight: the date alone
        {36526.0, "01/01/2000"},
        {36526.75, "01/01/2000 18:00:00"},
        {36526.0 + kSecond, "01/01/2000 00:00:01"},
        {-1.0, "12/29/1899"},
        {-1.25, "12/29/1899 06:00:00"},
        {1.99999999, "01/01/1900"},         // rounds to the next midnight
        {-657434.0, "01/01/0100"},          // four-digit year, also below 1000
        {-328716.0, "01/01/1000"},
        {2958465.0 + 86399 * kSecond, "12/31/9999 23:59:59"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DateText(c.days, Classic()), c.text) << c.days;
}

TEST(DateTextTest, PatternsOfOtherConventions)
{
    // A German-style locale: day.month.year, 24 hours; two-digit years become four.
    const CTextLocale german = CTextLocale::Make(",", "%d.%m.%y", "%H:%M:%S");
    EXPECT_EQ(DateText(36526.5, german), "01.01.2000 12:00:00");
    EXPECT_EQ(DateText(0.25, german), "06:00:00");
    // A US-style locale: 12 hours with the locale's AM/PM ("C" names here).
    const CTextLocale us = CTextLocale::Make(".", "%m/%d/%Y", "%I:%M:%S %p");
    EXPECT_EQ(DateText(0.0, us), "12:00:00 AM");
    EXPECT_EQ(DateText(0.25, us), "06:00:00 AM");
    EXPECT_EQ(DateText(0.5, us), "12:00:00 PM");
    EXPECT_EQ(DateText(36526.75, us), "01/01/2000 06:00:00 PM");
    // ISO-style and named forms use the calendar's weekday.
    const CTextLocale iso = CTextLocale::Make(".", "%a %d %b %Y", "%T");
    EXPECT_EQ(DateText(36526.5, iso), "Sat 01 Jan 2000 12:00:00");
    EXPECT_EQ(DateText(-1.0, iso), "Fri 29 Dec 1899");
}

// The date and time texts of the cells are written without strftime when the pattern has only
// numbers and ASCII text: they must be the texts strftime writes with the same pattern, for
// every moment of the date range and for patterns of both kinds.
TEST(DateTextTest, NumericPatternsWriteWhatStrftimeWrites)
{
    const char *const patterns[] = {
        "%m/%d/%y", "%d.%m.%Y", "%Y-%m-%d", "%d/%m/%C%y", "%D", "%H:%M:%S", "%T", "%R", "%H.%M",
        "%Hh%Mm%Ss", "100%% %d", "", "%I:%M:%S %p", "%e/%m/%Y", "%a %d %b %Y", "%_d.%m.%Y", "%-m/%d/%Y",
        "%d%m%3Y", "%m/%d/%Ey", "[%d]",
    };
    std::vector<std::string> all(std::begin(patterns), std::end(patterns));
    // Texts of 255 and 256 bytes: strftime writes nothing for the longer one.
    std::string repeated;
    for (int i = 0; i < 12; ++i)
        repeated += "%Y-%m-%d %H:%M:%S "; // 20 bytes of text each
    all.push_back(repeated + "%H:%M:%S%m-%dxx");
    all.push_back(repeated + "%H:%M:%S%m-%dxxx");
    testsupport::TestRandom random(20261216);
    for (const std::string &pattern : all) {
        const CTextLocale locale = CTextLocale::Make(".", pattern, pattern);
        for (int i = 0; i < 400; ++i) {
            // Moments over the whole variant range, with times to the second.
            const double days = -657434.0 + static_cast<double>(random.Below(2958466 + 657434)) +
                                static_cast<double>(random.Below(86400)) * kSecond;
            const auto parts = SplitOleDate(days);
            ASSERT_TRUE(parts.has_value()) << days;
            std::tm moment{};
            moment.tm_year = parts->year - 1900;
            moment.tm_mon = parts->month - 1;
            moment.tm_mday = parts->day;
            moment.tm_hour = parts->hour;
            moment.tm_min = parts->minute;
            moment.tm_sec = parts->second;
            moment.tm_wday = parts->weekday;
            moment.tm_yday = parts->yearDay;
            std::string date = "kept ";
            locale.AppendDate(moment, date);
            EXPECT_EQ(date, "kept " + locale.FormatMoment(locale.datePattern(), moment)) << pattern << " " << days;
            std::string time;
            locale.AppendTime(moment, time);
            EXPECT_EQ(time, locale.FormatMoment(locale.timePattern(), moment)) << pattern << " " << days;
        }
    }
}

} // namespace
