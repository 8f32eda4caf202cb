// The export of libMRV.so: the masked block, and runs whose source cannot be opened.
#include "ArgumentBlock.h"
#include "CallbackRecorder.h"
#include "EngineHelpers.h"
#include "File64.h"
#include "MrvStrings.h"
#include "LockingProcess.h"
#include "TempDir.h"
#include "mrv.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

using testsupport::CallbackRecorder;
using testsupport::TempDir;

namespace {

// Wraps the shared helper with this library's MRV_BLOCK_MASK; the target defaults to "".
EngineArgumentBlock MaskedBlock(const char *source, uint32_t options, CallbackRecorder *recorder, const char *target = "")
{
    return testsupport::MaskedBlock(MRV_BLOCK_MASK, source, options, recorder, target);
}

// Builds the expected error text by making a CFile64 open of path fail and formatting that
// exception with IDS_ERROR_OPEN; the open is expected to fail.
std::string OpenErrorText(const std::string &path)
{
    engine::CFile64 file;
    engine::CFileException error;
    EXPECT_FALSE(file.Open(path, 0x8020, &error));
    return engine::FormatErrorMessage(mdb::MrvStrings(), mdb::IDS_ERROR_OPEN, error);
}

} // namespace

TEST(RepairDatabase, TheCallersBlockStaysMasked)
{
    TempDir dir;
    const std::string missing = dir.File("missing.mdb");
    CallbackRecorder recorder;
    EngineArgumentBlock block = MaskedBlock(missing.c_str(), 0x1F, &recorder);
    EngineArgumentBlock before = block;
    // The call must leave the caller's block byte for byte as it was, yet event 1 carries the
    // plain path, so the unmasked text only appears in the callback.
    RepairDatabase(&block);
    EXPECT_EQ(std::memcmp(&block, &before, sizeof block), 0);
    // The engine saw the unmasked path.
    ASSERT_GE(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[1].code, CB_SOURCE_FILE);
    EXPECT_EQ(recorder.events[1].text, missing);
}

TEST(RepairDatabase, AMissingSourceGivesTheOpenErrorSequence)
{
    TempDir dir;
    const std::string missing = dir.File("missing.mdb");
    CallbackRecorder recorder;
    recorder.otherAnswer = -1; // results of codes other than 51 are ignored
    EngineArgumentBlock block = MaskedBlock(missing.c_str(), 0x1F, &recorder);
    EXPECT_EQ(RepairDatabase(&block), 0);
    // Exactly four events: progress 0, the source file, the open error, then progress 100.
    ASSERT_EQ(recorder.events.size(), 4u);
    EXPECT_EQ(recorder.events[0].code, CB_PROGRESS);
    EXPECT_EQ(recorder.events[0].progress, 0);
    EXPECT_EQ(recorder.events[1].code, CB_SOURCE_FILE);
    EXPECT_EQ(recorder.events[2].code, CB_MDB_ERROR);
    EXPECT_EQ(recorder.events[2].text, OpenErrorText(missing));
    EXPECT_NE(recorder.events[2].text.find("Error 1: Cannot open the file to be repaired. "), std::string::npos);
    EXPECT_NE(recorder.events[2].text.find(missing), std::string::npos);
    EXPECT_EQ(recorder.events[3].code, CB_PROGRESS);
    EXPECT_EQ(recorder.events[3].progress, 100);
}

TEST(RepairDatabase, ASourceLockedByAnotherProcessIsASharingViolation)
{
    TempDir dir;
    const std::string path = dir.Write("locked.mdb", std::vector<uint8_t>(4096, 0));
    // Another process holds a lock on the file; the expected error is formatted from a
    // sharingViolation exception with EAGAIN and that path.
    testsupport::LockingProcess holder(path);
    ASSERT_TRUE(holder.Locked());

    CallbackRecorder recorder;
    EngineArgumentBlock block = MaskedBlock(path.c_str(), 0x1F, &recorder);
    EXPECT_EQ(RepairDatabase(&block), 0);
    const auto errors = recorder.TextsOf(CB_MDB_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    engine::CFileException sharing(engine::CFileException::sharingViolation, EAGAIN, path);
    EXPECT_EQ(errors[0], engine::FormatErrorMessage(mdb::MrvStrings(), mdb::IDS_ERROR_OPEN, sharing));
    EXPECT_EQ(recorder.Progress(), (std::vector<int>{0, 100}));

}

TEST(RepairDatabase, WithoutACallbackTheRunIsSilentAndGivesTheSameResult)
{
    // Neither a block without a callback nor a null block crashes, and both return 0.
    EngineArgumentBlock block = MaskedBlock("/nonexistent/x.mdb", 0x1F, nullptr);
    EXPECT_EQ(RepairDatabase(&block), 0);
    EXPECT_EQ(RepairDatabase(nullptr), 0);
}

TEST(RepairDatabase, TheSourceIsNeverWritten)
{
    TempDir dir;
    // The 0xAB fill gives the run a source to read; afterwards the file must hold the same bytes,
    // and no file may exist at the target path.
    std::vector<uint8_t> bytes(8192, 0xAB);
    const std::string path = dir.Write("db.mdb", bytes);
    const std::string target = dir.File("db_fixed.mdb");
    CallbackRecorder recorder;
    EngineArgumentBlock block = MaskedBlock(path.c_str(), 0x1F, &recorder, target.c_str());
    RepairDatabase(&block);
    EXPECT_EQ(testsupport::ReadWholeFile(path), bytes);
    EXPECT_FALSE(::access(target.c_str(), F_OK) == 0) << "the target path is never written";
    EXPECT_EQ(recorder.Progress().front(), 0);
    EXPECT_EQ(recorder.Progress().back(), 100);
}

TEST(RepairDatabase, EveryMessageStandsAtItsNumber)
{
    // Each message id is paired with its exact text; id 14 is the empty string.
    const std::pair<uint32_t, const char *> messages[] = {
        {5, "Recovered_Field%lu"},
        {6, "Recovered_Table%lu"},
        {7, "Analyzing the source file..."},
        {8, "Create table '%s'."},
        {9, "Add %lu records."},
        {10, "Error 1: Cannot open the file to be repaired. %1"},
        {11, "Error 2: General error. %1"},
        {12, "Error 3: Unknown error."},
        {13, "Error 4: DAO error. %1"},
        {14, ""},
        {15, "Recovered_Index%lu"},
        {16, "Recovered_Relation%lu"},
        {17, "Create relation '%s'."},
    };
    for (const auto &[id, text] : messages)
        EXPECT_STREQ(mdb::LoadMrvString(id), text) << id;
    EXPECT_EQ(mdb::FormatMrvString(mdb::IDS_CREATE_TABLE, std::string("Orders")), "Create table 'Orders'.");
    EXPECT_EQ(mdb::FormatMrvString(mdb::IDS_ADD_RECORDS, 12ul), "Add 12 records.");
}

TEST(RepairDatabase, ACallWhileAnotherRunsIsRefusedAndTheRunGoesOn)
{
    TempDir dir;
    const std::string path = dir.Write("zeros.mdb", std::vector<uint8_t>(8192, 0));
    CallbackRecorder inner;
    int32_t innerResult = -1;
    CallbackRecorder outer;
    // The nested call is made from inside the outer run's first cancel query; it returns 0 and
    // sends no callback, while the outer run still ends at progress 100.
    outer.cancelAnswer = [&](uint64_t queryIndex) {
        if (queryIndex == 0) {
            EngineArgumentBlock nested = MaskedBlock(path.c_str(), 0x1F, &inner);
            innerResult = RepairDatabase(&nested);
        }
        return 0;
    };
    EngineArgumentBlock block = MaskedBlock(path.c_str(), 0x1F, &outer);
    RepairDatabase(&block);
    EXPECT_EQ(innerResult, 0);
    EXPECT_TRUE(inner.events.empty());
    ASSERT_FALSE(outer.Progress().empty());
    EXPECT_EQ(outer.Progress().back(), 100);

    // Once the run is over, the next call runs as usual.
    CallbackRecorder after;
    // Once the outer run has returned, a fresh call is accepted again and reports its progress
    // through to 100.
    EngineArgumentBlock again = MaskedBlock(path.c_str(), 0x1F, &after);
    RepairDatabase(&again);
    ASSERT_FALSE(after.Progress().empty());
    EXPECT_EQ(after.Progress().back(), 100);
}
