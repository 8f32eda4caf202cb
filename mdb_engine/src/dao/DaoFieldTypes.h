// The field types of the DAO layer: how each DAO/Jet type number is stored in a work database
// and which value kind it gives back.
//
//   type               SQLite column   stored as                            read back as
//   1  Boolean          INTEGER         0 / 1                                Bool
//   2  Byte             INTEGER         0 .. 255                             UI1
//   3  Integer          INTEGER         -32768 .. 32767                      I2
//   4  Long             INTEGER         32-bit range                         I4
//   5  Currency         INTEGER         ten-thousandths, 64-bit              Currency
//   6  Single           REAL            the value (exact as a double)        R4
//   7  Double           REAL            the value                            R8
//   8  Date/Time        REAL            days since 30 December 1899          Date
//   9  Binary           BLOB            the bytes, at most the field size    Bytes
//   10 Text             TEXT            UTF-8, at most the field size        String
//   11 Long Binary      BLOB            the bytes                            Bytes
//   12 Memo             TEXT            UTF-8                                String
//   15 GUID             TEXT            "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" String
//   16-23 (BigInt, VarBinary, Char, Numeric, Decimal, Float, Time, TimeStamp)
//                       as DAO names    Null only (the engine gives these     Null
//                                       types the empty value, kept as Null)
//
// A Null is SQL NULL in every type. Two floating-point values that SQL REAL cannot keep bit for
// bit, NaN (SQLite turns it into NULL) and -0.0 (stored as integer 0), are stored as a BLOB of
// the value's little-endian bytes (4 for Single, 8 for Double and Date) in their REAL column
// and read back from it, so every value round-trips exactly.
#pragma once

#include "OleVariant.h"

#include <cstdint>

namespace mdb {

struct DaoTypeEntry {
    int16_t type;
    const char *name;            // DAO's name of the type
    const char *sqliteType;      // declared type of the SQLite column (its affinity)
    int32_t fixedSize;           // the size DAO gives the field; 0 for sized and long types
    bool sized;                  // Text and Binary: the size is the caller's, 1 to 255
    COleVariant::Kind kind;      // the kind a value reads back as; Null: holds only Null
};

// The entry of a DAO type number, or null for a number DAO does not know.
const DaoTypeEntry *FindDaoFieldType(int32_t type);

} // namespace mdb
