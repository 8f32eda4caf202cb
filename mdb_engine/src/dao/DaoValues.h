// Values of DAO fields: what a field accepts, how a value is bound into a statement and how a
// stored value is read back as the field's kind (the type table is in DaoFieldTypes.h).
//
// A field accepts its own kind, Null and Empty (both stored as NULL), and these widenings:
//   Integer  from Byte                 Long      from Byte, Integer
//   Currency from Byte, Integer, Long (whole units)
//   Single   from Byte, Integer        Double    from Byte, Integer, Long, Single
//   Date     from Double               Double    from Date
//   GUID     from a text in the form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex digits of
//            either case; stored in upper case) or from 16 bytes (read as one 32-bit and two
//            16-bit little-endian fields and 8 single bytes, as the GUID-to-string routine does)
// Anything else is daoConversionError (3421); a Text value longer than its field's size in
// characters, or a Binary value longer than its size in bytes, is daoFieldTooSmall (3163).
// No value is narrowed, rounded or cut: what is stored is what was given.
#pragma once

#include "DaoInfo.h"
#include "OleVariant.h"
#include "SqliteStatement.h"

namespace mdb {

// The value as field will store it (of the field's kind, or Null); throws as above.
COleVariant CoerceToField(const CDaoFieldInfo &field, const COleVariant &value);

// Binds a value that CoerceToField returned.
void BindFieldValue(CSqliteStatement &statement, int index, const COleVariant &value);

// The value of column of the current row, as the field's kind; Null for NULL. A stored value
// that the field cannot have been given (a file changed by someone else) is daoConversionError.
COleVariant ReadFieldValue(const CSqliteStatement &statement, int column, const CDaoFieldInfo &field);

} // namespace mdb
