/*
 * Turns a Date value into calendar parts and locale text. SplitOleDate checks the range, rounds
 * the time to the second, and converts the day number to a civil date through day counts from 1
 * January 1970. MomentOf copies the parts into a std::tm for the locale's date and time writers,
 * and WriteDateText chooses the time alone, the date alone, or both.
 */
#include "DateText.h"

#include <cmath>

namespace mdb {
namespace {

constexpr double kFirstDay = -657434.0;     // 1 January 100
constexpr double kLastDay = 2958465.0;      // 31 December 9999
// Day 0, 30 December 1899, lies 25569 days before 1 January 1970.
constexpr int64_t kDaysFrom1970 = -25569;   // 30 December 1899 counted from 1 January 1970
constexpr int64_t kSecondsPerDay = 86400;

struct CivilDate {
    int64_t year;
    int month; // 1-12
    int day;   // 1-31
};

// Days from 1 January 1970 to a date of the proleptic Gregorian calendar. The years are
// counted from 1 March, so that the leap day ends a year, in eras of 400 years (146097 days).
int64_t DaysFromCivil(CivilDate date)
{
    const int64_t year = date.year - (date.month <= 2 ? 1 : 0);
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t monthFromMarch = date.month > 2 ? date.month - 3 : date.month + 9;
    const int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + date.day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // Example: 1 January 1970 gives year 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra
    // 135080, and 4 x 146097 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

// The inverse of DaysFromCivil.
CivilDate CivilFromDays(int64_t days)
{
    const int64_t shifted = days + 719468; // from 1 March of year 0
    const int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const int64_t dayOfEra = shifted - era * 146097;
    // The divisions remove the extra days of every 4, 100 and 400 years, so dividing by 365 gives
    // the year within the era (0-399).
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::tm MomentOf(const OleDateParts &parts)
{
    std::tm moment{};
    moment.tm_year = parts.year - 1900;
    moment.tm_mon = parts.month - 1;
    moment.tm_mday = parts.day;
    moment.tm_hour = parts.hour;
    moment.tm_min = parts.minute;
    moment.tm_sec = parts.second;
    moment.tm_wday = parts.weekday;
    moment.tm_yday = parts.yearDay;
    return moment;
}

} // namespace

std::optional<OleDateParts> SplitOleDate(double days)
{
    // The bounds lie one day outside the range because truncation moves toward zero: -657434.5
    // still truncates to the first day.
    if (!std::isfinite(days) || days <= kFirstDay - 1.0 || days >= kLastDay + 1.0)
        return std::nullopt;
    const double integral = std::trunc(days);
    int64_t dayNumber = static_cast<int64_t>(integral);
    // The fraction's magnitude is the time, so -1.25 gives day -1 and 21600 seconds (06:00).
    int64_t seconds = static_cast<int64_t>(
        std::floor(std::fabs(days - integral) * static_cast<double>(kSecondsPerDay) + 0.5));
    if (seconds >= kSecondsPerDay) { // rounds up to midnight: the next day, forward in time
        seconds = 0;
        ++dayNumber;
        // Example: 2958465.999999 rounds to 86400 seconds and becomes day 2958466, past the last
        // day, so it has no parts.
        if (static_cast<double>(dayNumber) > kLastDay)
            return std::nullopt;
    }
    const int64_t fromEpoch = dayNumber + kDaysFrom1970;
    const CivilDate date = CivilFromDays(fromEpoch);

    OleDateParts parts;
    parts.year = static_cast<int>(date.year);
    parts.month = date.month;
    parts.day = date.day;
    parts.hour = static_cast<int>(seconds / 3600);
    parts.minute = static_cast<int>(seconds / 60 % 60);
    parts.second = static_cast<int>(seconds % 60);
    // fromEpoch % 7 can be negative, so adding 11 rather than 4 keeps the sum positive: fromEpoch
    // 0 gives 11 % 7 = 4, Thursday.
    parts.weekday = static_cast<int>(((fromEpoch % 7) + 11) % 7); // 1 January 1970: Thursday
    // This is the 0-based day of the year that tm_yday expects.
    parts.yearDay = static_cast<int>(fromEpoch - DaysFromCivil({date.year, 1, 1}));
    parts.dayNumber = dayNumber;
    return parts;
}

void WriteDateText(double days, const CTextLocale &locale, std::string &out)
{
    out.clear();
    const std::optional<OleDateParts> parts = SplitOleDate(days);
    if (!parts)
        return;
    const std::tm moment = MomentOf(*parts);
    // Day 0 writes its time even at midnight, while every other day writes its date first.
    if (parts->dayNumber == 0) {
        locale.AppendTime(moment, out);
        return;
    }
    locale.AppendDate(moment, out);
    if (parts->hour == 0 && parts->minute == 0 && parts->second == 0)
        return;
    out += ' ';
    locale.AppendTime(moment, out);
}

std::string DateText(double days, const CTextLocale &locale)
{
    std::string text;
    WriteDateText(days, locale, text);
    return text;
}

} // namespace mdb
