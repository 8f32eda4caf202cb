// Damaged copies of the corpus files through the export: no crash, no hang, the copy unchanged
// afterwards, nothing left in the temporary folder, progress 100 at the end, and the rows of the
// pages the damage left intact back (under generated names where the catalog is gone). Prints,
// per file and damage kind, the share of mdbtools' cells of the healthy file that came back.
#include "CorpusOracle.h"
#include "Damage.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>

namespace {

using testsupport::DamageKind;

// The seed of the damage kinds that draw random numbers.
constexpr uint32_t kSeed = 7;

struct CorpusDamage {
    DamageKind damage;
    const char *name;
    // The least share of the healthy file's cells that must come back from every file: the
    // header and the catalog carry no user rows, so nothing may be lost with them.
    double fileFloor;
    // The least share over all files together: what the engine achieved when these tests were
    // written, less a margin (the damage is deterministic, so a drop is a regression).
    double corpusFloor;
};

const std::vector<CorpusDamage> kDamages{
    {DamageKind::HeaderZeroed, "header zeroed", 1.0, 1.0},
    {DamageKind::CountOrCatalogZeroed, "catalog page zeroed", 1.0, 1.0},
    {DamageKind::CatalogGone, "catalog + rows zeroed", 1.0, 1.0},
    {DamageKind::EndCutOff, "last 30% cut", 0.0, 0.90},
    {DamageKind::BytesInserted, "1000 bytes inserted", 0.0, 0.97},
    {DamageKind::SectorsZeroed, "5% sectors zeroed", 0.0, 0.87},
    {DamageKind::EverySeventhPageNoise, "garbage pages", 0.0, 0.85},
};

struct Result {
    std::size_t found = 0;
    std::size_t total = 0;
};

std::map<std::string, std::map<std::string, Result>> &Results()
{
    static std::map<std::string, std::map<std::string, Result>> results;
    return results;
}

class DamagedCorpusTest : public corpus::CorpusFileTest {
public:
    static void TearDownTestSuite()
    {
        if (Results().empty())
            return;
        std::cout << "\nShare of mdbtools' cells recovered, per file and damage kind\n";
        std::cout << std::left << std::setw(28) << "file";
        for (const CorpusDamage &kind : kDamages)
            std::cout << std::right << std::setw(22) << kind.name;
        std::cout << "\n";
        std::map<std::string, Result> sums;
        for (const auto &[file, byKind] : Results()) {
            std::cout << std::left << std::setw(28) << file;
            for (const CorpusDamage &kind : kDamages) {
                const Result &r = byKind.at(kind.name);
                sums[kind.name].found += r.found;
                sums[kind.name].total += r.total;
                std::cout << std::right << std::setw(21) << std::fixed << std::setprecision(1)
                          << (r.total ? 100.0 * static_cast<double>(r.found) / static_cast<double>(r.total) : 100.0) << "%";
            }
            std::cout << "\n";
        }
        std::cout << std::left << std::setw(28) << "all files (cells)";
        for (const CorpusDamage &kind : kDamages) {
            const Result &r = sums[kind.name];
            const double share = r.total ? static_cast<double>(r.found) / static_cast<double>(r.total) : 1.0;
            std::cout << std::right << std::setw(21) << std::fixed << std::setprecision(1) << 100.0 * share << "%";
            // Only a run over the whole corpus (not one case on its own) is held to its floor.
            if (Results().size() == corpus::CorpusFiles().size() && share < kind.corpusFloor)
                ADD_FAILURE() << kind.name << ": " << share << " of the corpus' cells, less than " << kind.corpusFloor;
        }
        std::cout << "\n" << std::endl;
    }
};

} // namespace

TEST_P(DamagedCorpusTest, EveryDamageEndsCleanlyAndTheIntactRowsComeBack)
{
    const std::string &file = File();
    const std::vector<corpus::OracleTable> oracle = corpus::ReadOracle(file);
    const std::vector<uint8_t> healthy = testsupport::ReadWholeFile(file);
    const std::string shortName = std::filesystem::path(file).filename().string();

    for (const CorpusDamage &kind : kDamages) {
        SCOPED_TRACE(kind.name);
        testsupport::TempDir dir;
        const std::vector<uint8_t> bytes =
            testsupport::Damage(healthy, kind.damage, testsupport::AccessFormatOf(healthy), kSeed);
        const std::string path = dir.Write("damaged.mdb", bytes);
        corpus::EngineRun run;
        run.Run(path);

        EXPECT_EQ(run.lastProgress, 100);
        EXPECT_EQ(run.leftovers, "");
        EXPECT_EQ(testsupport::ReadWholeFile(path), bytes) << "the damaged copy changed";
        // A damaged file is not an error of the run: no code 55.
        EXPECT_TRUE(run.recorder.TextsOf(CB_MDB_ERROR).empty());

        const auto [found, total] = corpus::RecoveredCells(oracle, run.tables);
        Results()[shortName][kind.name] = {found, total};
        const double share = total ? static_cast<double>(found) / static_cast<double>(total) : 1.0;
        EXPECT_GE(share, kind.fileFloor) << found << " of " << total << " cells";
        if (kind.damage == DamageKind::CatalogGone) {
            // Without the catalog no table has its name; the rows come back under generated ones.
            for (const corpus::OracleTable &table : oracle)
                for (const passtest::ReportedTable &reported : run.tables)
                    EXPECT_NE(reported.name, table.name);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, DamagedCorpusTest, testing::ValuesIn(corpus::CorpusFiles()), corpus::FileParamName);
