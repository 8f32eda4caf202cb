// The numbered message texts of libHVN.so.
#pragma once

#include "StringTable.h"

#include <string>

namespace dbf {

enum HvnStringId : uint32_t {
    IDS_FIELD_NAME = 1,        // "Field%lu"
    IDS_DEFAULT_YEAR = 2,      // "1900"
    IDS_DEFAULT_MONTH = 3,     // "01"
    IDS_DEFAULT_DAY = 4,       // "01"
    IDS_TRUNCATED = 5,         // "(Truncated...)"
    IDS_PICTURE = 6,           // "Picture"
    IDS_OBJECT = 7,            // "Object"
    IDS_WRITE_HEADER = 8,      // "Write DBF header ..." (no operation sends it)
    IDS_ADD_RECORDS = 9,       // "Add %lu records."
    IDS_ANALYZING = 10,        // "Analyzing the source file ..."
    IDS_ERROR_OPEN = 11,       // "Error 1: Cannot open the file to be repaired. %1"
    IDS_ERROR_GENERAL = 12,    // "Error 2: General error. %1"
    IDS_ERROR_UNKNOWN = 13,    // "Error 3: Unknown error."
    IDS_ERROR_CREATE = 14,     // "Error 4: Cannot create file. %1" (no operation sends it)
    IDS_SPLIT_TABLE = 15,      // "Create a split DBF file %s as ..." (no operation sends it)
    IDS_SHARE_VIOLATION = 16,  // "Share violation when opening the source file '%s'. ..."
};

const engine::CStringTable &HvnStrings();

inline const char *LoadHvnString(uint32_t id) { return HvnStrings().Load(id); }
inline std::string FormatHvnString(uint32_t id, unsigned long number) { return HvnStrings().Format(id, number); }
inline std::string FormatHvnString(uint32_t id, const std::string &text) { return HvnStrings().Format(id, text); }

} // namespace dbf
