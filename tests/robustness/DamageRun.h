// One damaged-file case: a real file, a kind of damage, several fixed seeds. Each damaged copy
// is analysed in a forked child under a 60-second alarm, so a hang or a crash fails the case
// instead of CI. Every run must keep the callback contract (the documented sequences, progress
// 100 where the run sends it), leave no descriptor open and nothing in the temporary
// folder, and leave the source and its memo file byte-identical; a sanitizer report or a leak
// ends the child with a failure.
#pragma once

#include "Corpus.h"
#include "Damage.h"
#include "EngineRuns.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {
class ScopedTmpDir;
class TempDir;
}

namespace robustness {

using testsupport::Damage;
using testsupport::DamageKind;
using testsupport::DamageName;
using testsupport::DamageUsesSeed;
using testsupport::FileFormat;

struct DamageCase {
    std::string path;     // the real file
    std::string memoPath; // its memo file, "" when none (DBF only)
    FileFormat format;
    DamageKind kind;
};

// The cases of every file of a corpus subfolder ("dbf" or "mdb") with every kind of damage
// that applies to it; without a corpus one placeholder case (an empty path).
std::vector<DamageCase> CorpusDamageCases(const std::string &subfolder);
std::string DamageCaseName(const ::testing::TestParamInfo<DamageCase> &info);
// How a case is shown in the test list and in failures: the file and the damage.
void PrintTo(const DamageCase &damageCase, std::ostream *out);

struct DamageRunner {
    const DamageCase &damage;
    const testsupport::TempDir &dir;
    const testsupport::ScopedTmpDir &temp;
    // One export call on the file at the given path.
    std::function<RunOutcome(const std::string &source)> run;
    // Further checks in the child after a run that kept the contract: "" or the fault.
    std::function<std::string(const RunOutcome &run)> expect;
    // The seeds of the kinds of damage that take one (the others run once).
    std::vector<uint32_t> seeds = {11, 22, 33};

    std::string SourcePath() const;
    // Copies the memo file (unless the damage removes it); call before Run.
    void PrepareMemo() const;
    // Writes each seed's damaged copy and runs it.
    void Run() const;
};

} // namespace robustness
