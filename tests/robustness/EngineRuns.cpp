/*
 * Makes one export call with a ContractRecorder as the callback's user data. It then splits what
 * was recorded into the contract verdict, the significant events and the progress values.
 */
#include "EngineRuns.h"

#include "ArgumentBlock.h"

#include <filesystem>

namespace robustness {

namespace {

uint64_t FileSize(const std::string &path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // A size that cannot be read, as for a missing file, is reported to the recorder as 0.
    return ec ? 0 : static_cast<uint64_t>(size);
}

} // namespace

RunOutcome RunExport(EngineKind kind, EngineExport exportFunction, unsigned char mask, const std::string &path,
                     uint32_t options, bool sizeKnown, EngineCallbackFn callback)
{
    ContractRecorder recorder(kind, {path, sizeKnown, FileSize(path)});
    // The engine is given a target path next to the source, named by appending "_fixed".
    const std::string target = path + "_fixed";
    const EngineArgumentBlock block =
        testsupport::MaskedBlock(mask, path.c_str(), options, callback, recorder.UserData(), target.c_str());

    RunOutcome outcome;
    outcome.result = exportFunction(&block);
    outcome.violation = recorder.Check(outcome.result);
    outcome.significant = recorder.Significant();
    // Only CB_PROGRESS events supply progress values, kept in the order they arrived.
    for (const ContractEvent &e : recorder.Events())
        if (e.code == CB_PROGRESS)
            outcome.progress.push_back(e.progress);
    return outcome;
}

} // namespace robustness
