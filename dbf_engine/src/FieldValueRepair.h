// Repair of one field value in place, before the caller turns its bytes into text.
//
//   type  value                               repair
//   D     date as text YYYYMMDD               invalid pieces replaced ("1900", "01", "01")
//                                             when DBFOPT_REPAIR_DATE is set; a date of
//                                             zeros ("00000000") is an empty date: blanks
//   F, N  number as text, right-aligned       digit-group separators dropped ("1,200.00",
//                                             "1 234.5"), then cut to its numeric prefix and
//                                             right-aligned; no number gives "0"
//   L     one flag character                  anything but " ?YyNnTtFf" becomes '?'; the
//                                             rest of the field becomes blanks
// For D, F and N a blank value stays blank and NUL bytes become blanks. Other types are not
// changed: among them the binary fields of every dialect (hvn.h: I, +, O, @, =, ^, T, Y), whose
// bytes the caller turns into values, level 7's big-endian ones as the others. Level 7's text
// fields (C, D, F, N, L) are written as in the other dialects and repaired alike. Nothing
// outside the field's length (HvnFieldLength) is written.
#pragma once

#include "RepairOptions.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace dbf {

// The earliest and latest year a date keeps (FieldValueRepair.cpp says why the range is wide).
inline constexpr uint32_t kFirstValidYear = 1;
inline constexpr uint32_t kLastValidYear = 9999;

// Does nothing when descriptor or field is null or the length byte is 0.
void RepairValue(char *field, const uint8_t *descriptor, uint32_t optionWord);
void RepairValueByType(char *field, const uint8_t *descriptor, const CRepairOptions &options);

// The bytes up to the first NUL among the first length bytes, or all of them.
std::string GetFieldString(const char *bytes, std::size_t length);

// Days of month 1-12 of year in the Gregorian calendar.
uint32_t DaysInMonth(uint32_t year, uint32_t month);

// The text without the separators of digit groups in its integer part: a ',' or a blank that
// stands between a digit and exactly three digits ("1,200.00" -> "1200.00", "1 234 567" ->
// "1234567"; "12 5" and "1,2345" keep theirs). Everything from the first other byte on stays.
std::string WithoutDigitGroupSeparators(const std::string &text);

// The prefix of text that a C-library conversion to double takes (leading white space, an
// optional sign, digits with at most one '.', an optional exponent with e, E, d or D), when
// that prefix is a number inside the range of a double; "" otherwise.
std::string NumericPrefix(const std::string &text);

} // namespace dbf
