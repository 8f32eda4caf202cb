// The text of a report cell written straight from a column's bytes, for the types whose value
// lies in the row: the text VariantToText gives the value DecodeColumnValue decodes, without
// making the value. A row decoded only for the report (no work database to write) sends one
// such text per column; making each value first, a tagged union holding strings, then its
// text, costs several times as much as the text alone.
//
//   TYPE          TEXT (as VariantText.h)
//   2, 3, 4       decimal integer
//   5-8, 16, 19   NumberText.h, DateText.h (the locale's separator and patterns)
//   9             the bytes, cut to the column's length, as UTF-16LE up to the first zero unit
//   10            the version's text form, cut to the column's length
//   15            the GUID's registry text
//   17, 18, 20-23 "" (an empty value)
// Empty bytes and every other type (Boolean, long values, unknown types) give no value here.
#pragma once

#include "ColumnValue.h"
#include "TextLocale.h"

#include <cstdint>
#include <span>
#include <string>

namespace mdb {

// True when the bytes give a value; out then holds its text. False (out empty) when they give
// none: the cell of a NULL column. A text that cannot be made (no memory) is empty.
bool WriteColumnText(unsigned jetType, std::span<const uint8_t> bytes, uint32_t columnLength, JetTextForm textForm,
                     uint8_t decimalScale, const CTextLocale &locale, std::string &out) noexcept;

} // namespace mdb
