/*
 * Builds the damaged-file test cases from a corpus folder and runs them. CorpusDamageCases pairs
 * each table or database with every kind of damage that applies to it. DamageRunner::Run copies
 * the memo, then writes each seed's damaged copy under a fixed name. It runs the export in a
 * forked child that checks the callback contract, the open descriptor count, the temporary folder
 * and any further expectation. Back in the parent, it checks that the source and the memo are
 * unchanged and empties the temporary folder before the next seed.
 */
#include "DamageRun.h"

#include "ChildRun.h"
#include "TempDir.h"

#include <algorithm>
#include <filesystem>

namespace robustness {
namespace {

constexpr unsigned kRunTimeoutSeconds = 60;

std::string UpperExtension(const std::filesystem::path &path)
{
    std::string ext = path.extension().string();
    // Upper-casing the extension lets .dbt, .DBT and .Dbt match alike; the unsigned char parameter
    // keeps toupper away from negative values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return ext;
}

std::string FindMemoTwin(const std::string &table)
{
    const std::filesystem::path p(table);
    std::error_code ec;
    // The error_code form gives no entries for a folder that cannot be read, so the search returns
    // "" instead of throwing.
    for (const auto &entry : std::filesystem::directory_iterator(p.parent_path(), ec)) {
        const std::string ext = UpperExtension(entry.path());
        // The stem must match exactly while the extension matches in any case; when several files
        // match, the first one in iteration order wins.
        if (entry.path().stem() == p.stem() && (ext == ".DBT" || ext == ".FPT"))
            return entry.path().string();
    }
    return "";
}

// The memo copy is named "damaged" plus the original extension, so it has the same stem as the
// damaged table copy.
std::string MemoCopyName(const DamageCase &c) { return "damaged" + std::filesystem::path(c.memoPath).extension().string(); }

} // namespace

std::vector<DamageCase> CorpusDamageCases(const std::string &subfolder)
{
    const DamageKind kinds[] = {DamageKind::HeaderZeroed,  DamageKind::CountOrCatalogZeroed, DamageKind::EndCutOff,
                                DamageKind::BytesInserted, DamageKind::SectorsZeroed,        DamageKind::GarbagePages,
                                DamageKind::DescriptorGarbled, DamageKind::MemoMissing, DamageKind::FirstSectorZeroed};
    std::vector<DamageCase> cases;
    const bool dbf = subfolder == "dbf";
    for (const std::string &file : testsupport::CorpusFiles(subfolder, {dbf ? ".dbf" : ".mdb"})) {
        const std::string memo = dbf ? FindMemoTwin(file) : "";
        const FileFormat format = dbf ? FileFormat::Dbf : testsupport::AccessFormatOf(testsupport::ReadWholeFile(file));
        // MemoMissing is kept only for a table that has a memo, and FirstSectorZeroed only for DBF
        // files.
        for (DamageKind kind : kinds)
            if ((kind != DamageKind::MemoMissing || !memo.empty()) && (kind != DamageKind::FirstSectorZeroed || dbf))
                cases.push_back({file, memo, format, kind});
    }
    return testsupport::CorpusCases(cases);
}

std::string DamageCaseName(const ::testing::TestParamInfo<DamageCase> &info)
{
    const std::string file = testsupport::CorpusTestName(info.param.path);
    // The placeholder case has an empty path and is named by the file name alone.
    return info.param.path.empty() ? file : file + "_" + DamageName(info.param.kind);
}

void PrintTo(const DamageCase &damageCase, std::ostream *out)
{
    if (damageCase.path.empty())
        *out << "no corpus";
    else
        *out << damageCase.path << ", " << DamageName(damageCase.kind);
}

std::string DamageRunner::SourcePath() const
{
    return dir.File(damage.format == FileFormat::Dbf ? "damaged.dbf" : "damaged.mdb");
}

void DamageRunner::PrepareMemo() const
{
    // A memo left from an earlier case in the same folder is removed when the damage is
    // MemoMissing, so the engine cannot find it.
    if (!damage.memoPath.empty() && damage.kind != DamageKind::MemoMissing)
        dir.Write(MemoCopyName(damage), testsupport::ReadWholeFile(damage.memoPath));
    else if (!damage.memoPath.empty())
        std::filesystem::remove(dir.File(MemoCopyName(damage)));
}

void DamageRunner::Run() const
{
    const std::vector<uint8_t> original = testsupport::ReadWholeFile(damage.path);
    // ASSERT returns from Run at once, so an empty file runs no seeds.
    ASSERT_FALSE(original.empty()) << damage.path;
    const std::vector<uint8_t> memo = damage.memoPath.empty() ? std::vector<uint8_t>{}
                                                              : testsupport::ReadWholeFile(damage.memoPath);
    const std::string source = SourcePath();
    PrepareMemo();
    for (uint32_t seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::vector<uint8_t> damaged = Damage(original, damage.kind, damage.format, seed);
        // Each seed writes over the previous copy, so every run starts from the original bytes and
        // not from damage already done.
        dir.Write(std::filesystem::path(source).filename().string(), damaged);
        const ChildOutcome outcome = RunInChild(
            [&]() -> std::string {
                // Counted inside the child before the run, so only descriptors the export leaves
                // open make a difference.
                const std::size_t descriptors = OpenDescriptorCount();
                const RunOutcome outcomeOfRun = run(source);
                if (!outcomeOfRun.violation.empty())
                    return "callback contract: " + outcomeOfRun.violation;
                if (OpenDescriptorCount() != descriptors)
                    return "a descriptor was left open";
                if (const std::string left = temp.Leftovers(); !left.empty())
                    return "left in the temporary folder: " + left;
                // The optional expectation runs only after the contract, descriptor and leftover
                // checks have passed.
                return expect ? expect(outcomeOfRun) : "";
            },
            kRunTimeoutSeconds);
        EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
        // Read back in the parent after the child ended, so a write made by the run would show
        // here.
        EXPECT_TRUE(testsupport::ReadWholeFile(source) == damaged) << "the source changed";
        if (!memo.empty() && damage.kind != DamageKind::MemoMissing) {
            EXPECT_TRUE(testsupport::ReadWholeFile(dir.File(MemoCopyName(damage))) == memo) << "the memo file changed";
        }
        EXPECT_EQ(temp.Leftovers(), "");
        // Emptied after every seed so that a later run's leftovers are not mixed with this one's.
        temp.Empty();
        // Kinds whose result does not depend on the seed run once, with the first seed.
        if (!DamageUsesSeed(damage.kind))
            break;
    }
}

} // namespace robustness
