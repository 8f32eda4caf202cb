// Work databases whose files cannot be made or written: a file size limit that the first write
// or one in mid-file crosses (as on a full disk), no descriptor left for a work file, no work
// folder. The run gives the same table names, cells and relations as with a free folder, logs
// once per work database that it is kept in memory and why, and leaves no file behind.
#include "CallbackRecorder.h"
#include "JetDatabaseBuilder.h"
#include "OpenDescriptors.h"
#include "PassesTestReader.h"
#include "ResourceLimits.h"
#include "TempDir.h"
#include "WorkFiles.h"
#include "mrv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

using testsupport::CallbackEvent;
using testsupport::CallbackRecorder;
using testsupport::FileSizeLimit;
using testsupport::DescriptorsLeft;
using testsupport::JetDatabaseBuilder;
using testsupport::JetTestTable;
using testsupport::JetVersion;

namespace {

constexpr uint32_t kAllOptions = 0x1F;

// Three tables with many rows, so that the catalog's work database spans pages, and two
// relations.
JetDatabaseBuilder Database(JetVersion version)
{
    JetDatabaseBuilder builder(version);
    JetTestTable customers{"Customers", {{"ID", 4, 4}, {"Name", 10, 50}, {"City", 10, 30}}, {}};
    JetTestTable orders{"Orders", {{"OrderID", 4, 4}, {"CustomerID", 4, 4}, {"Note", 10, 40}}, {}};
    JetTestTable notes{"Notes", {{"OrderID", 4, 4}, {"Text", 10, 200}}, {}};
    for (int i = 1; i <= 60; ++i) {
        customers.rows.push_back({std::to_string(i), "Customer " + std::to_string(i), i % 3 ? "Oslo" : "Rome"});
        orders.rows.push_back({std::to_string(100 + i), std::to_string(i), "order of customer " + std::to_string(i)});
        notes.rows.push_back({std::to_string(100 + i), std::string(static_cast<std::size_t>(20 + i), 'n')});
    }
    builder.AddTable(customers).AddTable(orders).AddTable(notes);
    for (int i = 0; i < 40; ++i)
        builder.AddCatalogRow({0x0F000000 | (1000 + i), "Query" + std::to_string(i), 5});
    builder.AddRelations({{"CustomersOrders", "Orders", "CustomerID", "Customers", "ID"},
                          {"OrdersNotes", "Notes", "OrderID", "Orders", "OrderID"}});
    return builder;
}

// A limit held for the length of one run.
using Guard = std::unique_ptr<void, void (*)(void *)>;

template <typename Limit, typename... Arguments>
std::function<Guard()> Applying(Arguments... arguments)
{
    return [=] { return Guard(new Limit(arguments...), [](void *held) { delete static_cast<Limit *>(held); }); };
}

// The events of one whole run of the export over the file; limit (when given) is applied just
// before the run and lifted after it.
std::vector<CallbackEvent> RunOver(const std::string &source, const std::function<Guard()> &limit = {})
{
    CallbackRecorder recorder;
    EngineArgumentBlock block{};
    block.sourcePath = reinterpret_cast<uintptr_t>(source.c_str());
    block.options = kAllOptions;
    block.callback = reinterpret_cast<uintptr_t>(&CallbackRecorder::Callback);
    block.userData = recorder.UserData();
    EngineMaskBlock(&block, MRV_BLOCK_MASK);
    int result = 0;
    {
        const Guard applied = limit ? limit() : Guard(nullptr, [](void *) {});
        result = RepairDatabase(&block);
    }
    EXPECT_EQ(result, 1);
    return recorder.Significant();
}

bool IsMemoryNote(const CallbackEvent &event)
{
    return event.code == CB_LOG_LINE && event.text.rfind("The work database of '", 0) == 0;
}

std::vector<std::string> MemoryNotes(const std::vector<CallbackEvent> &events)
{
    std::vector<std::string> notes;
    for (const CallbackEvent &event : events)
        if (IsMemoryNote(event))
            notes.push_back(event.text);
    return notes;
}

std::vector<std::pair<int32_t, std::string>> WithoutMemoryNotes(const std::vector<CallbackEvent> &events)
{
    std::vector<std::pair<int32_t, std::string>> rest;
    for (const CallbackEvent &event : events)
        if (!IsMemoryNote(event))
            rest.emplace_back(event.code, event.text);
    return rest;
}

std::string Note(const std::string &table, const std::string &reason)
{
    return "The work database of '" + table + "' is kept in memory: " + reason + ".";
}

class WorkDatabaseFallback : public testing::TestWithParam<JetVersion> {
protected:
    void SetUp() override
    {
        source = dir.Write("source.mdb", Database(GetParam()).Build().Bytes());
        free = RunOver(source);
        tmp.Empty();
        ASSERT_TRUE(MemoryNotes(free).empty());
        // The free run: the tables under their catalog names, and both relations.
        std::vector<std::string> tables;
        std::size_t relationLines = 0;
        for (const CallbackEvent &event : free) {
            if (event.code == CB_TABLE_BEGIN)
                tables.push_back(event.text);
            if (event.code == CB_LOG_LINE && event.text.rfind("Create relation '", 0) == 0)
                ++relationLines;
        }
        ASSERT_EQ(tables, (std::vector<std::string>{"TempMSysObjects", "Customers", "Orders", "Notes",
                                                    "TempMSysRelationships", "MiravelMSysRelationships"}));
        ASSERT_EQ(relationLines, 2u);
    }

    // The run under the fault: every event of the free run, and the notes expected.
    void ExpectSameRun(const std::vector<CallbackEvent> &faulty, const std::vector<std::string> &notes)
    {
        EXPECT_EQ(WithoutMemoryNotes(faulty), WithoutMemoryNotes(free));
        EXPECT_EQ(MemoryNotes(faulty), notes);
        EXPECT_EQ(tmp.Leftovers(), "") << "work files left behind";
    }

    testsupport::TempDir dir;
    testsupport::ScopedTmpDir tmp;
    std::string source;
    std::vector<CallbackEvent> free;
};

} // namespace

TEST_P(WorkDatabaseFallback, FilesThatCannotGrowAreKeptInMemory)
{
    const std::string reason = std::string("writing its file failed (") + std::strerror(EFBIG) + ")";
    // 0: the first write of each work database fails. 6000: the first pages reach the file, a
    // write in mid-page is cut short, and what the file held goes on in memory.
    for (const rlim_t bytes : {rlim_t{0}, rlim_t{6000}}) {
        SCOPED_TRACE(bytes);
        ExpectSameRun(RunOver(source, Applying<FileSizeLimit>(bytes)),
                      {Note("TempMSysObjects", reason), Note("TempMSysRelationships", reason)});
        tmp.Empty();
    }
}

TEST_P(WorkDatabaseFallback, NoDescriptorForAWorkFileKeepsItInMemory)
{
    // The run opens the source and nothing else: no descriptor is left for a work file.
    const std::string reason = std::string("its file could not be made (") + std::strerror(EMFILE) + ")";
    const std::vector<CallbackEvent> faulty = RunOver(source, Applying<DescriptorsLeft>(std::size_t{1}));
    ExpectSameRun(faulty, {Note("TempMSysObjects", reason), Note("TempMSysRelationships", reason)});
}

TEST_P(WorkDatabaseFallback, NoWorkFolderKeepsEveryWorkDatabaseInMemory)
{
    // A folder the run may not write in: read-only to its owner, or (for a user whom folder
    // permissions do not stop) one of the kernel's, where no one makes a folder.
    const std::string locked = tmp.Path() + "/locked";
    std::filesystem::create_directory(locked);
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::string folder = locked;
    if (::access(locked.c_str(), W_OK) == 0)
        folder = "/sys/kernel";
    if (::access(folder.c_str(), F_OK) != 0 || ::mkdir((folder + "/ZPKprobe").c_str(), 0700) == 0) {
        ::rmdir((folder + "/ZPKprobe").c_str());
        GTEST_SKIP() << "no folder here refuses a new folder";
    }
    const int refusal = errno;
    std::vector<CallbackEvent> faulty;
    {
        testsupport::ScopedEnv tmpdir("TMPDIR", folder);
        faulty = RunOver(source);
    }
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    std::filesystem::remove(locked);
    const std::vector<std::string> notes = MemoryNotes(faulty);
    ASSERT_EQ(notes.size(), 2u);
    // The reason names the folder's error, whose text names the folder.
    const std::string reason = "the work folder could not be made (";
    const std::string tables[] = {"TempMSysObjects", "TempMSysRelationships"};
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(notes[i].rfind("The work database of '" + tables[i] + "' is kept in memory: " + reason, 0), 0u)
            << notes[i];
    for (const std::string &note : notes)
        EXPECT_NE(note.find(std::strerror(refusal)), std::string::npos) << note;
    EXPECT_EQ(WithoutMemoryNotes(faulty), WithoutMemoryNotes(free));
}

// A memory limit over the work files held in memory, for one run.
struct MemoryLimit {
    explicit MemoryLimit(std::size_t bytes) { mdb::SetMemoryWorkFileLimit(bytes); }
    ~MemoryLimit() { mdb::SetMemoryWorkFileLimit(SIZE_MAX); }
    MemoryLimit(const MemoryLimit &) = delete;
    MemoryLimit &operator=(const MemoryLimit &) = delete;
};

// Both limits at once: no file can grow, and memory holds only so much.
struct NoFileAndLittleMemory {
    explicit NoFileAndLittleMemory(std::size_t bytes) : file(0), memory(bytes) {}
    FileSizeLimit file;
    MemoryLimit memory;
};

// The events of the work table's report: its begin, the lines of its creation and its cells.
std::vector<std::pair<int32_t, std::string>> TableReport(const std::vector<CallbackEvent> &events,
                                                         const std::string &table)
{
    std::vector<std::pair<int32_t, std::string>> report;
    bool inside = false;
    for (const CallbackEvent &event : events) {
        if (event.code == CB_TABLE_BEGIN)
            inside = event.text == table;
        if (inside && !IsMemoryNote(event))
            report.emplace_back(event.code, event.text);
    }
    return report;
}

// Memory that holds nothing, or less than the catalog needs: the catalog's table is reported as
// ever and the run says how many names are lost. (Without the catalog, MSysRelationships is not
// known as such: its rows come back as a table under a generated name.)
TEST_P(WorkDatabaseFallback, WhenEvenMemoryFailsTheRunSaysHowManyNamesAreLost)
{
    // 0: the database cannot be made at all; 40960: it is made, but cannot take the table.
    for (const std::size_t bytes : {std::size_t{0}, std::size_t{40960}}) {
        SCOPED_TRACE(bytes);
        const std::vector<CallbackEvent> faulty = RunOver(source, Applying<NoFileAndLittleMemory>(bytes));
        EXPECT_EQ(TableReport(faulty, "TempMSysObjects"), TableReport(free, "TempMSysObjects"));
        std::vector<std::string> lines;
        for (const CallbackEvent &event : faulty)
            if (event.code == CB_LOG_LINE && event.text.find("not even in memory") != std::string::npos)
                lines.push_back(event.text);
        EXPECT_EQ(lines, (std::vector<std::string>{"The work database of 'TempMSysObjects' could not be kept, not "
                                                   "even in memory: the names of 44 catalog entries are lost."}));
        EXPECT_EQ(tmp.Leftovers(), "") << "work files left behind";
        tmp.Empty();
    }
}

INSTANTIATE_TEST_SUITE_P(BothFormats, WorkDatabaseFallback, testing::Values(JetVersion::kJet3, JetVersion::kJet4),
                         [](const auto &param) { return testsupport::VersionName(param.param); });

// The relations' work table when even memory fails: its rows are reported as ever, and the run
// says how many relations are lost.
TEST(WorkDatabaseFallbackRelations, WhenEvenMemoryFailsTheRunSaysHowManyRelationsAreLost)
{
    testsupport::ScopedTmpDir tmp;
    CallbackRecorder recorder;
    mdb::CMdbEngine engine(&CallbackRecorder::Callback, recorder.UserData());
    passtest::CScriptedReader reader(&engine);
    constexpr uint64_t kDefinition = 9 * 4096;
    reader.AddDefinitionPage(kDefinition);
    reader.SetDefinition(kDefinition, {{"szColumn"}, {"szObject"}, {"szReferencedColumn"}, {"szReferencedObject"},
                                       {"szRelationship"}});
    reader.AddDataPage(10 * 4096, kDefinition);
    const auto text = [](const char *value) { return mdb::COleVariant::FromString(value); };
    reader.SetGroupRows(kDefinition, {{text("OrderID"), text("Details"), text("ID"), text("Orders"), text("R1")},
                                      {text("CustomerID"), text("Orders"), text("ID"), text("Customers"), text("R2")}});
    std::vector<std::string> keep;
    mdb::GetRelationshipColumns(keep);
    std::string path;
    std::string table;
    {
        NoFileAndLittleMemory limits(0);
        EXPECT_FALSE(mdb::RecoverSystemTable(reader, mdb::CatalogEntry{"MSysRelationships", 1, 9}, kDefinition, keep,
                                             &mdb::BuildMSysRelationshipsSchema, path, table));
    }
    EXPECT_EQ(path, "");
    EXPECT_EQ(recorder.TextsOf(CB_REPORT_CELL),
              (std::vector<std::string>{"szColumn", "szObject", "szReferencedColumn", "szReferencedObject",
                                        "szRelationship", "\r\n", "OrderID", "Details", "ID", "Orders", "R1",
                                        "CustomerID", "Orders", "ID", "Customers", "R2"}));
    EXPECT_EQ(recorder.TextsOf(CB_LOG_LINE),
              (std::vector<std::string>{"-", "Create table 'TempMSysRelationships'.", "Add 2 records.",
                                        "The work database of 'TempMSysRelationships' could not be kept, not even "
                                        "in memory: 2 relations are lost."}));
    engine.RemoveWorkFolder();
    EXPECT_EQ(tmp.Leftovers(), "");
}
