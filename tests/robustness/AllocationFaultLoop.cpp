/*
 * Runs one export call again and again while making a single engine allocation fail, and judges
 * each run against a run without faults. RunAllocationFaultLoop first counts the allocations of a
 * clean run. It then arms the Nth allocation for growing N. A run where the fault fired must end
 * as out of memory (OutOfMemoryViolation). A run where it did not fire must match the clean run
 * event for event (Differences) and ends the loop. RecordingCallback keeps the recorder's own work
 * out of the seam, and ExpectCleanAllocationLoop turns the summary into gtest failures.
 */
#include "AllocationFaultLoop.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cctype>

namespace robustness {
namespace {

using testsupport::AllocationFaults;

// A suffix, not a whole text: the engines put their error line in front of it.
constexpr const char *kOutOfMemoryText = "Out of memory.";

bool EndsWith(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// What a run that ran out of memory must show, or "".
std::string OutOfMemoryViolation(const RunOutcome &outcome)
{
    // Only the first broken rule is reported: result 0, last significant text ending in the
    // out-of-memory text, last progress 100.
    if (outcome.result != 0)
        return "the run ran out of memory and still gave " + std::to_string(outcome.result);
    if (outcome.significant.empty() || !EndsWith(outcome.significant.back().text, kOutOfMemoryText))
        return "the run ran out of memory and its last word is not \"" + std::string(kOutOfMemoryText) + "\": " +
               (outcome.significant.empty() ? std::string("nothing") : outcome.significant.back().text);
    if (outcome.progress.empty() || outcome.progress.back() != 100)
        return "the run ran out of memory and did not end with progress 100";
    return "";
}

// A text with the numbers of generated names taken out: their counter runs on across runs.
std::string WithoutNameNumbers(std::string text)
{
    const std::string prefix = "Recovered_";
    // Only the digits after the prefix's letters are erased, so "Recovered_Field12 and
    // Recovered_Memo3" becomes "Recovered_Field and Recovered_Memo"; the text before the match is
    // untouched, so searching on from at + 1 stays valid.
    for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
        std::size_t digits = at + prefix.size();
        while (digits < text.size() && std::isalpha(static_cast<unsigned char>(text[digits])))
            ++digits;
        std::size_t end = digits;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        text.erase(digits, end - digits);
    }
    return text;
}

// The first difference only, in the order result, event count, then each event's code and text
// with generated-name numbers ignored; "" when the runs agree.
std::string Differences(const RunOutcome &clean, const RunOutcome &outcome)
{
    if (outcome.result != clean.result)
        return "result " + std::to_string(outcome.result) + " instead of " + std::to_string(clean.result);
    if (outcome.significant.size() != clean.significant.size())
        return std::to_string(outcome.significant.size()) + " events instead of " +
               std::to_string(clean.significant.size());
    for (std::size_t i = 0; i < clean.significant.size(); ++i)
        if (outcome.significant[i].code != clean.significant[i].code ||
            WithoutNameNumbers(outcome.significant[i].text) != WithoutNameNumbers(clean.significant[i].text))
            return "event " + std::to_string(i) + " is \"" + outcome.significant[i].text + "\" instead of \"" +
                   clean.significant[i].text + "\"";
    return "";
}

} // namespace

int32_t RecordingCallback(int32_t code, const void *data, uintptr_t userData)
{
    // Lasts for the whole recorder call, so the vector growth and string copies of recording are
    // neither counted nor failed.
    const testsupport::AllocationFaultScope unseen(testsupport::AllocationFaultScope::Unseen);
    return ContractRecorder::Callback(code, data, userData);
}

AllocationLoopSummary RunAllocationFaultLoop(const std::function<RunOutcome()> &run,
                                             const std::vector<SourceFile> &sources,
                                             const testsupport::ScopedTmpDir &temp, AllocationFaults::Mode mode,
                                             uint64_t step)
{
    AllocationLoopSummary summary;
    // All the loop's own work is unseen; only SeenExport opens a seen scope, so counting and
    // faults land on the engine's allocations.
    const testsupport::AllocationFaultScope unseen(testsupport::AllocationFaultScope::Unseen);
    AllocationFaults::Count();
    const RunOutcome clean = run();
    summary.cleanAllocations = AllocationFaults::Counted();
    AllocationFaults::Reset();
    if (!clean.violation.empty())
        summary.failures.push_back("clean run: " + clean.violation);

    // Bounds N if the fault keeps firing past what the clean run allocated: 40 clean allocations
    // give a cap of 82. Five failures also stop the loop.
    const uint64_t cap = 2 * summary.cleanAllocations + 2;
    for (uint64_t n = 1; n <= cap && summary.failures.size() < 5; n += step) {
        // Taken before the run so CheckWhatTheRunLeft can tell descriptors the run left open from
        // ones already open.
        const std::size_t descriptors = OpenDescriptorCount();
        AllocationFaults::FailNth(n, mode);
        const RunOutcome outcome = run();
        const bool fired = AllocationFaults::Fired();
        // Disarms the fault before the checks below, whatever they allocate.
        AllocationFaults::Reset();
        const std::string at = "allocation " + std::to_string(n) + " failing: ";
        if (!outcome.violation.empty())
            summary.failures.push_back(at + outcome.violation);
        const std::string ending = fired ? OutOfMemoryViolation(outcome) : Differences(clean, outcome);
        if (!ending.empty())
            summary.failures.push_back(at + ending);
        CheckWhatTheRunLeft(at, descriptors, sources, temp, summary.failures);
        // No fault means N is past the run's last allocation: every smaller N (by step) was tried,
        // so the loop is done.
        if (!fired) {
            summary.ended = true;
            break;
        }
        ++summary.faultedRuns;
    }
    return summary;
}

void ExpectCleanAllocationLoop(const AllocationLoopSummary &summary)
{
    for (const std::string &failure : summary.failures)
        ADD_FAILURE() << failure;
    // ended stays false when the cap or the five-failure limit stopped the loop first.
    EXPECT_TRUE(summary.ended) << "the fault still fired after " << summary.faultedRuns << " runs";
    EXPECT_GT(summary.cleanAllocations, 0u) << "the clean run allocated nothing";
}

} // namespace robustness
