// The value of one column of one row, from the bytes the row layout gives it: the shared part
// of the readers' value decoding, for every type whose value lies in the row itself.
//
//   TYPE      VALUE
//   2-8, 15   DecodeFixedValue (FixedValue.h)
//   16, 19    DecodeFixedValue: Decimal (16 at the column's scale)
//   9         DecodeBinaryValue, cut to the column's length
//   10        String: the text form's decoding (TextValue.h), cut to the column's length
//   17, 18, 20-23  Empty
//   1         (no value here: a Boolean is its null-bitmap bit, COleVariant::FromBool)
//   11, 12    (no value here: long values, read by the reader from the reference)
//   others    no value: the column is NULL
// Empty bytes give no value for every type.
#pragma once

#include "OleVariant.h"
#include "TextValue.h"

#include <cstdint>
#include <optional>
#include <span>

namespace mdb {

// decimalScale: the column's scale, read only for Decimal columns.
std::optional<COleVariant> DecodeColumnValue(unsigned jetType, std::span<const uint8_t> bytes,
                                             uint32_t columnLength, JetTextForm textForm,
                                             uint8_t decimalScale = 0) noexcept;

} // namespace mdb
