// Driving the main window of either repair program (TRepairMainForm: HVN's and MRV's TMainForm)
// as a user drives it: the hooks a test window runs with, the recorder of its modal windows
// (the result window, the report, the search window), a fresh start per test, the controls
// clicked and typed into, whole runs started, stopped and read back.
#pragma once

#include "frontend_common/RepairMainForm.h"
#include "frontend_common/Ulvane.h"
#include "GuiTestSupport.h"
#include "ShownTexts.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QCheckBox;
class QDialog;
class QObject;
class QTabWidget;
class QWidget;
class TMsgForm;

namespace guitest {

// --- Modal windows ---------------------------------------------------------------------------------

// Runs every modal window of the main window without a nested loop: the window is shown, the
// test's handler looks at it and acts, and the window is closed.
struct ModalRecorder {
    QStringList shown;      // object names, in order
    QList<QUrl> openedUrls; // what the desktop was asked to open
    std::function<void(QDialog &)> handler;

    int Run(QDialog &dialog);
};

ModalRecorder &Modals();

// A handler for Modals(): in the result window (TMsgForm) onResult looks first, then the
// report button is pressed; the report window that follows goes to onReport. Either may be
// empty.
std::function<void(QDialog &)> ThroughReport(std::function<void(TMsgForm &)> onResult,
                                             std::function<void(QDialog &)> onReport);

// The hooks of a window under test: the engine given (nullptr keeps the program's own), the
// modal windows run by Modals(), the links recorded in Modals().openedUrls.
TRepairMainFormHooks RecordingHooks(Ulvane::EngineEntry engine);

// The program's arguments as the program would see them.
QStringList Arguments(const QStringList &parameters);

// --- One test after another ----------------------------------------------------------------------

// What a test's init runs: no queued dialog answers, no modal windows or links of an earlier
// test, a fresh user (the configuration folder emptied, so no settings carry over) and, when
// workFolder is given, an empty work folder.
void StartAfresh(const IsolatedEnvironment &environment, const QString &workFolder = QString());

// What a test's cleanup runs: a message box that no test queued an answer for fails it.
void VerifyNoUnexpectedBoxes();

// --- Controls ---------------------------------------------------------------------------------------

template <typename T>
T *Child(QObject *window, const char *name)
{
    T *child = window->findChild<T *>(QString::fromLatin1(name));
    if (child == nullptr)
        qWarning("no control %s", name);
    return child;
}

// Clicks a check box on its indicator, where a user clicks.
void ClickCheckBox(QCheckBox *box);
// Clicks the box when it does not show `checked` yet.
void SetChecked(QCheckBox *box, bool checked);

// Replaces the text of an edit, or of a spin box, as a user does: to the end of the text, erase
// it, type. (Not Ctrl+A: the test keyboard sends it with the text "a", which a digits-only
// field rightly drops.)
void TypeInto(QWidget *edit, const QString &text);

void ClickTab(QTabWidget *pages, int index);

// --- Runs ---------------------------------------------------------------------------------------------

// A single repair: "&Repair" shown, the source typed, the start button pressed. Returns once
// the run is over (the engine runs inside the click).
void StartRepair(TRepairMainForm &window, const QString &source);

// A batch: "&Batch Repair" shown, its start button pressed.
void StartBatch(TRepairMainForm &window);

// "&Add Files" with the files chosen in the open dialog (filter `filterIndex`); the open dialog
// was the only one asked.
void AddFilesThroughDialog(TRepairMainForm &window, const QStringList &files, int filterIndex = 1);

// The ways a user stops a running repair.
enum class StopBy {
    StopButton,  // a second press of the single repair's start button, now "&Stop Repair"
    BatchButton, // the start button of "&Batch Repair"
    Closing,     // closing the window; it stays until the engine has returned
};

// Asks for the stop now, as the user does it (from a fake engine's step: the run sees it at its
// next stop query).
void StopNow(TRepairMainForm &window, StopBy how);
// Asks for the stop once the window runs its pending messages (from a fake engine's step).
void StopWhenMessagesRun(TRepairMainForm &window, StopBy how);

// The part of a single repair's log between the window's opening lines and its closing lines:
// what the engine wrote. Empty when the log is shorter than those lines.
QStringList EngineLines(const QStringList &log);

} // namespace guitest
