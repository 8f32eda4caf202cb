#include "FieldValueText.h"

#include "DaoRecordset.h"
#include "VariantText.h"

#include <new>

namespace mdb {

std::string GetFieldValueText(CDaoRecordset &recordset, const std::string &fieldName)
{
    COleVariant value = COleVariant::FromString({});
    try {
        value = recordset.GetFieldValue(fieldName);
    } catch (const std::bad_alloc &) {
        throw; // out of memory ends the run (RunMemory.h)
    } catch (...) {
        // A field the table does not have (or any failed read) reads as the empty text.
        value = COleVariant::FromString({});
    }
    if (value.isNull())
        throw CVariantConversionException();
    // No column type: a work table never holds OLE objects, and a binary value reads as text.
    return VariantToText(value, 0);
}

} // namespace mdb
