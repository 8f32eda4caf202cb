// The I/O fault loop (FaultLoop.h) over AnalyzeTable: small tables built in code, with their
// memo files, and two real tables.
//
// The runs with a failing read check the record count against the file's length too: a part
// the system cannot read is delivered as zeros only up to the end of the file, so a failing
// last read adds no record.
#include "DbfFixture.h"
#include "FaultLoop.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace robustness {
namespace {

// The table with end padding behind its end mark: zeros and 0x1A that fill a block, shorter
// than a record, which the count leaves out.
DbfFixture WithEndPadding(DbfFixture fixture)
{
    fixture.table.insert(fixture.table.end(), {0x00, 0x00, 0x1A, 0x1A});
    return fixture;
}

// The table with a memo file of zeros only, as a crash leaves one: the all-zero test reads it
// between the descriptor scan and the record count, and the run's progress still never goes back.
DbfFixture WithZeroedMemo(DbfFixture fixture)
{
    std::fill(fixture.memo.begin(), fixture.memo.end(), uint8_t{0});
    return fixture;
}

class DbfFaultLoop : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    testsupport::ScopedTmpDir temp;
};

TEST_F(DbfFaultLoop, FixturesEndCleanlyWhateverReadFails)
{
    const struct {
        const char *name;
        DbfFixture fixture;
    } cases[] = {{"dbase", MakeDbaseTable(6)}, {"foxpro", MakeFoxProTable(4)}, {"level7", MakeLevel7Table(5)},
                 {"dbase-end-padding", WithEndPadding(MakeDbaseTable(6))},
                 {"dbase-zeroed-memo", WithZeroedMemo(MakeDbaseTable(6))}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SourceFile table = WriteSource(dir, std::string(c.name) + ".dbf", c.fixture.table);
        const SourceFile memo = WriteSource(dir, std::string(c.name) + c.fixture.memoExtension, c.fixture.memo);
        const RunOutcome healthy = RunAnalyzeTable(table.path, kAllDbfOptions, true);
        ASSERT_EQ(healthy.violation, "");
        ASSERT_EQ(healthy.result, 1);
        ExpectCleanLoop(RunFaultLoop([&] { return RunAnalyzeTable(table.path, kAllDbfOptions, true); },
                                     {table, memo}, temp));
    }
}

TEST_F(DbfFaultLoop, CorpusTablesEndCleanlyWhateverReadFails)
{
    const std::string root = testsupport::CorpusDir();
    if (root.empty())
        GTEST_SKIP() << "no corpus";
    for (const auto &[table, memo] : {std::pair{"dbase_83.dbf", "dbase_83.dbt"}, std::pair{"dbase_30.dbf", "dbase_30.fpt"}}) {
        SCOPED_TRACE(table);
        const SourceFile t = WriteSource(dir, table, testsupport::ReadWholeFile(root + "/dbf/" + table));
        const SourceFile m = WriteSource(dir, memo, testsupport::ReadWholeFile(root + "/dbf/" + memo));
        ExpectCleanLoop(RunFaultLoop([&] { return RunAnalyzeTable(t.path, kAllDbfOptions, true); }, {t, m}, temp));
    }
}

} // namespace
} // namespace robustness
