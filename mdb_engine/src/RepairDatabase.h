#pragma once

#include "engine_api.h"

#include <cstdint>

namespace mdb {

// Creates the engine for one call, copies both paths and runs CMdbEngine::Repair.
int RunRepair(const char *sourcePath, uintptr_t reserved, uint32_t optionWord, const char *targetPath,
              EngineCallback callback, uintptr_t userData);

} // namespace mdb
