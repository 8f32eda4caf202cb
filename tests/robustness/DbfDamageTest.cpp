// Damaged copies of every real DBF table (DamageRun.h). Where the engine's contract says the damage cannot
// matter, the callbacks must be those of the undamaged table: the header's record count is
// never read, nothing read from the memo file is used, damage behind the descriptor table
// leaves the descriptors as they were, and a lost first sector whose zeros end before the
// terminator leaves the records where they were.
#include "DamageRun.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace robustness {
namespace {

std::string CompareEvents(const std::vector<ContractEvent> &got, const std::vector<ContractEvent> &want, int32_t code)
{
    std::vector<ContractEvent> g, w;
    const auto selected = [&](const ContractEvent &e) { return code < 0 || e.code == code; };
    std::copy_if(got.begin(), got.end(), std::back_inserter(g), selected);
    std::copy_if(want.begin(), want.end(), std::back_inserter(w), selected);
    if (g.size() != w.size())
        return std::to_string(g.size()) + " callbacks where the undamaged table gives " + std::to_string(w.size());
    for (std::size_t i = 0; i < g.size(); ++i)
        if (g[i].code != w[i].code || g[i].text != w[i].text || g[i].bytes != w[i].bytes)
            return "callback " + std::to_string(i) + " (code " + std::to_string(g[i].code) +
                   ") differs from the undamaged table's";
    return "";
}

std::size_t HeaderLength(const std::vector<uint8_t> &bytes)
{
    return bytes.size() < 10 ? 0 : static_cast<std::size_t>(bytes[8] | (bytes[9] << 8));
}

// Where the table's terminator stands on the grid of its descriptors.
std::size_t TerminatorOffset(const std::vector<uint8_t> &bytes)
{
    std::size_t at = 32;
    while (at < bytes.size() && bytes[at] != 0x0D)
        at += 32;
    return at;
}

std::string ExpectAsUndamaged(DamageKind kind, const std::vector<uint8_t> &original, const RunOutcome &damaged,
                              const RunOutcome &undamaged)
{
    switch (kind) {
    case DamageKind::CountOrCatalogZeroed:
    case DamageKind::MemoMissing:
        return CompareEvents(damaged.significant, undamaged.significant, -1);
    case DamageKind::EndCutOff:
        if (original.size() * 7 / 10 > HeaderLength(original))
            return CompareEvents(damaged.significant, undamaged.significant, CB_FIELD_DESCRIPTOR);
        return "";
    case DamageKind::BytesInserted:
        if (original.size() / 2 > HeaderLength(original))
            return CompareEvents(damaged.significant, undamaged.significant, CB_FIELD_DESCRIPTOR);
        return "";
    case DamageKind::FirstSectorZeroed:
        // The terminator behind the zeroed bytes: the records are where they were.
        if (TerminatorOffset(original) >= 4096)
            return CompareEvents(damaged.significant, undamaged.significant, CB_RECORD_AREA);
        return "";
    default:
        return "";
    }
}

class DbfDamage : public ::testing::TestWithParam<DamageCase> {
protected:
    testsupport::TempDir dir;
    testsupport::ScopedTmpDir temp;
};

TEST_P(DbfDamage, EveryRunEndsCleanly)
{
    const DamageCase &c = GetParam();
    SKIP_WITHOUT_CORPUS(c.path.empty());
    const auto analyze = [](const std::string &source) { return RunAnalyzeTable(source, kAllDbfOptions, true); };
    DamageRunner runner{c, dir, temp, analyze, {}};
    // The undamaged table, at the same path and with its memo file, for the comparisons.
    const std::vector<uint8_t> original = testsupport::ReadWholeFile(c.path);
    DamageCase intact = c;
    intact.kind = DamageKind::SectorsZeroed; // any kind that keeps the memo file
    DamageRunner{intact, dir, temp, analyze, {}}.PrepareMemo();
    dir.Write("damaged.dbf", original);
    const RunOutcome undamaged = analyze(runner.SourcePath());
    ASSERT_EQ(undamaged.violation, "") << "the undamaged table";
    ASSERT_EQ(undamaged.result, 1) << "the undamaged table";

    runner.expect = [&](const RunOutcome &run) { return ExpectAsUndamaged(c.kind, original, run, undamaged); };
    runner.Run();
}

INSTANTIATE_TEST_SUITE_P(Corpus, DbfDamage, ::testing::ValuesIn(CorpusDamageCases("dbf")), DamageCaseName);

} // namespace
} // namespace robustness
