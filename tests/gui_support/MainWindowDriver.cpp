/*
 * Drives a TRepairMainForm the way a user would, with clicks and key presses through QTest, while
 * its modal dialogs and opened links are recorded instead of shown. RecordingHooks routes the
 * form's execModal and openUrl into one process-wide ModalRecorder. StartAfresh replaces that
 * recorder before each case, and also resets the dialog wrapper and the configuration folder.
 * Handlers built by ThroughReport answer a result box by pressing its report button, and they pass
 * any other dialog to onReport.
 */
#include "MainWindowDriver.h"

#include "frontend_common/DragEdit.h"
#include "frontend_common/MsgFrm.h"
#include "frontend_common/platform/Dialogs.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <utility>

namespace guitest {

// Shows the dialog, lets pending events run so it is laid out and painted, hands it to the test's
// handler, then hides it. Every dialog counts as rejected, whatever the handler did.
int ModalRecorder::Run(QDialog &dialog)
{
    shown.append(dialog.objectName());
    dialog.show();
    QCoreApplication::processEvents();
    if (handler)
        handler(dialog);
    dialog.hide();
    return QDialog::Rejected;
}

ModalRecorder &Modals()
{
    // There is one recorder per process, and the hooks and the tests share it.
    static ModalRecorder recorder;
    return recorder;
}

std::function<void(QDialog &)> ThroughReport(std::function<void(TMsgForm &)> onResult,
                                             std::function<void(QDialog &)> onReport)
{
    return [onResult = std::move(onResult), onReport = std::move(onReport)](QDialog &dialog) {
        if (auto *result = qobject_cast<TMsgForm *>(&dialog)) {
            if (onResult)
                onResult(*result);
            QTest::mouseClick(Child<QPushButton>(result, "btnReport"), Qt::LeftButton);
        } else if (onReport) {
            onReport(dialog);
        }
    };
}

TRepairMainFormHooks RecordingHooks(Ulvane::EngineEntry engine)
{
    TRepairMainFormHooks hooks;
    hooks.engine = engine;
    hooks.execModal = [](QDialog &dialog) { return Modals().Run(dialog); };
    hooks.openUrl = [](const QUrl &url) {
        Modals().openedUrls.append(url);
        return true;
    };
    return hooks;
}

QStringList Arguments(const QStringList &parameters)
{
    return QStringList{QCoreApplication::applicationFilePath()} + parameters;
}

void StartAfresh(const IsolatedEnvironment &environment, const QString &workFolder)
{
    Dialogs::ResetForTest();
    // Assigning a new recorder clears the shown dialogs, the opened URLs and any handler left by
    // an earlier case.
    Modals() = ModalRecorder{};
    if (!workFolder.isEmpty()) {
        QDir(workFolder).removeRecursively();
        QDir().mkpath(workFolder);
    }
    QDir(environment.ConfigHome()).removeRecursively();
    QDir().mkpath(environment.ConfigHome());
}

void VerifyNoUnexpectedBoxes()
{
    for (const Dialogs::Asked &asked : Dialogs::TakeAsked())
        QVERIFY2(asked.expected, qPrintable(QStringLiteral("unexpected box: ") + asked.text));
}

void ClickCheckBox(QCheckBox *box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    // The click lands on the centre of the style's check indicator, not on the centre of the whole
    // box.
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

void SetChecked(QCheckBox *box, bool checked)
{
    if (box->isChecked() != checked)
        ClickCheckBox(box);
    QCOMPARE(box->isChecked(), checked);
}

void TypeInto(QWidget *edit, const QString &text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_End);
    // A spin box or other compound widget keeps its text in a child line edit. If no line edit is
    // found, nothing is erased.
    const QLineEdit *line = qobject_cast<QLineEdit *>(edit) ? qobject_cast<QLineEdit *>(edit)
                                                            : edit->findChild<QLineEdit *>();
    // One Backspace per character, pressed from the end, clears the old text through key events
    // the way a user would.
    for (qsizetype left = line != nullptr ? line->text().size() : 0; left > 0; --left)
        QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

void ClickTab(QTabWidget *pages, int index)
{
    QTabBar *bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QCOMPARE(pages->currentIndex(), index);
}

void StartRepair(TRepairMainForm &window, const QString &source)
{
    ClickTab(window.pcMain, 0);
    TypeInto(window.txtSrcFile, source);
    QVERIFY(window.btnRepair->isEnabled());
    QTest::mouseClick(window.btnRepair, Qt::LeftButton);
}

void StartBatch(TRepairMainForm &window)
{
    ClickTab(window.pcMain, 1);
    QTest::mouseClick(window.btnRepairFiles, Qt::LeftButton);
}

void AddFilesThroughDialog(TRepairMainForm &window, const QStringList &files, int filterIndex)
{
    ClickTab(window.pcMain, 1);
    Dialogs::QueueFiles(files, filterIndex);
    QTest::mouseClick(window.btnAddFiles, Qt::LeftButton);
    const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
    // The button must have asked for exactly one open-file dialog.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).kind, Dialogs::Asked::OpenFile);
}

void StopNow(TRepairMainForm &window, StopBy how)
{
    switch (how) {
    case StopBy::StopButton:
        QTest::mouseClick(window.btnRepair, Qt::LeftButton);
        break;
    case StopBy::BatchButton:
        ClickTab(window.pcMain, 1);
        QTest::mouseClick(window.btnRepairFiles, Qt::LeftButton);
        break;
    case StopBy::Closing:
        window.close();
        QVERIFY(window.isVisible()); // not before the engine returned
        break;
    }
}

void StopWhenMessagesRun(TRepairMainForm &window, StopBy how)
{
    TRepairMainForm *form = &window;
    // A zero-delay timer fires on the next pass of the event loop, so the stop happens while the
    // repair is running its messages, not at once.
    QTimer::singleShot(0, form, [form, how] { StopNow(*form, how); });
}

QStringList EngineLines(const QStringList &log)
{
    // For example, 13 log lines leave the engine's lines at indices 5 and 6. Fewer than 11 lines
    // give an empty list.
    constexpr qsizetype head = 5; // start, separator, file, target, separator
    constexpr qsizetype tail = 6; // separator, time, separator, completes, separator, outcome
    if (log.size() < head + tail)
        return {};
    return log.mid(head, log.size() - head - tail);
}

} // namespace guitest
