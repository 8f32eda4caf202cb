// The numbered message texts of libMRV.so.
#pragma once

#include "StringTable.h"

#include <string>

namespace mdb {

enum MrvStringId : uint32_t {
    IDS_FIELD_NAME = 5,        // "Recovered_Field%lu"
    IDS_TABLE_NAME = 6,        // "Recovered_Table%lu"
    IDS_ANALYZING = 7,         // "Analyzing the source file..."
    IDS_CREATE_TABLE = 8,      // "Create table '%s'."
    IDS_ADD_RECORDS = 9,       // "Add %lu records."
    IDS_ERROR_OPEN = 10,       // "Error 1: Cannot open the file to be repaired. %1"
    IDS_ERROR_GENERAL = 11,    // "Error 2: General error. %1"
    IDS_ERROR_UNKNOWN = 12,    // "Error 3: Unknown error."
    IDS_ERROR_DAO = 13,        // "Error 4: DAO error. %1"
    IDS_INDEX_NAME = 15,       // "Recovered_Index%lu"
    IDS_RELATION_NAME = 16,    // "Recovered_Relation%lu"
    IDS_CREATE_RELATION = 17,  // "Create relation '%s'."
};

const engine::CStringTable &MrvStrings();

inline const char *LoadMrvString(uint32_t id) { return MrvStrings().Load(id); }
inline std::string FormatMrvString(uint32_t id, unsigned long number) { return MrvStrings().Format(id, number); }
inline std::string FormatMrvString(uint32_t id, const std::string &text) { return MrvStrings().Format(id, text); }

} // namespace mdb
