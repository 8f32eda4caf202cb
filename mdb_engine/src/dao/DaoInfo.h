// The description records of the DAO layer: a field, an index and its fields, a table.
//
// They keep the class library's member names, so code written from a DAO description reads the
// same here. The layer stores every member and gives it back as it was stored; only these are
// acted upon:
//   field:  name, type, size, attributes (AutoNumber), required, allow zero length
//   index:  name, fields (name, descending), primary, unique, required
// The others (ordinal position, collating order, default value, validation rule and text,
// foreign name, source field and table, clustered, ignore nulls, distinct count) are recorded.
// A field's index in its table (the index SetFieldValue and GetFieldValue take) is its place in
// the order of creation, whatever its recorded ordinal position says.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mdb {

struct CDaoFieldInfo {
    std::string m_strName;
    int16_t m_nType = 0;            // DaoFieldType
    int32_t m_lSize = 0;            // Text: characters (0 stands for 255); Binary: bytes (0: 255);
                                    // the other types get their own size when created
    int32_t m_lAttributes = 0;      // DaoFieldAttribute bits
    int16_t m_nOrdinalPosition = 0;
    bool m_bRequired = false;       // no Null
    bool m_bAllowZeroLength = false; // Text and Memo only: "" allowed
    int32_t m_lCollatingOrder = 0;
    std::string m_strForeignName;
    std::string m_strSourceField;
    std::string m_strSourceTable;
    std::string m_strValidationRule;
    std::string m_strValidationText;
    std::string m_strDefaultValue;
};

struct CDaoIndexFieldInfo {
    std::string m_strName;          // a field of the table
    bool m_bDescending = false;
};

struct CDaoIndexInfo {
    std::string m_strName;
    std::vector<CDaoIndexFieldInfo> m_fieldInfos; // 1 to 10 fields
    bool m_bPrimary = false;        // unique, no Null in its fields, one per table
    bool m_bUnique = false;
    bool m_bClustered = false;
    bool m_bIgnoreNulls = false;
    bool m_bRequired = false;       // no Null in its fields
    bool m_bForeign = false;        // only relations make foreign indexes: always stored false
    int32_t m_lDistinctCount = 0;
};

struct CDaoTableDefInfo {
    std::string m_strName;
    int32_t m_lAttributes = 0;
    int64_t m_lRecordCount = 0;
};

} // namespace mdb
