// The corpus databases with a run of k bytes inserted at a page boundary, alone and together
// with one zeroed 512-byte sector, read through mrv-report as a script reads them. Every page
// behind the insertion then stands k bytes past its place, so every catalog entry and every
// owner number of a data page names a place where no page begins. Whatever k, every table the
// healthy file reports under its own name (the catalogued tables, the rebuilt catalog and the
// relations) must come back under that name with the same columns and the same rows.
//
// Two places of the insertion: before the largest user table (its definition or its first data
// page, whichever comes first), and right after the header page, which moves the catalog too.
// The sector lies in an index page, which holds no rows. The k of a CI run cover the classes
// that matter: within a word, around the sector size, half a page and one short of a page, and
// a few fixed pseudo-random ones; MRV_SHIFT_SWEEP=full runs every k from 1 to page size - 1,
// MRV_SHIFT_SWEEP=5,300 the k listed.
#include "Corpus.h"
#include "JetPageBuilder.h"
#include "MdbToolsOracle.h"
#include "TempDir.h"
#include "TestRandom.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::GetU32;

constexpr std::size_t kSectorSize = 512;
constexpr unsigned kWatchdogSeconds = 240;
constexpr uint8_t kDataPageType = 1;
constexpr uint8_t kTableDefPageType = 2;
constexpr uint8_t kIndexPageTypes[] = {3, 4};
constexpr uint8_t kUserTableType = 'N';

// One table of mrv-report's output: "== name", the titles line, one line per row.
struct ReportedTable {
    std::string titles;
    std::vector<std::string> rows; // sorted: the order of the pages is not compared
    bool operator==(const ReportedTable &) const = default;
    auto operator<=>(const ReportedTable &) const = default;
};
using Report = std::map<std::string, std::vector<ReportedTable>>; // by name, each name's tables sorted

Report ParseReport(const std::string &out)
{
    Report report;
    std::vector<ReportedTable> *tables = nullptr;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("== ", 0) == 0) {
            tables = &report[line.substr(3)];
            tables->emplace_back();
            std::string titles;
            if (std::getline(in, titles))
                tables->back().titles = titles;
        } else if (tables && !line.empty()) {
            tables->back().rows.push_back(line);
        }
    }
    for (auto &[name, list] : report) {
        (void)name;
        for (ReportedTable &table : list)
            std::sort(table.rows.begin(), table.rows.end());
        std::sort(list.begin(), list.end());
    }
    return report;
}

bool IsGeneratedName(const std::string &name) { return name.rfind("Recovered_Table", 0) == 0; }

std::string RunReport(const std::string &path)
{
    const robustness::ToolOutcome run = robustness::RunTool({robustness::BuiltTool("MRV/mrv-report"), path},
                                                            kWatchdogSeconds);
    EXPECT_TRUE(run.started && !run.timedOut && run.signal == 0) << path;
    // 0: something recovered, 1: nothing; anything else is a program that did not run.
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << "exit status " << run.exitCode;
    EXPECT_EQ(run.err.find("ERROR:"), std::string::npos) << run.err;
    return run.out;
}

// Where the damage goes in one healthy file.
struct Layout {
    std::size_t pageSize = 0;
    std::size_t beforeLargestTable = 0; // page boundary (offset)
    std::vector<std::size_t> indexPages;
};

Layout LayoutOf(const std::vector<uint8_t> &bytes, std::size_t pageSize)
{
    Layout layout;
    layout.pageSize = pageSize;
    const std::size_t tableTypeOffset = pageSize == 2048 ? 20 : 40;
    const std::size_t pages = bytes.size() / pageSize;
    std::map<uint32_t, std::vector<std::size_t>> dataPagesOf; // user table definition -> its data pages
    for (std::size_t page = 0; page < pages; ++page) {
        const std::size_t at = page * pageSize;
        if (std::find(std::begin(kIndexPageTypes), std::end(kIndexPageTypes), bytes[at]) != std::end(kIndexPageTypes))
            layout.indexPages.push_back(page);
        if (bytes[at] != kDataPageType)
            continue;
        const uint32_t owner = GetU32(bytes, at + 4);
        if (owner < pages && bytes[owner * pageSize] == kTableDefPageType &&
            bytes[owner * pageSize + tableTypeOffset] == kUserTableType)
            dataPagesOf[owner].push_back(page);
    }
    std::size_t largest = 0;
    for (const auto &[owner, dataPages] : dataPagesOf)
        if (dataPages.size() > largest) {
            largest = dataPages.size();
            layout.beforeLargestTable = std::min<std::size_t>(owner, dataPages.front()) * pageSize;
        }
    return layout;
}

std::vector<std::size_t> ShiftsToTest(std::size_t pageSize)
{
    const char *sweep = std::getenv("MRV_SHIFT_SWEEP");
    std::vector<std::size_t> shifts;
    if (sweep && std::string(sweep) == "full") {
        for (std::size_t k = 1; k < pageSize; ++k)
            shifts.push_back(k);
        return shifts;
    }
    if (sweep && *sweep != '\0') {
        // A list of k, to run again what a sweep found: "534,535".
        std::istringstream list(sweep);
        for (std::string k; std::getline(list, k, ',');)
            if (const unsigned long value = std::strtoul(k.c_str(), nullptr, 10); value > 0 && value < pageSize)
                shifts.push_back(value);
        return shifts;
    }
#if defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers each run costs many times more: one k of each class.
    shifts = {1, 3, 8, 17, 512, pageSize / 2, pageSize - 1};
#else
    shifts = {1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 511, 512, 513, pageSize / 2, pageSize - 1};
    testsupport::TestRandom random(static_cast<uint32_t>(pageSize));
    for (int i = 0; i < 4; ++i)
        shifts.push_back(1 + random.Below(pageSize - 1));
#endif
    return shifts;
}

struct Damage {
    std::string name;
    std::size_t insertAt;
    bool zeroSector;
};

std::vector<uint8_t> Damaged(const std::vector<uint8_t> &healthy, const Layout &layout, const Damage &damage,
                             std::size_t k)
{
    std::vector<uint8_t> bytes = healthy;
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(damage.insertAt), k, uint8_t{0x5A});
    if (damage.zeroSector && !layout.indexPages.empty()) {
        testsupport::TestRandom random(static_cast<uint32_t>(k));
        const std::size_t page = layout.indexPages[random.Below(layout.indexPages.size())];
        std::size_t at = page * layout.pageSize + kSectorSize * random.Below(layout.pageSize / kSectorSize);
        if (at >= damage.insertAt)
            at += k;
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kSectorSize, uint8_t{0});
    }
    return bytes;
}

class InsertedBytesCorpusTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override { SKIP_WITHOUT_CORPUS(GetParam().empty()); }
};

TEST_P(InsertedBytesCorpusTest, EveryNamedTableComesBackWhole)
{
    const std::string &file = GetParam();
    const std::vector<uint8_t> healthy = testsupport::ReadWholeFile(file);
    const std::size_t pageSize = mdbtools::JetVersionOfCorpusFile(file) == 3 ? 2048 : 4096;
    const Layout layout = LayoutOf(healthy, pageSize);
    ASSERT_GT(layout.beforeLargestTable, 0u);
    ASSERT_FALSE(layout.indexPages.empty());

    const Report expected = ParseReport(RunReport(file));
    // The healthy report holds every user table the catalog names (mdbtools' list, when it is
    // installed), so that "every named table" is every catalogued table.
    if (mdbtools::HaveMdbTools()) {
        for (const std::string &table : mdbtools::UserTables(file))
            EXPECT_EQ(expected.count(table), 1u) << table << " is not in the healthy file's report";
    }

    const std::vector<Damage> damages{
        {"before the largest table", layout.beforeLargestTable, false},
        {"before the largest table, a sector zeroed", layout.beforeLargestTable, true},
        {"after the header", pageSize, false},
        {"after the header, a sector zeroed", pageSize, true},
    };
    testsupport::TempDir dir;
    const std::string path = dir.File("inserted.mdb");
    std::size_t failures = 0;
    for (const Damage &damage : damages) {
        for (const std::size_t k : ShiftsToTest(pageSize)) {
            SCOPED_TRACE(damage.name + ", k = " + std::to_string(k));
            dir.Write("inserted.mdb", Damaged(healthy, layout, damage, k));
            const Report got = ParseReport(RunReport(path));
            for (const auto &[name, tables] : expected) {
                if (IsGeneratedName(name))
                    continue;
                const auto found = got.find(name);
                if (found == got.end()) {
                    ADD_FAILURE() << name << " is missing";
                    ++failures;
                } else if (found->second != tables) {
                    ADD_FAILURE() << name << ": " << tables.front().rows.size() << " rows healthy, "
                                  << found->second.front().rows.size() << " back (or other columns or values)";
                    ++failures;
                }
            }
            // One broken k breaks most of them: the first few say it all.
            ASSERT_LT(failures, 10u) << "stopped after ten failures";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, InsertedBytesCorpusTest,
                         testing::ValuesIn(testsupport::CorpusCases(mdbtools::CorpusDatabases())),
                         testsupport::CorpusParamName);

} // namespace
