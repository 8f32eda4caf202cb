// Records the callbacks of one engine run and checks that the run kept the callback contract of
// engine_api.h, whatever the source held: the order of the codes, the progress values, the
// shape of all data, and the result.
//
// Used by the robustness tests and by the fuzz targets, so it depends on nothing but the
// standard library and the public headers: a violation comes back as a text, never as an
// exception or an assertion.
//
// DBF engine (AnalyzeTable), the three shapes a run may take:
//   open failed   P0, source path, error "Error 1: ...", [message box], P100; result 0
//   early end     P0, source path, "Analyzing the source file ...", "-", progress only; result 0
//                 (a header shorter than 32 bytes, or no acceptable descriptor)
//   analysis      P0, source path, "Analyzing the source file ...", "-", descriptors (>= 1),
//                 "Add %lu records.", record area, P100; result 1. An exception may end it
//                 early with "Error 2: ..." or "Error 3: ..." before P100; the result is then 1
//                 when a descriptor had been sent.
// Access engine (RepairDatabase): P0, source path, then either "Error 1: ..." or "Analyzing the
// source file...", tables with their cells, at most one error that ends the run, and P100 as
// the very last callback; progress never goes down and reaches 100 only at the end.
// Either engine, out of memory: at any point after the source path, what came before, then
// "Error 2: General error. Out of memory." and P100; result 0 whatever came before.
#pragma once

#include "engine_api.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace robustness {

enum class EngineKind { Dbf, Mdb };

struct ContractEvent {
    int32_t code = 0;
    int progress = -1;          // CB_PROGRESS: the percentage
    std::string text;           // text codes
    std::vector<uint8_t> bytes; // DBF descriptors (32 bytes) and record area (12 bytes)
};

// What is known about the source, for the checks that depend on it.
struct SourceFacts {
    std::string path;          // the path handed to the engine (CB_SOURCE_FILE must equal it)
    bool sizeKnown = false;    // size holds the source length and no read of it was made to fail
    uint64_t size = 0;
};

class ContractRecorder {
public:
    ContractRecorder(EngineKind kind, SourceFacts source);

    static int32_t Callback(int32_t code, const void *data, uintptr_t userData);
    uintptr_t UserData() { return reinterpret_cast<uintptr_t>(this); }

    // Answer nonzero from the given cancel query on (0 = the first); never stop by default.
    void StopAtQuery(uint64_t queryIndex) { m_stopAt = queryIndex; }

    // "" when the events and the export's result keep the contract, else the first violation.
    std::string Check(int32_t result) const;

    // The events in order; a progress report that repeats the one before it is not kept.
    const std::vector<ContractEvent> &Events() const { return m_events; }
    uint64_t CancelQueries() const { return m_cancelQueries; }
    // The events without progress reports: what a caller's log and report are built from.
    std::vector<ContractEvent> Significant() const;

private:
    int32_t Receive(int32_t code, const void *data);
    void Violation(const std::string &what);
    std::string CheckDbf(int32_t result) const;
    std::string CheckMdb(int32_t result) const;
    // The shape of a run that ran out of memory before the event at index before (the analysis
    // proper): "ok" when it kept it, "" when it is not such a run, else the violation.
    std::string CheckOutOfMemory(int32_t result, int32_t errorCode, std::size_t before) const;
    // Whether the run ended with the error of a run that ran out of memory.
    bool RanOutOfMemory() const;
    std::string CheckProgress() const;

    EngineKind m_kind;
    SourceFacts m_source;
    std::vector<ContractEvent> m_events;
    std::string m_firstViolation; // found while a callback ran (bad data pointer, bad text ...)
    uint64_t m_cancelQueries = 0;
    uint64_t m_progressHundreds = 0; // every progress report of 100, also repeated ones
    uint64_t m_stopAt = UINT64_MAX;
};

// True when text is well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(const std::string &text);

// The checks a DBF field descriptor sent by the engine must pass; "" or the reason.
std::string CheckSentDescriptor(const uint8_t *descriptor);

} // namespace robustness
