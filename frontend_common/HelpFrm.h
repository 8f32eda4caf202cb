// The help window of the suite's programs: a text browser that shows a program's help file
// (the program's path with ".hlp", an HTML text) at its top. Links to other files of the help
// open inside the window; web and mail links go to the desktop. A missing or unreadable file
// gives the box "Cannot open help file %s" (caption "Error") and no window.
#pragma once

#include <QDialog>
#include <QString>

class QTextBrowser;

class THelpForm : public QDialog {
    Q_OBJECT
public:
    THelpForm(QWidget *owner, const QString &helpFile);
    QTextBrowser *Browser() const { return m_browser; }

private:
    QTextBrowser *m_browser = nullptr;
};

namespace HelpFiles {
// The box of a help file that cannot be read; "%s" is the file.
inline const QString SCannotOpenHelpFile = QStringLiteral("Cannot open help file %s");
// The help file of the running program: its path with the extension changed to ".hlp".
QString ProgramHelpFile();
// Opens the help window on the file (non-modal, deleted on close), or shows the error box.
// Returns the window, or nullptr when the file could not be read.
THelpForm *ShowHelp(QWidget *owner, const QString &helpFile);
} // namespace HelpFiles
