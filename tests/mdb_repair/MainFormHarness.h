// What the tests of MRV's main window share: a fake engine the window calls instead of
// libMRV.so, a recorder of the modal windows the window runs (the result window and
// "Recovered Objects"), the plain readers of mdbtools as the oracle, and the window's controls.
#pragma once

#include "MainFrm.h"
#include "ReportFrm.h"
#include "mrv.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace harness {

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
    EngineArgumentBlock block{};
    std::memcpy(&block, maskedBlock, sizeof block);
    EngineMaskBlock(&block, MRV_BLOCK_MASK);
    FakeEngine &engine = Engine();
    const std::string source = reinterpret_cast<const char *>(block.sourcePath);
    FakeEngineRecord &record = engine.record;
    ++record.calls;
    record.sources.push_back(source);
    record.targets.push_back(reinterpret_cast<const char *>(block.targetPath));
    record.options.push_back(static_cast<uint32_t>(block.options));
    const FakeEngineScript *chosen = &engine.script;
    for (const auto &[path, script] : engine.scriptsBySource)
        if (path == source)
            chosen = &script;
    const FakeEngineScript script = *chosen; // the test may change the scripts while it runs

    auto callback = reinterpret_cast<EngineCallback>(block.callback);
    auto send = [&](int32_t code, const void *data) { return callback(code, data, block.userData); };
    const unsigned char zero = 0;
    send(CB_PROGRESS, &zero);
    for (std::size_t i = 0; i < script.calls.size(); ++i) {
        const FakeCall &call = script.calls[i];
        record.answers.push_back(send(call.code, call.hasText ? call.text.c_str() : nullptr));
        if (script.afterCall)
            script.afterCall(i);
    }
    if (script.runUntilStopped) {
        // A safety net only: a window that never stops the engine fails the test, not hangs it.
        QElapsedTimer safety;
        safety.start();
        for (int step = 0; safety.elapsed() < 60000; ++step) {
            const unsigned char percent = static_cast<unsigned char>(step % 100);
            send(CB_PROGRESS, &percent);
            if (script.duringRun)
                script.duringRun(step);
            if (send(CB_QUERY_CANCEL, nullptr) != 0) {
                record.stoppedByQuery = true;
                break;
            }
        }
    }
    const unsigned char full = 100;
    send(CB_PROGRESS, &full);
    if (script.beforeReturn)
        script.beforeReturn();
    return script.result;
}

// --- Modal windows -------------------------------------------------------------------------------

// Runs every modal window of the main window (TMsgForm, TReportForm) without a nested loop: the
// window is shown, the test's handler looks at it and acts, and the window is closed.
struct ModalRecorder {
    QStringList shown; // object names, in order
    QList<QUrl> openedUrls;
    std::function<void(QDialog &)> handler;

    int Run(QDialog &dialog)
    {
        shown.append(dialog.objectName());
        dialog.show();
        QCoreApplication::processEvents();
        if (handler)
            handler(dialog);
        dialog.hide();
        return QDialog::Rejected;
    }
};

inline ModalRecorder &Modals()
{
    static ModalRecorder recorder;
    return recorder;
}

inline void ResetModals() { Modals() = ModalRecorder{}; }

inline TRepairMainFormHooks Hooks(bool fakeEngine)
{
    TRepairMainFormHooks hooks;
    if (fakeEngine)
        hooks.engine = &FakeRepairDatabase;
    hooks.execModal = [](QDialog &dialog) { return Modals().Run(dialog); };
    hooks.openUrl = [](const QUrl &url) {
        Modals().openedUrls.append(url);
        return true;
    };
    return hooks;
}

// The program's arguments as the program would see them.
inline QStringList Arguments(const QStringList &parameters)
{
    return QStringList{QCoreApplication::applicationFilePath()} + parameters;
}

// --- Driving the window --------------------------------------------------------------------------

template <typename T>
T *Child(QObject *window, const char *name)
{
    T *child = window->findChild<T *>(QString::fromLatin1(name));
    if (child == nullptr)
        qWarning("no control %s", name);
    return child;
}

// Clicks a check box on its indicator, where a user clicks.
inline void ClickCheckBox(QCheckBox *box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

inline void SetChecked(QCheckBox *box, bool checked)
{
    if (box->isChecked() != checked)
        ClickCheckBox(box);
    QCOMPARE(box->isChecked(), checked);
}

// Replaces the text of an edit, or of a spin box, as a user does: to the end of the text, erase
// it, type. (Not Ctrl+A: the test keyboard sends it with the text "a", which a digits-only
// field rightly drops.)
inline void TypeInto(QWidget *edit, const QString &text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_End);
    const QLineEdit *line = qobject_cast<QLineEdit *>(edit) ? qobject_cast<QLineEdit *>(edit)
                                                            : edit->findChild<QLineEdit *>();
    for (qsizetype left = line != nullptr ? line->text().size() : 0; left > 0; --left)
        QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

inline void ClickTab(QTabWidget *pages, int index)
{
    QTabBar *bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QCOMPARE(pages->currentIndex(), index);
}

inline QStringList TabTexts(const QTabWidget *tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

// The names the tabs show: a doubled '&' is one character.
inline QStringList ShownTabNames(const QTabWidget *tabs)
{
    QStringList names = TabTexts(tabs);
    for (QString &name : names)
        name.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return names;
}

// The table model of a page of "Recovered Objects" (its list's model, which the list owns);
// nullptr until the page has been shown once.
inline const QAbstractItemModel *ModelOf(QTabWidget *tabs, int index)
{
    return tabs->widget(index)->findChild<TReportTableModel *>();
}

inline QStringList HeaderTexts(const QAbstractItemModel *model)
{
    QStringList texts;
    for (int k = 0; k < model->columnCount(); ++k)
        texts << model->headerData(k, Qt::Horizontal).toString();
    return texts;
}

inline QStringList RowTexts(const QAbstractItemModel *model, int row)
{
    QStringList texts;
    for (int k = 0; k < model->columnCount(); ++k)
        texts << model->index(row, k).data().toString();
    return texts;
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

