// The Jet column type numbers (the type byte of a column definition) that decide how a
// column's bytes become a value.
//
//   NUMBER  NAME        BYTES IN THE ROW
//   1       Boolean     none: the column's bit of the null bitmap is its value
//   2       Byte        1
//   3       Integer     2, signed, little-endian
//   4       Long        4, signed, little-endian
//   5       Currency    8, signed count of ten-thousandths, little-endian
//   6       Single      4, IEEE single, little-endian
//   7       Double      8, IEEE double, little-endian
//   8       Date/Time   8, IEEE double: days since 30 December 1899, fraction = time of day
//   9       Binary      variable, up to the column's length
//   10      Text        variable, up to the column's length (Jet 4: in characters)
//   11      OLE object  12-byte long-value reference (and inline data)
//   12      Memo        12-byte long-value reference (and inline data)
//   15      GUID        16
//   16      Decimal     17: sign byte, 16-byte magnitude; the scale is the column's (DecimalValue.h)
//   19      BigInt      8, signed, little-endian (the "Large Number" of newer files)
//   17, 18, 20-23       newer types without a value of their own here (the value is empty)
#pragma once

namespace mdb::jettype {

inline constexpr unsigned kBoolean = 1;
inline constexpr unsigned kByte = 2;
inline constexpr unsigned kInteger = 3;
inline constexpr unsigned kLong = 4;
inline constexpr unsigned kCurrency = 5;
inline constexpr unsigned kSingle = 6;
inline constexpr unsigned kDouble = 7;
inline constexpr unsigned kDateTime = 8;
inline constexpr unsigned kBinary = 9;
inline constexpr unsigned kText = 10;
inline constexpr unsigned kOleObject = 11;
inline constexpr unsigned kMemo = 12;
inline constexpr unsigned kGuid = 15;
inline constexpr unsigned kDecimal = 16;
inline constexpr unsigned kBigInt = 19;
// Types 16 to 23: accepted in a column record; those that carry no value here are empty.
inline constexpr unsigned kFirstNewer = 16;
inline constexpr unsigned kLastNewer = 23;

} // namespace mdb::jettype
