// The allocation fault loop (AllocationFaultLoop.h) over RepairDatabase: the small databases
// of JetFixture.h (found by the page scan alone, in both formats; and one with a catalog, long
// values and relations, which the run rebuilds in work databases), each allocation of a run
// failing once, and from then on.
#include "AllocationFaultLoop.h"
#include "JetFixture.h"
#include "TempDir.h"
#include "mrv.h"

#include <gtest/gtest.h>

namespace robustness {
namespace {

using testsupport::AllocationFaults;

// A database of the test: its format, whether it has a catalog (MakeJetDatabaseWithCatalog)
// and the step of the loop (the run over a catalog makes ten times the allocations).
struct MdbFixture {
    const char *name;
    int version;
    bool withCatalog;
    uint64_t step;
};

class MdbAllocationFault : public ::testing::TestWithParam<std::tuple<AllocationFaults::Mode, MdbFixture>> {
protected:
    testsupport::TempDir dir;
    testsupport::ScopedTmpDir temp;
};

TEST_P(MdbAllocationFault, EveryFailedAllocationEndsTheRunAsOutOfMemory)
{
    const MdbFixture &fixture = std::get<1>(GetParam());
    const SourceFile source =
        WriteSource(dir, "source.mdb",
                    fixture.withCatalog ? MakeJetDatabaseWithCatalog(fixture.version) : MakeJetDatabase(fixture.version, 5));
    const auto run = [&] {
        return RunExport(EngineKind::Mdb, &SeenExport<&RepairDatabase>, MRV_BLOCK_MASK, source.path, kAllMdbOptions,
                         true, &RecordingCallback);
    };
    ExpectCleanAllocationLoop(RunAllocationFaultLoop(run, {source}, temp, std::get<0>(GetParam()), fixture.step));
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<AllocationFaults::Mode, MdbFixture>> &param)
{
    return std::string(std::get<0>(param.param) == AllocationFaults::Mode::Once ? "Once" : "FromThen") + "_" +
           std::get<1>(param.param).name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MdbAllocationFault,
    ::testing::Combine(::testing::Values(AllocationFaults::Mode::Once, AllocationFaults::Mode::FromThen),
                       ::testing::Values(MdbFixture{"Jet3", 3, false, 1}, MdbFixture{"Jet4", 4, false, 1},
                                         MdbFixture{"Jet4WithCatalog", 4, true, 7})),
    CaseName);

} // namespace
} // namespace robustness
