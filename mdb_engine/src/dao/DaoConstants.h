// The DAO numbers that the work-database layer keeps: field types, field and table attributes,
// recordset types and options, database creation options and the locale of the work databases.
//
// Jet column types and DAO field types share their numbers, so a column's type read from a
// damaged file is handed to CreateField unchanged.
#pragma once

#include "JetTypeNumbers.h"

#include <cstdint>

namespace mdb {

// Field types (DAO DataTypeEnum). Types 1-12 and 15 are the Jet column types of the same
// numbers (JetTypeNumbers.h), which is how a column of a definition becomes a field; from 16
// on the two numberings part (Jet's 16 is Decimal, DAO's BigInt), and a newer Jet type is
// passed on by its number.
enum DaoFieldType : int16_t {
    dbBoolean = jettype::kBoolean,
    dbByte = jettype::kByte,
    dbInteger = jettype::kInteger,
    dbLong = jettype::kLong,
    dbCurrency = jettype::kCurrency,
    dbSingle = jettype::kSingle,
    dbDouble = jettype::kDouble,
    dbDate = jettype::kDateTime,
    dbBinary = jettype::kBinary,
    dbText = jettype::kText,
    dbLongBinary = jettype::kOleObject,
    dbMemo = jettype::kMemo,
    dbGUID = jettype::kGuid,
    dbBigInt = 16,
    dbVarBinary = 17,
    dbChar = 18,
    dbNumeric = 19,
    dbDecimal = 20,
    dbFloat = 21,
    dbTime = 22,
    dbTimeStamp = 23,
};

// The DAO field type a Jet column type is written as (see above).
constexpr int16_t DaoFieldTypeOf(uint16_t jetType)
{
    return static_cast<int16_t>(jetType);
}

// Field attributes (DAO FieldAttributeEnum).
enum DaoFieldAttribute : int32_t {
    dbFixedField = 0x0001,
    dbVariableField = 0x0002,
    dbAutoIncrField = 0x0010,  // AutoNumber; only on a Long field
    dbUpdatableField = 0x0020,
    dbSystemField = 0x2000,    // replication field
    dbHyperlinkField = 0x8000,
};
constexpr int32_t kDaoKnownFieldAttributes =
    dbFixedField | dbVariableField | dbAutoIncrField | dbUpdatableField | dbSystemField | dbHyperlinkField;

// Table attributes (DAO TableDefAttributeEnum): the ones a local table may carry.
enum DaoTableAttribute : int32_t {
    dbHiddenObject = 0x00000001,
    dbSystemObject = static_cast<int32_t>(0x80000002u),
};

// Recordset types and options.
enum DaoRecordsetType : int32_t { dbOpenTable = 1, dbOpenDynaset = 2, dbOpenSnapshot = 4 };
enum DaoRecordsetOption : int32_t { dbReadOnly = 0x0004 };
enum DaoEditMode : int32_t { dbEditNone = 0, dbEditAdd = 2 };

// Database creation options: recorded in the work database, not acted upon.
enum DaoDatabaseOption : int32_t {
    dbVersion10 = 0x01,
    dbEncrypt = 0x02,
    dbDecrypt = 0x04,
    dbVersion11 = 0x08,
    dbVersion20 = 0x10,
    dbVersion30 = 0x20,
    dbVersion40 = 0x40,
};
constexpr int32_t kDaoKnownDatabaseOptions =
    dbVersion10 | dbEncrypt | dbDecrypt | dbVersion11 | dbVersion20 | dbVersion30 | dbVersion40;

// The locale of every work database: general sort order, Windows-1252.
inline constexpr const char *dbLangGeneral = ";LANGID=0x0409;CP=1252;COUNTRY=0";

// The DAO engine versions: 35 (DAO 3.5, Jet 3 databases) and 36 (DAO 3.6, Jet 4 databases).
constexpr int kDaoEngineVersion35 = 35;
constexpr int kDaoEngineVersion36 = 36;

// Jet's limits that DAO enforces.
constexpr int kDaoMaxNameLength = 64;      // characters of a table, field or index name
constexpr int kDaoMaxTextSize = 255;       // characters of a Text field, bytes of a Binary field
constexpr int kDaoMaxFieldsPerTable = 255;
constexpr int kDaoMaxFieldsPerIndex = 10;

} // namespace mdb
