// Binary column values: the column's bytes as a byte array.
#pragma once

#include "OleVariant.h"

#include <cstdint>
#include <span>

namespace mdb {

// All the bytes; when a length is given (not 0) and is below their number, only that many.
// (Binary columns have a length of 1 to 255.) A byte array that cannot be had (no memory)
// gives an empty array.
COleVariant DecodeBinaryValue(std::span<const uint8_t> bytes, uint32_t length) noexcept;

} // namespace mdb
