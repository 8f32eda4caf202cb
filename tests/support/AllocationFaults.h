// A test seam in the allocations of the program: the global operator new of the test
// programs that link AllocationFaults.cpp (and only of those).
//
// Memory that runs out cannot be made on demand without ending the test program, so tests arm
// this seam to make the nth allocation from now on fail, once or from then on, and count the
// allocations a run makes. A failing allocation does what a real one does: it asks the new
// handler that stands (std::get_new_handler), which the engines' runs set (RunMemory.h), and
// throws std::bad_alloc when there is none. Allocations of malloc (SQLite's) are not seen.
// While nothing is armed, an allocation costs one relaxed atomic load more.
#pragma once

#include <cstdint>

namespace testsupport {

class AllocationFaults {
public:
    enum class Mode {
        Once,     // the nth allocation fails, the later ones succeed
        FromThen, // the nth and every later one fail, until Reset
    };

    // Counts the allocations from now on, without failing any.
    static void Count();
    // The nth allocation from now on (1 = the next) fails, as the mode says; counts as Count.
    static void FailNth(uint64_t n, Mode mode = Mode::Once);
    // Allocations counted since Count or FailNth, and whether an armed fault fired.
    static uint64_t Counted();
    static bool Fired();
    // Disarms everything and stops counting.
    static void Reset();

    // The allocation seam of this program's operator new (AllocationFaults.cpp).
    static bool FailsNow();
};

// While one stands, the allocations of this thread are seen by the seam (counted, and failed
// when armed) or not, whatever an outer one said: a test runs its bookkeeping unseen, the
// engine's call inside it seen, and the callback that records the run unseen again.
class AllocationFaultScope {
public:
    enum Kind { Seen, Unseen };
    explicit AllocationFaultScope(Kind kind);
    ~AllocationFaultScope();
    AllocationFaultScope(const AllocationFaultScope &) = delete;
    AllocationFaultScope &operator=(const AllocationFaultScope &) = delete;

private:
    bool m_wasUnseen;
};

} // namespace testsupport
