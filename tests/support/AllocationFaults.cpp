// The replaceable global allocation functions of a test program, over malloc and free, with the
// fault seam of AllocationFaults.h. Every form without an alignment argument is replaced, so
// that no block of this malloc reaches another library's operator delete (a sanitizer's own
// would call that a mismatch); the aligned forms stay the library's, in pairs of their own.
#include "AllocationFaults.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace testsupport {
namespace {

std::atomic<bool> g_armed{false};     // counting (and perhaps failing)
std::atomic<uint64_t> g_counted{0};
std::atomic<uint64_t> g_failAt{0};    // 0: nothing fails
std::atomic<bool> g_fromThen{false};
std::atomic<bool> g_fired{false};
thread_local bool t_unseen = false;

void Arm(uint64_t failAt, bool fromThen)
{
    g_armed.store(false);
    g_counted.store(0);
    g_fired.store(false);
    g_failAt.store(failAt);
    g_fromThen.store(fromThen);
    g_armed.store(true);
}

} // namespace

void AllocationFaults::Count() { Arm(0, false); }

void AllocationFaults::FailNth(uint64_t n, Mode mode) { Arm(n, mode == Mode::FromThen); }

uint64_t AllocationFaults::Counted() { return g_counted.load(); }

bool AllocationFaults::Fired() { return g_fired.load(); }

void AllocationFaults::Reset()
{
    Arm(0, false);
    g_armed.store(false);
}

bool AllocationFaults::FailsNow()
{
    if (!g_armed.load(std::memory_order_relaxed) || t_unseen)
        return false;
    const uint64_t number = g_counted.fetch_add(1) + 1;
    const uint64_t failAt = g_failAt.load();
    if (failAt == 0 || number < failAt || (number > failAt && !g_fromThen.load()))
        return false;
    g_fired.store(true);
    return true;
}

AllocationFaultScope::AllocationFaultScope(Kind kind) : m_wasUnseen(t_unseen) { t_unseen = kind == Unseen; }

AllocationFaultScope::~AllocationFaultScope() { t_unseen = m_wasUnseen; }

} // namespace testsupport

namespace {

// What operator new does: an allocation that fails asks the new handler, which may free memory
// (then the allocation is tried again) or throw; without one it throws std::bad_alloc.
void *Allocate(std::size_t size)
{
    if (size == 0)
        size = 1;
    for (;;) {
        if (!testsupport::AllocationFaults::FailsNow())
            if (void *block = std::malloc(size))
                return block;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void *AllocateOrNull(std::size_t size) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

void *operator new(std::size_t size) { return Allocate(size); }
void *operator new[](std::size_t size) { return Allocate(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return AllocateOrNull(size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return AllocateOrNull(size); }
void operator delete(void *block) noexcept { std::free(block); }
void operator delete[](void *block) noexcept { std::free(block); }
void operator delete(void *block, std::size_t) noexcept { std::free(block); }
void operator delete[](void *block, std::size_t) noexcept { std::free(block); }
void operator delete(void *block, const std::nothrow_t &) noexcept { std::free(block); }
void operator delete[](void *block, const std::nothrow_t &) noexcept { std::free(block); }
