/*
 * Describes each DAO field type number: its name, the declared type of its SQLite column, its
 * fixed size, whether the caller sets its size, and the value kind it reads back as.
 * FindDaoFieldType does a linear search of one static table and returns a pointer into it.
 */
#include "DaoFieldTypes.h"

#include "DaoConstants.h"

namespace mdb {

namespace {

using Kind = COleVariant::Kind;

// The table has static storage, so a pointer that FindDaoFieldType returns stays valid for the
// whole program. The last eight entries carry Kind::Null, so fields of those types hold only Null.
constexpr DaoTypeEntry kFieldTypes[] = {
    {dbBoolean, "Boolean", "INTEGER", 1, false, Kind::Bool},
    {dbByte, "Byte", "INTEGER", 1, false, Kind::UI1},
    {dbInteger, "Integer", "INTEGER", 2, false, Kind::I2},
    {dbLong, "Long", "INTEGER", 4, false, Kind::I4},
    {dbCurrency, "Currency", "INTEGER", 8, false, Kind::Currency},
    {dbSingle, "Single", "REAL", 4, false, Kind::R4},
    {dbDouble, "Double", "REAL", 8, false, Kind::R8},
    {dbDate, "Date/Time", "REAL", 8, false, Kind::Date},
    {dbBinary, "Binary", "BLOB", 0, true, Kind::Bytes},
    {dbText, "Text", "TEXT", 0, true, Kind::String},
    {dbLongBinary, "Long Binary", "BLOB", 0, false, Kind::Bytes},
    {dbMemo, "Memo", "TEXT", 0, false, Kind::String},
    {dbGUID, "GUID", "TEXT", 16, false, Kind::String},
    {dbBigInt, "BigInt", "INTEGER", 8, false, Kind::Null},
    {dbVarBinary, "VarBinary", "BLOB", 0, false, Kind::Null},
    {dbChar, "Char", "TEXT", 0, false, Kind::Null},
    {dbNumeric, "Numeric", "REAL", 0, false, Kind::Null},
    {dbDecimal, "Decimal", "REAL", 16, false, Kind::Null},
    {dbFloat, "Float", "REAL", 8, false, Kind::Null},
    {dbTime, "Time", "REAL", 8, false, Kind::Null},
    {dbTimeStamp, "TimeStamp", "REAL", 8, false, Kind::Null},
};

} // namespace

const DaoTypeEntry *FindDaoFieldType(int32_t type)
{
    // The search visits the 21 entries in order and the first matching type wins.
    for (const DaoTypeEntry &entry : kFieldTypes)
        if (entry.type == type)
            return &entry;
    // Any number without an entry gives nullptr, which callers must test before use.
    return nullptr;
}

} // namespace mdb
