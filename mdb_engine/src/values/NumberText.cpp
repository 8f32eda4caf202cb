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

} // namespace

std::string IntegerText(int64_t value) { return std::to_string(value); }

std::string CurrencyText(int64_t tenThousandths, const std::string &decimalSeparator)
{
    // The magnitude in unsigned arithmetic, so that INT64_MIN has one too.
    const uint64_t magnitude = tenThousandths < 0 ? 0 - static_cast<uint64_t>(tenThousandths)
                                                  : static_cast<uint64_t>(tenThousandths);
    std::string text = tenThousandths < 0 ? "-" : "";
    text += std::to_string(magnitude / kCurrencyScale);
    uint64_t fraction = magnitude % kCurrencyScale;
    if (fraction == 0)
        return text;
    int decimals = 4;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --decimals;
    }
    std::string digits = std::to_string(fraction);
    text += decimalSeparator;
    text.append(static_cast<std::size_t>(decimals) - digits.size(), '0');
    return text + digits;
}

std::string SingleText(float value, const std::string &decimalSeparator)
{
    return GeneralText(static_cast<double>(value), kSingleDigits, decimalSeparator);
}

std::string DoubleText(double value, const std::string &decimalSeparator)
{
    return GeneralText(value, kDoubleDigits, decimalSeparator);
}

} // namespace mdb
