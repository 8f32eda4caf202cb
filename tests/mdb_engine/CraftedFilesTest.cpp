// Whole runs over crafted files whose parts point at one another (JetCraftedFiles.h), at a small
// scale: orphan groups that fit every definition, data pages found inside one another, a
// definition chain whose every page is also a first page, and stops anywhere in such runs. The
// work stays bounded: counts of tables, of the stop queries the definitions' pages ask, and of
// what a stop leaves.
#include "ArgumentBlock.h"
#include "CallbackRecorder.h"
#include "JetCraftedFiles.h"
#include "JetHarness.h"
#include "PassesTestReader.h"
#include "TempDir.h"
#include "mrv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace jettest;
using testsupport::CallbackEvent;
using testsupport::CallbackRecorder;
using testsupport::JetFileImage;
using testsupport::LayoutOf;

namespace {

constexpr uint32_t kAllOptions = 0x1F;
constexpr uint32_t kOwnersPastTheEnd = 0x100000; // owner pages that hold nothing
constexpr uint32_t kFirstPage = 3;                // pages 0-2 stay empty: no header, no catalog

// One whole run of the export over the bytes, every event kept.
struct CraftedRun {
    CallbackRecorder recorder;
    int result = -1;

    CraftedRun(const std::vector<uint8_t> &bytes, std::function<int32_t(uint64_t)> cancelAnswer = {})
    {
        testsupport::TempDir dir;
        const testsupport::ScopedTmpDir tmp;
        const std::string path = dir.Write("crafted.mdb", bytes);
        recorder.cancelAnswer = std::move(cancelAnswer);
        const EngineArgumentBlock block = testsupport::MaskedBlock(MRV_BLOCK_MASK, path.c_str(), kAllOptions, &recorder);
        result = RepairDatabase(&block);
        EXPECT_EQ(tmp.Leftovers(), "");
    }

    // The index of the first progress report of the value.
    std::size_t At(int progress) const
    {
        const auto &events = recorder.events;
        return static_cast<std::size_t>(
            std::find_if(events.begin(), events.end(),
                         [&](const CallbackEvent &e) { return e.code == CB_PROGRESS && e.progress == progress; }) -
            events.begin());
    }
    // The events between the progress reports from and to (a step of the run: 78 to 84 is the
    // orphan matching, 84 to 90 the schema-only tables).
    std::vector<CallbackEvent> Step(int from, int to) const
    {
        return {recorder.events.begin() + static_cast<std::ptrdiff_t>(At(from)),
                recorder.events.begin() + static_cast<std::ptrdiff_t>(At(to))};
    }
    // The stop queries asked between those progress reports.
    uint64_t QueriesIn(int from, int to) const
    {
        return recorder.queriesBefore.at(At(to)) - recorder.queriesBefore.at(At(from));
    }
};

std::vector<passtest::ReportedTable> TablesOf(const std::vector<CallbackEvent> &events)
{
    CallbackRecorder step;
    step.events = events;
    return passtest::ReportedTables(step);
}

std::vector<std::string> LogLinesOf(const std::vector<CallbackEvent> &events)
{
    std::vector<std::string> lines;
    for (const CallbackEvent &event : events)
        if (event.code == CB_LOG_LINE && event.text.rfind("Orphan data pages:", 0) == 0)
            lines.push_back(event.text);
    return lines;
}

uint64_t FilePages(const JetFileImage &image) { return (image.Bytes().size() + image.PageSize() - 1) / image.PageSize(); }

class CraftedFiles : public testing::TestWithParam<JetVersion> {
protected:
    JetVersion Version() const { return GetParam(); }
    uint32_t DefinitionsPerPage() const { return testsupport::PackedDefinitionsPerPage(Version()); }
};

} // namespace

// Every orphan group fits every definition: each group is recovered with the first eight of
// them, with its own rows, and the other definitions are left to the schema-only tables.
TEST_P(CraftedFiles, AGroupThatFitsEveryDefinitionIsRecoveredWithEightOfThem)
{
    constexpr uint32_t kDefinitionPages = 2;
    constexpr uint32_t kGroups = 3;
    JetFileImage image(Version());
    testsupport::DefinitionsEvery64Bytes(image, kFirstPage, kDefinitionPages);
    testsupport::FittingOrphanPages(image, kFirstPage + kDefinitionPages + 1, kGroups, 2, kOwnersPastTheEnd);
    const uint32_t definitions = kDefinitionPages * DefinitionsPerPage();

    const CraftedRun run(image.Bytes());
    EXPECT_EQ(run.result, 1);
    const auto matched = TablesOf(run.Step(78, 84));
    ASSERT_EQ(matched.size(), kGroups * 8u);
    // Each group's two rows (1 and 2 on the first page, 3 and 4 on the next...) in eight tables.
    std::map<std::vector<std::string>, int> rowsSeen;
    for (const auto &table : matched) {
        EXPECT_EQ(table.titles.size(), 1u);
        ++rowsSeen[table.cells];
    }
    EXPECT_EQ(rowsSeen, (std::map<std::vector<std::string>, int>{{{"1", "2"}, 8}, {{"3", "4"}, 8}, {{"5", "6"}, 8}}));
    EXPECT_EQ(LogLinesOf(run.recorder.events),
              std::vector<std::string>{"Orphan data pages: 3 groups were each recovered with the first 8 table "
                                       "definitions their rows fit, and not tried with further ones."});
    const auto schemaOnly = TablesOf(run.Step(84, 90));
    EXPECT_EQ(schemaOnly.size(), definitions - 8u);
    for (const auto &table : schemaOnly)
        EXPECT_TRUE(table.cells.empty());
}

// Data pages found inside one another make more groups than the file has pages: the matching
// makes no more than eight tables per page of the file, and says how many groups it left.
TEST_P(CraftedFiles, DataPagesInsideOneAnotherMeetTheTableBudget)
{
    constexpr uint32_t kGroups = 96;
    JetFileImage image(Version());
    testsupport::DefinitionsEvery64Bytes(image, kFirstPage, 1);
    testsupport::DataPagesInsideOneAnother(image, uint64_t{kFirstPage + 2} * image.PageSize(), kGroups,
                                           kOwnersPastTheEnd);
    const uint64_t tables = 8 * FilePages(image);
    ASSERT_LT(tables, 8u * kGroups) << "the file must hold more groups than its pages";

    const CraftedRun run(image.Bytes());
    const auto matched = TablesOf(run.Step(78, 84));
    EXPECT_EQ(matched.size(), tables);
    for (const auto &table : matched)
        EXPECT_EQ(table.cells, std::vector<std::string>{""}); // the one Null value of each group's row
    const uint64_t cells = 8 * 85 * image.Bytes().size();
    EXPECT_EQ(LogLinesOf(run.recorder.events),
              (std::vector<std::string>{
                  "Orphan data pages: " + std::to_string(tables / 8) + " groups were each recovered with the first 8 "
                  "table definitions their rows fit, and not tried with further ones.",
                  "Orphan data pages: the matching stopped at its limit for a file of this size (" +
                      std::to_string(tables) + " tables or " + std::to_string(cells) + " cells), " +
                      std::to_string(kGroups - tables / 8) + " groups were not matched."}));
}

// Every page of a long chain is also a first page: each definition is reported, and each is
// read no further than the largest definition reaches (65 [129] pages), so the stop queries of
// the schema-only step are one per definition and one per page read.
TEST_P(CraftedFiles, EveryFirstPageOfAChainIsReadOnlyAsFarAsADefinitionReaches)
{
    const uint32_t body = LayoutOf(Version()).pageSize - 8;
    const uint32_t mostPages = (256 * 1024 + body - 1) / body;
    const uint32_t chain = mostPages + mostPages / 2;
    JetFileImage image(Version());
    testsupport::ChainOfFirstPages(image, kFirstPage, chain);

    const CraftedRun run(image.Bytes());
    const auto step = run.Step(84, 90);
    const auto tables = TablesOf(step);
    ASSERT_EQ(tables.size(), chain);
    for (const auto &table : tables)
        EXPECT_EQ(table.titles, std::vector<std::string>{"A"});
    uint64_t pagesRead = 0;
    for (uint32_t first = 0; first < chain; ++first)
        pagesRead += std::min(chain - first, mostPages);
    EXPECT_EQ(run.QueriesIn(84, 90), chain + pagesRead);
}

// A stop anywhere in such a run, in a scan or in a pass, ends it soon: the passes after it ask
// once each and begin no table; only the catalog's work table, which no loop begins, may still
// be announced (when the stop came before it).
TEST_P(CraftedFiles, AStopAnywhereEndsTheRunSoon)
{
    JetFileImage image(Version());
    testsupport::DefinitionsEvery64Bytes(image, kFirstPage, 1);
    testsupport::FittingOrphanPages(image, kFirstPage + 2, 2, 2, kOwnersPastTheEnd);
    testsupport::ChainOfFirstPages(image, kFirstPage + 4, 20);
    const CraftedRun whole(image.Bytes());
    const uint64_t queries = whole.recorder.cancelQueries;
    const uint64_t scans = whole.QueriesIn(0, 66);
    ASSERT_GT(queries, scans + 100);

    std::vector<uint64_t> stops{0, scans / 2, scans - 1};
    for (uint64_t stop = scans; stop < queries; stop += (queries - scans) / 40 + 1)
        stops.push_back(stop);
    stops.push_back(queries - 1);
    for (const uint64_t stop : stops) {
        const CraftedRun run(image.Bytes(), [stop](uint64_t index) { return index >= stop ? 1 : 0; });
        std::vector<std::string> begunAfter;
        for (std::size_t i = 0; i < run.recorder.events.size(); ++i) {
            const CallbackEvent &event = run.recorder.events[i];
            if (event.code == CB_TABLE_BEGIN && run.recorder.queriesBefore[i] > stop &&
                event.text != MRV_CATALOG_WORK_TABLE)
                begunAfter.push_back(event.text);
        }
        EXPECT_TRUE(begunAfter.empty()) << "stop at query " << stop << ": " << begunAfter.front();
        EXPECT_LE(run.recorder.cancelQueries, stop + 1 + 8) << "stop at query " << stop;
        EXPECT_EQ(run.recorder.Progress().back(), 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, CraftedFiles, kBothVersions, VersionParamName);
