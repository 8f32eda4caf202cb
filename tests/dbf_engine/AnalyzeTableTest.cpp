// AnalyzeTable: the callback sequences of whole runs, their errors, cancels and the block.
#include "DbfTestSeam.h"
#include "DbfTestUtil.h"
#include "DbfWriter.h"
#include "EngineHelpers.h"
#include "File64.h"
#include "HvnStrings.h"
#include "LockingProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <stdexcept>

using dbftest::Analyze;
using dbftest::DbfRecorder;
using dbftest::Describe;
using dbftest::RecordArea;
using testsupport::DbfWriter;
using testsupport::TempDir;

namespace {

std::string Percent(uint64_t position, uint64_t size)
{
    return "0:" + std::to_string(static_cast<int>(static_cast<double>(position) * 100.0 / static_cast<double>(size)));
}

std::string Opening(const std::string &path)
{
    return "0:0 11'" + path + "' 44'Analyzing the source file ...' 44'-'";
}

// NAME C 10, AGE N 3 and three records: H = 97, R = 14, 140 bytes with the end mark.
DbfWriter SoundTable()
{
    DbfWriter table;
    table.AddField("NAME", 'C', 10).AddField("AGE", 'N', 3);
    table.AddRecord({"Anna", "31"}).AddRecord({"Bert", "4"}, true).AddRecord({"Cleo", "102"});
    return table;
}

class AnalyzeTableTest : public ::testing::Test {
protected:
    void TearDown() override { dbf::DbfTestSeam::Reset(); }
    TempDir dir;
};

TEST_F(AnalyzeTableTest, ASoundTableGivesTheWholeSequence)
{
    const std::string path = dir.Write("sound.dbf", SoundTable().Bytes());
    DbfRecorder recorder;
    recorder.otherAnswer = -1; // results of codes other than 51 are ignored
    EXPECT_EQ(Analyze(path, DBFOPT_DEFAULT, &recorder), 1);

    const uint64_t size = 140;
    const std::string expected = Opening(path) + " 51 " + Percent(64, size) + " 51 " + Percent(96, size) +
                                 " 51 54 54" + " 51 " + Percent(111, size) + " 51 " + Percent(125, size) + " 51 " +
                                 Percent(139, size) + " 51 44'Add 3 records.' 55 0:100";
    EXPECT_EQ(Describe(recorder.events), expected);

    const auto descriptors = recorder.Descriptors();
    ASSERT_EQ(descriptors.size(), 2u);
    EXPECT_EQ(descriptors[0], testsupport::MakeDescriptor("NAME", 'C', 10));
    EXPECT_EQ(descriptors[1], testsupport::MakeDescriptor("AGE", 'N', 3));
    EXPECT_EQ(recorder.Areas(), (std::vector<RecordArea>{{97, 3}}));
}

// The error line that ends a run on a table without an acceptable descriptor at offset 32.
std::string NoDescriptors()
{
    return " 56'Field descriptors not found: none that can be read follows the table header at offset 32.' 0:100";
}

TEST_F(AnalyzeTableTest, ASourceShorterThanItsHeaderSaysSo)
{
    for (std::size_t size : {0u, 1u, 31u}) {
        const std::string path = dir.Write("short.dbf", std::vector<uint8_t>(size, 0x03));
        DbfRecorder recorder;
        EXPECT_EQ(Analyze(path, DBFOPT_DEFAULT, &recorder), 0);
        EXPECT_EQ(Describe(recorder.events),
                  Opening(path) + " 56'The file holds " + std::to_string(size) +
                      " bytes, fewer than a table header: no field descriptors can be read.' 0:100")
            << size << " bytes";
    }
}

TEST_F(AnalyzeTableTest, NoAcceptableDescriptorSaysSo)
{
    struct Case {
        const char *what;
        std::vector<uint8_t> descriptor;
    };
    const Case cases[] = {
        {"name, type and length all fail", testsupport::MakeDescriptor("1\x01", '#', 0)},
        {"only the length passes", testsupport::MakeDescriptor("", '?', 10)},
        {"only the type passes", testsupport::MakeDescriptor("", 'C', 0)},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> bytes = SoundTable().Bytes();
        std::copy(c.descriptor.begin(), c.descriptor.end(), bytes.begin() + 32);
        // A record count that does not fit the file: the record length cannot measure a lost
        // descriptor (a header that agrees with the file puts a field in its place).
        testsupport::PutLE32(bytes, 4, 1000);
        const std::string path = dir.Write("bad.dbf", bytes);
        DbfRecorder recorder;
        EXPECT_EQ(Analyze(path, DBFOPT_DEFAULT, &recorder), 0) << c.what;
        EXPECT_EQ(Describe(recorder.events), Opening(path) + " 51" + NoDescriptors()) << c.what;
    }
    // The terminator at offset 32: an empty table of descriptors.
    std::vector<uint8_t> bytes = SoundTable().Bytes();
    bytes[32] = 0x0D;
    const std::string path = dir.Write("empty.dbf", bytes);
    DbfRecorder recorder;
    EXPECT_EQ(Analyze(path, DBFOPT_DEFAULT, &recorder), 0);
    EXPECT_EQ(Describe(recorder.events), Opening(path) + " 51" + NoDescriptors());
}

std::string OpenErrorText(const std::string &path)
{
    engine::CFile64 file;
    engine::CFileException error;
    EXPECT_FALSE(file.Open(path, 0x8020, &error));
    return engine::FormatErrorMessage(dbf::HvnStrings(), dbf::IDS_ERROR_OPEN, error);
}

TEST_F(AnalyzeTableTest, ASourceThatDoesNotOpenGivesMessage11)
{
    for (const std::string &path : {dir.File("missing.dbf"), dir.Path()}) {
        DbfRecorder recorder;
        EXPECT_EQ(Analyze(path, DBFOPT_DEFAULT, &recorder), 0);
        const std::string error = OpenErrorText(path);
        EXPECT_EQ(error.rfind("Error 1: Cannot open the file to be repaired. ", 0), 0u) << error;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(Describe(recorder.events), "0:0 11'" + path + "' 56'" + error + "' 0:100");
    }
}

TEST_F(AnalyzeTableTest, ASharingViolationAlsoGivesMessage16)
{
    const std::string path = dir.Write("locked.dbf", SoundTable().Bytes());
    testsupport::LockingProcess holder(path);
    ASSERT_TRUE(holder.Locked());

    DbfRecorder recorder;
    EXPECT_EQ(Analyze(path, DBFOPT_DEFAULT, &recorder), 0);
    const engine::CFileException sharing(engine::CFileException::sharingViolation, EAGAIN, path);
    const std::string error = engine::FormatErrorMessage(dbf::HvnStrings(), dbf::IDS_ERROR_OPEN, sharing);
    const std::string box = "Share violation when opening the source file '" + path +
                            "'. Please close any other applications accessing the file and try again.";
    EXPECT_EQ(Describe(recorder.events), "0:0 11'" + path + "' 56'" + error + "' 57'" + box + "' 0:100");
}

TEST_F(AnalyzeTableTest, AnExceptionDuringTheCountEndsTheRunWithResult1UnlessMemoryRanOut)
{
    struct Case {
        const char *what;
        std::function<void()> thrower;
        std::string message;
        int result; // out of memory fails the run: its descriptors may be all there, its count is not
    };
    const engine::CFileException hardIO(engine::CFileException::hardIO, EIO, "sound.dbf");
    const Case cases[] = {
        {"file exception", [&] { throw hardIO; }, "Error 2: General error. " + hardIO.ErrorText(), 1},
        {"memory exception", [] { throw engine::CMemoryException(); }, "Error 2: General error. Out of memory.", 0},
        {"failed allocation", [] { throw std::bad_alloc(); }, "Error 2: General error. Out of memory.", 0},
        {"other exception", [] { throw std::runtime_error("x"); }, "Error 3: Unknown error.", 1},
    };
    const std::string path = dir.Write("sound.dbf", SoundTable().Bytes());
    for (const Case &c : cases) {
        dbf::DbfTestSeam::SetBeforeRecordHook([&](uint32_t counted) {
            if (counted == 1)
                c.thrower();
        });
        const std::size_t openBefore = dbftest::OpenDescriptorCount();
        DbfRecorder recorder;
        EXPECT_EQ(Analyze(path, DBFOPT_DEFAULT, &recorder), c.result) << c.what;
        EXPECT_EQ(dbftest::OpenDescriptorCount(), openBefore) << c.what;
        const auto &events = recorder.events;
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(Describe({events.end() - 3, events.end()}), "51 56'" + c.message + "' 0:100") << c.what;
        EXPECT_EQ(recorder.Descriptors().size(), 2u) << c.what;
        EXPECT_TRUE(recorder.Areas().empty()) << c.what;
        EXPECT_TRUE(recorder.TextsOf(CB_LOG_LINE).size() == 2) << "no message 9: " << c.what;
    }
}

TEST_F(AnalyzeTableTest, ACancelDuringTheScanKeepsTheDescriptorsSoFar)
{
    const std::string path = dir.Write("sound.dbf", SoundTable().Bytes());
    DbfRecorder recorder;
    recorder.stopAt = [](uint64_t index) { return index == 1 ? 1 : 0; };
    EXPECT_EQ(Analyze(path, DBFOPT_DEFAULT, &recorder), 1);
    EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"NAME"}));
    // The run steps one byte into the second descriptor; the header length then explains a gap
    // of 32 bytes (97 - 65) with a deletion byte behind it, so the records start at 97, read
    // with the first field alone: 43 bytes / 11 per record. A cancelled scan measures nothing.
    EXPECT_EQ(recorder.Areas(), (std::vector<RecordArea>{{97, 4}}));
    EXPECT_EQ(recorder.Progress().back(), 100);
}

TEST_F(AnalyzeTableTest, ACancelAtTheStartOfTheCountCountsNothing)
{
    const std::string path = dir.Write("sound.dbf", SoundTable().Bytes());
    DbfRecorder recorder;
    recorder.stopAt = [](uint64_t index) { return index >= 3 ? -1 : 0; }; // 3 scan queries
    EXPECT_EQ(Analyze(path, DBFOPT_DEFAULT, &recorder), 1);
    const auto &events = recorder.events;
    ASSERT_GE(events.size(), 5u);
    EXPECT_EQ(Describe({events.end() - 5, events.end()}), "54 51 44'Add 0 records.' 55 0:100");
    EXPECT_EQ(recorder.Areas(), (std::vector<RecordArea>{{97, 0}}));
}

TEST_F(AnalyzeTableTest, ACancelDuringTheCountReportsTheRecordsSoFar)
{
    const std::string path = dir.Write("sound.dbf", SoundTable().Bytes());
    // Queries 0-2 belong to the scan; query 3 + i stands before record i.
    for (uint32_t counted : {1u, 2u, 3u}) {
        DbfRecorder recorder;
        recorder.stopAt = [counted](uint64_t index) { return index == 3 + counted ? 1 : 0; };
        EXPECT_EQ(Analyze(path, DBFOPT_DEFAULT, &recorder), 1);
        EXPECT_EQ(recorder.Areas(), (std::vector<RecordArea>{{97, counted}}));
        EXPECT_EQ(recorder.TextsOf(CB_LOG_LINE).back(), "Add " + std::to_string(counted) + " records.");
    }
}

TEST_F(AnalyzeTableTest, TheCallersBlockStaysMaskedAndTheTargetIsNeverWritten)
{
    const std::vector<uint8_t> bytes = SoundTable().Bytes();
    const std::string path = dir.Write("sound.dbf", bytes);
    const std::string target = dir.File("sound_fixed.dbf");
    DbfRecorder recorder;
    EngineArgumentBlock block = dbftest::MaskedBlock(path.c_str(), DBFOPT_DEFAULT, &recorder, target.c_str());
    const EngineArgumentBlock before = block;
    EXPECT_EQ(AnalyzeTable(&block), 1);
    EXPECT_EQ(std::memcmp(&block, &before, sizeof block), 0);
    EXPECT_EQ(recorder.TextsOf(CB_SOURCE_FILE), (std::vector<std::string>{path}));
    EXPECT_NE(::access(target.c_str(), F_OK), 0);
    EXPECT_EQ(testsupport::ReadWholeFile(path), bytes);
}

TEST_F(AnalyzeTableTest, WithoutACallbackTheRunIsSilentAndGivesTheSameResult)
{
    const std::string path = dir.Write("sound.dbf", SoundTable().Bytes());
    EXPECT_EQ(Analyze(path, DBFOPT_DEFAULT, nullptr), 1);
    EXPECT_EQ(Analyze(dir.File("missing.dbf"), DBFOPT_DEFAULT, nullptr), 0);
    EXPECT_EQ(AnalyzeTable(nullptr), 0);
    const EngineArgumentBlock noPath = dbftest::MaskedBlock(nullptr, DBFOPT_DEFAULT, nullptr);
    EXPECT_EQ(AnalyzeTable(&noPath), 0);
}

TEST_F(AnalyzeTableTest, UnusedOptionBitsAndTheTargetChangeNothing)
{
    const std::string path = dir.Write("sound.dbf", SoundTable().Bytes());
    DbfRecorder reference;
    ASSERT_EQ(Analyze(path, 0, &reference), 1);
    for (uint32_t options : {0x01u, 0x04u, 0x05u, 0xFFFFFF05u, 0x0000FF00u, DBFOPT_DEFAULT}) {
        DbfRecorder recorder;
        EngineArgumentBlock block = dbftest::MaskedBlock(path.c_str(), options, &recorder, "/nonexistent/x");
        EXPECT_EQ(AnalyzeTable(&block), 1);
        EXPECT_EQ(Describe(recorder.events), Describe(reference.events)) << std::hex << options;
    }
}

// Where the memo file stands when the record area is reported: open or not.
bool MemoOpenAtTheRecordArea(const std::string &table, const std::string &memo, uint32_t options)
{
    DbfRecorder recorder;
    bool open = false;
    // The last query before the record area stands in the record count; the earlier ones may
    // stand in the memo file's own all-zero test, which has the file open while it reads.
    recorder.stopAt = [&](uint64_t) {
        open = dbftest::IsOpenInThisProcess(memo);
        return 0;
    };
    EXPECT_EQ(Analyze(table, options, &recorder), 1);
    EXPECT_EQ(recorder.TextsOf(CB_DBF_ERROR).size(), 0u);
    EXPECT_EQ(recorder.Areas().size(), 1u);
    EXPECT_FALSE(dbftest::IsOpenInThisProcess(memo)) << "closed at the end";
    return open;
}

TEST_F(AnalyzeTableTest, TheMemoFileIsOpenedOnlyAsTheOptionsAsk)
{
    DbfWriter table(0x83);
    table.AddField("NOTE", 'M', 10).AddRecord({"         1"});
    const std::string path = dir.Write("memo.dbf", table.Bytes());
    testsupport::MemoWriter memo(testsupport::MemoWriter::DBase3, 512);
    memo.Add("a note");
    const std::string memoPath = dir.Write("memo.dbt", memo.Bytes()); // lower case: found all the same

    EXPECT_TRUE(MemoOpenAtTheRecordArea(path, memoPath, DBFOPT_READ_MEMO));
    EXPECT_TRUE(MemoOpenAtTheRecordArea(path, memoPath, DBFOPT_READ_MEMO | DBFOPT_IGNORE_ZERO_MEMO));
    EXPECT_FALSE(MemoOpenAtTheRecordArea(path, memoPath, 0));
    EXPECT_FALSE(MemoOpenAtTheRecordArea(path, memoPath, DBFOPT_IGNORE_ZERO_MEMO));

    dir.Write("memo.dbt", std::vector<uint8_t>(2048, 0));
    EXPECT_FALSE(MemoOpenAtTheRecordArea(path, memoPath, DBFOPT_READ_MEMO | DBFOPT_IGNORE_ZERO_MEMO));
    EXPECT_TRUE(MemoOpenAtTheRecordArea(path, memoPath, DBFOPT_READ_MEMO));

    ASSERT_EQ(::unlink(memoPath.c_str()), 0); // a missing memo file is passed over silently
    EXPECT_FALSE(MemoOpenAtTheRecordArea(path, memoPath, DBFOPT_DEFAULT));
}

// The all-zero test of the memo file asks the cancel query before each step of a data region:
// a stop there ends the run as every stop does (no record counted), without reading the rest.
TEST_F(AnalyzeTableTest, AStopDuringTheMemoFilesZeroTestEndsTheRun)
{
    DbfWriter table(0x83);
    table.AddField("NOTE", 'M', 10).AddRecord({"         1"});
    const std::string path = dir.Write("memo.dbf", table.Bytes());
    // 1 TiB with 12 MB of written zeros halfway: a long data region between two holes.
    constexpr uint64_t kTiB = uint64_t{1} << 40;
    const std::string memoPath = dir.File("memo.dbt");
    if (!dbftest::MakeSparseFile(memoPath, kTiB, kTiB / 2, 12u << 20))
        GTEST_SKIP() << "the file system holds no sparse file of 1 TiB";

    DbfRecorder recorder;
    int queriesInTheTest = 0;
    bool stopped = false;
    recorder.stopAt = [&](uint64_t) {
        // The memo file is open only during its test. From its second query on, every query
        // is answered stop, as the programs answer once Stop was pressed.
        if (dbftest::IsOpenInThisProcess(memoPath))
            stopped = stopped || ++queriesInTheTest == 2;
        return stopped ? 1 : 0;
    };
    EXPECT_EQ(Analyze(path, DBFOPT_READ_MEMO | DBFOPT_IGNORE_ZERO_MEMO, &recorder), 1);
    EXPECT_EQ(queriesInTheTest, 2);
    // One 4 MB step halfway through the file, the stop, then the count's own query. The step's
    // progress holds at what the descriptor scan reached (64 of the table's 77 bytes): the
    // memo file's share is not the run's, and progress never goes back.
    const auto &events = recorder.events;
    ASSERT_GE(events.size(), 8u);
    EXPECT_EQ(Describe({events.end() - 8, events.end()}), "54 51 0:83 51 51 44'Add 0 records.' 55 0:100");
    EXPECT_FALSE(dbftest::IsOpenInThisProcess(memoPath));
}

// A header length that does not fit the file makes the engine judge the places the records
// may start over the whole area, which on a table of 1 TiB (here sparse) takes long: a stop
// pressed then ends the judging at its next chunk and the run as every stop does.
TEST_F(AnalyzeTableTest, AStopWhileTheRecordStartsAreJudgedEndsTheRun)
{
    DbfWriter table(0x03);
    table.AddField("NAME", 'C', 20);
    for (int i = 0; i < 50; ++i)
        table.AddRecord({"                 abc"});
    std::vector<uint8_t> bytes = table.Bytes();
    bytes[8] = 0xD2, bytes[9] = 0x04; // header length 1234
    const std::string path = dir.Write("long.dbf", bytes);
    if (::truncate(path.c_str(), static_cast<off_t>(uint64_t{1} << 40)) != 0)
        GTEST_SKIP() << "the file system holds no sparse file of 1 TiB";

    DbfRecorder recorder;
    bool stopped = false;
    recorder.stopAt = [&](uint64_t) {
        // Once the descriptors are sent, every query is answered stop, as after a press of Stop.
        for (const auto &event : recorder.events)
            stopped = stopped || event.code == CB_FIELD_DESCRIPTOR;
        return stopped ? 1 : 0;
    };
    EXPECT_EQ(Analyze(path, 0, &recorder), 1);
    const auto &events = recorder.events;
    ASSERT_GE(events.size(), 6u);
    EXPECT_EQ(Describe({events.end() - 6, events.end()}), "54 51 51 44'Add 0 records.' 55 0:100");
}

TEST_F(AnalyzeTableTest, NoRunLeavesADescriptorOpen)
{
    const std::string sound = dir.Write("sound.dbf", SoundTable().Bytes());
    const std::string shortFile = dir.Write("short.dbf", std::vector<uint8_t>(10, 1));
    const std::string noFields = dir.Write("nofields.dbf", std::vector<uint8_t>(64, 0));
    DbfWriter memoTable(0xF5);
    memoTable.AddField("NOTE", 'M', 10).AddRecord({"1"});
    const std::string memo = dir.Write("memo.dbf", memoTable.Bytes());
    dir.Write("memo.fpt", testsupport::MemoWriter(testsupport::MemoWriter::FoxPro, 64).Bytes());

    const std::size_t before = dbftest::OpenDescriptorCount();
    for (const std::string &path : {sound, shortFile, noFields, memo, dir.File("missing.dbf")}) {
        DbfRecorder recorder;
        Analyze(path, DBFOPT_DEFAULT, &recorder);
        EXPECT_EQ(dbftest::OpenDescriptorCount(), before) << path;
    }
}

TEST(HvnMessages, EveryMessageStandsAtItsNumber)
{
    const std::pair<uint32_t, const char *> messages[] = {
        {0, ""},
        {1, "Field%lu"},
        {2, "1900"},
        {3, "01"},
        {4, "01"},
        {5, "(Truncated...)"},
        {6, "Picture"},
        {7, "Object"},
        {8, "Write DBF header ..."},
        {9, "Add %lu records."},
        {10, "Analyzing the source file ..."},
        {11, "Error 1: Cannot open the file to be repaired. %1"},
        {12, "Error 2: General error. %1"},
        {13, "Error 3: Unknown error."},
        {14, "Error 4: Cannot create file. %1"},
        {15, "Create a split DBF file %s as the field count in the table reaches the maximum allowable value %lu."},
        {16, "Share violation when opening the source file '%s'. Please close any other applications accessing the "
             "file and try again."},
        {17, "The field name %s is longer than 11 characters: the report shows its first 11."},
        {18, "The file holds %lu bytes, fewer than a table header: no field descriptors can be read."},
        {19, "Field descriptors not found: none that can be read follows the table header at offset %lu."},
        {20, ""},
    };
    for (const auto &[id, text] : messages)
        EXPECT_STREQ(dbf::LoadHvnString(id), text) << id;
    EXPECT_EQ(dbf::FormatHvnString(dbf::IDS_SHARE_VIOLATION, std::string("/d/t.dbf")).substr(0, 55),
              "Share violation when opening the source file '/d/t.dbf'");
}

#ifdef HVN_LIBRARY_PATH
// The shared library itself: its exports run, and its counter of generated names starts at 1
// when it is loaded and keeps counting from one table to the next.
TEST_F(AnalyzeTableTest, TheLibraryNamesFieldsFromOneCounter)
{
    void *library = ::dlopen(HVN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto analyze = reinterpret_cast<int32_t (*)(const EngineArgumentBlock *)>(::dlsym(library, "AnalyzeTable"));
    ASSERT_NE(analyze, nullptr);

    DbfWriter table;
    table.AddField("", 'C', 4).AddField("\x01\x02", 'N', 3).AddRecord({"abcd", "123"});
    const std::string path = dir.Write("unnamed.dbf", table.Bytes());
    for (const auto &expected : {std::vector<std::string>{"Field1", "Field2"}, {"Field3", "Field4"}}) {
        DbfRecorder recorder;
        const EngineArgumentBlock block = dbftest::MaskedBlock(path.c_str(), DBFOPT_DEFAULT, &recorder);
        EXPECT_EQ(analyze(&block), 1);
        EXPECT_EQ(recorder.Names(), expected);
        EXPECT_EQ(recorder.Areas(), (std::vector<RecordArea>{{97, 1}}));
    }
    ::dlclose(library);
}
#endif

} // namespace
