// Out of memory in a run of either engine.
//
// A failed allocation ends the whole run, never only the cell, row or table being read: what
// the run would report after it may lack anything, and a table it broke off would pass for a
// complete one. So
//   - the handlers of single objects (a cell, a row, a table, a work database) let
//     std::bad_alloc pass, and the frame of the run (EngineRun.h) ends the run as failed;
//   - some decoders answer a failed allocation with an empty value and go on, so the run also
//     notes every allocation that fails while it runs: a new handler of the run's own
//     (std::set_new_handler) stands for the length of the run. The row reading asks after each
//     row (ThrowIfMemoryRanOut), the frame when the work returns, so such a run ends as out of
//     memory all the same.
// The handler only notes the failure, then does what operator new does without one: throws
// std::bad_alloc (or calls the handler that stood before, which may free memory and return).
// Allocations of malloc (SQLite's) do not reach it: the work databases turn SQLite's
// SQLITE_NOMEM into std::bad_alloc themselves (SqliteStatement.h).
#pragma once

#include <new>

namespace engine {

// Stands for one run: installs the run's new handler and clears the note; puts the handler
// that stood before back. Runs of one library never overlap (their exports refuse a second).
class CRunMemoryWatch {
public:
    CRunMemoryWatch();
    ~CRunMemoryWatch();
    CRunMemoryWatch(const CRunMemoryWatch &) = delete;
    CRunMemoryWatch &operator=(const CRunMemoryWatch &) = delete;

    // Whether an allocation failed since the watch began (also one that was answered).
    static bool RanOut();

private:
    std::new_handler m_previous;
};

// Throws std::bad_alloc when an allocation of the run failed, also one a decoder answered.
void ThrowIfMemoryRanOut();

} // namespace engine
