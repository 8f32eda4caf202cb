// What the tests of MRV's main window add to the shared driver (guitest, MainWindowDriver.h):
// a fake engine the window calls instead of libMRV.so, the window's hooks with it, the pages of
// "Recovered Objects", and the plain readers of mdbtools as the oracle.
#pragma once

#include "FakeEngineCall.h"
#include "MainFrm.h"
#include "MainWindowDriver.h"
#include "ReportFrm.h"
#include "mrv.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace harness {

using namespace guitest;

// --- The fake engine ---------------------------------------------------------------------------

// One callback of the fake engine: its code and its text (sent as a zero-terminated text; a
// code without text gets a null pointer).
struct FakeCall {
    int32_t code = 0;
    std::string text;
    bool hasText = true;
};

inline FakeCall Log(std::string text) { return {CB_LOG_LINE, std::move(text)}; }
inline FakeCall Table(std::string name) { return {CB_TABLE_BEGIN, std::move(name)}; }
inline FakeCall CellOf(std::string text) { return {CB_REPORT_CELL, std::move(text)}; }
inline FakeCall ErrorText(std::string text) { return {CB_MDB_ERROR, std::move(text)}; }
inline FakeCall Bare(int32_t code) { return {code, {}, false}; }

// A table as the engine sends it: 54, the titles, CR LF, the rows.
inline std::vector<FakeCall> TableCalls(const std::string &name, const std::vector<std::string> &titles,
                                        const std::vector<std::vector<std::string>> &rows)
{
    std::vector<FakeCall> calls{Table(name)};
    for (const std::string &title : titles)
        calls.push_back(CellOf(title));
    calls.push_back(CellOf("\r\n"));
    for (const auto &row : rows)
        for (const std::string &value : row)
            calls.push_back(CellOf(value));
    return calls;
}

inline std::vector<FakeCall> &operator+=(std::vector<FakeCall> &calls, const std::vector<FakeCall> &more)
{
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
}

// What the fake engine does: progress 0, the calls in order (afterCall runs after each with
// its index), then with runUntilStopped progress and stop queries until a query answers
// "stop"; progress 100; the result. A script per source path (scriptsBySource) takes the
// place of the default one for that source, so a batch can give each file its own story.
struct FakeEngineScript {
    int32_t result = 1;
    std::vector<FakeCall> calls;
    bool runUntilStopped = false;
    std::function<void(int step)> duringRun;
    std::function<void(std::size_t index)> afterCall;
    std::function<void()> beforeReturn; // after the last progress report
};

struct FakeEngineRecord {
    int calls = 0;
    std::vector<std::string> sources;
    std::vector<std::string> targets;
    std::vector<uint32_t> options;
    bool stoppedByQuery = false;
    std::vector<int32_t> answers; // the callback's answer to every call of the script, in order
};

struct FakeEngine {
    FakeEngineScript script;
    std::vector<std::pair<std::string, FakeEngineScript>> scriptsBySource;
    FakeEngineRecord record;
};

inline FakeEngine &Engine()
{
    static FakeEngine engine;
    return engine;
}

inline void ResetEngine() { Engine() = FakeEngine{}; }

inline int32_t FakeRepairDatabase(const EngineArgumentBlock *maskedBlock)
{
    const guitest::FakeEngineCall call(maskedBlock, MRV_BLOCK_MASK);
    FakeEngine &engine = Engine();
    const std::string source = call.Source();
    FakeEngineRecord &record = engine.record;
    ++record.calls;
    record.sources.push_back(source);
    record.targets.push_back(call.Target());
    record.options.push_back(call.Options());
    const FakeEngineScript *chosen = &engine.script;
    for (const auto &[path, script] : engine.scriptsBySource)
        if (path == source)
            chosen = &script;
    const FakeEngineScript script = *chosen; // the test may change the scripts while it runs

    call.SendProgress(0);
    for (std::size_t i = 0; i < script.calls.size(); ++i) {
        const FakeCall &sent = script.calls[i];
        record.answers.push_back(call.Send(sent.code, sent.hasText ? sent.text.c_str() : nullptr));
        if (script.afterCall)
            script.afterCall(i);
    }
    if (script.runUntilStopped && call.RunUntilStopped(script.duringRun))
        record.stoppedByQuery = true;
    call.SendProgress(100);
    if (script.beforeReturn)
        script.beforeReturn();
    return script.result;
}

// --- The window's hooks ----------------------------------------------------------------------

// The fake engine (or the real one) with the recorded modal windows and links.
inline TRepairMainFormHooks Hooks(bool fakeEngine)
{
    return guitest::RecordingHooks(fakeEngine ? &FakeRepairDatabase : nullptr);
}

// --- "Recovered Objects" -------------------------------------------------------------------------

// The table model of a page of "Recovered Objects" (its list's model, which the list owns);
// nullptr until the page has been shown once.
inline const QAbstractItemModel *ModelOf(QTabWidget *tabs, int index)
{
    return tabs->widget(index)->findChild<TReportTableModel *>();
}

// --- Temporary files ---------------------------------------------------------------------------

// The private folders ("ZPK" and six characters) in a folder.
inline QStringList PrivateFolders(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("ZPK*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

// --- The oracle: mdbtools --------------------------------------------------------------------------

inline bool HaveMdbTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("mdb-json")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("mdb-tables")).isEmpty();
}

// The output of a plain reader; "" when it fails.
inline QByteArray RunReader(const QString &program, const QStringList &arguments)
{
    QProcess reader;
    reader.start(program, arguments);
    if (!reader.waitForFinished(120000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return {};
    return reader.readAllStandardOutput();
}

// The user tables, one a line (mdb-tables -1).
inline QStringList OracleTables(const QString &database)
{
    QStringList names;
    for (const QByteArray &line : RunReader(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), database}).split('\n'))
        if (!line.isEmpty())
            names << QString::fromUtf8(line);
    return names;
}

// One JSON object per row (mdb-json).
inline QList<QJsonObject> OracleRows(const QString &database, const QString &table)
{
    QList<QJsonObject> rows;
    for (const QByteArray &line : RunReader(QStringLiteral("mdb-json"), {database, table}).split('\n'))
        if (!line.trimmed().isEmpty())
            rows << QJsonDocument::fromJson(line).object();
    return rows;
}

// The relations as the report's five columns: name, primary table and field, foreign table and
// field (mdb-json of MSysRelationships: szRelationship, szReferencedObject, szReferencedColumn,
// szObject, szColumn), sorted.
inline QList<QStringList> OracleRelations(const QString &database)
{
    QList<QStringList> relations;
    for (const QJsonObject &row : OracleRows(database, QStringLiteral("MSysRelationships"))) {
        QStringList relation;
        for (const char *key : {"szRelationship", "szReferencedObject", "szReferencedColumn", "szObject", "szColumn"})
            relation << row.value(QLatin1String(key)).toString();
        relations << relation;
    }
    std::sort(relations.begin(), relations.end());
    return relations;
}

} // namespace harness

