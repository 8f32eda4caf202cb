// One export call of either engine with the contract recorder.
#pragma once

#include "CallbackContract.h"
#include "OpenDescriptors.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace robustness {

struct RunOutcome {
    int32_t result = 0;
    std::string violation;                // "" when the callbacks kept the contract
    std::vector<ContractEvent> significant; // the events without progress reports
    std::vector<int> progress;
};

using EngineExport = int32_t (*)(const EngineArgumentBlock *);

// One call of an export on the file at path, with the contract recorder as its callback (or a
// callback that hands every call on to ContractRecorder::Callback with the same user data).
RunOutcome RunExport(EngineKind kind, EngineExport exportFunction, unsigned char mask, const std::string &path,
                     uint32_t options, bool sizeKnown, EngineCallbackFn callback = &ContractRecorder::Callback);
// The same for each engine (DbfRun.cpp, MdbRun.cpp: a program links only the engine it runs).
RunOutcome RunAnalyzeTable(const std::string &path, uint32_t options, bool sizeKnown);
RunOutcome RunRepairDatabase(const std::string &path, uint32_t options);

// The Access option word MRV sends with every box ticked, and the DBF one.
constexpr uint32_t kAllMdbOptions = 0x1Fu | (2u << 16);
constexpr uint32_t kAllDbfOptions = 0xFF001Fu;

using testsupport::OpenDescriptorCount;

} // namespace robustness
