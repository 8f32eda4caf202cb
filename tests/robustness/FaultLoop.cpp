/*
 * Implements the fault loop. A clean run first counts the system reads through ReadFaultSeam. Each
 * later run then arms the seam to fail read N, for N = 1, 2, ..., and checks the callbacks, open
 * descriptors, temporary folder and sources. The seam is reset around every run, so no count or
 * armed fault carries into the next one.
 */
#include "FaultLoop.h"

#include "ReadFaultSeam.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace robustness {

using engine::ReadFaultSeam;

LoopSummary RunFaultLoop(const std::function<RunOutcome()> &run, const std::vector<SourceFile> &sources,
                         const testsupport::ScopedTmpDir &temp)
{
    LoopSummary summary;
    ReadFaultSeam::Reset();
    ReadFaultSeam::SetObserver([](uint64_t, std::size_t) {}); // counts the reads of the clean run
    const RunOutcome clean = run();
    summary.cleanReads = ReadFaultSeam::ReadCount();
    ReadFaultSeam::Reset();
    if (!clean.violation.empty())
        summary.failures.push_back("clean run: " + clean.violation);

    // A clean run of 40 reads allows N up to 82; the loop also stops once five failures are
    // collected.
    const uint64_t cap = 2 * summary.cleanReads + 2;
    for (uint64_t n = 1; n <= cap && summary.failures.size() < 5; ++n) {
        ReadFaultSeam::Reset();
        ReadFaultSeam::FailNthRead(n);
        // The count is taken just before the run, so CheckWhatTheRunLeft compares against the
        // state the run started from.
        const std::size_t descriptors = OpenDescriptorCount();
        const RunOutcome outcome = run();
        const bool fired = ReadFaultSeam::NthReadFired();
        ReadFaultSeam::Reset();
        const std::string at = "read " + std::to_string(n) + " failing: ";
        if (!outcome.violation.empty())
            summary.failures.push_back(at + outcome.violation);
        CheckWhatTheRunLeft(at, descriptors, sources, temp, summary.failures);
        // A run whose armed read never fired is still checked above before the loop ends.
        // faultedRuns counts only the runs where the fault fired.
        if (!fired) {
            summary.ended = true;
            break;
        }
        ++summary.faultedRuns;
    }
    return summary;
}

void CheckWhatTheRunLeft(const std::string &at, std::size_t descriptorsBefore, const std::vector<SourceFile> &sources,
                         const testsupport::ScopedTmpDir &temp, std::vector<std::string> &failures)
{
    if (OpenDescriptorCount() != descriptorsBefore)
        failures.push_back(at + "a descriptor was left open");
    if (const std::string left = temp.Leftovers(); !left.empty()) {
        failures.push_back(at + "left in the temporary folder: " + left);
        // The folder is emptied so that one leftover is reported once and is not blamed on the
        // next run as well.
        temp.Empty();
    }
    for (const SourceFile &source : sources)
        if (testsupport::ReadWholeFile(source.path) != source.bytes)
            failures.push_back(at + source.path + " changed");
}

void ExpectCleanLoop(const LoopSummary &summary)
{
    for (const std::string &failure : summary.failures)
        ADD_FAILURE() << failure;
    EXPECT_TRUE(summary.ended) << "the fault still fired after " << summary.faultedRuns << " runs";
    EXPECT_GT(summary.cleanReads, 0u) << "the clean run read nothing";
}

SourceFile WriteSource(const testsupport::TempDir &dir, const std::string &name, const std::vector<uint8_t> &bytes)
{
    return {dir.Write(name, bytes), bytes};
}

} // namespace robustness
