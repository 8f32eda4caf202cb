// What the tests of HVN's main window add to the shared driver (guitest, MainWindowDriver.h):
// a fake engine the window calls instead of libHVN.so, the window's hooks with it, and small
// DBF fixtures written to a folder.
#pragma once

#include "DbfWriter.h"
#include "FakeEngineCall.h"
#include "MainFrm.h"
#include "MainWindowDriver.h"
#include "TestFiles.h"
#include "hvn.h"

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

// What the fake engine sends, in this order: the log lines (code 44), the descriptors (54), the
// record area (55), the error texts (56), the box texts (57), any extra codes with no data; then,
// with runUntilStopped, progress (0) and stop queries (51) until a query answers "stop". It
// returns result. duringRun runs after each progress callback with the step number.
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
};

inline FakeEngineScript &Script()
{
    static FakeEngineScript script;
    return script;
}

inline void ResetScript() { Script() = FakeEngineScript{}; }

inline int32_t FakeAnalyzeTable(const EngineArgumentBlock *maskedBlock)
{
    const guitest::FakeEngineCall call(maskedBlock, HVN_BLOCK_MASK);
    FakeEngineScript &script = Script();
    ++script.calls;
    script.source = call.Source();
    script.target = call.Target();
    script.options = call.Options();

    for (const std::string &line : script.logLines)
        call.SendText(CB_LOG_LINE, line);
    for (const std::vector<uint8_t> &descriptor : script.descriptors)
        call.Send(CB_FIELD_DESCRIPTOR, descriptor.data());
    if (!script.recordArea.empty())
        call.Send(CB_RECORD_AREA, script.recordArea.data());
    for (const std::string &text : script.errorTexts)
        call.SendText(CB_DBF_ERROR, text);
    for (const std::string &text : script.boxTexts)
        call.SendText(CB_MESSAGE_BOX, text);
    for (int32_t code : script.extraCodes)
        script.extraAnswers.push_back(call.Send(code, nullptr));

    if (script.runUntilStopped)
        script.stoppedByQuery = call.RunUntilStopped(script.duringRun);
    call.SendProgress(100);
    if (script.beforeReturn)
        script.beforeReturn();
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
