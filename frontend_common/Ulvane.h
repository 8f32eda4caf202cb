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
// writes memory or reads a clock. A window must still hear from the engine now and then, to let
// its messages run (a press of the stop button among them), also during a pass that reports no
// progress for a long time and only asks whether to stop: another thread (TProgressTicker)
// wakes the fast path every few milliseconds, which lets the next progress and the next stop
// query through to OnMessage. While the listener's stop answer is GoOn or Stop, a stop query
// that reaches OnMessage that way is answered by the stop answer as it stands once OnMessage
// has returned (a stop the window took while OnMessage ran its messages stops the engine at
// this very query), and no OnMessage can give that code a meaning of its own.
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

// What EngineCallback may answer without calling OnMessage. The listener keeps it up to date;
// another thread may wake it (Wake) at any moment, so that the next progress and the next stop
// query reach the window. Hence atomic (relaxed: each value alone matters, it orders nothing;
// on the usual processors a relaxed load is the plain load it was).
struct TEngineFastPath {
    // The answer to a stop query: 0 (go on), -1 (stop), or kAskReply (OnMessage answers).
    static constexpr int32_t kAskReply = 1;
    std::atomic<int32_t> stopReply{kAskReply};
    // CB_PROGRESS with exactly this percentage is answered at once; any other percentage calls
    // OnMessage, and -1 lets every progress through.
    std::atomic<int32_t> quietPercent{-1};

    // The next progress and the next stop query go to OnMessage. A wake that races with the
    // listener's own update may be lost; the next one comes a few milliseconds later.
    void Wake()
    {
        quietPercent.store(-1, std::memory_order_relaxed);
        stopReply.store(kAskReply, std::memory_order_relaxed);
    }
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

    void SetCallFailed(bool failed)
    {
        m_callFailed = failed;
        UpdateStopReply();
    }
    // The fast path's reply from the stop answer and the failure state (also after a wake).
    void UpdateStopReply()
    {
        const int32_t reply = m_callFailed || m_stopAnswer == StopAnswer::Stop ? -1
                              : m_stopAnswer == StopAnswer::GoOn             ? 0
                                                                             : TEngineFastPath::kAskReply;
        m_fastPath.stopReply.store(reply, std::memory_order_relaxed);
    }

    TEngineFastPath m_fastPath;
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
