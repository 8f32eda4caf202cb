// Exact numbers of the Jet Decimal type (16) and of the 64-bit integer type (19) of newer files.
//
// Decimal, 17 bytes in the row's fixed area:
//   OFFSET  SIZE  DESCRIPTION
//   0       1     sign: bit 0x80 set = negative
//   1       16    magnitude: four 32-bit little-endian words, the most significant word first
// The scale (the digits after the decimal point) is not stored in the row: it is the column's,
// from its column record. The value is magnitude / 10^scale with the sign.
//
// 64-bit integer, 8 bytes: signed, little-endian; its decimal has scale 0.
//
// Bytes cut short by the end of their row read as zeros in place of the missing ones, as the
// other fixed-size values do.
#pragma once

#include "OleVariant.h"

#include <cstdint>
#include <span>

namespace mdb {

inline constexpr std::size_t kDecimalSize = 17;
inline constexpr uint8_t kDecimalNegativeFlag = 0x80;

CDecimal DecimalFromBytes(std::span<const uint8_t> bytes, uint8_t scale);
CDecimal DecimalFromInt64(int64_t value);

} // namespace mdb
