// The batch road of both programs, on a window made of the shared base alone with a fake
// engine: one row per file (device and inode, or the text of a name that does not exist), the
// remove buttons and the Delete keys, the empty-list box, the overwrite prompt's five answers,
// a stop on the current row, the list frozen while a batch runs, the log kept with one line
// per file, the option word read per file, a close during a batch, an exception in a callback,
// a row whose callback runs out of memory,
// the program's kind (selection, engine call), and hostile names (markup naming a FIFO, line
// breaks, a right-to-left override) shown as text on their rows, tool tips and log lines.
#include "BaseOnlyWindow.h"
#include "FifoTrap.h"
#include "frontend_common/BatchRepair.h"
#include "GuiTestSupport.h"
#include "HoverToolTip.h"
#include "ScriptedEngine.h"

#include "frontend_common/Animate.h"
#include "frontend_common/DragEdit.h"
#include "frontend_common/KestroTypes.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/platform/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest>

#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using Dialogs::Asked;
using Dialogs::Button;
namespace Texts = KestroTypes;

// Lets a QList of buttons travel through QTest data columns, so overwritePrompt_data can declare
// its "answers" column and QFETCH can read it back.
Q_DECLARE_METATYPE(QList<Dialogs::Button>)

namespace {

// The same value is given to the window as its engine mask and to the fake engine's Run, so the
// window and the engine agree on the mask.
constexpr unsigned char kTestMask = 0x5A;
using basewindow::kThrowingCode;

// --- The fake engine ------------------------------------------------------------------------

// The scripted engine (ScriptedEngine.h): a script per source path, the empty default for others.
guitest::ScriptedEngine &Engine()
{
    // A function-local static, so there is one engine for the whole process. FakeEntry is a plain
    // function and cannot capture anything, so this is how it and the tests reach the same object.
    // init resets it by assigning a fresh ScriptedEngine, which clears both the scripts and the
    // record.
    static guitest::ScriptedEngine engine;
    return engine;
}

// A free function so that it fits Ulvane::EngineEntry. It forwards each masked block to the shared
// engine together with kTestMask.
int32_t FakeEntry(const EngineArgumentBlock *maskedBlock) { return Engine().Run(maskedBlock, kTestMask); }

// --- A window of the shared base alone --------------------------------------------------------

class TTestWindow : public TBaseOnlyWindow {
public:
    // The batch road must be handed to the window before Create, because creation expects the
    // test's parts to be in place. The default kind is the one every test uses except
    // theProgramsKindChoosesSelectionAndEngineCall.
    explicit TTestWindow(TBatchRepairKind kind = {})
        : TBaseOnlyWindow(QStringLiteral("Batch Road Test"), kTestMask, &FakeEntry)
    {
        auto road = std::make_unique<TBatchRepair>(std::move(kind));
        // Keep a raw pointer before the unique_ptr is moved away. After the move, the window owns
        // the road.
        batch = road.get();
        SetBatchRoad(std::move(road));
        // Create with no arguments, so the form sees only the program's own path.
        Create();
    }

    // A non-owning pointer to the road that SetBatchRoad now owns. It is valid as long as the
    // window lives.
    TBatchRepair *batch = nullptr;
};

// Collects the text of one column from each top-level row, in row order. A list with no rows gives
// an empty QStringList.
QStringList Column(const QTreeWidget *list, int column)
{
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts << list->topLevelItem(row)->text(column);
    return texts;
}

// Creates or truncates the file and writes one byte. It returns true only if both steps worked, so
// every touched file is 1 byte long; this is why the log's start line for such a file carries size
// 1.
bool Touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// The text of the closing Information box for a given number of repaired files. For example,
// Summary(2) is what a batch with two successes shows.
QString Summary(int count) { return KestroUtils::Format(Texts::SFilesRepairedSuccessfully, {count}); }
// The overwrite question for a target. The tests pass only the file part, for example
// Prompt("f2_fixed.tst").
QString Prompt(const QString &fileName) { return KestroUtils::Format(Texts::SFileExistsOverwrite, {fileName}); }

} // namespace

// Each slot gets a fresh window and engine from init, and cleanup checks that no box was asked
// without a queued answer. All slots share the one work folder, so each test lists its files in a
// folder with a name of its own.
class BatchRoadTest : public QObject {
    Q_OBJECT

    guitest::IsolatedEnvironment m_environment;
    // One temporary folder for the whole run. It is removed when the test object is destroyed.
    QTemporaryDir m_work;
    // Replaced in init and released in cleanup. One test also replaces it mid-way to get a window
    // with a different kind.
    std::unique_ptr<TTestWindow> m_window;

    QString WorkFile(const QString &name) const { return m_work.filePath(name); }

    // Files f0.tst ... f<n-1>.tst in a folder of their own, listed in that order.
    QStringList ListFiles(int count, const QString &folder)
    {
        // The folder is made first, so Touch can create the files. The files go to the list in one
        // AddFilesToList call, in index order.
        QDir().mkpath(WorkFile(folder));
        QStringList files;
        for (int i = 0; i < count; ++i) {
            // For example, folder "stop" and i = 1 give <work>/stop/f1.tst.
            const QString file = WorkFile(QStringLiteral("%1/f%2.tst").arg(folder).arg(i));
            Touch(file);
            files << file;
        }
        m_window->batch->AddFilesToList(files);
        return files;
    }

    // The tests read the statuses, the record and the boxes straight after this call. So the whole
    // batch, including its summary box, has ended by the time the click returns.
    void ClickStart() { QTest::mouseClick(m_window->btnRepairFiles, Qt::LeftButton); }

    // The boxes asked since the last look: their texts, in order.
    static QStringList AskedTexts()
    {
        // Drains the boxes recorded since the last call. A box flagged as not expected is warned
        // about but still listed, so the caller's comparison fails with its text in view.
        QStringList texts;
        for (const Asked &asked : Dialogs::TakeAsked()) {
            if (!asked.expected)
                qWarning("unexpected box: %s", qPrintable(asked.text));
            texts << asked.text;
        }
        return texts;
    }

private slots:
    void init()
    {
        // QTemporaryDir can fail to create its folder; no test can run without it.
        QVERIFY(m_work.isValid());
        Dialogs::ResetForTest();
        // Assigns in place rather than making a new object, so FakeEntry keeps reaching the same
        // static engine.
        Engine() = guitest::ScriptedEngine{};
        m_window = std::make_unique<TTestWindow>();
        m_window->show();
        // The batch page must be current and the window exposed, so the list rows have real
        // rectangles for the mouse clicks.
        m_window->pcMain->setCurrentWidget(m_window->tsBatch);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // The window is destroyed before the boxes are drained, so any box asked while it closes
        // is checked too.
        m_window.reset();
        for (const Asked &asked : Dialogs::TakeAsked())
            QVERIFY2(asked.expected, qPrintable(QStringLiteral("unexpected box: ") + asked.text));
    }

    // --- The list ---------------------------------------------------------------------------

    void sameFileIsOneRow_data()
    {
        QTest::addColumn<QStringList>("names");  // relative to the case's folder
        QTest::addColumn<QStringList>("listed"); // the captions that result, relative too
        const QString a = QStringLiteral("a.tst");
        // Text that is equal gives one row.
        QTest::newRow("the same name twice") << QStringList{a, a} << QStringList{a};
        // Two different files on a case-sensitive file system, so there are two rows.
        QTest::newRow("letter case makes two files")
            << QStringList{a, QStringLiteral("A.tst")} << QStringList{a, QStringLiteral("A.tst")};
        // A hard link has the same device and inode as a.tst, so only the first name gets a row.
        QTest::newRow("a hard link") << QStringList{a, QStringLiteral("hard.tst")} << QStringList{a};
        // The symbolic link is added first. The row keeps the first caption, and a.tst adds
        // nothing.
        QTest::newRow("a symbolic link") << QStringList{QStringLiteral("soft.tst"), a}
                                         << QStringList{QStringLiteral("soft.tst")};
        // The path resolves to the same file as a.tst.
        QTest::newRow("a path through ..") << QStringList{a, QStringLiteral("sub/../a.tst")} << QStringList{a};
        // A name with no file behind it is compared by its text.
        QTest::newRow("a missing name twice")
            << QStringList{QStringLiteral("gone.tst"), QStringLiteral("gone.tst")} << QStringList{QStringLiteral("gone.tst")};
        // Missing names whose texts differ only in case still give two rows.
        QTest::newRow("missing names that differ in case")
            << QStringList{QStringLiteral("gone.tst"), QStringLiteral("GONE.tst")}
            << QStringList{QStringLiteral("gone.tst"), QStringLiteral("GONE.tst")};
        // The text of a missing name is normalised before it is compared, so ".." folds away.
        QTest::newRow("a missing name through ..")
            << QStringList{QStringLiteral("gone.tst"), QStringLiteral("sub/../gone.tst")} << QStringList{QStringLiteral("gone.tst")};
        // An empty name adds no row at all.
        QTest::newRow("an empty name") << QStringList{QString()} << QStringList{};
    }

    void sameFileIsOneRow()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, listed);
        // A folder of its own per data row under the work folder, removed when the case ends. The
        // XXXXXX part is replaced with a unique suffix.
        QTemporaryDir folder(WorkFile(QStringLiteral("case-XXXXXX")));
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("sub")));
        QVERIFY(Touch(folder.filePath(QStringLiteral("a.tst"))));
        QVERIFY(Touch(folder.filePath(QStringLiteral("A.tst"))));
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("A.tst"))).exists());
        // POSIX link makes the hard link and returns 0 on success. QFile::encodeName gives the
        // bytes the system call expects.
        QCOMPARE(::link(QFile::encodeName(folder.filePath(QStringLiteral("a.tst"))).constData(),
                        QFile::encodeName(folder.filePath(QStringLiteral("hard.tst"))).constData()),
                 0);
        // Makes soft.tst a symbolic link to a.tst.
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("a.tst")), folder.filePath(QStringLiteral("soft.tst"))));

        // Empty names stay empty, so the empty-name case passes an empty string rather than the
        // folder's path.
        auto absolute = [&](const QStringList &relative) {
            QStringList paths;
            for (const QString &name : relative)
                paths << (name.isEmpty() ? name : folder.filePath(name));
            return paths;
        };
        // One at a time, as the dialogs hand them over one call each, and then all again at once.
        int added = 0;
        // AddFileToList returns true only for a name that made a new row, so the count must equal
        // the number of listed captions.
        for (const QString &name : absolute(names))
            added += m_window->batch->AddFileToList(name) ? 1 : 0;
        QCOMPARE(added, listed.size());
        // Every name is already on the list, so adding them all again at once must add nothing.
        QCOMPARE(m_window->batch->AddFilesToList(absolute(names)), 0);

        // Captions are the absolute paths of the first names added. A new row has an empty target
        // and the "not repaired" status.
        QCOMPARE(Column(m_window->FileList, TBatchRepair::SourceColumn), absolute(listed));
        QCOMPARE(Column(m_window->FileList, TBatchRepair::TargetColumn), QStringList(listed.size(), QString()));
        QCOMPARE(Column(m_window->FileList, TBatchRepair::StatusColumn),
                 QStringList(listed.size(), Texts::SStatusNotRepaired));
    }

    void addFilesTakesTheOpenDialogsChoice()
    {
        // b.tst appears twice in the dialog's answer. Only its first appearance makes a row, so
        // the list is b.tst then a.tst.
        const QStringList files = {WorkFile(QStringLiteral("open/b.tst")), WorkFile(QStringLiteral("open/a.tst")),
                                   WorkFile(QStringLiteral("open/b.tst"))};
        QVERIFY(QDir().mkpath(WorkFile(QStringLiteral("open"))));
        QVERIFY(Touch(files[0]) && Touch(files[1]));
        // Starts from 2, so that storing the dialog's filter index 1 is visible.
        m_window->openFilterIndex = 2;

        // The next open dialog returns these three names with filter index 1.
        Dialogs::QueueFiles(files, 1);
        QTest::mouseClick(m_window->btnAddFiles, Qt::LeftButton);
        const QList<Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].kind, Asked::OpenFile);
        QVERIFY(asked[0].expected);
        // In the dialog's order, once each; the chosen filter is stored.
        QCOMPARE(Column(m_window->FileList, 0), files.mid(0, 2));
        QCOMPARE(m_window->openFilterIndex, 1);

        // A cancelled dialog changes nothing, the stored filter included.
        Dialogs::QueueFiles({}, 2);
        QTest::mouseClick(m_window->btnAddFiles, Qt::LeftButton);
        QCOMPARE(Dialogs::TakeAsked().size(), 1);
        QCOMPARE(Column(m_window->FileList, 0), files.mid(0, 2));
        QCOMPARE(m_window->openFilterIndex, 1);
    }

    void removingRows_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("left");
        // Only the selected rows go; with no selection, Remove Files removes nothing.
        QTest::newRow("Remove Files") << QList<int>{0, 2} << QStringLiteral("btnRemoveFiles") << QList<int>{1, 3};
        QTest::newRow("Remove Files without a selection") << QList<int>{} << QStringLiteral("btnRemoveFiles")
                                                          << QList<int>{0, 1, 2, 3};
        QTest::newRow("Remove All") << QList<int>{1} << QStringLiteral("btnRemoveAll") << QList<int>{};
        // The order of selection does not matter: rows 3 and 1 go, and 0 and 2 stay.
        QTest::newRow("Delete") << QList<int>{3, 1} << QStringLiteral("Delete") << QList<int>{0, 2};
        // Shift+Delete empties the list whatever is selected, as Remove All does.
        QTest::newRow("Shift+Delete") << QList<int>{1} << QStringLiteral("Shift+Delete") << QList<int>{};
        // Backspace is not a remove key; all four rows stay.
        QTest::newRow("Backspace") << QList<int>{1} << QStringLiteral("Backspace") << QList<int>{0, 1, 2, 3};
    }

    void removingRows()
    {
        QFETCH(QList<int>, selected);
        QFETCH(QString, action);
        QFETCH(QList<int>, left);
        const QStringList files = ListFiles(4, QStringLiteral("remove"));
        QTreeWidget *list = m_window->FileList;
        // Control-clicks build the selection from nothing. The check below makes sure every click
        // landed on its row.
        list->clearSelection();
        for (int row : selected) {
            const QRect rect = list->visualItemRect(list->topLevelItem(row));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
        }
        QCOMPARE(list->selectedItems().size(), selected.size());

        // The action is either a key or the object name of a button found on the window.
        if (action == QLatin1String("Delete"))
            QTest::keyClick(list, Qt::Key_Delete);
        else if (action == QLatin1String("Shift+Delete"))
            QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
        else if (action == QLatin1String("Backspace"))
            QTest::keyClick(list, Qt::Key_Backspace);
        else
            QTest::mouseClick(m_window->findChild<QPushButton *>(action), Qt::LeftButton);

        // The expected captions are the paths of the rows that should be left, in order.
        QStringList expected;
        for (int row : left)
            expected << files[row];
        QCOMPARE(Column(list, 0), expected);
    }

    void anEmptyListOnlyAsksToAddFiles()
    {
        // A line written before the start, so the test can show that a start on an empty list
        // leaves the log as it was.
        m_window->AddLogLine(QStringLiteral("an earlier line"));
        Dialogs::QueueAnswer(Button::Ok);
        ClickStart();
        const QList<Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].caption, QStringLiteral("Information"));
        QCOMPARE(asked[0].icon, Dialogs::Icon::Information);
        QCOMPARE(asked[0].text, Texts::SAddFilesFirst);
        // The box is the only outcome: no engine call is made, the window does not go busy, and
        // the button keeps its start caption.
        QVERIFY(Engine().record.sources.empty());
        QCOMPARE(m_window->LogLines(), QStringList{QStringLiteral("an earlier line")});
        QVERIFY(!m_window->Busy());
        QCOMPARE(m_window->btnRepairFiles->text(), Texts::SStartRepair);
    }

    // --- The run -----------------------------------------------------------------------------

    void overwritePrompt_data()
    {
        QTest::addColumn<QList<int>>("existingTargets"); // rows whose target exists before
        QTest::addColumn<QList<int>>("failing");         // rows whose engine call returns 0
        QTest::addColumn<QList<Button>>("answers");      // to the prompts, in order
        QTest::addColumn<QList<int>>("prompted");        // rows asked about
        QTest::addColumn<QList<int>>("run");             // rows whose engine ran
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<int>("targetsFilled");          // rows whose target column is filled
        QTest::addColumn<int>("succeeded");
        // Short names for the three statuses used in the rows below.
        const QString n = Texts::SStatusNotRepaired, s = Texts::SStatusSuccessful, f = Texts::SStatusFailed;

        // No target exists, so nothing is asked. Row 2's engine returns 0 and fails, giving 3
        // successes out of 4.
        QTest::newRow("no target exists: no prompt")
            << QList<int>{} << QList<int>{2} << QList<Button>{} << QList<int>{} << QList<int>{0, 1, 2, 3}
            << QStringList{s, s, f, s} << 4 << 3;
        // Yes runs row 1; No skips row 2, which stays "not repaired", though its target column is
        // still filled.
        QTest::newRow("Yes, then No") << QList<int>{1, 2} << QList<int>{} << QList<Button>{Button::Yes, Button::No}
                                      << QList<int>{1, 2} << QList<int>{0, 1, 3} << QStringList{s, s, n, s} << 4 << 3;
        // Yes to All on row 0 lets rows 1 and 3 run unasked. Row 1 then fails by its script.
        QTest::newRow("Yes to All runs every later file unasked")
            << QList<int>{0, 1, 3} << QList<int>{1} << QList<Button>{Button::YesToAll} << QList<int>{0}
            << QList<int>{0, 1, 2, 3} << QStringList{s, f, s, s} << 4 << 3;
        // No to All on row 1 skips row 3 unasked. Rows 0 and 2 have no target, so they run.
        QTest::newRow("No to All skips every later existing target unasked")
            << QList<int>{1, 3} << QList<int>{} << QList<Button>{Button::NoToAll} << QList<int>{1} << QList<int>{0, 2}
            << QStringList{s, n, s, n} << 4 << 2;
        // Cancel on row 2 ends the batch. Rows 2 and 3 stay "not repaired", and only rows 0 to 2
        // get a target; row 0 fails, so there is 1 success.
        QTest::newRow("Cancel ends the batch before the file")
            << QList<int>{2} << QList<int>{0} << QList<Button>{Button::Cancel} << QList<int>{2} << QList<int>{0, 1}
            << QStringList{f, s, n, n} << 3 << 1;
    }

    void overwritePrompt()
    {
        QFETCH(QList<int>, existingTargets);
        QFETCH(QList<int>, failing);
        QFETCH(QList<Button>, answers);
        QFETCH(QList<int>, prompted);
        QFETCH(QList<int>, run);
        QFETCH(QStringList, statuses);
        QFETCH(int, targetsFilled);
        QFETCH(int, succeeded);

        QTemporaryDir folder(WorkFile(QStringLiteral("prompt-XXXXXX")));
        // The case folder lies directly in the work folder, so its file name is the relative
        // folder ListFiles wants.
        const QString name = QFileInfo(folder.path()).fileName();
        const QStringList files = ListFiles(4, name);
        // Makes the target exist before the run. For row 1 that is f1_fixed.tst next to f1.tst, as
        // the prompt text below shows.
        for (int row : existingTargets)
            QVERIFY(Touch(KestroUtils::GetFixedFileName(files[row])));
        // A result of 0 from the engine call marks that row as failed.
        for (int row : failing)
            Engine().ScriptFor(files[row].toStdString()).result = 0;
        for (Button answer : answers)
            Dialogs::QueueAnswer(answer);
        // The last queued answer closes the summary box.
        Dialogs::QueueAnswer(Button::Ok); // the summary

        ClickStart();

        const QList<Asked> asked = Dialogs::TakeAsked();
        // One box per prompted row, then the summary.
        QCOMPARE(asked.size(), prompted.size() + 1);
        for (qsizetype i = 0; i < prompted.size(); ++i) {
            const Asked &prompt = asked[i];
            QCOMPARE(prompt.caption, QStringLiteral("Confirm"));
            QCOMPARE(prompt.icon, Dialogs::Icon::Question);
            // The five answers, in this order.
            QCOMPARE(prompt.buttons,
                     (QList<Button>{Button::Yes, Button::No, Button::Cancel, Button::NoToAll, Button::YesToAll}));
            // The file part of the target alone.
            QCOMPARE(prompt.text, Prompt(QStringLiteral("f%1_fixed.tst").arg(prompted[i])));
        }
        QCOMPARE(asked.last().caption, QStringLiteral("Information"));
        QCOMPARE(asked.last().text, Summary(succeeded));

        // The rows that ran, in order, each with the source and fixed target the engine must have
        // been given.
        std::vector<std::string> expectedRuns, expectedTargets;
        for (int row : run) {
            expectedRuns.push_back(files[row].toStdString());
            expectedTargets.push_back(KestroUtils::GetFixedFileName(files[row]).toStdString());
        }
        QCOMPARE(Engine().record.sources, expectedRuns);
        QCOMPARE(Engine().record.targets, expectedTargets);
        QCOMPARE(Column(m_window->FileList, TBatchRepair::StatusColumn), statuses);
        for (int row = 0; row < files.size(); ++row)
            QCOMPARE(m_window->FileList->topLevelItem(row)->text(TBatchRepair::TargetColumn),
                     row < targetsFilled ? KestroUtils::GetFixedFileName(files[row]) : QString());
        // No repair writes a target: what existed is all there is.
        for (int row = 0; row < files.size(); ++row)
            QCOMPARE(QFileInfo::exists(KestroUtils::GetFixedFileName(files[row])), existingTargets.contains(row));
        // The batch has ended in each case, including a cancelled one.
        QVERIFY(!m_window->Busy());

        // The answers "to all" live for one batch: the next batch asks again.
        if (answers.contains(Button::YesToAll) || answers.contains(Button::NoToAll)) {
            // One No per existing target, then Ok. For No to All with targets {1, 3}, that is two
            // Nos and an Ok, and three boxes are expected.
            Dialogs::QueueAnswer(Button::No);
            for (qsizetype i = 1; i < existingTargets.size(); ++i)
                Dialogs::QueueAnswer(Button::No);
            Dialogs::QueueAnswer(Button::Ok);
            ClickStart();
            QCOMPARE(Dialogs::TakeAsked().size(), existingTargets.size() + 1);
        }
    }

    void stopEndsTheCurrentRowAsAborted_data()
    {
        QTest::addColumn<QString>("stopButton");
        QTest::addColumn<int32_t>("resultAfterStop");
        QTest::addColumn<QString>("stoppedStatus");
        // Both start buttons stop a running batch. If the engine reports 0 after the stop, the row
        // shows "aborted".
        QTest::newRow("batch page's button") << QStringLiteral("btnRepairFiles") << int32_t{0} << Texts::SStatusAborted;
        QTest::newRow("Repair page's button") << QStringLiteral("btnRepair") << int32_t{0} << Texts::SStatusAborted;
        // A stop does not override success: if the engine still returns 1, the row is successful.
        QTest::newRow("engine still succeeds") << QStringLiteral("btnRepairFiles") << int32_t{1}
                                               << Texts::SStatusSuccessful;
    }

    void stopEndsTheCurrentRowAsAborted()
    {
        QFETCH(QString, stopButton);
        QFETCH(int32_t, resultAfterStop);
        QFETCH(QString, stoppedStatus);
        // The Repair page's start button stops a batch too; it is enabled when both names are set.
        m_window->txtSrcFile->setText(WorkFile(QStringLiteral("single.tst")));
        const QStringList files = ListFiles(3, QStringLiteral("stop"));
        auto *button = m_window->findChild<QPushButton *>(stopButton);
        // A precondition: the stop must be pressed on an enabled button.
        QVERIFY(button->isEnabled());

        bool checkedDuringRun = false;
        // The second file's script keeps running until a stop. duringRun is called with a step
        // number, and at step 3 the state is checked and the stop is pressed.
        guitest::EngineScript &second = Engine().ScriptFor(files[1].toStdString());
        second.result = resultAfterStop;
        second.runUntilStopped = true;
        second.duringRun = [&](int step) {
            if (step != 3)
                return;
            // While the batch runs: the stop caption, the animation, the list frozen.
            QCOMPARE(m_window->btnRepairFiles->text(), Texts::SStopRepair);
            QVERIFY(m_window->Animate->Active());
            for (QWidget *control : {m_window->btnAddFiles, m_window->btnRemoveFiles, m_window->btnRemoveAll})
                QVERIFY(!control->isEnabled());
            // An attempt to edit the list mid-batch. Neither Delete key removes a row,
            // AddFileToList refuses, and the count stays 3.
            m_window->FileList->topLevelItem(2)->setSelected(true);
            QTest::keyClick(m_window->FileList, Qt::Key_Delete);
            QTest::keyClick(m_window->FileList, Qt::Key_Delete, Qt::ShiftModifier);
            QVERIFY(!m_window->batch->AddFileToList(WorkFile(QStringLiteral("late.tst"))));
            QCOMPARE(m_window->FileList->topLevelItemCount(), 3);
            checkedDuringRun = true;
            // The user goes to the button's page and presses it.
            m_window->pcMain->setCurrentWidget(button == m_window->btnRepair ? m_window->tsRepair : m_window->tsBatch);
            QTest::mouseClick(button, Qt::LeftButton);
        };
        Dialogs::QueueAnswer(Button::Ok);

        ClickStart();

        QVERIFY(checkedDuringRun);
        // Row 0 succeeds, and the stopped row counts only if its engine still returned 1. This
        // gives a summary of 1 or 2.
        QCOMPARE(AskedTexts(), QStringList{Summary(resultAfterStop != 0 ? 2 : 1)});
        // The batch ends on the stopped row, so the third file is never given to the engine.
        QCOMPARE(Engine().record.sources, (std::vector<std::string>{files[0].toStdString(), files[1].toStdString()}));
        QCOMPARE(Column(m_window->FileList, TBatchRepair::StatusColumn),
                 (QStringList{Texts::SStatusSuccessful, stoppedStatus, Texts::SStatusNotRepaired}));
        // The third row was never reached, so its target stays empty.
        QCOMPARE(m_window->FileList->topLevelItem(2)->text(TBatchRepair::TargetColumn), QString());
        // Everything back as it was.
        QVERIFY(!m_window->Busy());
        QCOMPARE(m_window->btnRepairFiles->text(), Texts::SStartRepair);
        QCOMPARE(m_window->btnRepair->text(), Texts::SStartRepair);
        QVERIFY(!m_window->Animate->Active());
        for (QWidget *control : {m_window->btnAddFiles, m_window->btnRemoveFiles, m_window->btnRemoveAll})
            QVERIFY(control->isEnabled());
        // Shift+Delete works again now that the batch has ended, and empties the list.
        QTest::keyClick(m_window->FileList, Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(m_window->FileList->topLevelItemCount(), 0);
    }

    // Names are shown as text, never read as markup or as lines of their own. A name that
    // looks like markup, with an <img> whose source is a FIFO ('/' written as the entity
    // "&#47;", as a file name cannot hold it), a name that holds line breaks and a forged log
    // line, and one with a right-to-left override: each row and its tool tip, hovered for
    // real, show the name as text with its control characters written visibly, nothing opens
    // the FIFO, the log writes the name on its one line, and the engine gets the real bytes.
    void hostileNamesAreShownAsText_data()
    {
        QTest::addColumn<QString>("name"); // "FIFO" stands for the trap's path in entities
        QTest::addColumn<QString>("forged"); // a line the log must not hold; "" for none
        QTest::addColumn<QString>("shot");   // "" for no picture
        // FIFO is replaced below with the trap's path.
        QTest::newRow("markup naming a FIFO") << "<img src=FIFO>.tst" << "" << "markup-name";
        QTest::newRow("line breaks and a forged line")
            << "evil\nFile 'payroll.tst' repaired.\nx.tst" << "File 'payroll.tst' repaired." << "";
        QTest::newRow("right-to-left override") << "rtl\u202Egpj.tst" << "" << "";
    }
    void hostileNamesAreShownAsText()
    {
        QFETCH(QString, name);
        QFETCH(QString, forged);
        QFETCH(QString, shot);
        // The trap is a FIFO in the work folder. Opened tells whether anything opened it.
        guitest::FifoTrap trap(m_work.path());
        QVERIFY(trap.IsValid());
        // The name is replaced on a copy of the path. Each '/' becomes "&#47;", so the whole name
        // is a single file name.
        name.replace(QStringLiteral("FIFO"), QString(trap.Path()).replace(QLatin1Char('/'), QStringLiteral("&#47;")));
        const QString file = WorkFile(name);
        QVERIFY(Touch(file));
        // The display form must hold neither a line break nor the override character, U+202E.
        const QString shown = KestroUtils::DisplayPath(file);
        QVERIFY(!shown.contains(QLatin1Char('\n')) && !shown.contains(QChar(0x202E)));

        // The next open dialog returns the one file, with no filter index given.
        Dialogs::QueueFiles({file});
        QTest::mouseClick(m_window->btnAddFiles, Qt::LeftButton);
        QCOMPARE(Dialogs::TakeAsked().size(), 1);
        QTreeWidget *list = m_window->FileList;
        QCOMPARE(list->topLevelItemCount(), 1);
        QTreeWidgetItem *row = list->topLevelItem(0);
        // The row shows the display form, not the raw name.
        QCOMPARE(row->text(TBatchRepair::SourceColumn), shown);

        QLabel *tip = nullptr;
        // A real hover inside the trap's guard, labelled with the row's name. The short wait
        // leaves time for anything the tip might load.
        trap.Guard(QStringLiteral("hovering the batch row of ") + shown, [&] {
            const QRect sourceCell = list->visualRect(list->model()->index(0, TBatchRepair::SourceColumn));
            tip = guitest::HoverForToolTip(list->viewport(), sourceCell.center());
            QTest::qWait(50);
        });
        QVERIFY(!trap.Opened());
        QVERIFY(tip != nullptr);
        // The tip shows the same display text as the cell.
        QCOMPARE(guitest::ShownTipText(tip), shown);
        if (!shot.isEmpty()) {
            // Room for the whole name in the picture of the row (the two path columns share the
            // list's width).
            m_window->resize(2 * list->fontMetrics().horizontalAdvance(shown) + 300, m_window->height());
            QCoreApplication::processEvents();
            guitest::SaveShot(m_window.get(), QStringLiteral("TBatchRepair"), shot + QStringLiteral("-row"));
            guitest::SaveShot(tip, QStringLiteral("TBatchRepair"), shot + QStringLiteral("-tooltip"));
        }
        // The tip is hidden before the batch starts.
        QToolTip::hideText();

        Dialogs::QueueAnswer(Button::Ok);
        ClickStart();
        QCOMPARE(AskedTexts(), QStringList{Summary(1)});
        // The engine gets the native path of the real name, not the display form.
        QCOMPARE(Engine().record.sources, std::vector<std::string>{KestroUtils::NativePath(file).toStdString()});
        // The start line carries the display form and size 1, from Touch. A forged line must
        // appear neither in the log's text nor among its lines.
        const QStringList log = m_window->txtRepairLog->toPlainText().split(QLatin1Char('\n'));
        QVERIFY(log.contains(KestroUtils::Format(Texts::SFileToBeRepaired, {shown, 1})));
        if (!forged.isEmpty())
            QVERIFY(!log.contains(forged) && !m_window->LogLines().contains(forged));
    }

    void theLogIsKeptWithOneLinePerFile()
    {
        const QStringList files = ListFiles(3, QStringLiteral("log"));
        // A size of 1234 shows how the start line groups digits, as checked below.
        QVERIFY(QFile::resize(files[1], 1234));
        // Each Log call becomes one log line, and "-" comes out as the separator line.
        Engine().ScriptFor(files[0].toStdString()).calls = {guitest::Log("first line of f0"), guitest::Log("-"),
                                                            guitest::Log("second line of f0")};
        // f1 fails, and its error line still stays in the log.
        Engine().ScriptFor(files[1].toStdString()).result = 0;
        Engine().ScriptFor(files[1].toStdString()).calls = {guitest::Log("Error: f1 is damaged")};
        Engine().ScriptFor(files[2].toStdString()).calls = {guitest::Log("line of f2")};
        QVERIFY(Touch(KestroUtils::GetFixedFileName(files[2])));
        // This line must be gone: the batch starts by emptying the log.
        m_window->AddLogLine(QStringLiteral("left by an earlier run"));
        Dialogs::QueueAnswer(Button::No); // f2's target exists: skipped, and no line of its own
        Dialogs::QueueAnswer(Button::Ok);

        ClickStart();

        // Only the prompt for f2 and a summary of 1 appear, since only f0 succeeded.
        QCOMPARE(AskedTexts(), (QStringList{Prompt(QStringLiteral("f2_fixed.tst")), Summary(1)}));
        auto started = [](const QString &file, qint64 size) {
            return KestroUtils::Format(Texts::SFileToBeRepaired, {file, size});
        };
        const QStringList expected = {started(files[0], 1),  QStringLiteral("first line of f0"),
                                      Texts::SSeparatorLine, QStringLiteral("second line of f0"),
                                      started(files[1], 1234), QStringLiteral("Error: f1 is damaged")};
        QCOMPARE(m_window->LogLines(), expected);
        QCOMPARE(m_window->txtRepairLog->toPlainText(), expected.join(QLatin1Char('\n')));
        // The size is written with a thousands separator: 1234 becomes "1,234".
        QCOMPARE(expected[4], QStringLiteral("File to be repaired: '%1'; File size = 1,234 bytes").arg(files[1]));

        // The next batch starts with an empty log.
        Dialogs::QueueAnswer(Button::No);
        Dialogs::QueueAnswer(Button::Ok);
        ClickStart();
        AskedTexts();
        QCOMPARE(m_window->LogLines().first(), started(files[0], 1));
        QCOMPARE(m_window->LogLines().count(started(files[0], 1)), 1);
    }

    void theOptionWordIsReadForEveryFile()
    {
        const QStringList files = ListFiles(3, QStringLiteral("options"));
        // The user changes an option while the second file runs.
        guitest::EngineScript &second = Engine().ScriptFor(files[1].toStdString());
        second.runUntilStopped = true;
        second.duringRun = [this](int step) {
            if (step == 0)
                m_window->optionWord = 0x22;
            if (step == 1)
                m_window->RequestStop();
        };
        Dialogs::QueueAnswer(Button::Ok);
        ClickStart();
        AskedTexts();
        // f1 had already read 0x11 before the change, so the change counts only from the next file
        // on.
        QCOMPARE(Engine().record.options, (std::vector<uint32_t>{0x11, 0x11}));

        // Without scripts, the second batch runs all three files, each reading 0x22.
        Engine().scriptsBySource.clear();
        Dialogs::QueueAnswer(Button::Ok);
        ClickStart();
        AskedTexts();
        QCOMPARE(Engine().record.options, (std::vector<uint32_t>{0x11, 0x11, 0x22, 0x22, 0x22}));
    }

    void aWindowClosedDuringABatchClosesWhenItEnds()
    {
        const QStringList files = ListFiles(2, QStringLiteral("close"));
        guitest::EngineScript &first = Engine().ScriptFor(files[0].toStdString());
        first.result = 0;
        first.runUntilStopped = true;
        bool stillOpen = false;
        // A close at step 2 does not close the window at once; stillOpen records that it is still
        // visible.
        first.duringRun = [&](int step) {
            if (step != 2)
                return;
            m_window->close();
            stillOpen = m_window->isVisible();
        };
        Dialogs::QueueAnswer(Button::Ok);
        ClickStart();
        QVERIFY(stillOpen);
        // The close acts as a stop: row 0 is aborted, row 1 never runs, and the summary still
        // appears. The window closes after the batch.
        QCOMPARE(AskedTexts(), QStringList{Summary(0)});
        QCOMPARE(Column(m_window->FileList, TBatchRepair::StatusColumn),
                 (QStringList{Texts::SStatusAborted, Texts::SStatusNotRepaired}));
        QVERIFY(!m_window->isVisible());
        QVERIFY(m_window->WindowClosed());
    }

    void anExceptionEndsTheBatchAndReachesTheCaller()
    {
        const QStringList files = ListFiles(3, QStringLiteral("exception"));
        // f1's script sends the throwing code through OnMessage.
        Engine().ScriptFor(files[1].toStdString()).calls.push_back(guitest::Bare(kThrowingCode));
        // Called directly, so the exception reaches the test's throw check.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_window->btnRepairFilesClick());
        // No summary; the window is idle again and the list can be edited.
        QCOMPARE(Dialogs::TakeAsked().size(), 0);
        QCOMPARE(Engine().record.sources.size(), size_t{2});
        QCOMPARE(Column(m_window->FileList, TBatchRepair::StatusColumn),
                 (QStringList{Texts::SStatusSuccessful, Texts::SStatusNotRepaired, Texts::SStatusNotRepaired}));
        QVERIFY(!m_window->Busy());
        QVERIFY(!m_window->batch->Running());
        QCOMPARE(m_window->btnRepairFiles->text(), Texts::SStartRepair);
        QVERIFY(!m_window->Animate->Active());
        QVERIFY(m_window->btnAddFiles->isEnabled() && m_window->btnRemoveFiles->isEnabled()
                && m_window->btnRemoveAll->isEnabled());
    }

    // A row whose callback finds no memory (std::bad_alloc) fails with "Out of memory." in the
    // log; the batch goes on with the next row and ends with its summary.
    void aRowOutOfMemoryFailsAndTheBatchGoesOn()
    {
        const QStringList files = ListFiles(3, QStringLiteral("memory"));
        // f1's callback throws std::bad_alloc. The batch must carry on to f2.
        Engine().ScriptFor(files[1].toStdString()).calls.push_back(guitest::Bare(basewindow::kOutOfMemoryCode));
        Dialogs::QueueAnswer(Button::Ok);
        ClickStart();
        // f0 and f2 succeed, so the summary is 2, and the log holds the out-of-memory line once.
        QCOMPARE(AskedTexts(), QStringList{Summary(2)});
        QCOMPARE(Engine().record.sources.size(), size_t{3});
        QCOMPARE(Column(m_window->FileList, TBatchRepair::StatusColumn),
                 (QStringList{Texts::SStatusSuccessful, Texts::SStatusFailed, Texts::SStatusSuccessful}));
        QCOMPARE(m_window->LogLines().count(Texts::SOutOfMemory), 1);
        QVERIFY(!m_window->Busy());
    }

    void aControlDisabledBeforeTheBatchStaysDisabled()
    {
        ListFiles(1, QStringLiteral("disabled"));
        // When the batch ends, each control returns to the state it had before, not simply to
        // enabled.
        m_window->btnRemoveAll->setEnabled(false);
        Dialogs::QueueAnswer(Button::Ok);
        ClickStart();
        AskedTexts();
        QVERIFY(m_window->btnAddFiles->isEnabled());
        QVERIFY(!m_window->btnRemoveAll->isEnabled());
    }

    void theProgramsKindChoosesSelectionAndEngineCall()
    {
        std::vector<QString> called;
        TBatchRepairKind kind;
        // The kind's runEngine replaces the default call. It records "source>target" and calls the
        // engine with option word 0x77.
        kind.selection = QAbstractItemView::SingleSelection;
        kind.runEngine = [&called](TRepairMainForm &form, const QString &source, const QString &target) {
            called.push_back(source + QLatin1Char('>') + target);
            return form.CallEngine(source, 0x77, target);
        };
        // The window made by init is destroyed first. The new one is shown and exposed again, as
        // in init.
        m_window = std::make_unique<TTestWindow>(kind);
        m_window->show();
        m_window->pcMain->setCurrentWidget(m_window->tsBatch);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(m_window->FileList->selectionMode(), QAbstractItemView::SingleSelection);

        const QStringList files = ListFiles(3, QStringLiteral("kind"));
        QTreeWidget *list = m_window->FileList;
        QCOMPARE(list->topLevelItemCount(), 3);
        // In single-selection mode the second control-click replaces the first, so only row 2 is
        // selected and then removed.
        for (int row : {0, 2})
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              list->visualItemRect(list->topLevelItem(row)).center());
        QCOMPARE(list->selectedItems().size(), 1);
        QTest::mouseClick(m_window->btnRemoveFiles, Qt::LeftButton);
        QCOMPARE(Column(list, 0), files.mid(0, 2));

        Dialogs::QueueAnswer(Button::Ok);
        ClickStart();
        AskedTexts();
        QCOMPARE(called, (std::vector<QString>{files[0] + QLatin1Char('>') + KestroUtils::GetFixedFileName(files[0]),
                                               files[1] + QLatin1Char('>') + KestroUtils::GetFixedFileName(files[1])}));
        // Each file runs through the kind's call, so the engine sees 0x77 and not the window's
        // 0x11.
        QCOMPARE(Engine().record.options, (std::vector<uint32_t>{0x77, 0x77}));
    }
};

// Creates the application object and runs every private slot, with init and cleanup around each
// one.
QTEST_MAIN(BatchRoadTest)
#include "BatchRoadTest.moc"
