// The allocation fault loop: for N = 1, 1 + step, 1 + 2 step, ... the Nth allocation of a run
// fails (once, or from then on), until a run completes without the fault firing. A run in which it fired must end
// as out of memory: the callback contract kept (CallbackContract.h), the result 0 whatever it
// had sent, its error text "... Out of memory.", progress 100 last, no descriptor left open and
// nothing in the temporary folder; a run in which it did not fire reports what the clean run
// reports. The ASan build checks that no run leaks. The seam sees only the export's call
// (SeenExport), not the callback that records it (RecordingCallback): only the engine's own
// allocations fail.
#pragma once

#include "AllocationFaults.h"
#include "FaultLoop.h"

#include <functional>

namespace robustness {

struct AllocationLoopSummary {
    uint64_t cleanAllocations = 0; // allocations of the run without a fault
    uint64_t faultedRuns = 0;      // runs in which the armed fault fired
    bool ended = false;            // a run completed without the fault firing
    std::vector<std::string> failures;
};

// The callback of the runs of the loop: ContractRecorder::Callback, unseen by the seam.
int32_t RecordingCallback(int32_t code, const void *data, uintptr_t userData);

// An export whose call the seam sees (the loop runs everything else unseen).
template <EngineExport Export>
int32_t SeenExport(const EngineArgumentBlock *block)
{
    const testsupport::AllocationFaultScope seen(testsupport::AllocationFaultScope::Seen);
    return Export(block);
}

// run makes one export call through SeenExport with RecordingCallback; sources are the files
// it must not change. A step above 1 samples the allocations of a long run.
AllocationLoopSummary RunAllocationFaultLoop(const std::function<RunOutcome()> &run,
                                             const std::vector<SourceFile> &sources,
                                             const testsupport::ScopedTmpDir &temp,
                                             testsupport::AllocationFaults::Mode mode, uint64_t step = 1);

// Adds a test failure for every failure of the loop, and checks that it ended.
void ExpectCleanAllocationLoop(const AllocationLoopSummary &summary);

} // namespace robustness
