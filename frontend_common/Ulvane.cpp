#include "Ulvane.h"

#include <QCoreApplication>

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

class EngineCallScope {
public:
    EngineCallScope() : m_record{nullptr, t_innermostCall} { t_innermostCall = &m_record; }
    ~EngineCallScope() { t_innermostCall = m_record.outer; }
    EngineCallScope(const EngineCallScope &) = delete;
    EngineCallScope &operator=(const EngineCallScope &) = delete;
    std::exception_ptr FirstException() const { return m_record.firstException; }

private:
    EngineCallRecord m_record;
};

constexpr int32_t kFalse = 0;
constexpr int32_t kTrue = -1; // all bits set

template <typename T>
uintptr_t Word(T *pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

} // namespace

int32_t RunEngine(EngineEntry entry, unsigned char mask, const char *source, uintptr_t reserved,
                  uint32_t options, const char *target, ::EngineCallback callback, void *userData)
{
    EngineArgumentBlock block{};
    block.sourcePath = Word(source);
    block.reserved = reserved;
    block.options = options;
    block.targetPath = Word(target);
    block.callback = reinterpret_cast<uintptr_t>(callback);
    block.userData = Word(userData);
    EngineMaskBlock(&block, mask);

    int32_t result = 0;
    std::exception_ptr caught;
    {
        EngineCallScope scope;
        result = entry(&block);
        caught = scope.FirstException();
    }
    if (caught)
        std::rethrow_exception(caught);
    return result;
}

int32_t EngineCallback(int32_t code, const void *data, uintptr_t userData)
{
    EngineCallRecord *call = t_innermostCall;
    bool answer = false;
    try {
        auto *listener = userData ? *reinterpret_cast<TEngineListener **>(userData) : nullptr;
        if (listener)
            answer = listener->OnMessage(code, data);
    } catch (...) {
        // Nothing may unwind through the engine. The first exception waits for RunEngine;
        // later ones of the same call are dropped.
        if (call && !call->firstException)
            call->firstException = std::current_exception();
    }
    // After a failure the run is stopped at the engine's next stop query.
    if (code == CB_QUERY_CANCEL && call && call->firstException)
        answer = true;
    return answer ? kTrue : kFalse;
}

} // namespace Ulvane

void TMessagePump::Pump(bool force)
{
    if (!force && m_sinceLast.isValid() && m_sinceLast.elapsed() < kIntervalMs)
        return;
    QCoreApplication::processEvents();
    m_sinceLast.start();
}
