/*
 * Holds the engine's message texts as one constant table keyed by the MrvStringId numbers and
 * reached through MrvStrings().
 */
#include "MrvStrings.h"

namespace mdb {
namespace {

// The ids need not be contiguous: 14 has no entry. Texts with %lu take a number and texts with %s
// take a name, through FormatMrvString.
constexpr engine::StringEntry kEntries[] = {
    {IDS_FIELD_NAME, "Recovered_Field%lu"},
    {IDS_TABLE_NAME, "Recovered_Table%lu"},
    {IDS_ANALYZING, "Analyzing the source file..."},
    {IDS_CREATE_TABLE, "Create table '%s'."},
    {IDS_ADD_RECORDS, "Add %lu records."},
    {IDS_ERROR_OPEN, "Error 1: Cannot open the file to be repaired. %1"},
    {IDS_ERROR_GENERAL, "Error 2: General error. %1"},
    {IDS_ERROR_UNKNOWN, "Error 3: Unknown error."},
    {IDS_ERROR_DAO, "Error 4: DAO error. %1"},
    {IDS_INDEX_NAME, "Recovered_Index%lu"},
    {IDS_RELATION_NAME, "Recovered_Relation%lu"},
    {IDS_CREATE_RELATION, "Create relation '%s'."},
};

// Being constexpr, the table needs no runtime construction before its first use.
constexpr engine::CStringTable kTable{kEntries};

} // namespace

const engine::CStringTable &MrvStrings() { return kTable; }

} // namespace mdb
