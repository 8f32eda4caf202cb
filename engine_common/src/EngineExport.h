// The analysis export of both engine libraries (RepairDatabase, AnalyzeTable) around one run.
//
// The export copies the caller's argument block into storage of its own, undoes the library's
// mask on the copy (the caller's bytes are never changed) and calls the library's entry with
// the six words in block order. The entry creates the engine object for this call and runs it
// (which copies both paths into strings); everything is freed before the result returns.
// Nothing escapes into the caller: a null block or any exception gives 0.
#pragma once

#include "engine_api.h"

#include <cstdint>

namespace engine {

// The entry behind a library's export: source path, reserved word, option word, target path,
// callback, user data (the words of the unmasked block) -> the export's result.
using UnmaskedEntry = int (*)(const char *sourcePath, uintptr_t reserved, uint32_t optionWord, const char *targetPath,
                              EngineCallbackFn callback, uintptr_t userData);

int32_t CallMaskedExport(const EngineArgumentBlock *maskedBlock, unsigned char mask, UnmaskedEntry entry) noexcept;

// The entry of one engine class: creates Engine(callback, userData) for this call and returns
// its Run (EngineRun.h). The engine stands in the entry's own storage and its construction
// allocates nothing, so a run without memory still reports as one (RunMemory.h).
template <class Engine>
int CreateAndRun(const char *sourcePath, uintptr_t reserved, uint32_t optionWord, const char *targetPath,
                 EngineCallbackFn callback, uintptr_t userData)
{
    Engine engine(callback, userData);
    return engine.Run(sourcePath ? sourcePath : "", reserved, optionWord, targetPath ? targetPath : "");
}

// The whole export of one engine class.
template <class Engine>
int32_t CallMaskedExport(const EngineArgumentBlock *maskedBlock, unsigned char mask) noexcept
{
    return CallMaskedExport(maskedBlock, mask, &CreateAndRun<Engine>);
}

} // namespace engine
