// The binary numbers of dBASE level 7 tables, whose byte order is their own: big-endian, with
// the sign bit flipped so that the bytes of the stored numbers sort as the numbers do.
//
//   type  length  stored as
//   I, +  4       signed 32 bits, big-endian, sign bit flipped: 0 is 80 00 00 00, 1 is
//                 80 00 00 01, -1 is 7F FF FF FF
//   O     8       IEEE double, big-endian; a positive number (sign bit clear) with its sign bit
//                 set, a negative one with every bit flipped: 1.0 is BF F0 00 .. 00, -1.0 is
//                 40 0F FF .. FF
//   @     8       the milliseconds of a moment, as O, counted from the start of day 1, which is
//                 1 January 0001 (so 1 January 0001 00:00 is 86 400 000)
//
// All zero bytes are no value (a blank field). A timestamp whose sign bit is clear is read as
// the double its bytes are: a negative moment would lie before the year 1, and some writers
// leave a positive timestamp's sign bit unflipped.
#pragma once

#include <cstdint>
#include <optional>

// The value of an I or + field (4 bytes); none for a blank field.
std::optional<int32_t> Level7Integer(const char *bytes);

// The value of an O field (8 bytes); none for a blank field.
std::optional<double> Level7Double(const char *bytes);

// A moment as the Visual FoxPro datetime holds it: Julian day number and milliseconds since
// midnight.
struct TJulianMoment {
    int64_t julianDay = 0;
    uint32_t milliseconds = 0;
};

// The moment of an @ field (8 bytes); none for a blank field, for a value that is no number,
// and for a moment before 1 January 0001 or after 31 December 9999.
std::optional<TJulianMoment> Level7Timestamp(const char *bytes);
