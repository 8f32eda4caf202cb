#include "HvnStrings.h"

namespace dbf {
namespace {

constexpr engine::StringEntry kEntries[] = {
    {1, "Field%lu"},
    {2, "1900"},
    {3, "01"},
    {4, "01"},
    {5, "(Truncated...)"},
    {6, "Picture"},
    {7, "Object"},
    {8, "Write DBF header ..."},
    {9, "Add %lu records."},
    {10, "Analyzing the source file ..."},
    {11, "Error 1: Cannot open the file to be repaired. %1"},
    {12, "Error 2: General error. %1"},
    {13, "Error 3: Unknown error."},
    {14, "Error 4: Cannot create file. %1"},
    {15, "Create a split DBF file %s as the field count in the table reaches the maximum allowable value %lu."},
    {16, "Share violation when opening the source file '%s'. Please close any other applications accessing the file and try again."},
};

constexpr engine::CStringTable kTable{kEntries};

} // namespace

const engine::CStringTable &HvnStrings() { return kTable; }

} // namespace dbf
