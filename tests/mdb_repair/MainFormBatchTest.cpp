// MRV's batch (the shared batch road the window installs): one engine call per database, and
// what the window's callbacks keep between them. With a fake engine: the log of a database is
// never silenced by the work table an earlier one ended in, no report table is kept (nothing
// shows them) and no report file is made, a stop during the second of three files; with the
// real engine, healthy and damaged copies of corpus databases.
#include "GuiTestSupport.h"
#include "MainFormHarness.h"
#include "TestFiles.h"

#include "frontend_common/DragEdit.h"

#include "frontend_common/BatchRepair.h"
#include "frontend_common/KestroTypes.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/MsgFrm.h"
#include "frontend_common/platform/Dialogs.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

using namespace harness;
namespace Texts = KestroTypes;

// QTest::addColumn and QFETCH can only carry types known to Qt's meta-type system, so both column
// types of eachDatabaseStartsAfresh_data are declared here.
Q_DECLARE_METATYPE(std::vector<std::vector<harness::FakeCall>>)
Q_DECLARE_METATYPE(QList<QStringList>)

namespace {

// The lines added to the log from a position on (a batch empties the log only at its end).
QStringList Since(const QStringList &log, qsizetype from) { return log.mid(from); }

// Reads the text of column 2 of each top-level row, in list order, so a batch's outcome compares
// as one list, for example {successful, aborted, not repaired}.
QStringList Statuses(const QTreeWidget *list)
{
    QStringList statuses;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        statuses << list->topLevelItem(row)->text(2);
    return statuses;
}

} // namespace

// init gives each test slot a fresh environment and a fresh fake engine, and cleanup fails a slot
// that left a box nobody expected; the work folder itself lives for the whole run.
class MainFormBatchTest : public QObject {
    Q_OBJECT

private:
    // Declared before m_work because m_work's initializer reads ConfigHome(), and members are
    // built in declaration order; moving it below would call into an environment not yet built.
    guitest::IsolatedEnvironment m_environment;
    // Beside the temporary folder, not in it: what is left there is checked.
    QTemporaryDir m_work{QDir::cleanPath(m_environment.ConfigHome() + QStringLiteral("/../work-XXXXXX"))};

    QString WorkFile(const QString &name) const { return m_work.filePath(name); }

    // With fakeEngine the window's hooks route every repair to FakeRepairDatabase and so to the
    // script in Engine(); otherwise the hooks get nullptr in its place.
    std::unique_ptr<TMainForm> NewWindow(bool fakeEngine)
    {
        auto window = std::make_unique<TMainForm>(Arguments({}), Hooks(fakeEngine));
        window->show();
        return window;
    }

    // "&Add Files" with the files chosen in the open dialog, into an empty list.
    void AddFiles(TMainForm &window, const QStringList &files)
    {
        AddFilesThroughDialog(window, files);
        // A failing QCOMPARE here returns only from this helper; the calling test goes on with
        // whatever the list holds.
        QCOMPARE(window.FileList->topLevelItemCount(), files.size());
    }

    // The batch's own line before the engine's lines of a file.
    static QString FileLine(const QString &source)
    {
        // Reads the file's size at the moment of the call, so it can only be built for a file that
        // still exists; the real-engine test leaves out its deleted last source for this reason.
        return KestroUtils::Format(Texts::SFileToBeRepaired, {source, KestroUtils::GetFileSize64(source)});
    }

    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(WorkFile(name));
        // Truncate makes a name written twice hold only the new bytes; the file is closed when
        // `file` leaves scope, after its name has been taken.
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return file.fileName();
    }

    // Both the private "ZPK" folders and any other entry left in the temporary folder count as
    // left behind.
    void VerifyNothingLeft()
    {
        QCOMPARE(PrivateFolders(m_environment.TempDir()), QStringList());
        QCOMPARE(m_environment.LeftInTempDir(), QStringList());
    }

private slots:
    void initTestCase() { QVERIFY(m_work.isValid()); }

    // ResetEngine replaces the static fake engine, so scripts keyed by source and the call record
    // of an earlier slot cannot reach this one.
    void init()
    {
        StartAfresh(m_environment, m_work.path());
        ResetEngine();
    }

    void cleanup() { VerifyNoUnexpectedBoxes(); }

    // Each row gives one script per file and, per file, the log lines expected after the batch's
    // own FileLine for it.
    void eachDatabaseStartsAfresh_data()
    {
        QTest::addColumn<std::vector<std::vector<FakeCall>>>("files");
        QTest::addColumn<QList<QStringList>>("logged");
        const QString sep = Texts::SSeparatorLine;

        // Ends while the catalog's work table is the current one; its log line is expected to stay
        // out of the log, which is why its logged entry is empty.
        std::vector<FakeCall> endsInCatalog = TableCalls("TempMSysObjects", {"Name"}, {{"Orders"}});
        endsInCatalog += {Log("hidden catalog line")};
        // "Add 1 records." is logged while Orders is current; only the line after the switch into
        // TempMSysRelationships is expected to be hidden.
        std::vector<FakeCall> endsInRelations = TableCalls("Orders", {"Id"}, {{"1"}});
        endsInRelations += {Log("Add 1 records.")};
        endsInRelations += TableCalls("TempMSysRelationships", {"szObject"}, {{"Orders"}});
        endsInRelations += {Log("hidden relation line")};
        std::vector<FakeCall> healthy{Log("Analyzing the source file..."), Log("-")};
        healthy += TableCalls("Customers", {"Id"}, {{"1"}, {"2"}});
        healthy += {Log("Add 2 records.")};
        // An engine error is expected in the log between two separator lines, with no lines hidden
        // around it.
        const std::vector<FakeCall> broken{ErrorText("Error 1: Cannot open the file to be repaired. gone")};

        QTest::newRow("after a database that ended in its catalog")
            << std::vector<std::vector<FakeCall>>{endsInCatalog, healthy}
            << QList<QStringList>{{}, {"Analyzing the source file...", sep, "Add 2 records."}};
        QTest::newRow("after one that ended in its relations, and a broken one")
            << std::vector<std::vector<FakeCall>>{endsInRelations, broken, healthy, endsInCatalog}
            << QList<QStringList>{{"Add 1 records."},
                                  {sep, "Error 1: Cannot open the file to be repaired. gone", sep},
                                  {"Analyzing the source file...", sep, "Add 2 records."},
                                  {}};
    }

    void eachDatabaseStartsAfresh()
    {
        QFETCH(std::vector<std::vector<FakeCall>>, files);
        QFETCH(QList<QStringList>, logged);
        auto window = NewWindow(true);
        TMainForm *form = window.get();
        QStringList sources;
        QList<QStringList> seen;
        QList<qint64> tablesKept;
        QStringList foldersMade;
        qsizetype logFrom = 0;
        for (std::size_t i = 0; i < files.size(); ++i) {
            const QString source = WriteFile(QStringLiteral("db%1.mdb").arg(i), "fake");
            sources << source;
            FakeEngineScript script = Script();
            script.calls = files[i];
            script.result = 1;
            // Runs just before the fake engine returns for this file. It captures by reference,
            // which holds because StartBatch runs the whole batch before this function's locals
            // end; logFrom moves on so each snapshot holds only this file's lines.
            script.beforeReturn = [&, form] {
                seen << Since(form->LogLines(), logFrom);
                logFrom = form->LogLines().size();
                tablesKept << static_cast<qint64>(form->ReportTables().Count());
                foldersMade << PrivateFolders(m_environment.TempDir());
            };
            Engine().scriptsBySource.emplace_back(source.toStdString(), script);
        }
        AddFiles(*window, sources);
        // The summary box at the end of the batch takes this queued answer; it must be queued
        // before StartBatch.
        Dialogs::QueueAnswer(Dialogs::Button::Ok); // the summary
        StartBatch(*window);

        QCOMPARE(Engine().record.calls, int(files.size()));
        QList<QStringList> expected;
        QStringList wholeLog;
        // For the first row this builds {FileLine(db0)} and {FileLine(db1), "Analyzing the source
        // file...", separator, "Add 2 records."}; wholeLog is the same lines run together, since
        // the log is only emptied at the batch's end.
        for (qsizetype i = 0; i < logged.size(); ++i) {
            expected << QStringList{FileLine(sources.at(i))} + logged.at(i);
            wholeLog << expected.last();
        }
        QCOMPARE(seen, expected);
        QCOMPARE(window->LogLines(), wholeLog); // the batch keeps its log for reading and saving
        // A batch shows no report, so it keeps no table and makes no report file.
        QCOMPARE(tablesKept, QList<qint64>(qsizetype(files.size()), 0));
        QCOMPARE(foldersMade, QStringList());
        QCOMPARE(Statuses(window->FileList), QStringList(qsizetype(files.size()), Texts::SStatusSuccessful));
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).text, QStringLiteral("%1 file(s) repaired successfully").arg(files.size()));
        QVERIFY(Modals().shown.isEmpty());

        // A single repair afterwards starts afresh too, its table in a file of its own.
        ResetEngine();
        // After ResetEngine there is no script by source, so the single repair plays this default
        // script.
        Engine().script.calls = {Log("single line")};
        Engine().script.calls += TableCalls("Shown", {"A"}, {{"1"}});
        qint64 tablesShown = -1;
        // The count is taken while the message form is up, so it shows the tables held at that
        // point; one means only this repair's table.
        Modals().handler = [&](QDialog &dialog) {
            if (qobject_cast<TMsgForm *>(&dialog) != nullptr)
                tablesShown = static_cast<qint64>(form->ReportTables().Count());
        };
        StartRepair(*window, sources.first());
        QVERIFY(window->LogLines().contains(QStringLiteral("single line")));
        QCOMPARE(tablesShown, qint64(1));
        VerifyNothingLeft();
    }

    // A FIFO and a folder named like databases, between two good ones: each fails before the
    // engine is called (the FIFO is never opened, so the batch does not block), and the batch
    // goes on; the good ones reach the engine, one of them named in Latin-1 bytes.
    void fifoAndFolderFailBetweenGoodDatabases()
    {
        guitest::NativeTempDir folder;
        // The path is built from native bytes so that it reaches the engine exactly as the file
        // system names it.
        const QString first = KestroUtils::PathFromNative(KestroUtils::NativePath(folder.path()) + "/first.mdb");
        const QString pipe = folder.filePath(QStringLiteral("pipe.mdb"));
        const QString subfolder = folder.filePath(QStringLiteral("folder.mdb"));
        // The lone byte is not valid UTF-8, so the name shows with a replacement character while
        // the engine is still given the original bytes.
        const QString latin1 = KestroUtils::PathFromNative(KestroUtils::NativePath(folder.path()) + "/caf\xe9.mdb");
        QVERIFY(guitest::WriteWholeFile(first, {'f'}));
        QVERIFY(guitest::WriteWholeFile(latin1, {'f'}));
        // A FIFO named like a database: opening it to read would wait for a writer, so the batch
        // must reject it without opening it.
        QCOMPARE(::mkfifo(KestroUtils::NativePath(pipe).constData(), 0600), 0);
        QCOMPARE(::mkdir(KestroUtils::NativePath(subfolder).constData(), 0700), 0);

        auto window = NewWindow(true);
        // MRV's list selects one row at a time; the files come in one dialog all the same.
        AddFiles(*window, {first, pipe, subfolder, latin1});
        Dialogs::QueueAnswer(Dialogs::Button::Ok); // the summary
        StartBatch(*window);

        // Two of the four rows succeed: the FIFO and the folder never reach the engine.
        QCOMPARE(Dialogs::TakeAsked().at(0).text, KestroUtils::Format(Texts::SFilesRepairedSuccessfully, {2}));
        QCOMPARE(Engine().record.calls, 2);
        // The second engine call is for the Latin-1 file, since the two rows between the good
        // files made no call.
        QCOMPARE(QByteArray::fromStdString(Engine().record.sources.at(1)), KestroUtils::NativePath(latin1));
        QStringList statuses;
        for (int row = 0; row < window->FileList->topLevelItemCount(); ++row)
            statuses << window->FileList->topLevelItem(row)->text(TBatchRepair::StatusColumn);
        QCOMPARE(statuses, (QStringList{Texts::SStatusSuccessful, Texts::SStatusFailed, Texts::SStatusFailed,
                                        Texts::SStatusSuccessful}));
        QCOMPARE(window->FileList->topLevelItem(3)->text(TBatchRepair::SourceColumn),
                 folder.filePath(QStringLiteral("caf\uFFFD.mdb")));
        const QStringList log = window->LogLines();
        QVERIFY(log.contains(QStringLiteral("Cannot open file %1").arg(pipe)));
        QVERIFY(log.contains(QStringLiteral("Cannot open file %1").arg(subfolder)));
    }

    void stopDuringTheSecondFile()
    {
        auto window = NewWindow(true);
        TMainForm *form = window.get();
        QStringList sources;
        for (int i = 0; i < 3; ++i)
            sources << WriteFile(QStringLiteral("db%1.mdb").arg(i), "fake");
        FakeEngineScript stopped = Script();
        stopped.calls = TableCalls("Orders", {"Id"}, {{"1"}});
        stopped.runUntilStopped = true;
        stopped.result = 0;
        // At step 2 of the second file the batch's own button stops the run; the engine then
        // returns 0 and the third file is never called.
        stopped.duringRun = [form](int step) {
            if (step == 2)
                StopWhenMessagesRun(*form, StopBy::BatchButton);
        };
        Engine().scriptsBySource.emplace_back(sources.at(1).toStdString(), stopped);
        AddFiles(*window, sources);
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        StartBatch(*window);

        QCOMPARE(Engine().record.calls, 2);
        QVERIFY(Engine().record.stoppedByQuery);
        QCOMPARE(Statuses(window->FileList), (QStringList{Texts::SStatusSuccessful, Texts::SStatusAborted,
                                                          Texts::SStatusNotRepaired}));
        QCOMPARE(Dialogs::TakeAsked().at(0).text, QStringLiteral("1 file(s) repaired successfully"));
        QVERIFY(window->ReportTables().IsEmpty());
        QVERIFY(!window->Busy());
        VerifyNothingLeft();
    }

    void healthyAndDamagedCopiesWithTheRealEngine()
    {
        const QString corpus = guitest::CorpusDir();
        if (corpus.isEmpty())
            QSKIP("the corpus (../shared/corpus) is absent");
        auto read = [&](const QString &relative) {
            QFile file(corpus + QStringLiteral("/mdb/") + relative);
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        };
        const QByteArray northwind = read(QStringLiteral("jet4/northwind.mdb"));
        const QByteArray jet3 = read(QStringLiteral("jet3/indexTestV1997.mdb"));
        QVERIFY(!northwind.isEmpty() && !jet3.isEmpty());
        QByteArray headerLost = northwind;
        // Zeroes the first four 4096-byte pages, the database's header among them.
        headerLost.replace(0, 4 * 4096, QByteArray(4 * 4096, '\0'));
        QByteArray shifted = northwind;
        // Inserts 777 bytes at offset 100000, moving every later byte off its page boundary.
        shifted.insert(100000, QByteArray(777, '\x5A'));
        QByteArray zeroedMiddle = jet3;
        // Zeroes the middle third; for a 300000-byte file, bytes 100000 to 199999.
        zeroedMiddle.replace(jet3.size() / 3, jet3.size() / 3, QByteArray(jet3.size() / 3, '\0'));

        const QStringList sources{
            WriteFile(QStringLiteral("northwind.mdb"), northwind),
            WriteFile(QStringLiteral("indexTest.mdb"), jet3),
            WriteFile(QStringLiteral("truncated.mdb"), northwind.left(northwind.size() * 2 / 5)),
            WriteFile(QStringLiteral("headerLost.mdb"), headerLost),
            WriteFile(QStringLiteral("shifted.mdb"), shifted),
            WriteFile(QStringLiteral("zeroedMiddle.mdb"), zeroedMiddle),
            WriteFile(QStringLiteral("zeros.mdb"), QByteArray(65536, '\0')),
            WriteFile(QStringLiteral("vanished.mdb"), "x"),
        };
        auto window = NewWindow(false);
        ClickTab(window->pcMain, 2);
        SetChecked(window->chkRecoverRelation, true);
        AddFiles(*window, sources);
        // Checked only after adding, since the list takes several files from one dialog even in
        // single-selection mode.
        QCOMPARE(window->FileList->selectionMode(), QAbstractItemView::SingleSelection);
        // Deleted after it was added, so the batch meets a file that vanished before its turn.
        QFile::remove(sources.last()); // gone before its turn
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        StartBatch(*window);

        const QStringList statuses = Statuses(window->FileList);
        const QString ok = Texts::SStatusSuccessful;
        const QString failed = Texts::SStatusFailed;
        // Six corpus-based files succeed; the all-zero file and the vanished one fail.
        QCOMPARE(statuses, (QStringList{ok, ok, ok, ok, ok, ok, failed, failed}));
        for (int row = 0; row < sources.size(); ++row)
            QCOMPARE(window->FileList->topLevelItem(row)->text(1), KestroUtils::GetFixedFileName(sources.at(row)));
        QCOMPARE(Dialogs::TakeAsked().at(0).text, QStringLiteral("6 file(s) repaired successfully"));
        // The vanished file is skipped: FileLine would need its size.
        for (const QString &source : sources.mid(0, sources.size() - 1))
            QVERIFY2(window->LogLines().contains(FileLine(source)), qPrintable(source));
        QVERIFY(window->ReportTables().IsEmpty());
        QVERIFY(Modals().shown.isEmpty());
        for (const QString &source : sources)
            QVERIFY(!QFileInfo::exists(KestroUtils::GetFixedFileName(source)));
        VerifyNothingLeft();
    }
};

// The moc include is needed because a class with Q_OBJECT is declared in this source file.
QTEST_MAIN(MainFormBatchTest)
#include "MainFormBatchTest.moc"
