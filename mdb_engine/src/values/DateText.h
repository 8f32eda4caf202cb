// Texts of Date/Time values (days since 30 December 1899; the fraction is the time of day),
// as the platform's variant-to-text conversion writes them.
//
// The integral part counts days, the fraction's magnitude is the time of day, also for dates
// before 1899: -1.25 is 29 December 1899, 06:00. The time is rounded to the nearest second;
// a time that rounds to 24:00 is midnight of the next day. The text is then:
//   day 0 (30 December 1899)   the time alone, also at midnight ("00:00:00")
//   time of day 00:00:00       the date alone
//   otherwise                  the date, a space, the time
// written with the locale's short date pattern (four-digit year) and time pattern. Values
// outside the variant date range (1 January 100 to 31 December 9999), NaN and infinities have
// no text: the conversion refuses them and the cell is empty.
#pragma once

#include "TextLocale.h"

#include <cstdint>
#include <optional>
#include <string>

namespace mdb {

struct OleDateParts {
    int year = 1899;
    int month = 12;   // 1-12
    int day = 30;     // 1-31
    int hour = 0;     // 0-23
    int minute = 0;
    int second = 0;
    int weekday = 6;  // 0 = Sunday
    int yearDay = 363; // 0 = 1 January
    int64_t dayNumber = 0; // days since 30 December 1899, after rounding the time
};

// The calendar date and time of day of a Date value; nullopt outside the date range.
std::optional<OleDateParts> SplitOleDate(double days);

// The cell text of a Date value; "" when it has none.
std::string DateText(double days, const CTextLocale &locale);
// The same text, written into out (what out held is replaced).
void WriteDateText(double days, const CTextLocale &locale, std::string &out);

} // namespace mdb
