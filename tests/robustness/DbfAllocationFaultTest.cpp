// The allocation fault loop (AllocationFaultLoop.h) over AnalyzeTable: the small dBASE and
// FoxPro tables of DbfFixture.h with their memo files, each allocation of a run failing once,
// and from then on. The DBF engine shares the frame of a run with the Access engine, and with
// it the rule that out of memory fails the run.
#include "AllocationFaultLoop.h"
#include "DbfFixture.h"
#include "TempDir.h"
#include "hvn.h"

#include <gtest/gtest.h>

namespace robustness {
namespace {

using testsupport::AllocationFaults;

class DbfAllocationFault : public ::testing::TestWithParam<AllocationFaults::Mode> {
protected:
    testsupport::TempDir dir;
    testsupport::ScopedTmpDir temp;
};

TEST_P(DbfAllocationFault, EveryFailedAllocationEndsTheRunAsOutOfMemory)
{
    const struct {
        const char *name;
        DbfFixture fixture;
    } cases[] = {{"dbase", MakeDbaseTable(6)}, {"foxpro", MakeFoxProTable(4)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SourceFile table = WriteSource(dir, std::string(c.name) + ".dbf", c.fixture.table);
        const SourceFile memo = WriteSource(dir, std::string(c.name) + c.fixture.memoExtension, c.fixture.memo);
        const auto run = [&] {
            return RunExport(EngineKind::Dbf, &SeenExport<&AnalyzeTable>, HVN_BLOCK_MASK, table.path,
                             kAllDbfOptions, true, &RecordingCallback);
        };
        ExpectCleanAllocationLoop(RunAllocationFaultLoop(run, {table, memo}, temp, GetParam()));
    }
}

std::string ModeName(const ::testing::TestParamInfo<AllocationFaults::Mode> &param)
{
    return param.param == AllocationFaults::Mode::Once ? "Once" : "FromThen";
}

INSTANTIATE_TEST_SUITE_P(Modes, DbfAllocationFault,
                         ::testing::Values(AllocationFaults::Mode::Once, AllocationFaults::Mode::FromThen), ModeName);

} // namespace
} // namespace robustness
