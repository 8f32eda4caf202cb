// What the tests of MRV's main window add to the shared driver (guitest, MainWindowDriver.h):
// a fake engine the window calls instead of libMRV.so, the window's hooks with it, the pages of
// "Recovered Objects", and the plain readers of mdbtools as the oracle.
#pragma once

#include "MainWindowDriver.h"
#include "mdb_repair/MainFrm.h"
#include "mdb_repair/ReportFrm.h"
#include "mrv.h"
#include "ScriptedEngine.h"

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

// The callbacks of MRV's engine that carry a text (Log and Bare: ScriptedEngine.h).
inline FakeCall Table(std::string name) { return {CB_TABLE_BEGIN, std::move(name)}; }
inline FakeCall CellOf(std::string text) { return {CB_REPORT_CELL, std::move(text)}; }
inline FakeCall ErrorText(std::string text) { return {CB_MDB_ERROR, std::move(text)}; }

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

// The fake engine: each call sends progress 0 first, as libMRV.so does.
using FakeEngineScript = guitest::EngineScript;
using FakeEngineRecord = guitest::EngineRecord;

inline FakeEngineScript Script()
{
    FakeEngineScript script;
    script.progressFirst = true;
    return script;
}

inline guitest::ScriptedEngine &Engine()
{
    static guitest::ScriptedEngine engine = [] {
        guitest::ScriptedEngine fresh;
        fresh.script = Script();
        return fresh;
    }();
    return engine;
}

inline void ResetEngine()
{
    Engine() = guitest::ScriptedEngine{};
    Engine().script = Script();
}

inline int32_t FakeRepairDatabase(const EngineArgumentBlock *maskedBlock)
{
    return Engine().Run(maskedBlock, MRV_BLOCK_MASK);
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

