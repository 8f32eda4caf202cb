#include "StringTable.h"

#include "EngineHelpers.h"

namespace engine {

// The formats come from the library's own table, never from a file or a caller, and each
// overload passes exactly the argument type its messages ask for.
std::string CStringTable::Format(uint32_t id, unsigned long number) const { return FormatText(Load(id), number); }

std::string CStringTable::Format(uint32_t id, const std::string &text) const
{
    return FormatText(Load(id), text.c_str());
}

} // namespace engine
