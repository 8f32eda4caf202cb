// The conventions read from the environment, with the locale pinned by each test; the
// process's own locale is never changed.
#include "DateText.h"
#include "NumberText.h"
#include "TextLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale.h>
#include <optional>

namespace {

using mdb::CTextLocale;
using mdb::WithFourDigitYear;

// Every variable a test may pin; SetUp clears each of them, so CTextLocale::FromEnvironment sees
// only what the test itself pins, whatever the shell running the tests had set.
const char *const kLocaleVariables[] = {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LANG"};

// Probes with newlocale, not setlocale, so the check never touches the process locale; the tests
// that need a named locale pass over it or skip when this is false.
bool LocaleInstalled(const char *name)
{
    // A zero base makes a fresh locale object; a null result means the name cannot be loaded here.
    const locale_t locale = newlocale(LC_ALL_MASK, name, locale_t{});
    if (!locale)
        return false;
    // The probe is freed at once: only whether it could be made matters.
    freelocale(locale);
    return true;
}

// Clears the locale variables and puts them back afterwards.
class LocaleEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each variable is saved before it is unset, so TearDown can restore values and absences
        // alike.
        for (const char *name : kLocaleVariables) {
            const char *value = getenv(name);
            // std::nullopt records that the variable was absent, as distinct from set to any
            // value, so TearDown unsets it again instead of setting it.
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    void TearDown() override
    {
        // A variable that was absent before the test is unset again even if the test pinned it.
        for (const auto &[name, value] : m_saved) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }
    // The third argument 1 overwrites any earlier value; every pin is undone by TearDown.
    static void Pin(const char *variable, const char *value) { setenv(variable, value, 1); }

private:
    // The names point into kLocaleVariables, which lives for the whole program; the values are
    // copies.
    std::vector<std::pair<const char *, std::optional<std::string>>> m_saved;
};

// The forms expected when no usable locale is named; the date pattern already carries %4Y, what
// WithFourDigitYear makes of %y.
void ExpectClassic(const CTextLocale &locale)
{
    EXPECT_EQ(locale.decimalSeparator(), ".");
    EXPECT_EQ(locale.datePattern(), "%m/%d/%4Y");
    EXPECT_EQ(locale.timePattern(), "%H:%M:%S");
}

TEST_F(LocaleEnvironmentTest, CAndPosixGiveTheClassicForms)
{
    // C.UTF-8 is not present on every system, so each name is probed and skipped when missing.
    for (const char *name : {"C", "POSIX", "C.UTF-8"}) {
        if (!LocaleInstalled(name))
            continue;
        Pin("LC_ALL", name);
        SCOPED_TRACE(name);
        ExpectClassic(CTextLocale::FromEnvironment());
    }
    // 36526.75 is 1 January 2000 at 18:00, written here with the classic date and 24-hour time.
    Pin("LC_ALL", "C");
    EXPECT_EQ(mdb::DateText(36526.75, CTextLocale::FromEnvironment()), "01/01/2000 18:00:00");
}

// SetUp has cleared all four variables, so nothing names a locale.
TEST_F(LocaleEnvironmentTest, NothingSetIsClassic) { ExpectClassic(CTextLocale::FromEnvironment()); }

TEST_F(LocaleEnvironmentTest, LocaleNotInstalledFallsBackToClassic)
{
    // Every category names a locale that cannot load; the result is the classic forms, not an
    // error.
    Pin("LANG", "xx_XX.NOT-INSTALLED");
    Pin("LC_NUMERIC", "yy_YY.NOT-INSTALLED");
    Pin("LC_TIME", "zz_ZZ.NOT-INSTALLED");
    ExpectClassic(CTextLocale::FromEnvironment());
}

TEST_F(LocaleEnvironmentTest, LcAllTakesPrecedence)
{
    Pin("LC_NUMERIC", "yy_YY.NOT-INSTALLED");
    Pin("LC_TIME", "zz_ZZ.NOT-INSTALLED");
    Pin("LC_ALL", "C");
    ExpectClassic(CTextLocale::FromEnvironment());
}

TEST_F(LocaleEnvironmentTest, ProcessLocaleIsNotChanged)
{
    // Copied into a string now, since the text setlocale returns may be overwritten by a later
    // call.
    const std::string before = setlocale(LC_ALL, nullptr);
    Pin("LC_ALL", LocaleInstalled("C.UTF-8") ? "C.UTF-8" : "POSIX");
    const CTextLocale locale = CTextLocale::FromEnvironment();
    (void)mdb::DateText(36526.75, locale);
    EXPECT_EQ(setlocale(LC_ALL, nullptr), before);
}

TEST_F(LocaleEnvironmentTest, GermanLocaleWhenInstalled)
{
    if (!LocaleInstalled("de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // Only the numeric and time categories are pinned; LANG stays unset.
    Pin("LC_NUMERIC", "de_DE.UTF-8");
    Pin("LC_TIME", "de_DE.UTF-8");
    const CTextLocale locale = CTextLocale::FromEnvironment();
    EXPECT_EQ(locale.decimalSeparator(), ",");
    EXPECT_EQ(locale.datePattern(), "%d.%m.%4Y");
    EXPECT_EQ(mdb::DoubleText(1.5, locale.decimalSeparator()), "1,5");
    EXPECT_EQ(mdb::DateText(36526.75, locale), "01.01.2000 18:00:00");
}

TEST_F(LocaleEnvironmentTest, UsLocaleWhenInstalled)
{
    if (!LocaleInstalled("en_US.UTF-8"))
        GTEST_SKIP() << "en_US.UTF-8 is not installed";
    // Only LANG is pinned, so both categories must follow it; the 18:00 moment comes out in the
    // locale's 12-hour form.
    Pin("LANG", "en_US.UTF-8");
    const CTextLocale locale = CTextLocale::FromEnvironment();
    EXPECT_EQ(locale.decimalSeparator(), ".");
    EXPECT_EQ(locale.datePattern(), "%m/%d/%4Y");
    EXPECT_EQ(mdb::DateText(36526.75, locale), "01/01/2000 06:00:00 PM");
}

// Each year conversion, with any E or O modifier, becomes a four-digit one.
TEST(FourDigitYearTest, EveryYearConversionBecomesFourDigits)
{
    struct Case {
        const char *pattern;
        const char *expected;
    };
    // %C%y, century and two-digit year, merges into a single %4Y; %D is spelled out so its year
    // can be widened; %g becomes %4G, keeping the week-based year.
    const Case cases[] = {
        {"%m/%d/%y", "%m/%d/%4Y"},
        {"%d.%m.%Y", "%d.%m.%4Y"},
        {"%Y-%m-%d", "%4Y-%m-%d"},
        {"%d/%m/%Ey", "%d/%m/%4Y"},
        {"%Oy", "%4Y"},
        {"%EY", "%4Y"},
        {"%-y", "%-4Y"},
        {"%6Y", "%6Y"},      // the pattern's own width stays
        {"%C%y", "%4Y"},
        {"%D", "%m/%d/%4Y"},
        {"%g", "%4G"},
        {"%H:%M:%S", "%H:%M:%S"},
        {"%%y", "%%y"},      // a literal "%" then "y"
        {"100%", "100%"},
        {"%E", "%E"},        // cut off: kept
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WithFourDigitYear(c.pattern), c.expected) << c.pattern;
}

} // namespace
