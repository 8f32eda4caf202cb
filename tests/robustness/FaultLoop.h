// The I/O fault loop: for N = 1, 2, ... the Nth system read of a run fails (EIO), until a run
// completes without the fault firing (bounded by twice the reads of a clean run). Every run
// must still end through the callback as documented (the contract of
// CallbackContract.h), leave no descriptor open and nothing in the temporary folder, and leave
// its files unchanged. The ASan build checks that no run leaks.
#pragma once

#include "EngineRuns.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {
class ScopedTmpDir;
class TempDir;
}

namespace robustness {

struct SourceFile {
    std::string path;
    std::vector<uint8_t> bytes;
};

struct LoopSummary {
    uint64_t cleanReads = 0;  // system reads of the run without a fault
    uint64_t faultedRuns = 0; // runs in which the armed fault fired
    bool ended = false;       // a run completed without the fault firing
    std::vector<std::string> failures;
};

// run makes one export call on the prepared files; sources are the files it must not change.
LoopSummary RunFaultLoop(const std::function<RunOutcome()> &run, const std::vector<SourceFile> &sources,
                         const testsupport::ScopedTmpDir &temp);

// Adds a test failure for every failure of the loop, and checks that it ended.
void ExpectCleanLoop(const LoopSummary &summary);

// The checks after each faulted run of a loop: as many descriptors open as before it, nothing in
// the temporary folder (which is emptied for the next run), the sources unchanged. Each failure
// is added to failures, after at (which names the run).
void CheckWhatTheRunLeft(const std::string &at, std::size_t descriptorsBefore, const std::vector<SourceFile> &sources,
                         const testsupport::ScopedTmpDir &temp, std::vector<std::string> &failures);

SourceFile WriteSource(const testsupport::TempDir &dir, const std::string &name, const std::vector<uint8_t> &bytes);

} // namespace robustness
