/*
 * Reads the user's decimal separator and date and time patterns from the POSIX locale environment,
 * then writes dates and times with them. SetPatterns widens every year conversion to four digits.
 * When a pattern uses only numeric day, month, year and time conversions, it also derives a plain
 * form that AppendNumeric writes without strftime. Otherwise AppendDate and AppendTime use
 * strftime_l in the saved LC_TIME locale, which copies share through a shared_ptr.
 */
#include "TextLocale.h"

#include "TextEncoding.h"

#include <array>
#include <string_view>
#include <clocale>
#include <langinfo.h>
#include <locale.h>

namespace mdb {

// Owns one locale_t from newlocale. It cannot be copied, so it is shared by pointer and freelocale
// runs once.
struct CTextLocale::LocaleHandle {
    explicit LocaleHandle(locale_t locale) : handle(locale) {}
    ~LocaleHandle() { freelocale(handle); }
    LocaleHandle(const LocaleHandle &) = delete;
    LocaleHandle &operator=(const LocaleHandle &) = delete;

    locale_t handle;
};

namespace {

constexpr const char *kFallbackDatePattern = "%m/%d/%4Y";
constexpr const char *kFallbackTimePattern = "%H:%M:%S";

// The "C" locale object, made once; (locale_t)0 when even that could not be had.
locale_t ClassicLocale()
{
    // As a function-local static, newlocale runs once and the object is never freed; FormatMoment
    // checks for a null result.
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", locale_t{});
    return classic;
}

std::string LanginfoText(nl_item item, locale_t locale, const char *fallback)
{
    const char *text = nl_langinfo_l(item, locale);
    // An empty or null answer takes the fallback. The text is in the locale's encoding, so AsUtf8
    // keeps it when it is UTF-8 and reads it as Windows-1252 otherwise.
    return (text && *text) ? AsUtf8(text) : std::string(fallback);
}

// Length of the flags, width and E/O modifier after the '%' at pattern[i].
std::size_t ConversionPrefixLength(const std::string &pattern, std::size_t i)
{
    // For "%-4EY" starting at i, k steps over '-', '4' and 'E' and returns 4, so the conversion
    // letter is pattern[i + 4].
    std::size_t k = i + 1;
    while (k < pattern.size() && std::string_view("_-0^#").find(pattern[k]) != std::string_view::npos)
        ++k;
    while (k < pattern.size() && pattern[k] >= '0' && pattern[k] <= '9')
        ++k;
    if (k < pattern.size() && (pattern[k] == 'E' || pattern[k] == 'O'))
        ++k;
    return k - i;
}

// A year conversion (Y or G) written with at least four digits ("%4Y": 0100 for the year 100)
// unless the locale gave a width of its own.
std::string FourDigitYear(const std::string &flags, char conversion)
{
    // Flags "" give "%4Y", flags "_" give "%_4Y", and flags "2" keep "%2Y".
    const bool hasWidth = flags.find_first_of("0123456789") != std::string::npos;
    return "%" + flags + (hasWidth ? "" : "4") + conversion;
}

} // namespace

std::string WithFourDigitYear(const std::string &pattern)
{
    std::string out;
    out.reserve(pattern.size() + 8);
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            out += pattern[i++];
            continue;
        }
        const std::size_t prefix = ConversionPrefixLength(pattern, i);
        if (i + prefix == pattern.size()) { // a conversion cut off at the end: kept as it is
            out.append(pattern, i, prefix);
            break;
        }
        std::string flags = pattern.substr(i + 1, prefix - 1);
        if (!flags.empty() && (flags.back() == 'E' || flags.back() == 'O'))
            flags.pop_back(); // era and alternative digits have no four-digit form
        const char conversion = pattern[i + prefix];
        i += prefix + 1;
        // %C%y writes the century and then a two-digit year, so the pair becomes one four-digit
        // year: "%C%y" gives "%4Y".
        if (conversion == 'C' && pattern.compare(i, 2, "%y") == 0) { // century + year
            out += FourDigitYear(flags, 'Y');
            i += 2;
        } else if (conversion == 'y' || conversion == 'Y') {
            out += FourDigitYear(flags, 'Y');
        } else if (conversion == 'g' || conversion == 'G') {
            out += FourDigitYear(flags, 'G');
        } else if (conversion == 'D') {
            // %D stands for %m/%d/%y, so it is spelled out with the wide year; any flags it had
            // are dropped.
            out += "%m/%d/%4Y";
        } else {
            // Any other conversion is copied unchanged from its '%', with its flags and modifier.
            out.append(pattern, i - prefix - 1, prefix + 1);
        }
    }
    return out;
}

CTextLocale CTextLocale::FromEnvironment()
{
    CTextLocale result;
    // Each category is opened separately, so a failing LC_TIME still leaves the separator. The
    // numeric locale is freed at once because only its text is kept.
    if (const locale_t numeric = newlocale(LC_NUMERIC_MASK, "", locale_t{})) {
        result.m_decimalSeparator = LanginfoText(RADIXCHAR, numeric, ".");
        freelocale(numeric);
    }
    if (const locale_t time = newlocale(LC_TIME_MASK, "", locale_t{})) {
        result.m_timeLocale = std::make_shared<LocaleHandle>(time);
        result.SetPatterns(LanginfoText(D_FMT, time, kFallbackDatePattern),
                           LanginfoText(T_FMT, time, kFallbackTimePattern));
    }
    return result;
}

const CTextLocale &CTextLocale::User()
{
    // It is built once on first use, so later changes to the environment are not seen.
    static const CTextLocale user = FromEnvironment();
    return user;
}

CTextLocale CTextLocale::Make(std::string decimalSeparator, const std::string &datePattern,
                              const std::string &timePattern)
{
    CTextLocale result;
    result.m_decimalSeparator = std::move(decimalSeparator);
    result.SetPatterns(datePattern, timePattern);
    return result;
}

void CTextLocale::SetPatterns(const std::string &datePattern, const std::string &timePattern)
{
    m_datePattern = WithFourDigitYear(datePattern);
    m_timePattern = WithFourDigitYear(timePattern);
    m_dateForm = NumericForm(m_datePattern);
    m_timeForm = NumericForm(m_timePattern);
}

std::string CTextLocale::NumericForm(const std::string &pattern)
{
    std::string form;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // A non-ASCII byte means locale text such as a month name; an empty form sends every call
        // to strftime.
        if ((static_cast<unsigned char>(c) & 0x80) != 0)
            return {}; // text in the locale's encoding: strftime and AsUtf8 write it
        if (c != '%') {
            form += c;
            continue;
        }
        const std::string_view rest = std::string_view(pattern).substr(i + 1);
        // Only %4Y is accepted as a year. WithFourDigitYear leaves no bare %y, and a form such as
        // %2Y reaches the final else and returns empty.
        if (rest.starts_with("4Y")) { // what WithFourDigitYear makes of every year
            form += "%Y";
            i += 2;
        } else if (!rest.empty() && std::string_view("dmHMS%").find(rest[0]) != std::string_view::npos) {
            form += '%';
            form += rest[0];
            i += 1;
        } else if (rest.starts_with("T")) {
            form += "%H:%M:%S";
            i += 1;
        } else if (rest.starts_with("R")) {
            form += "%H:%M";
            i += 1;
        } else {
            return {};
        }
    }
    // strftime writes at most 255 bytes here (FormatMoment's buffer) and nothing for a longer
    // text; such a pattern, and one that writes nothing, go through it too.
    std::size_t written = 0;
    // Each conversion counts 2 bytes, %Y counts 4 and %% counts 1, as does every other character:
    // "%m/%d/%Y" gives 2+1+2+1+4 = 10.
    for (std::size_t i = 0; i < form.size(); ++i)
        written += form[i] != '%' ? 1 : (form[++i] == 'Y' ? 4 : form[i] == '%' ? 1 : 2);
    return written < 256 ? form : std::string();
}

void CTextLocale::AppendNumeric(const std::string &form, const std::tm &moment, std::string &out)
{
    auto twoDigits = [&out](int value) {
        // value / 10 % 10 keeps only the last two digits, which is why the year is written in two
        // calls.
        out += static_cast<char>('0' + value / 10 % 10);
        out += static_cast<char>('0' + value % 10);
    };
    for (std::size_t i = 0; i < form.size(); ++i) {
        if (form[i] != '%' || i + 1 == form.size()) {
            out += form[i];
            continue;
        }
        switch (form[++i]) {
        case 'd': twoDigits(moment.tm_mday); break;
        case 'm': twoDigits(moment.tm_mon + 1); break;
        case 'H': twoDigits(moment.tm_hour); break;
        case 'M': twoDigits(moment.tm_min); break;
        case 'S': twoDigits(moment.tm_sec); break;
        case 'Y': {
            // Year 2024 gives twoDigits(20) then twoDigits(24), "2024"; year 999 gives "0999", as
            // %4Y does.
            const int year = moment.tm_year + 1900; // 100..9999 for a date value
            twoDigits(year / 100);
            twoDigits(year % 100);
            break;
        }
        default: out += form[i]; break; // "%%"
        }
    }
}

void CTextLocale::AppendDate(const std::tm &moment, std::string &out) const
{
    // The plain form is used only for years 100 to 9999, where %4Y writes exactly four digits;
    // other years go through strftime.
    if (!m_dateForm.empty() && moment.tm_year >= 100 - 1900 && moment.tm_year <= 9999 - 1900)
        AppendNumeric(m_dateForm, moment, out);
    else
        out += FormatMoment(m_datePattern, moment);
}

void CTextLocale::AppendTime(const std::tm &moment, std::string &out) const
{
    if (!m_timeForm.empty() && moment.tm_year >= 100 - 1900 && moment.tm_year <= 9999 - 1900)
        AppendNumeric(m_timeForm, moment, out);
    else
        out += FormatMoment(m_timePattern, moment);
}

std::string CTextLocale::FormatMoment(const std::string &pattern, const std::tm &moment) const
{
    // Without a saved LC_TIME locale the C locale is used; if even that failed, nothing is
    // written.
    const locale_t locale = m_timeLocale ? m_timeLocale->handle : ClassicLocale();
    if (!locale || pattern.empty())
        return {};
    std::array<char, 256> buffer{};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral" // the pattern is the locale's own
    // strftime_l returns 0 when the text does not fit in 256 bytes, which gives an empty string.
    const std::size_t length = strftime_l(buffer.data(), buffer.size(), pattern.c_str(), &moment,
                                          locale);
#pragma GCC diagnostic pop
    return AsUtf8(std::string_view(buffer.data(), length));
}

} // namespace mdb
