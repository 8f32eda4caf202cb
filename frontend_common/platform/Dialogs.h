// Every dialog that blocks goes through here: message boxes, the open and save file dialogs,
// the folder chooser. The real forms are QMessageBox and a non-native QFileDialog.
//
// A test queues the answer before the action that asks (QueueAnswer, QueueFiles, QueueFolder);
// an ask then takes the oldest queued answer of its kind and shows nothing, and every ask is
// recorded (Asked) so the test can check what the user would have seen. With test mode on and
// nothing queued, the ask is recorded as unexpected and answered as if the user pressed
// Escape (the box's escape button, a cancelled file dialog), so no modal window ever hangs a
// test.
//
// File filters are the programs' '|'-separated texts ("DBF files (*.dbf)|*.dbf|All files
// (*.*)|*.*"); ToQtFilter turns them into Qt's ";;" form. Masks match without regard to case.
// A filter index is the 1-based position of the chosen filter.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace Dialogs {

enum class Icon { None, Information, Warning, Error, Question };

// The buttons a box offers, and the answer it gives.
enum class Button { Ok, Yes, No, Cancel, NoToAll, YesToAll };

// Shows a modal box and returns the button pressed; Escape or the close box give the last of
// the buttons that means "no" (Cancel, then No, then Ok).
Button Message(QWidget *parent, const QString &text, const QString &caption, Icon icon,
               const QList<Button> &buttons = {Button::Ok});

// The program's standard boxes, shortcuts of Message.
void Information(QWidget *parent, const QString &text);   // caption "Information"
void Error(QWidget *parent, const QString &text);         // caption "Error", error icon
bool ConfirmYesNo(QWidget *parent, const QString &text);  // "Confirm", warning icon, Yes/No

struct FileRequest {
    QString title;
    QString filter;          // '|'-separated
    int filterIndex = 1;     // 1-based
    QString fileName;        // the name the dialog starts with
    QString defaultSuffix;   // without the dot; empty for none
    bool multiSelect = false; // open dialogs only
    bool overwritePrompt = false; // save dialogs only (asks through Message, Yes/No)
    // Save dialogs: the type-change handler, the default suffix (without the dot, "" for none)
    // for a filter index. When set, the suffix follows the filter the user has chosen, from the
    // starting one on, and defaultSuffix is not used.
    std::function<QString(int filterIndex)> typeChange = {};
};

struct FileResult {
    bool accepted = false;
    QStringList files;       // in the dialog's order; one for a save or a single open
    int filterIndex = 1;     // the filter chosen, 1-based
};

// The open dialog: the file (and its folder) must exist.
FileResult OpenFile(QWidget *parent, const FileRequest &request);
// The save dialog. An extra control (the save-log dialog's check box) is placed below the
// dialog's own controls; a queued answer leaves it as the test set it.
FileResult SaveFile(QWidget *parent, const FileRequest &request, QWidget *extraControl = nullptr);
// The folder chooser, opened at startFolder when that names a folder; "" when cancelled.
QString ChooseFolder(QWidget *parent, const QString &title, const QString &startFolder = QString());

// "DBF files (*.dbf)|*.dbf|All files (*.*)|*.*" -> "DBF files (*.dbf);;All files (*.*)". The
// masks stay those of the descriptions, which is how Qt reads them.
QString ToQtFilter(const QString &filter);

// The filters of a '|'-separated text as (description, mask) pairs, in order; a description
// without a mask after it gets an empty mask. "" gives none.
QList<std::pair<QString, QString>> FilterPairs(const QString &filter);

// --- For tests --------------------------------------------------------------------------

struct Asked {
    enum Kind { MessageBox, OpenFile, SaveFile, Folder } kind;
    QString caption;         // box caption or dialog title
    QString text;            // box text
    Icon icon = Icon::None;
    QList<Button> buttons;
    bool expected = true;    // false: nothing was queued for it
    QPointer<QWidget> parent;    // the window the box or dialog was asked for
    bool parentOnScreen = false; // that window was on the screen (exposed) when it was asked
};

void SetTestMode(bool on);
void QueueAnswer(Button answer);
void QueueFiles(const QStringList &files, int filterIndex = 1); // an empty list cancels
void QueueFolder(const QString &folder);                         // "" cancels
// Every ask since the last call, oldest first; the record is emptied.
QList<Asked> TakeAsked();
// Drops every queued answer and the record.
void ResetForTest();

} // namespace Dialogs
