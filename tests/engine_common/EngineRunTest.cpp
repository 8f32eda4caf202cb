// The skeleton both engine libraries share: the frame of a run (the callback sequence, the
// error texts, the result), the export around it, the option flags and the string table.
#include "AllocationFaults.h"
#include "CallbackRecorder.h"
#include "EngineExport.h"
#include "EngineHelpers.h"
#include "EngineRun.h"
#include "File64Ex.h"
#include "OptionWord.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;
using testsupport::CallbackEvent;
using testsupport::CallbackRecorder;

namespace {

// Every failure reaches the callback under this code, which shows up as the "77 " prefix in the
// expected events.
constexpr int32_t kErrorCode = 77;
// The ids for the open-failure, general and unknown texts are handed to the engine. kSpecial and
// the last two only serve the tests here.
enum : uint32_t { kOpenFailed = 1, kGeneral = 2, kUnknown = 3, kSpecial = 4, kCount = 5, kName = 6 };
constexpr StringEntry kEntries[] = {
    {kOpenFailed, "Open failed: %1"}, {kGeneral, "General: %1"}, {kUnknown, "Unknown."},
    {kSpecial, "Special: %1"},        {kCount, "Add %lu records."}, {kName, "Create table '%s'."},
};
// Both test engines share this table, and FormatErrorMessage builds the expected texts from it.
constexpr CStringTable kTable{kEntries};

// An exception of the family with a message of its own (as the Access engine's DAO errors).
class SpecialException : public CException {
public:
    // Gives a fixed text, so the expected message "Special: special text" is known in advance.
    std::string ErrorText() const override { return "special text"; }
};

// An engine whose work is a script; it records which of its steps ran and in what order.
class ScriptedEngine : public CEngineRun {
public:
    // The constructor hands the base its string table, the error callback code, and the ids used
    // for open failures, general exceptions and unknown throws.
    ScriptedEngine(EngineCallbackFn callback, uintptr_t userData)
        : CEngineRun(callback, userData, {kTable, kErrorCode, kOpenFailed, kGeneral, kUnknown})
    {
    }

    using CEngineRun::OpenSource;

    // The script the run executes. When it is left empty, the work step ends with Finished.
    std::function<Ending(ScriptedEngine &, uint32_t &recovered)> work;
    // Each overridden hook appends its name, so a test can check the base calls them in order:
    // options, begin, work, end.
    std::vector<std::string> steps;
    uint32_t options = 0;

protected:
    void ApplyOptions(uint32_t optionWord) override
    {
        options = optionWord;
        steps.push_back("options");
    }
    void BeginRun() override { steps.push_back("begin"); }
    // The script sees the engine and the recovered counter; the base turns both into the run's
    // result.
    Ending RunOnSource(const std::string &, uint32_t &recovered) override
    {
        steps.push_back("work");
        return work ? work(*this, recovered) : Ending::Finished;
    }
    // SpecialException gets the kSpecial entry. Every other exception falls back to the base text,
    // which for the cases below is the general entry with the exception's text.
    std::string ErrorText(const CException &exception) const override
    {
        if (dynamic_cast<const SpecialException *>(&exception))
            return FormatErrorMessage(kTable, kSpecial, exception);
        return CEngineRun::ErrorText(exception);
    }
    void EndRun() override { steps.push_back("end"); }
};

using Ending = ScriptedEngine::Ending;

// What a decoder does that answers a failed allocation with an empty value and goes on.
void AnswerAFailedAllocation()
{
    // The next allocation is made to fail. The bad_alloc is swallowed, yet the run still learns of
    // the failure, as the "answered" cases show.
    testsupport::AllocationFaults::FailNth(1);
    try {
        const auto text = std::make_unique<std::string>(100, 'x');
        ADD_FAILURE() << "the allocation did not fail";
    } catch (const std::bad_alloc &) {
        // an empty value
    }
    // Reset is needed so later allocations in the test succeed.
    testsupport::AllocationFaults::Reset();
}
using Work = std::function<Ending(ScriptedEngine &, uint32_t &)>;

// Turns progress events into "progress N" and all others into "code text", so whole callback
// sequences compare as strings.
std::vector<std::string> Describe(const std::vector<CallbackEvent> &events)
{
    std::vector<std::string> out;
    for (const CallbackEvent &e : events)
        out.push_back(e.code == CB_PROGRESS ? "progress " + std::to_string(e.progress)
                                            : std::to_string(e.code) + " " + e.text);
    return out;
}

TEST(EngineRun, TheFrameOfEveryEnding)
{
    // The expected texts are built from the real exception texts, so they follow whatever the
    // general entry and the exceptions produce.
    const std::string memoryText = "General: " + CMemoryException().ErrorText();
    const std::string fileText =
        "General: " + CFileException(CFileException::hardIO, 5, "x.dbf").ErrorText();
    struct Case {
        const char *what;
        Work work;
        int result;
        std::vector<std::string> between; // the callbacks between the source path and the end
        bool silent;
    };
    // The result is 1 only when something was recovered and no memory failure happened. A file
    // error or an unknown throw after a recovery keeps the 1.
    const std::vector<Case> cases{
        {"nothing recovered", [](ScriptedEngine &, uint32_t &) { return Ending::Finished; }, 0, {}, false},
        {"something recovered",
         [](ScriptedEngine &e, uint32_t &recovered) {
             // A log line reaches the callback under code 44, as in "44 found".
             e.SendLogLine("found");
             recovered += 3;
             return Ending::Finished;
         },
         1, {"44 found"}, false},
        {"a silent ending", [](ScriptedEngine &, uint32_t &) { return Ending::Silent; }, 0, {}, true},
        {"a file error after a recovery",
         [](ScriptedEngine &, uint32_t &recovered) -> Ending {
             recovered = 1;
             throw CFileException(CFileException::hardIO, 5, "x.dbf");
         },
         1, {"77 " + fileText}, false},
        {"a failed allocation",
         [](ScriptedEngine &, uint32_t &) -> Ending { throw std::bad_alloc(); }, 0, {"77 " + memoryText}, false},
        // Out of memory fails the run, whatever came before it.
        {"a failed allocation after a recovery",
         [](ScriptedEngine &, uint32_t &recovered) -> Ending {
             recovered = 1;
             throw std::bad_alloc();
         },
         0, {"77 " + memoryText}, false},
        {"a memory exception after a recovery",
         [](ScriptedEngine &, uint32_t &recovered) -> Ending {
             recovered = 1;
             throw CMemoryException();
         },
         0, {"77 " + memoryText}, false},
        {"an allocation that failed and was answered",
         [](ScriptedEngine &, uint32_t &recovered) {
             // The failure was swallowed inside the script, yet the run still reports the memory
             // text and returns 0 despite the recovery.
             recovered = 1;
             AnswerAFailedAllocation();
             return Ending::Finished;
         },
         0, {"77 " + memoryText}, false},
        {"a silent ending after a failed allocation",
         [](ScriptedEngine &, uint32_t &) {
             // A memory failure also overrides a silent ending, so progress 100 is sent here.
             AnswerAFailedAllocation();
             return Ending::Silent;
         },
         0, {"77 " + memoryText}, false},
        {"an exception with a message of its own",
         [](ScriptedEngine &, uint32_t &) -> Ending { throw SpecialException(); }, 0, {"77 Special: special text"},
         false},
        {"anything else", [](ScriptedEngine &, uint32_t &) -> Ending { throw std::runtime_error("x"); }, 0,
         {"77 Unknown."}, false},
        {"a thrown number", [](ScriptedEngine &, uint32_t &) -> Ending { throw 42; }, 0, {"77 Unknown."}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CallbackRecorder recorder;
        ScriptedEngine engine(&CallbackRecorder::Callback, recorder.UserData());
        engine.work = c.work;
        // The reserved word 9 and target path are passed along. The option word 0x1234 must reach
        // ApplyOptions unchanged.
        EXPECT_EQ(engine.Run("/data/t.dbf", 9, 0x1234, "/data/t_fixed.dbf"), c.result);
        EXPECT_EQ(engine.options, 0x1234u);
        // Every ending, including thrown ones, still runs the end step after the work.
        EXPECT_EQ(engine.steps, (std::vector<std::string>{"options", "begin", "work", "end"}));
        // Each run opens with progress 0 and then the source path under code 11.
        std::vector<std::string> expected{"progress 0", "11 /data/t.dbf"};
        expected.insert(expected.end(), c.between.begin(), c.between.end());
        if (!c.silent)
            expected.push_back("progress 100");
        EXPECT_EQ(Describe(recorder.events), expected);
    }
}

TEST(EngineRun, ItsNewHandlerStandsWhileItRunsAndHandsOnToTheOneBefore)
{
    // Static, because a lambda without captures is the only lambda that converts to the plain
    // function pointer std::new_handler.
    static int before = 0;
    const std::new_handler callersHandler = [] {
        ++before;
        throw std::bad_alloc();
    };
    // This stands for a caller's handler installed before the run.
    std::set_new_handler(callersHandler);
    CallbackRecorder recorder;
    ScriptedEngine engine(&CallbackRecorder::Callback, recorder.UserData());
    engine.work = [&](ScriptedEngine &, uint32_t &) {
        // During the run the engine's own handler is installed.
        EXPECT_NE(std::get_new_handler(), callersHandler);
        AnswerAFailedAllocation();
        return Ending::Finished;
    };
    EXPECT_EQ(engine.Run("/t", 0, 0, ""), 0);
    // The engine's handler passed the failure on, so the caller's handler ran exactly once.
    EXPECT_EQ(before, 1) << "the caller's handler was not asked";
    // After Run the caller's handler is back in place.
    EXPECT_EQ(std::get_new_handler(), callersHandler);
    // Clears the handler so later tests allocate without it.
    std::set_new_handler(nullptr);
}

TEST(EngineRun, WithoutACallbackNothingIsSentAndNothingIsStopped)
{
    // No callback at all: the frame has no target for its events, and the run must still go
    // through.
    ScriptedEngine engine(nullptr, 0);
    int cancel = -1;
    engine.work = [&](ScriptedEngine &e, uint32_t &recovered) -> Ending {
        // Without a callback, the cancel query answers 0 and both send calls return 0.
        cancel = e.QueryCancel();
        EXPECT_EQ(e.SendText(CB_LOG_LINE, "x"), 0);
        EXPECT_EQ(e.SendData(54, "x"), 0);
        EXPECT_FALSE(e.HasCallback());
        recovered = 1;
        throw 1;
    };
    // The unknown throw comes after a recovery, so the result stays 1.
    EXPECT_EQ(engine.Run("/t", 0, 0, ""), 1);
    EXPECT_EQ(cancel, 0);
}

TEST(EngineRun, OnlyTheCancelQueryReadsTheAnswer)
{
    CallbackRecorder recorder;
    // Answers to all codes other than the cancel query are -1, and the frame must ignore them.
    recorder.otherAnswer = -1;
    // The index counts cancel queries from 0, so only the second query is told -1.
    recorder.cancelAnswer = [](uint64_t index) { return index == 1 ? -1 : 0; };
    ScriptedEngine engine(&CallbackRecorder::Callback, recorder.UserData());
    std::vector<int> answers;
    engine.work = [&](ScriptedEngine &e, uint32_t &) {
        // Each query sends its own callback, which the recorder's answer for its index shows in
        // the order 0, -1, 0.
        answers = {e.QueryCancel(), e.QueryCancel(), e.QueryCancel()};
        return Ending::Finished;
    };
    EXPECT_EQ(engine.Run("/t", 0, 0, ""), 0);
    EXPECT_EQ(answers, (std::vector<int>{0, -1, 0}));
    // Every step of the frame was still taken: an answer to another code stops nothing.
    EXPECT_EQ(recorder.Progress(), (std::vector<int>{0, 100}));
}

TEST(EngineRun, ASourceThatDoesNotOpenSendsTheOpenError)
{
    testsupport::TempDir dir;
    const std::string missing = dir.File("missing.dbf");
    CallbackRecorder recorder;
    ScriptedEngine engine(&CallbackRecorder::Callback, recorder.UserData());
    CFileException openError;
    bool opened = true;
    engine.work = [&](ScriptedEngine &e, uint32_t &) {
        // kSourceBufferSize is the buffer size the stream is built with.
        CFile64Ex source(kSourceBufferSize);
        // OpenSource returns false and fills openError; the work still ends normally.
        opened = e.OpenSource(source, missing, openError);
        return Ending::Finished;
    };
    EXPECT_EQ(engine.Run(missing, 0, 0, ""), 0);
    EXPECT_FALSE(opened);
    EXPECT_EQ(openError.m_cause, CFileException::fileNotFound);
    // Exactly one error text is sent: the open-failed entry filled with the exception's text.
    EXPECT_EQ(recorder.TextsOf(kErrorCode), std::vector<std::string>{FormatErrorMessage(kTable, kOpenFailed, openError)});
}

// --- The export ------------------------------------------------------------------------------------

struct SeenWords {
    // The fields hold what the entry function was given. Strings are copied, so they stay valid
    // after the call.
    std::string source, target;
    uintptr_t reserved = 0;
    uint32_t options = 0;
    EngineCallbackFn callback = nullptr;
    uintptr_t userData = 0;
    int calls = 0;
};
// A global, because the export receives a plain function pointer that cannot carry state.
SeenWords g_seen;

int RecordingEntry(const char *source, uintptr_t reserved, uint32_t options, const char *target,
                   EngineCallbackFn callback, uintptr_t userData)
{
    // The call count survives the reassignment below, so a test can prove the entry ran exactly
    // once.
    const int calls = g_seen.calls + 1;
    // Null paths are recorded as "(null)" so they stay distinguishable from empty strings.
    g_seen = {source ? source : "(null)", target ? target : "(null)", reserved, options, callback, userData, calls};
    return 1;
}

int ThrowingEntry(const char *, uintptr_t, uint32_t, const char *, EngineCallbackFn, uintptr_t)
{
    // The entry throws, so the export's catch is the only thing between this and the caller.
    throw std::bad_alloc();
}

int32_t Answer(int32_t, const void *, uintptr_t) { return 0; }

TEST(EngineExport, TheCopyIsUnmaskedAndTheCallersBlockStaysAsItWas)
{
    const std::string source = "/data/db.mdb";
    const std::string target = "/data/db_fixed.mdb";
    EngineArgumentBlock block{};
    block.sourcePath = reinterpret_cast<uintptr_t>(source.c_str());
    block.reserved = 7;
    block.options = 0x00020013;
    block.targetPath = reinterpret_cast<uintptr_t>(target.c_str());
    block.callback = reinterpret_cast<uintptr_t>(&Answer);
    block.userData = 0xABCD;
    // The block is masked in place with key 0x5D. The masked copy is what the caller must still
    // hold afterwards.
    EngineMaskBlock(&block, 0x5D);
    const EngineArgumentBlock masked = block;

    g_seen = {};
    // The export unmasks into its own copy, so the entry sees the plain values.
    EXPECT_EQ(CallMaskedExport(&block, 0x5D, &RecordingEntry), 1);
    // The caller's block is still byte for byte the masked one.
    EXPECT_EQ(std::memcmp(&block, &masked, sizeof block), 0);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.source, source);
    EXPECT_EQ(g_seen.target, target);
    EXPECT_EQ(g_seen.reserved, 7u);
    EXPECT_EQ(g_seen.options, 0x00020013u);
    EXPECT_EQ(g_seen.callback, &Answer);
    EXPECT_EQ(g_seen.userData, 0xABCDu);
}

TEST(EngineExport, NothingEscapesIntoTheCaller)
{
    EngineArgumentBlock block{};
    EngineMaskBlock(&block, 0xA7);
    // A null block and a throwing entry both return 0 instead of letting anything out.
    EXPECT_EQ(CallMaskedExport(nullptr, 0xA7, &RecordingEntry), 0);
    EXPECT_EQ(CallMaskedExport(&block, 0xA7, &ThrowingEntry), 0);
}

// An engine whose run reports the paths it was given; counts the engines alive.
int g_alive = 0;
// The constructor and destructor keep g_alive equal to the number of engines in existence.
class PathEngine : public CEngineRun {
public:
    PathEngine(EngineCallbackFn callback, uintptr_t userData)
        : CEngineRun(callback, userData, {kTable, kErrorCode, kOpenFailed, kGeneral, kUnknown})
    {
        ++g_alive;
    }
    ~PathEngine() override { --g_alive; }

protected:
    void ApplyOptions(uint32_t) override {}
    Ending RunOnSource(const std::string &, uint32_t &recovered) override
    {
        // Recovered is 1 only if this is the sole engine, so a result of 1 proves the export built
        // exactly one.
        recovered = g_alive == 1 ? 1 : 0;
        return Ending::Finished;
    }
};

TEST(EngineExport, OneEngineLivesForTheCallAndNullPathsAreEmpty)
{
    CallbackRecorder recorder;
    EngineArgumentBlock block{};
    block.callback = reinterpret_cast<uintptr_t>(&CallbackRecorder::Callback);
    block.userData = recorder.UserData();
    EngineMaskBlock(&block, 0x11);
    // The template form builds a PathEngine from the unmasked block and runs it.
    EXPECT_EQ(CallMaskedExport<PathEngine>(&block, 0x11), 1);
    // The engine is destroyed before the export returns.
    EXPECT_EQ(g_alive, 0);
    // The source pointer in the zeroed block was null, and it reaches the source-path callback as
    // an empty string.
    EXPECT_EQ(recorder.TextsOf(CB_SOURCE_FILE), std::vector<std::string>{""});
}

// --- The option flags and the string table ------------------------------------------------------------

TEST(OptionWord, EachFlagHoldsTheWordAndedWithItsBit)
{
    // Every flag starts at 1, so each case shows that TakeFlags overwrites it.
    COptionFlag<0x01> first = 1;
    COptionFlag<0x08> fourth = 1;
    COptionFlag<0x10> fifth = 1;
    const struct {
        uint32_t word;
        uint32_t first, fourth, fifth;
    } cases[] = {
        {0x00, 0, 0, 0}, {0x1F, 0x01, 0x08, 0x10}, {0x09, 0x01, 0x08, 0}, {0xFFFFFFE0, 0, 0, 0}, {0xFFFF0010, 0, 0, 0x10},
    };
    for (const auto &c : cases) {
        // Each flag receives the word ANDed with its own bit, not a 0/1 value.
        TakeFlags(c.word, first, fourth, fifth);
        EXPECT_EQ(static_cast<uint32_t>(first), c.first) << c.word;
        EXPECT_EQ(static_cast<uint32_t>(fourth), c.fourth) << c.word;
        EXPECT_EQ(static_cast<uint32_t>(fifth), c.fifth) << c.word;
    }
}

TEST(StringTable, MessagesAreLoadedAndFormattedByNumber)
{
    EXPECT_STREQ(kTable.Load(kUnknown), "Unknown.");
    // An id missing from the table gives an empty string, and Format gives the same.
    EXPECT_STREQ(kTable.Load(99), "");
    // The %lu conversion takes the full 32-bit maximum.
    EXPECT_EQ(kTable.Format(kCount, 4294967295ul), "Add 4294967295 records.");
    // A '%' inside the %s argument is inserted literally and is not read as a conversion.
    EXPECT_EQ(kTable.Format(kName, std::string("100% of 'x'")), "Create table '100% of 'x''.");
    EXPECT_EQ(kTable.Format(99, 5ul), "");
}

} // namespace
