// An engine argument block as a caller builds it: the six words, masked with the library's mask.
#pragma once

#include "CallbackRecorder.h"
#include "engine_api.h"

#include <cstdint>

namespace testsupport {

inline EngineArgumentBlock MaskedBlock(unsigned char mask, const char *source, uint32_t options,
                                       EngineCallbackFn callback, uintptr_t userData, const char *target = "")
{
    EngineArgumentBlock block{};
    block.sourcePath = reinterpret_cast<uintptr_t>(source);
    block.options = options;
    block.targetPath = reinterpret_cast<uintptr_t>(target);
    block.callback = reinterpret_cast<uintptr_t>(callback);
    block.userData = userData;
    EngineMaskBlock(&block, mask);
    return block;
}

// The same with a recorder's callback, or no callback for a null recorder.
inline EngineArgumentBlock MaskedBlock(unsigned char mask, const char *source, uint32_t options,
                                       CallbackRecorder *recorder, const char *target = "")
{
    return recorder ? MaskedBlock(mask, source, options, &CallbackRecorder::Callback, recorder->UserData(), target)
                    : MaskedBlock(mask, source, options, nullptr, 0, target);
}

} // namespace testsupport
