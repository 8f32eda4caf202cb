// The I/O fault loop (FaultLoop.h) over RepairDatabase: small Jet 3 and Jet 4 databases built
// in code, and two real databases (one with long values).
#include "FaultLoop.h"
#include "JetFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace robustness {
namespace {

class MdbFaultLoop : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    testsupport::ScopedTmpDir temp;
};

TEST_F(MdbFaultLoop, FixturesEndCleanlyWhateverReadFails)
{
    for (int version : {3, 4}) {
        SCOPED_TRACE("Jet " + std::to_string(version));
        const SourceFile source = WriteSource(dir, "jet" + std::to_string(version) + ".mdb", MakeJetDatabase(version, 5));
        // The fixture is a table the engine recovers whole when no read fails.
        const RunOutcome healthy = RunRepairDatabase(source.path, kAllMdbOptions);
        ASSERT_EQ(healthy.violation, "");
        ASSERT_EQ(healthy.result, 1);
        std::vector<std::string> cells;
        for (const ContractEvent &e : healthy.significant)
            if (e.code == CB_REPORT_CELL)
                cells.push_back(e.text);
        ASSERT_GE(cells.size(), 10u);
        EXPECT_EQ(std::vector<std::string>(cells.end() - 10, cells.end()),
                  (std::vector<std::string>{"1", "Row1", "2", "Row2", "3", "Row3", "4", "Row4", "5", "Row5"}));
        ExpectCleanLoop(RunFaultLoop([&] { return RunRepairDatabase(source.path, kAllMdbOptions); }, {source}, temp));
    }
}

TEST_F(MdbFaultLoop, CorpusDatabaseEndsCleanlyWhateverReadFails)
{
    const std::string root = testsupport::CorpusDir();
    if (root.empty())
        GTEST_SKIP() << "no corpus";
    for (const char *name : {"jet3/delTestV1997.mdb", "jet4/overflowTestV2000.mdb"}) {
        SCOPED_TRACE(name);
        const std::string file = root + "/mdb/" + name;
        const SourceFile source = WriteSource(dir, "source.mdb", testsupport::ReadWholeFile(file));
        ExpectCleanLoop(RunFaultLoop([&] { return RunRepairDatabase(source.path, kAllMdbOptions); }, {source}, temp));
    }
}

} // namespace
} // namespace robustness
