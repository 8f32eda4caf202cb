// The numbered message texts of libHVN.so.
#pragma once

#include "StringTable.h"

namespace dbf {

const engine::CStringTable &HvnStrings();

inline const char *LoadHvnString(uint32_t id) { return HvnStrings().Load(id); }

} // namespace dbf
