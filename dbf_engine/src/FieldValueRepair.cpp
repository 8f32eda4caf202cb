#include "FieldValueRepair.h"

#include "EngineHelpers.h"
#include "FieldDescriptor.h"
#include "HvnStrings.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace dbf {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The index of the first NUL in the field, or its length.
std::size_t FirstNul(const char *field, std::size_t length)
{
    const void *nul = std::memchr(field, 0, length);
    return nul ? static_cast<std::size_t>(static_cast<const char *>(nul) - field) : length;
}

void FillBlanks(char *field, std::size_t from, std::size_t to)
{
    if (from < to)
        std::memset(field + from, ' ', to - from);
}

std::string Piece(const std::string &text, std::size_t at, std::size_t count)
{
    return at < text.size() ? text.substr(at, count) : std::string();
}

// Appends the piece when it converts to a value in [low, high]; otherwise the replacement
// message. Returns the value taken (the replacement's when the piece was invalid).
uint32_t TakeDatePiece(const std::string &piece, uint32_t low, uint32_t high, uint32_t replacementId,
                       uint32_t replacementValue, std::string &text, bool &changed)
{
    uint32_t value = 0;
    if (engine::ParseULong(piece, value, 10) && value >= low && value <= high) {
        text += piece;
        return value;
    }
    text += LoadHvnString(replacementId);
    changed = true;
    return replacementValue;
}

// The dBASE date YYYYMMDD. A year is valid throughout the range a DBF date can hold: tables
// of people hold birth dates back to the 16th century (dbase_f5 of the test corpus has 394
// dates before 1900), and "2099" or "9999" stand for "never" in many tables. Keeping only the
// years 1900 to 2050 would overwrite all of these with 1900.
void RepairDate(char *field, std::size_t length, std::size_t firstNul, const std::string &value, bool repairDate)
{
    std::string text;
    bool changed = false;
    const uint32_t year = TakeDatePiece(Piece(value, 0, 4), kFirstValidYear, kLastValidYear, IDS_DEFAULT_YEAR,
                                        1900, text, changed);
    const uint32_t month = TakeDatePiece(Piece(value, 4, 2), 1, 12, IDS_DEFAULT_MONTH, 1, text, changed);
    TakeDatePiece(Piece(value, 6, 2), 1, DaysInMonth(year, month), IDS_DEFAULT_DAY, 1, text, changed);

    if (changed && repairDate) {
        const std::size_t copied = std::min(length, text.size());
        std::memcpy(field, text.data(), copied);
        FillBlanks(field, copied, length);
    } else {
        FillBlanks(field, firstNul, length);
    }
}

void RepairNumber(char *field, std::size_t length, const std::string &value)
{
    const std::string prefix = NumericPrefix(WithoutDigitGroupSeparators(value));
    const std::string number = prefix.empty() ? std::string(1, '0') : prefix;
    const std::size_t written = std::min(length, number.size());
    FillBlanks(field, 0, length - written);
    std::memcpy(field + (length - written), number.data(), written);
}

void RepairLogical(char *field, std::size_t length)
{
    static constexpr char kFlags[] = " ?YyNnTtFf";
    if (field[0] == 0 || std::strchr(kFlags, field[0]) == nullptr)
        field[0] = '?';
    FillBlanks(field, 1, length);
}

} // namespace

std::string GetFieldString(const char *bytes, std::size_t length)
{
    return std::string(bytes, FirstNul(bytes, length));
}

uint32_t DaysInMonth(uint32_t year, uint32_t month)
{
    static constexpr uint32_t kDaysBefore[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
    if (month < 1 || month > 12)
        return 0;
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return kDaysBefore[month] - kDaysBefore[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string WithoutDigitGroupSeparators(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        out += text[i++];
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        out += text[i++];
    // The integer part: digits, and separators that stand between a digit and a group of
    // exactly three digits.
    const auto threeDigitsAt = [&text](std::size_t at) {
        return at + 3 <= text.size() && IsDigit(text[at]) && IsDigit(text[at + 1]) && IsDigit(text[at + 2]) &&
               (at + 3 == text.size() || !IsDigit(text[at + 3]));
    };
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            out += c;
        } else if ((c == ',' || c == ' ') && !out.empty() && IsDigit(out.back()) && threeDigitsAt(i + 1)) {
            continue; // a separator: dropped
        } else {
            break;
        }
    }
    out.append(text, i, std::string::npos);
    return out;
}

std::string NumericPrefix(const std::string &text)
{
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    std::string normal; // the prefix as std::from_chars reads it: no '+', exponent letter 'e'
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            normal += '-';
        ++i;
    }
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i]))
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            break;
        normal += text[i];
    }
    if (!digits)
        return {};
    if (i < text.size() && std::strchr("eEdD", text[i]) != nullptr && text[i] != 0) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            exponent += text[j++];
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                exponent += text[j++];
            normal += exponent;
            i = j;
        }
    }
    double number = 0;
    const auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), number);
    // from_chars reports values too large for a double and values too small to be told
    // from zero (a true zero is fine) as out of range.
    if (error != std::errc() || end != normal.data() + normal.size())
        return {};
    return text.substr(0, i);
}

void RepairValueByType(char *field, const uint8_t *descriptor, const CRepairOptions &options)
{
    const std::size_t length = HvnFieldLength(descriptor);
    const char type = static_cast<char>(descriptor[kTypeOffset]);
    if (type == 'L') {
        RepairLogical(field, length);
        return;
    }
    if (type != 'D' && type != 'F' && type != 'N')
        return;

    const std::size_t firstNul = FirstNul(field, length);
    std::string value = GetFieldString(field, length);
    value.erase(0, std::min(value.size(), value.find_first_not_of(' ')));
    if (value.empty()) {
        FillBlanks(field, firstNul, length); // a blank value stays blank; NULs become blanks
        return;
    }
    if (type == 'D' && options.m_repairDate != 0 && value.find_first_not_of("0 ") == std::string::npos) {
        // Eight zeros are how several writers store an empty date: blank, not a date to mend.
        // Without date repair a date field's bytes stay as read, these too.
        FillBlanks(field, 0, length);
        return;
    }
    if (type == 'D')
        RepairDate(field, length, firstNul, value, options.m_repairDate != 0);
    else
        RepairNumber(field, length, value);
}

void RepairValue(char *field, const uint8_t *descriptor, uint32_t optionWord)
{
    if (!field || !descriptor || HvnFieldLength(descriptor) == 0)
        return;
    CRepairOptions options;
    options.SetOptions(optionWord);
    RepairValueByType(field, descriptor, options);
}

} // namespace dbf
