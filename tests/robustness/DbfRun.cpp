/*
 * Binds RunAnalyzeTable to the DBF engine's AnalyzeTable export under HVN_BLOCK_MASK.
 */
#include "EngineRuns.h"
#include "hvn.h"

namespace robustness {

RunOutcome RunAnalyzeTable(const std::string &path, uint32_t options, bool sizeKnown)
{
    return RunExport(EngineKind::Dbf, &AnalyzeTable, HVN_BLOCK_MASK, path, options, sizeKnown);
}

} // namespace robustness
