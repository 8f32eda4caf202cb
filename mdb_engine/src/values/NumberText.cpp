#include "NumberText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace mdb {
namespace {

constexpr int kSingleDigits = 7;
constexpr int kDoubleDigits = 15;
constexpr uint64_t kCurrencyScale = 10000;

// printf's %.<digits>G: the shortest of fixed and exponent form at that many significant
// digits, trailing zeros dropped, the exponent written "E+07".
std::string GeneralText(double value, int digits, const std::string &decimalSeparator)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    if (value == 0.0)
        return "0";
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::general, digits);
    std::string text;
    for (const char *p = buffer.data(); p != result.ptr; ++p) {
        if (*p == '.')
            text += decimalSeparator;
        else
            text += (*p == 'e') ? 'E' : *p;
    }
    return text;
}

// The decimal digits of a 128-bit magnitude (most significant word first), without leading
// zeros; "0" for zero. Long division by 10^9 over 32-bit words, nine digits at a time.
std::string MagnitudeDigits(std::array<uint32_t, 4> words)
{
    constexpr uint32_t kChunk = 1000000000;
    std::string reversed;
    auto isZero = [&words] { return words == std::array<uint32_t, 4>{}; };
    do {
        uint64_t remainder = 0;
        for (uint32_t &word : words) {
            const uint64_t current = (remainder << 32) | word;
            word = static_cast<uint32_t>(current / kChunk);
            remainder = current % kChunk;
        }
        for (int i = 0; i < 9; ++i) {
            reversed += static_cast<char>('0' + remainder % 10);
            remainder /= 10;
        }
    } while (!isZero());
    while (reversed.size() > 1 && reversed.back() == '0')
        reversed.pop_back();
    return std::string(reversed.rbegin(), reversed.rend());
}

// "00" to "99": the digits of a number are written two at a time (the cells of integer columns
// are the most numerous of a report).
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The decimal digits of value written to end at the place before end; returns their first.
template <typename Unsigned>
char *DigitsBefore(char *end, Unsigned value)
{
    while (value >= 100) {
        const auto pair = static_cast<std::size_t>(value % 100) * 2;
        value /= 100;
        end -= 2;
        end[0] = kDigitPairs[pair];
        end[1] = kDigitPairs[pair + 1];
    }
    if (value >= 10) {
        const auto pair = static_cast<std::size_t>(value) * 2;
        end -= 2;
        end[0] = kDigitPairs[pair];
        end[1] = kDigitPairs[pair + 1];
    } else {
        *--end = static_cast<char>('0' + value);
    }
    return end;
}

} // namespace

std::string IntegerText(int64_t value) { return std::to_string(value); }

void WriteIntegerText(int64_t value, std::string &out)
{
    // Digits from the last; the magnitude in unsigned arithmetic, so that INT64_MIN has one too.
    std::array<char, 24> digits; // 19 digits and the sign at most
    char *const end = digits.data() + digits.size();
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char *at = magnitude <= UINT32_MAX ? DigitsBefore(end, static_cast<uint32_t>(magnitude)) : DigitsBefore(end, magnitude);
    if (value < 0)
        *--at = '-';
    out.assign(at, end);
}

void WriteCurrencyText(int64_t tenThousandths, const std::string &decimalSeparator, std::string &out)
{
    // The magnitude in unsigned arithmetic, so that INT64_MIN has one too.
    const uint64_t magnitude = tenThousandths < 0 ? 0 - static_cast<uint64_t>(tenThousandths)
                                                  : static_cast<uint64_t>(tenThousandths);
    std::array<char, 24> whole; // 15 digits and the sign at most
    char *const end = whole.data() + whole.size();
    char *at = DigitsBefore(end, magnitude / kCurrencyScale);
    if (tenThousandths < 0)
        *--at = '-';
    out.assign(at, end);
    uint64_t fraction = magnitude % kCurrencyScale;
    if (fraction == 0)
        return;
    // At most four decimals, the trailing zeros dropped, the leading ones kept.
    int decimals = 4;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --decimals;
    }
    std::array<char, 4> digits{'0', '0', '0', '0'};
    for (int i = decimals - 1; i >= 0; --i) {
        digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    out += decimalSeparator;
    out.append(digits.data(), static_cast<std::size_t>(decimals));
}

std::string CurrencyText(int64_t tenThousandths, const std::string &decimalSeparator)
{
    std::string text;
    WriteCurrencyText(tenThousandths, decimalSeparator, text);
    return text;
}

std::string SingleText(float value, const std::string &decimalSeparator)
{
    return GeneralText(static_cast<double>(value), kSingleDigits, decimalSeparator);
}

std::string DoubleText(double value, const std::string &decimalSeparator)
{
    return GeneralText(value, kDoubleDigits, decimalSeparator);
}

std::string DecimalText(const CDecimal &value, const std::string &decimalSeparator)
{
    std::string digits = MagnitudeDigits(value.magnitude);
    const std::size_t scale = value.scale;
    if (digits.size() <= scale)
        digits.insert(0, scale + 1 - digits.size(), '0'); // one digit before the separator
    std::string whole = digits.substr(0, digits.size() - scale);
    std::string fraction = digits.substr(digits.size() - scale);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    // A negative zero (the sign bit over a zero magnitude) is written as 0.
    std::string text = value.negative && !value.IsZero() ? "-" : "";
    text += whole;
    if (!fraction.empty())
        text += decimalSeparator + fraction;
    return text;
}

} // namespace mdb
