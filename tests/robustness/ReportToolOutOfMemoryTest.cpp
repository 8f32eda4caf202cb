// mrv-report under an address-space limit (`ulimit -v`), on a crafted database whose 400 Memo
// cells all point at one chain of 150 pages: the long-value budget keeps its report at the
// budget, and whatever limit the memory runs out at, the run ends either with the whole report
// or as failed with "Out of memory." on standard error (status 1, never an abort), its standard
// output whole lines of the whole report's first lines (no row it broke off), and nothing left
// in the temporary folder.
#include "JetDataPageWriter.h"
#include "JetDatabaseBuilder.h"
#include "JetFixture.h"
#include "TempDir.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using robustness::BuiltTool;
using robustness::RunTool;
using robustness::ToolOutcome;
using testsupport::TempDir;

constexpr unsigned kWatchdogSeconds = 120;
constexpr uint64_t kMiB = 1024 * 1024;
constexpr uint64_t kLimitStep = 8 * kMiB;  // the limits tried, apart
constexpr uint64_t kHighestLimit = 1024 * kMiB;
const std::string kOutOfMemory = "ERROR: Error 2: General error. Out of memory.";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true; // the sanitizer reserves far more address space than any limit
#else
constexpr bool kSanitized = false;
#endif

// Jet 4: 10 rows of 40 Memo columns, every cell the same chain of 150 pages (600 KB).
std::vector<uint8_t> SharedChainDatabase()
{
    using namespace testsupport;
    JetDatabaseBuilder builder(JetVersion::kJet4);
    std::u16string text;
    while (text.size() < 150 * 2000)
        text += u"one page after another of the same memo; ";
    const std::size_t shared = builder.AddLongValue({Utf16Le(text), std::nullopt});
    JetTestTable table{"Shared", {}, {}};
    for (int column = 0; column < 40; ++column)
        table.columns.push_back({"M" + std::to_string(column), 12, 0});
    table.rows.assign(10, JetTestRow(40, "#" + std::to_string(shared)));
    builder.AddTable(table);
    return builder.Build().Bytes();
}

ToolOutcome Report(const std::string &path, uint64_t limit)
{
    return RunTool({BuiltTool("MRV/mrv-report"), path}, kWatchdogSeconds, robustness::Capture::Separate, limit);
}

TEST(ReportToolOutOfMemory, EndsWithTheWholeReportOrAsFailedAtAnyLimit)
{
    if (kSanitized)
        GTEST_SKIP() << "an address-space limit cannot be set under the sanitizer";
    TempDir dir;
    const testsupport::ScopedTmpDir temp;
    const std::string small = dir.Write("small.mdb", robustness::MakeJetDatabase(4, 3));
    const std::string crafted = dir.Write("crafted.mdb", SharedChainDatabase());

    const ToolOutcome whole = Report(crafted, 0);
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_NE(whole.err.find("(Truncated...)"), std::string::npos) << "the budget did not cut the values";
    EXPECT_LT(whole.out.size(), 64 * kMiB) << "the report is not bounded by the budget";

    // The lowest limit tried is the one a small database is repaired within.
    uint64_t limit = kLimitStep;
    while (limit < kHighestLimit && Report(small, limit).exitCode != 0)
        limit += kLimitStep;
    ASSERT_LT(limit, kHighestLimit) << "mrv-report did not run under any limit";

    bool ranOut = false;
    for (; limit < kHighestLimit; limit += kLimitStep) {
        SCOPED_TRACE("address space limit " + std::to_string(limit / kMiB) + " MiB");
        const ToolOutcome run = Report(crafted, limit);
        ASSERT_TRUE(run.started);
        ASSERT_FALSE(run.timedOut);
        ASSERT_EQ(run.signal, 0) << run.err;
        EXPECT_EQ(temp.Leftovers(), "");
        if (run.exitCode == 0) {
            EXPECT_EQ(run.out, whole.out);
            break;
        }
        ASSERT_EQ(run.exitCode, 1) << run.err;
        ranOut = true;
        EXPECT_TRUE(run.err.find(kOutOfMemory) != std::string::npos ||
                    run.err.find("mrv-report: out of memory") != std::string::npos)
            << run.err.substr(run.err.size() > 2000 ? run.err.size() - 2000 : 0);
        EXPECT_TRUE(run.out.empty() || run.out.back() == '\n') << "a line was broken off";
        EXPECT_EQ(whole.out.compare(0, run.out.size(), run.out), 0) << "a line the whole report does not have";
    }
    EXPECT_TRUE(ranOut) << "no limit made the run run out of memory";
    EXPECT_LT(limit, kHighestLimit) << "no limit let the run end";
}

} // namespace
