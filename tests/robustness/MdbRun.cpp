/*
 * Runs the Access engine's RepairDatabase over one file through RunExport, with the caller's
 * options.
 */
#include "EngineRuns.h"
#include "mrv.h"

namespace robustness {

RunOutcome RunRepairDatabase(const std::string &path, uint32_t options)
{
    return RunExport(EngineKind::Mdb, &RepairDatabase, MRV_BLOCK_MASK, path, options, true);
}

} // namespace robustness
