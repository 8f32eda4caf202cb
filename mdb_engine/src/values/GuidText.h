// The registry text of a GUID, as the platform's GUID-to-string routine writes it.
//
//   OFFSET SIZE DESCRIPTION
//   0      4    Data1, little-endian   -> 8 hex digits
//   4      2    Data2, little-endian   -> 4 hex digits
//   6      2    Data3, little-endian   -> 4 hex digits
//   8      2    Data4[0..1]            -> 4 hex digits, in byte order
//   10     6    Data4[2..7]            -> 12 hex digits, in byte order
//
// Text: "{" Data1 "-" Data2 "-" Data3 "-" Data4[0..1] "-" Data4[2..7] "}", 38 characters,
// upper-case hexadecimal digits.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace mdb {

// The text of the GUID in the first 16 bytes; missing bytes read as zero, bytes past 16 are
// not read.
std::string GuidText(std::span<const uint8_t> bytes);

} // namespace mdb
