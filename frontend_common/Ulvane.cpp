#include "frontend_common/Ulvane.h"


#include <exception>

namespace Ulvane {

namespace {

// What one RunEngine call keeps while its engine runs: the first exception that a callback
// caught. Calls nest (a window may run an engine from inside a callback), so the records form
// a stack per thread; a callback belongs to the innermost call that is running.
struct EngineCallRecord {
    std::exception_ptr firstException;
    EngineCallRecord *outer = nullptr;
};

thread_local EngineCallRecord *t_innermostCall = nullptr;

constexpr int32_t kFalse = 0;
constexpr int32_t kTrue = -1; // all bits set

template <typename T>
uintptr_t Word(T *pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

TEngineListener *ListenerOf(uintptr_t userData)
{
    return userData != 0 ? *reinterpret_cast<TEngineListener **>(userData) : nullptr;
}

} // namespace

// One RunEngine call: its record on the thread's stack of calls, and the failure state of its
// listener, which starts clean and is given back to the outer call when this one ends.
class EngineCallScope {
public:
    explicit EngineCallScope(TEngineListener *listener)
        : m_record{nullptr, t_innermostCall}, m_listener(listener),
          m_outerFailed(listener != nullptr && listener->m_callFailed)
    {
        t_innermostCall = &m_record;
        if (m_listener != nullptr)
            m_listener->SetCallFailed(false);
    }
    ~EngineCallScope()
    {
        t_innermostCall = m_record.outer;
        if (m_listener != nullptr)
            m_listener->SetCallFailed(m_outerFailed);
    }
    EngineCallScope(const EngineCallScope &) = delete;
    EngineCallScope &operator=(const EngineCallScope &) = delete;
    std::exception_ptr FirstException() const { return m_record.firstException; }

    // Everything the fast path did not answer: OnMessage, with the exception rule around it.
    [[gnu::noinline]] static int32_t CallListener(int32_t code, const void *data, TEngineListener &listener)
    {
        EngineCallRecord *call = t_innermostCall;
        bool answer = false;
        try {
            answer = listener.OnMessage(code, data);
        } catch (...) {
            // Nothing may unwind through the engine. The first exception waits for RunEngine;
            // later ones of the same call are dropped. Outside a RunEngine call there is nobody
            // to hand it to, and no run to stop.
            if (call != nullptr) {
                if (!call->firstException)
                    call->firstException = std::current_exception();
                listener.SetCallFailed(true);
            }
        }
        if (code == CB_QUERY_CANCEL) {
            // A stop query that a wake let through: the stop answer as it stands now rules, so
            // a stop the window took while it ran its messages stops the engine at this very
            // query. The fast path answers the next ones again.
            if (listener.m_stopAnswer != TEngineListener::StopAnswer::Ask)
                answer = listener.m_stopAnswer == TEngineListener::StopAnswer::Stop;
            // After a failure the run is stopped at the engine's next stop query.
            if (listener.m_callFailed)
                answer = true;
            listener.UpdateStopReply();
        }
        return answer ? kTrue : kFalse;
    }

private:
    EngineCallRecord m_record;
    TEngineListener *m_listener;
    bool m_outerFailed;
};

int32_t RunEngine(EngineEntry entry, unsigned char mask, const char *source, uintptr_t reserved,
                  uint32_t options, const char *target, EngineCallbackFn callback, void *userData)
{
    EngineArgumentBlock block{};
    block.sourcePath = Word(source);
    block.reserved = reserved;
    block.options = options;
    block.targetPath = Word(target);
    block.callback = reinterpret_cast<uintptr_t>(callback);
    block.userData = Word(userData);
    EngineMaskBlock(&block, mask);

    // Only EngineCallback reads userData as the address of a listener variable.
    TEngineListener *listener = callback == &EngineCallback ? ListenerOf(Word(userData)) : nullptr;
    int32_t result = 0;
    std::exception_ptr caught;
    {
        EngineCallScope scope(listener);
        result = entry(&block);
        caught = scope.FirstException();
    }
    if (caught)
        std::rethrow_exception(caught);
    return result;
}

// Called hundreds of millions of times a run, from the engine's innermost loops. Its fast path is
// a few instructions; starting it on a cache line of its own keeps the time of a run from
// depending on where the linker happened to place it (measured: up to 4 % of a whole repair).
[[gnu::aligned(64)]] int32_t EngineCallback(int32_t code, const void *data, uintptr_t userData)
{
    TEngineListener *listener = ListenerOf(userData);
    if (listener == nullptr) [[unlikely]]
        return kFalse;
    // The two callbacks that come at every record or byte offset: answered from the listener's
    // fast-path state, without a virtual call and without a write, when nothing has to happen.
    if (code == CB_QUERY_CANCEL) {
        const int32_t reply = listener->m_fastPath.stopReply.load(std::memory_order_relaxed);
        if (reply != TEngineFastPath::kAskReply) [[likely]]
            return reply;
    } else if (code == CB_PROGRESS && data != nullptr) {
        const int32_t quiet = listener->m_fastPath.quietPercent.load(std::memory_order_relaxed);
        if (*static_cast<const unsigned char *>(data) == quiet)
            return kFalse;
    }
    return EngineCallScope::CallListener(code, data, *listener);
}

} // namespace Ulvane
