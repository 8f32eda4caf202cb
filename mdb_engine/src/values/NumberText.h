// Texts of numbers in report cells, as the platform's variant-to-text conversion writes them:
// no digit grouping, no currency symbol, the user's decimal separator.
//
//   KIND          TEXT
//   integers      decimal, "-" when negative
//   currency      the amount of ten-thousandths, at most four decimals, trailing zeros
//                 dropped ("-922337203685477.5808", "1.5", "3")
//   single        at most 7 significant digits, trailing zeros dropped; exponent form
//                 ("1.677722E+07", "1E-05") when the exponent is below -4 or not below 7
//   double        the same with 15 significant digits ("1E+15", "0.333333333333333")
//   decimal       every digit of the exact value, the scale's decimals with trailing zeros
//                 dropped ("-12.5" for -12.50 at scale 2, "0.001", "79228162514264337593543950335")
//   NaN / Inf     "NaN", "Infinity", "-Infinity" (the files can hold them; Access writes none)
//   -0            "0"
#pragma once

#include "OleVariant.h"

#include <cstdint>
#include <string>

namespace mdb {

std::string IntegerText(int64_t value);
// The same text, written into out (what out held is replaced).
void WriteIntegerText(int64_t value, std::string &out);
std::string CurrencyText(int64_t tenThousandths, const std::string &decimalSeparator);
// The same text, written into out (what out held is replaced).
void WriteCurrencyText(int64_t tenThousandths, const std::string &decimalSeparator, std::string &out);
std::string SingleText(float value, const std::string &decimalSeparator);
std::string DoubleText(double value, const std::string &decimalSeparator);
std::string DecimalText(const CDecimal &value, const std::string &decimalSeparator);

} // namespace mdb
