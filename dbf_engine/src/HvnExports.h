// The entry behind AnalyzeTable; the four exports themselves are declared in hvn.h.
#pragma once

#include "engine_api.h"

#include <cstdint>

namespace dbf {

// Creates the engine for one call, copies both paths and runs CDbfEngine::Analyze.
int RunAnalysis(const char *sourcePath, uintptr_t reserved, uint32_t optionWord, const char *targetPath,
                EngineCallback callback, uintptr_t userData);

} // namespace dbf
