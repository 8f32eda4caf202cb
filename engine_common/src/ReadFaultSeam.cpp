/*
 * Fakes read failures for tests. One process-wide state holds the failing ranges of files, an
 * armed Nth-read fault and an observer, and ErrorForRead consults them for each system read the
 * file layer reports. Every setter raises a flag that Armed reads cheaply, so the file layer can
 * skip the call while nothing is set; Reset clears the state and recomputes the flag.
 */
#include "ReadFaultSeam.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <vector>

namespace engine {
namespace {

struct UnreadableRange {
    dev_t device;
    ino_t inode;
    uint64_t begin;
    uint64_t end;
};

struct SeamState {
    std::vector<UnreadableRange> ranges;
    std::function<void(uint64_t, std::size_t)> observer;
    uint64_t readCount = 0;
    uint64_t failAt = 0; // 0 = no Nth-read fault armed
    bool fired = false;
};

std::atomic<bool> g_armed{false};

SeamState &State()
{
    static SeamState state;
    return state;
}

void UpdateArmed()
{
    const SeamState &s = State();
    g_armed.store(!s.ranges.empty() || s.observer || s.failAt != 0 || s.readCount != 0,
                  std::memory_order_relaxed);
}

} // namespace

void ReadFaultSeam::AddUnreadableRange(const std::string &path, uint64_t begin, uint64_t length)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return;
    State().ranges.push_back({st.st_dev, st.st_ino, begin, begin + length});
    g_armed.store(true, std::memory_order_relaxed);
}

void ReadFaultSeam::FailNthRead(uint64_t n)
{
    SeamState &s = State();
    // The target counts from all reads seen so far: with 5 reads seen and n = 1, failAt is 6 and
    // the next ErrorForRead fails. An n of 0 disarms the fault.
    s.failAt = n == 0 ? 0 : s.readCount + n;
    s.fired = false;
    g_armed.store(true, std::memory_order_relaxed);
}

void ReadFaultSeam::SetObserver(std::function<void(uint64_t, std::size_t)> observer)
{
    State().observer = std::move(observer);
    g_armed.store(true, std::memory_order_relaxed);
}

uint64_t ReadFaultSeam::ReadCount() { return State().readCount; }
bool ReadFaultSeam::NthReadFired() { return State().fired; }

void ReadFaultSeam::Reset()
{
    State() = SeamState{};
    UpdateArmed();
}

bool ReadFaultSeam::Armed() { return g_armed.load(std::memory_order_relaxed); }

int ReadFaultSeam::ErrorForRead(int fd, uint64_t offset, std::size_t count)
{
    SeamState &s = State();
    ++s.readCount;
    if (s.observer)
        s.observer(offset, count);
    // This is checked before the ranges and fires once, since later reads move readCount past
    // failAt.
    if (s.failAt != 0 && s.readCount == s.failAt) {
        s.fired = true;
        return EIO;
    }
    if (s.ranges.empty() || count == 0)
        return 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return 0;
    const uint64_t end = offset + count;
    // The overlap test is half-open: a range [100, 200) fails a read of 20 bytes at 190 (end 210)
    // and passes one at 200.
    for (const UnreadableRange &r : s.ranges) {
        if (r.device == st.st_dev && r.inode == st.st_ino && offset < r.end && r.begin < end)
            return EIO;
    }
    return 0;
}

} // namespace engine
