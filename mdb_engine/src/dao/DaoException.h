// CDaoException: a refusal or failure of the DAO work-database layer.
//
// It derives from engine::CException, so the repair driver's handlers see it like any other
// engine exception; ErrorText() is the description that fills "%1" of "Error 4: DAO error. %1".
// The error numbers are DAO's own (the Jet engine's error numbers as DAO reports them); the
// texts follow DAO's wording, with the object's name in place of DAO's '|' marker.
//
// Every number the layer raises is a named constant below; each has one text in DaoException.cpp.
#pragma once

#include "Exceptions.h"

#include <cstdint>
#include <string>
#include <utility>

namespace mdb {

enum DaoErrorCode : int32_t {
    daoReservedError = 3000,        // a failure of the storage engine without a DAO number
    daoInvalidArgument = 3001,      // a value DAO does not accept (size, attributes, locale ...)
    daoTableExists = 3010,          // a table of that name (without regard to case) exists
    daoObjectNotFound = 3011,       // no table of that name
    daoUpdateWithoutAddNew = 3020,  // Update, CancelUpdate or a field write outside AddNew
    daoNoCurrentRecord = 3021,      // a read or move past the end
    daoDuplicateValues = 3022,      // a row that a unique or primary index refuses
    daoFileNotFound = 3024,         // a database file that does not exist
    daoDiskFull = 3026,
    daoReadOnly = 3027,             // a write to a database or recordset opened read-only
    daoSystemResourceExceeded = 3035,
    daoDiskOrNetworkError = 3043,
    daoInvalidPath = 3044,          // a path whose folder does not exist, or a link
    daoFileInUse = 3045,            // a database locked by another connection
    daoCannotOpenFile = 3051,       // no permission
    daoIndexNull = 3058,            // a null in a field of a primary or required index
    daoInvalidName = 3125,          // an empty, too long or otherwise invalid object name
    daoFieldTooSmall = 3163,        // a text or binary value longer than its field
    daoTooManyFields = 3190,        // more than 255 fields in one table
    daoDuplicateField = 3191,       // a second field of the same name (without regard to case)
    daoDatabaseExists = 3204,       // Create on a path where a file already exists
    daoInvalidOperation = 3219,     // an operation the object's state does not allow
    daoInvalidFieldType = 3259,     // a type number DAO does not know
    daoNoFieldDefined = 3264,       // a table or an index without fields
    daoItemNotFound = 3265,         // a field index or name that the collection does not hold
    daoPrimaryKeyExists = 3283,     // a second primary index
    daoIndexExists = 3284,          // a second index of the same name (without regard to case)
    daoRequiredNull = 3314,         // a null in a required field
    daoZeroLengthString = 3315,     // "" in a field that does not allow zero length
    daoUnrecognizedFormat = 3343,   // a file that is not a work database of this layer
    daoNumericOverflow = 3349,      // an AutoNumber counter past the Long range
    daoInvalidIndexField = 3409,    // an index field that the table does not have
    daoObjectInvalid = 3420,        // an object that is closed or whose database has closed
    daoConversionError = 3421,      // a value of a kind the field cannot hold
};

class CDaoException : public engine::CException {
public:
    CDaoException(int32_t errorCode, std::string description)
        : m_errorCode(errorCode), m_description(std::move(description)) {}

    // The exception for a number of the table above, its text naming object where DAO's text
    // names one (a table, a field, a file). A number without a text gives DAO's text for 3000.
    static CDaoException FromCode(int32_t errorCode, const std::string &object = {});

    int32_t m_errorCode;         // DAO error number (DaoErrorCode)
    std::string m_description;   // DAO-style error text

    std::string ErrorText() const override { return m_description; }
};

} // namespace mdb
