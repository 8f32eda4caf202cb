/*
 * Maps DAO error numbers to DAO's wording and builds CDaoException objects from them. FromCode
 * looks the number up in a fixed table by linear search, and any number without an entry falls
 * back to the text of daoReservedError. It then replaces the first "%s" in that text with a
 * printable form of the object's name. The name is inserted once as plain text and never searched
 * again, so a "%s" inside a name stays literal.
 */
#include "DaoException.h"

#include "DaoNames.h"


namespace mdb {

namespace {

// One entry of the lookup table; TextOf returns the first entry whose code matches, so a code
// listed twice would only ever give its first text.
struct DaoErrorText {
    int32_t code;
    const char *text; // "%s" stands for the object's name
};

// DAO's texts, with "the database engine" in place of the product name DAO puts there.
constexpr DaoErrorText kErrorTexts[] = {
    {daoReservedError, "Reserved error; there is no message for this error."},
    {daoInvalidArgument, "Invalid argument."},
    {daoTableExists, "Table '%s' already exists."},
    {daoObjectNotFound, "The database engine could not find the object '%s'. Make sure the object "
                        "exists and that you spell its name and the path name correctly."},
    {daoUpdateWithoutAddNew, "Update or CancelUpdate without AddNew or Edit."},
    {daoNoCurrentRecord, "No current record."},
    {daoDuplicateValues, "The changes you requested to the table were not successful because they "
                         "would create duplicate values in the index, primary key, or relationship."},
    {daoFileNotFound, "Could not find file '%s'."},
    {daoDiskFull, "Not enough space on disk."},
    {daoReadOnly, "Cannot update. Database or object is read-only."},
    {daoSystemResourceExceeded, "System resource exceeded."},
    {daoDiskOrNetworkError, "Disk or network error."},
    {daoInvalidPath, "'%s' is not a valid path. Make sure that the path name is spelled correctly."},
    {daoFileInUse, "Could not use '%s'; file already in use."},
    {daoCannotOpenFile, "The database engine cannot open the file '%s'. It is already opened "
                        "exclusively by another user, or you need permission to view its data."},
    {daoIndexNull, "Index or primary key cannot contain a Null value."},
    {daoInvalidName, "'%s' is not a valid name. Make sure that it does not include invalid "
                     "characters or punctuation and that it is not too long."},
    {daoFieldTooSmall, "The field is too small to accept the amount of data you attempted to add. "
                       "Try inserting or pasting less data."},
    {daoTooManyFields, "Too many fields defined."},
    {daoDuplicateField, "Cannot define field more than once."},
    {daoDatabaseExists, "Database already exists."},
    {daoInvalidOperation, "Invalid operation."},
    {daoInvalidFieldType, "Invalid field data type."},
    {daoNoFieldDefined, "No field defined--cannot append TableDef or Index."},
    {daoItemNotFound, "Item not found in this collection."},
    {daoPrimaryKeyExists, "Primary key already exists."},
    {daoIndexExists, "Index already exists."},
    {daoRequiredNull, "The field '%s' cannot contain a Null value because the Required property "
                      "for this field is set to True. Enter a value in this field."},
    {daoZeroLengthString, "Field '%s' cannot be a zero-length string."},
    {daoUnrecognizedFormat, "Unrecognized database format '%s'."},
    {daoNumericOverflow, "Numeric field overflow."},
    {daoInvalidIndexField, "Invalid field name '%s' in definition of index or relationship."},
    {daoObjectInvalid, "Object invalid or no longer set."},
    {daoConversionError, "Data type conversion error."},
};

// Returns the entry's text, or the text of kErrorTexts[0] when nothing matches. For example, an
// unlisted number such as 9999 gets "Reserved error; there is no message for this error."
const char *TextOf(int32_t code)
{
    for (const DaoErrorText &entry : kErrorTexts)
        if (entry.code == code)
            return entry.text;
    return kErrorTexts[0].text;
}

} // namespace

// A text without "%s" ignores object, so FromCode(daoInvalidArgument, "T") gives "Invalid
// argument." and nothing more.
CDaoException CDaoException::FromCode(int32_t errorCode, const std::string &object)
{
    std::string text = TextOf(errorCode);
    // The template is ours; the name is inserted, never interpreted as a format. Names come
    // from damaged files, so what is not well-formed text is replaced: error texts are UTF-8.
    if (const auto marker = text.find("%s"); marker != std::string::npos)
        text.replace(marker, 2, PrintableName(object));
    // m_errorCode keeps the number that was asked for, even when the text fell back to that of
    // 3000, so callers can still tell which error it was.
    return CDaoException(errorCode, std::move(text));
}

} // namespace mdb
