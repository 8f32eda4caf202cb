// Damaged copies of every real Access database (DamageRun.h).
#include "DamageRun.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace robustness {
namespace {

class MdbDamage : public ::testing::TestWithParam<DamageCase> {
protected:
    testsupport::TempDir dir;
    testsupport::ScopedTmpDir temp;
};

TEST_P(MdbDamage, EveryRunEndsCleanly)
{
    SKIP_WITHOUT_CORPUS(GetParam().path.empty());
    const auto repair = [](const std::string &source) { return RunRepairDatabase(source, kAllMdbOptions); };
    // Two seeds: a damaged database costs a run of both page scans over the whole file.
    DamageRunner{GetParam(), dir, temp, repair, {}, {11, 22}}.Run();
}

INSTANTIATE_TEST_SUITE_P(Corpus, MdbDamage, ::testing::ValuesIn(CorpusDamageCases("mdb")), DamageCaseName);

} // namespace
} // namespace robustness
