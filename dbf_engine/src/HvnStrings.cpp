/*
 * Holds the numbered message texts in one compile-time table and hands it out through HvnStrings,
 * where the header's LoadHvnString and FormatHvnString look them up.
 */
#include "HvnStrings.h"

namespace dbf {
namespace {

// Each entry pairs an HvnStringId with its text, listed in id order from 1 to 16.
constexpr engine::StringEntry kEntries[] = {
    {IDS_FIELD_NAME, "Field%lu"},
    {IDS_DEFAULT_YEAR, "1900"},
    {IDS_DEFAULT_MONTH, "01"},
    {IDS_DEFAULT_DAY, "01"},
    {IDS_TRUNCATED, "(Truncated...)"},
    {IDS_PICTURE, "Picture"},
    {IDS_OBJECT, "Object"},
    {IDS_WRITE_HEADER, "Write DBF header ..."},
    {IDS_ADD_RECORDS, "Add %lu records."},
    {IDS_ANALYZING, "Analyzing the source file ..."},
    {IDS_ERROR_OPEN, "Error 1: Cannot open the file to be repaired. %1"},
    {IDS_ERROR_GENERAL, "Error 2: General error. %1"},
    {IDS_ERROR_UNKNOWN, "Error 3: Unknown error."},
    {IDS_ERROR_CREATE, "Error 4: Cannot create file. %1"},
    {IDS_SPLIT_TABLE, "Create a split DBF file %s as the field count in the table reaches the maximum allowable value %lu."},
    {IDS_SHARE_VIOLATION, "Share violation when opening the source file '%s'. Please close any other applications accessing the file and try again."},
};

constexpr engine::CStringTable kTable{kEntries};

} // namespace

// Returns the same constant table on every call, so it lives for the whole program.
const engine::CStringTable &HvnStrings() { return kTable; }

} // namespace dbf
