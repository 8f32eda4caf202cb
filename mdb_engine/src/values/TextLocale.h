// The user's conventions for the texts of numbers and dates in report cells.
//
// Taken from the environment as the C library reads it (LC_ALL, then LC_NUMERIC / LC_TIME,
// then LANG), through a locale object of our own: the process's global locale is never
// changed. Texts that the locale gives in another encoding than UTF-8 are read as
// Windows-1252 and made UTF-8, so a cell text is always UTF-8. What is kept:
//   decimal separator  LC_NUMERIC's radix character ("." when the locale has none)
//   date pattern       LC_TIME's short date form (strftime pattern, D_FMT), with every year
//                      conversion made four-digit: "%m/%d/%y" becomes "%m/%d/%4Y"
//   time pattern       LC_TIME's time form (T_FMT, e.g. "%H:%M:%S" or "%I:%M:%S %p")
// A locale that is not installed falls back, category by category, to "C" (decimal point,
// "%m/%d/%4Y", "%H:%M:%S"). Month, day and AM/PM names come from the LC_TIME locale.
#pragma once

#include <ctime>
#include <memory>
#include <string>

namespace mdb {

class CTextLocale {
public:
    // The conventions the environment names now.
    static CTextLocale FromEnvironment();
    // FromEnvironment() as it was at the first call in this process (cell texts use it).
    static const CTextLocale &User();
    // Given conventions; names (AM/PM, months) are those of the "C" locale. Patterns are
    // strftime patterns; their years are made four-digit as above.
    static CTextLocale Make(std::string decimalSeparator, const std::string &datePattern,
                            const std::string &timePattern);

    const std::string &decimalSeparator() const { return m_decimalSeparator; }
    const std::string &datePattern() const { return m_datePattern; }
    const std::string &timePattern() const { return m_timePattern; }

    // The moment written by one of the patterns, in UTF-8; "" when it cannot be written.
    std::string FormatMoment(const std::string &pattern, const std::tm &moment) const;
    // The moment written by the date or the time pattern, appended to out. The same text as
    // FormatMoment with that pattern; a pattern of numbers and ASCII text alone (the usual
    // short date and time forms) is written without strftime, the cells of a report being
    // many.
    void AppendDate(const std::tm &moment, std::string &out) const;
    void AppendTime(const std::tm &moment, std::string &out) const;

private:
    struct LocaleHandle;

    // A strftime pattern made only of two-digit day, month, hour, minute and second, the
    // four-digit year, "%%" and ASCII text, in a form of its own: each conversion one '%' and
    // its letter (d m H M S Y %), every other byte written as it is. Empty: the pattern has
    // something else (names, AM/PM, other widths or flags) and goes through strftime.
    static std::string NumericForm(const std::string &pattern);
    static void AppendNumeric(const std::string &form, const std::tm &moment, std::string &out);
    void SetPatterns(const std::string &datePattern, const std::string &timePattern);

    std::string m_decimalSeparator = ".";
    std::string m_datePattern = "%m/%d/%4Y";
    std::string m_timePattern = "%H:%M:%S";
    std::string m_dateForm = "%m/%d/%Y"; // NumericForm of each pattern
    std::string m_timeForm = "%H:%M:%S";
    std::shared_ptr<LocaleHandle> m_timeLocale; // names for the patterns; null: the "C" names
};

// A strftime pattern with every year conversion at least four digits wide: %y, %Y, %Ey, %EY,
// %Oy and %C%y -> %4Y (the year 100 is "0100"), %g and %G -> %4G, %D -> %m/%d/%4Y. Other
// flags of a conversion are kept, and a width the pattern gives is kept instead of the 4.
std::string WithFourDigitYear(const std::string &pattern);

} // namespace mdb
