// A field of the current row of a work-database recordset, read by name, as text.
//
// The catalog and relations steps read back the system tables they rebuilt: a field that cannot
// be read (the table has no field of that name) gives the empty text; a value that has no text
// (a Null) raises CVariantConversionException, which those steps catch per row.
#pragma once

#include "Exceptions.h"

#include <string>

namespace mdb {

class CDaoRecordset;

// A value that cannot be turned into the kind asked for (the platform's "Type mismatch").
class CVariantConversionException : public engine::CException {
public:
    std::string ErrorText() const override { return "Type mismatch."; }
};

std::string GetFieldValueText(CDaoRecordset &recordset, const std::string &fieldName);

} // namespace mdb
