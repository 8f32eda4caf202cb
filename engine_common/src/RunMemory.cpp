/*
 * Notes every failed allocation while a watch stands. It installs a new handler that sets a flag,
 * then calls the handler it replaced or throws std::bad_alloc. RanOut and ThrowIfMemoryRanOut read
 * that flag.
 */
#include "RunMemory.h"

#include <atomic>

namespace engine {
namespace {

std::atomic<bool> g_ranOut{false};
std::atomic<std::new_handler> g_before{nullptr}; // the handler the run's handler stands in for

void NoteFailedAllocation()
{
    g_ranOut.store(true, std::memory_order_relaxed);
    if (const std::new_handler before = g_before.load(std::memory_order_relaxed))
        before();
    else
        throw std::bad_alloc();
}

} // namespace

CRunMemoryWatch::CRunMemoryWatch()
{
    g_ranOut.store(false, std::memory_order_relaxed);
    m_previous = std::set_new_handler(&NoteFailedAllocation);
    // A watch made while another stands gets this same handler back as previous. Calling it would
    // recurse without end, so the handler throws instead.
    g_before.store(m_previous == &NoteFailedAllocation ? nullptr : m_previous, std::memory_order_relaxed);
}

CRunMemoryWatch::~CRunMemoryWatch()
{
    std::set_new_handler(m_previous);
}

bool CRunMemoryWatch::RanOut() { return g_ranOut.load(std::memory_order_relaxed); }

void ThrowIfMemoryRanOut()
{
    if (CRunMemoryWatch::RanOut())
        throw std::bad_alloc();
}

} // namespace engine
