// TMainForm, the launcher's window: the banner, and the page control pcMain with the pages
// "&Repair Tools" (one big button per repair program and one for the help) and "&About".
//
// A button starts its program from the launcher's own folder ("HVN/HVN", "MRV/MRV" beside the
// launcher's file), whatever the current folder is. The program is started directly, never
// through a shell, and detached: the launcher neither waits for it nor watches it, and a
// second press starts a second instance. A program that cannot be started gives
// "Cannot run file '%s', please make sure it is installed on your computer!" in a box
// captioned "Error" with the file part of its path, and the launcher stays open. That holds
// for a program the system cannot execute (missing, not executable, no program) and for one
// the system cannot start: its engine library is missing or unreadable, so the dynamic loader
// ends it at once with status 127 (launcher/platform/DetachedStart.h); that box comes a
// moment after the press, through the event loop. The box gives the reason on a second line:
// the system's text after the program's path when it could not be executed, the loader's line
// (what the program wrote last on its standard error) when it ended at once.
//
// The window has a fixed size (a dialog border) and no settings.
#pragma once

#include "frontend_common/FormControls.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

class QFrame;
class QLabel;
class QUrl;
class QPushButton;
class QTabWidget;

class TMainForm : public QWidget {
    Q_OBJECT
public:
    // launcherFile: the launcher's own file, whose folder holds the programs, whose version the
    // caption shows and whose name with ".hlp" is the help file; "" for the running program.
    explicit TMainForm(QWidget *parent = nullptr, const QString &launcherFile = QString());

    // Starts the program at relPath below the launcher's folder; false (after the error box)
    // when it could not be executed. A process that then ends at once with the loader's
    // failure gets the box later.
    bool RunApp(const QString &relPath);

    QString ProgramFolder() const { return m_programFolder; }
    QString HelpFile() const { return m_helpFile; }
    // The process id of the last program executed, 0 before the first (for tests).
    qint64 LastStartedProcess() const { return m_lastStartedProcess; }
    // Replaces the desktop's opening of the About page's links (tests, a window without a desktop).
    void SetOpenUrlHook(std::function<bool(const QUrl &)> openUrl) { m_openUrl = std::move(openUrl); }

public slots:
    void btnMiravelClick();
    void btnHalvernClick();
    void btnHelpClick();
    void labEmailClick();
    void labHomepageClick();

private:
    void BuildBanner();
    void BuildRepairPage();
    void BuildAboutPage();
    void FormCreate(const QString &launcherFile);

    QString m_programFolder;   // with a trailing '/'
    QString m_helpFile;
    qint64 m_lastStartedProcess = 0;

    QFrame *Panel1 = nullptr;
    QLabel *Image1 = nullptr;
    QTabWidget *pcMain = nullptr;
    QWidget *tsRepair = nullptr;
    QWidget *tsAbout = nullptr;
    QPushButton *btnMiravel = nullptr;
    QPushButton *btnHalvern = nullptr;
    QPushButton *btnHelp = nullptr;
    // The labels of "&About", named imgIcon, labTitle, labVersionCaption, labVersion, labMaker,
    // labHomepageCaption, labHomepage, labEmailCaption and labEmail.
    FormControls::AboutPageLabels m_about;
    std::function<bool(const QUrl &)> m_openUrl; // empty: QDesktopServices::openUrl
};
