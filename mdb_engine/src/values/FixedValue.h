// Values of the fixed-size column types, read from the bytes the row layout gives a column.
//
// The first 16 bytes of the column (fewer when it has fewer) are copied into a 16-byte buffer
// that starts zeroed, and the value is read from that buffer. A column cut short by the end of
// its row is so read with zero bytes in place of the missing ones (a Long with two bytes left
// reads those two bytes with two zero bytes above them). All numbers are little-endian.
//
//   TYPE  BUFFER BYTES  VALUE
//   2     0             UI1
//   3     0-1           I2
//   4     0-3           I4
//   5     0-7           Currency (ten-thousandths)
//   6     0-3           R4
//   7     0-7           R8
//   8     0-7           Date (days since 30 December 1899)
//   15    0-15          String: the GUID's registry text, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
//   16    0-16          Decimal at the column's scale (its own 17-byte zeroed buffer)
//   19    0-7           Decimal of the signed 64-bit integer, scale 0
//   17, 18, 20-23       Empty
#pragma once

#include "OleVariant.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace mdb {

// The buffer a fixed-size value is read from: the column's first 16 bytes over zeros.
using FixedBuffer = std::array<uint8_t, 16>;
FixedBuffer FillFixedBuffer(std::span<const uint8_t> bytes) noexcept;

// The value of a column of one of the types above. No value (nullopt) when the bytes are
// empty (a column without bytes is NULL) and for every other type: Boolean is decided from
// the null bitmap (COleVariant::FromBool), Binary, Text, OLE object and Memo have their own
// decoders, and an unknown type has no value.
// scale: the column's decimal scale (Decimal columns only).
std::optional<COleVariant> DecodeFixedValue(unsigned jetType, std::span<const uint8_t> bytes,
                                            uint8_t scale = 0) noexcept;

} // namespace mdb
