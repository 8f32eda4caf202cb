// The text of a report cell: a column's value written as text (UTF-8).
//
//   VALUE                           TEXT
//   any but Null, in an OLE column  "OLE Data" (whatever the long value held)
//   Null, Empty                     ""
//   String                          unchanged, up to its first zero byte
//   Bool                            "-1" for true, "0" for false
//   UI1, I2, I4                     decimal
//   Currency, R4, R8, Decimal       see NumberText.h (the locale's decimal separator)
//   Date                            see DateText.h (the locale's date and time patterns)
//   Bytes                           the bytes two at a time as UTF-16LE characters, up to the
//                                   first zero character (an odd last byte is dropped)
// A text that cannot be made (no memory) is "": the cell is still sent, empty.
#pragma once

#include "OleVariant.h"
#include "TextLocale.h"

#include <string>

namespace mdb {

// With the user's conventions (CTextLocale::User()).
std::string VariantToText(const COleVariant &value, unsigned jetType) noexcept;
std::string VariantToText(const COleVariant &value, unsigned jetType,
                          const CTextLocale &locale) noexcept;
// The same text, written into out (what out held is replaced): the cell path keeps one string
// for every cell instead of making one each.
void WriteVariantText(const COleVariant &value, unsigned jetType, const CTextLocale &locale,
                      std::string &out) noexcept;

} // namespace mdb
