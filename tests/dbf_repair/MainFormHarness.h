// What the tests of HVN's main window add to the shared driver (guitest, MainWindowDriver.h):
// a fake engine the window calls instead of libHVN.so, the window's hooks with it, and small
// DBF fixtures written to a folder.
#pragma once

#include "dbf_repair/MainFrm.h"
#include "DbfWriter.h"
#include "FakeEngineCall.h"
#include "hvn.h"
#include "MainWindowDriver.h"
#include "ScriptedEngine.h"
#include "TestFiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <QtTest>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace harness {

using namespace guitest;

// --- The fake engine ---------------------------------------------------------------------------

// What the fake engine sends, in this order: the log lines (CB_LOG_LINE), the descriptors
// (CB_FIELD_DESCRIPTOR), the record area (CB_RECORD_AREA), the error texts (CB_DBF_ERROR), the
// box texts (CB_MESSAGE_BOX), any extra codes with no data; then, with runUntilStopped, progress
// and stop queries until a query answers "stop". It returns result, read when the call ends.
// duringRun runs after each progress callback with the step number. The scripted engine
// (ScriptedEngine.h) runs it; what it records is copied back here.
struct FakeEngineScript {
    int32_t result = 1;
    std::vector<std::string> logLines;
    std::vector<std::vector<uint8_t>> descriptors;
    std::vector<uint8_t> recordArea;
    std::vector<std::string> errorTexts;
    std::vector<std::string> boxTexts;
    std::vector<int32_t> extraCodes;
    bool runUntilStopped = false;
    std::function<void(int step)> duringRun;
    std::function<void()> beforeReturn;

    // Filled by the engine.
    int calls = 0;
    std::string source;
    std::string target;
    uint32_t options = 0;
    bool stoppedByQuery = false;
    std::vector<int32_t> extraAnswers;

    // The script as the ordered callbacks the scripted engine sends.
    guitest::EngineScript Ordered() const
    {
        guitest::EngineScript ordered;
        for (const std::string &line : logLines)
            ordered.calls.push_back(guitest::Log(line));
        for (const std::vector<uint8_t> &descriptor : descriptors)
            ordered.calls.push_back(guitest::Bytes(CB_FIELD_DESCRIPTOR, descriptor));
        if (!recordArea.empty())
            ordered.calls.push_back(guitest::Bytes(CB_RECORD_AREA, recordArea));
        for (const std::string &text : errorTexts)
            ordered.calls.push_back({CB_DBF_ERROR, text});
        for (const std::string &text : boxTexts)
            ordered.calls.push_back({CB_MESSAGE_BOX, text});
        for (const int32_t code : extraCodes)
            ordered.calls.push_back(guitest::Bare(code));
        ordered.runUntilStopped = runUntilStopped;
        ordered.duringRun = duringRun;
        ordered.beforeReturn = beforeReturn;
        return ordered;
    }
};

inline FakeEngineScript &Script()
{
    static FakeEngineScript script;
    return script;
}

inline void ResetScript() { Script() = FakeEngineScript{}; }

inline int32_t FakeAnalyzeTable(const EngineArgumentBlock *maskedBlock)
{
    // What the call was asked is filled in first, so the script's hooks can read it.
    const guitest::FakeEngineCall call(maskedBlock, HVN_BLOCK_MASK);
    FakeEngineScript &script = Script();
    ++script.calls;
    script.source = call.Source();
    script.target = call.Target();
    script.options = call.Options();

    guitest::ScriptedEngine engine;
    engine.script = script.Ordered();
    engine.Run(maskedBlock, HVN_BLOCK_MASK);
    script.stoppedByQuery = engine.record.stoppedByQuery;
    const auto extra = engine.record.answers.end() - static_cast<std::ptrdiff_t>(script.extraCodes.size());
    script.extraAnswers.insert(script.extraAnswers.end(), extra, engine.record.answers.end());
    return script.result;
}

// The 12 bytes of a record area: first-record offset, record count (little-endian).
inline std::vector<uint8_t> RecordArea(uint64_t dataOffset, uint32_t recordCount)
{
    std::vector<uint8_t> area(12);
    for (int i = 0; i < 8; ++i)
        area[static_cast<size_t>(i)] = static_cast<uint8_t>(dataOffset >> (8 * i));
    for (int i = 0; i < 4; ++i)
        area[static_cast<size_t>(8 + i)] = static_cast<uint8_t>(recordCount >> (8 * i));
    return area;
}

// --- The window's hooks ----------------------------------------------------------------------

// The fake engine (or the real one) with the recorded modal windows and links.
inline TRepairMainFormHooks FakeHooks(bool fakeEngine = true)
{
    return guitest::RecordingHooks(fakeEngine ? &FakeAnalyzeTable : nullptr);
}

// --- Files ---------------------------------------------------------------------------------------

inline void WriteFile(const QString &path, const std::vector<uint8_t> &bytes)
{
    QVERIFY2(guitest::WriteWholeFile(path, bytes), qPrintable(path));
}

// A small dBASE III table of two fields and two records.
inline testsupport::DbfWriter SmallTable(uint8_t version = 0x03)
{
    testsupport::DbfWriter writer(version);
    writer.AddField("NAME", 'C', 10).AddField("AMOUNT", 'N', 6);
    writer.AddRecord({"Alpha", "    12"}).AddRecord({"Beta", "   345"});
    return writer;
}

inline QByteArray FileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace harness
