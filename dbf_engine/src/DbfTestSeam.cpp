/*
 * Holds one process-wide hook behind an atomic flag; setting a hook also sets the flag, Reset
 * clears both, and BeforeRecord calls the hook only while the flag is up.
 */
#include "DbfTestSeam.h"

#include <atomic>

namespace dbf {
namespace {

std::atomic<bool> g_armed{false};

std::function<void(uint32_t)> &Hook()
{
    static std::function<void(uint32_t)> hook;
    return hook;
}

} // namespace

void DbfTestSeam::SetBeforeRecordHook(std::function<void(uint32_t)> hook)
{
    Hook() = std::move(hook);
    // An empty function, as nullptr gives, leaves the flag down.
    g_armed.store(static_cast<bool>(Hook()), std::memory_order_relaxed);
}

void DbfTestSeam::Reset() { SetBeforeRecordHook(nullptr); }

void DbfTestSeam::BeforeRecord(uint32_t recordsCounted)
{
    if (g_armed.load(std::memory_order_relaxed) && Hook())
        Hook()(recordsCounted);
}

} // namespace dbf
