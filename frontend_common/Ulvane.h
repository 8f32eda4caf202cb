// The binding of a repair program to its engine library.
//
// RunEngine packs the engine argument block (engine_api.h) in its own storage, masks every
// byte with the engine's mask and calls the engine's export; the result is the engine's.
// EngineCallback is the function the engine calls back: userData is the address of a variable
// of the caller that holds the listening window (a TEngineListener *), which must stay valid
// for the whole call. It hands the callbacks to TEngineListener::OnMessage and answers 0 for
// false and all bits set for true (the engines read the answer of CB_QUERY_CANCEL only).
//
// The engines call back twice per record (HVN) or twice per byte offset of a page scan (MRV):
// a stop query and a progress whose percentage rarely changes, hundreds of millions of times a
// run. A listener therefore keeps a small fast-path state (TEngineFastPath) that EngineCallback
// reads before any virtual dispatch: the answer to the stop query, and a percentage whose
// repeats need nothing. Only a callback that must do something reaches OnMessage. Neither check
// writes memory or reads a clock; a window that must hear from the engine now and then (to let
// its messages run) clears the percentage from another thread (TProgressTicker). While the
// listener's stop answer is GoOn or Stop, CB_QUERY_CANCEL never reaches OnMessage, so no
// OnMessage can give that code a meaning of its own.
//
// No exception unwinds through the engine: EngineCallback catches whatever OnMessage throws,
// keeps the first one and answers "stop" to every later stop query of that call; RunEngine
// rethrows it once the engine has returned, so it reaches the caller's handler as if the
// window had thrown it. Calls nest (a window may run an engine from inside a callback): each
// call keeps its own failure.
#pragma once

#include "engine_api.h"

#include <atomic>
#include <cstdint>

namespace Ulvane {
int32_t EngineCallback(int32_t code, const void *data, uintptr_t userData);
class EngineCallScope;
} // namespace Ulvane

// What EngineCallback may answer without calling OnMessage. The listener keeps it up to date.
struct TEngineFastPath {
    // CB_PROGRESS with exactly this percentage is answered at once; any other percentage calls
    // OnMessage, and -1 lets every progress through. Another thread may set it to -1 at any
    // moment, so that the next progress reaches the window; hence atomic (relaxed: the value
    // alone matters, it orders nothing).
    std::atomic<int32_t> quietPercent{-1};
};

class TEngineListener {
public:
    // How CB_QUERY_CANCEL is answered: by OnMessage (Ask), or at once.
    enum class StopAnswer : uint8_t { Ask, GoOn, Stop };

    virtual ~TEngineListener() = default;
    // One engine callback that the fast path did not answer. The data belongs to the engine and
    // is valid only during the call.
    virtual bool OnMessage(int32_t code, const void *data) = 0;

protected:
    TEngineFastPath &FastPath() { return m_fastPath; }
    const TEngineFastPath &FastPath() const { return m_fastPath; }
    void SetStopAnswer(StopAnswer answer)
    {
        m_stopAnswer = answer;
        UpdateStopReply();
    }

private:
    friend int32_t Ulvane::EngineCallback(int32_t, const void *, uintptr_t);
    friend class Ulvane::EngineCallScope;

    // The reply of the fast path to a stop query: 0 (go on), -1 (stop), or kAskReply.
    static constexpr int32_t kAskReply = 1;
    void SetCallFailed(bool failed)
    {
        m_callFailed = failed;
        UpdateStopReply();
    }
    void UpdateStopReply()
    {
        m_stopReply = m_callFailed || m_stopAnswer == StopAnswer::Stop ? -1
                      : m_stopAnswer == StopAnswer::GoOn             ? 0
                                                                     : kAskReply;
    }

    TEngineFastPath m_fastPath;
    int32_t m_stopReply = kAskReply;
    StopAnswer m_stopAnswer = StopAnswer::Ask;
    // A callback of the running call threw: its stop queries answer "stop". RunEngine keeps it
    // per call (an inner call starts clean, the outer call's state comes back after it).
    bool m_callFailed = false;
};

namespace Ulvane {

// The repair export of an engine library: AnalyzeTable (libHVN.so), RepairDatabase (libMRV.so).
using EngineEntry = int32_t (*)(const EngineArgumentBlock *maskedBlock);

int32_t RunEngine(EngineEntry entry, unsigned char mask, const char *source, uintptr_t reserved,
                  uint32_t options, const char *target, EngineCallbackFn callback, void *userData);

} // namespace Ulvane
