// Helpers of the GUI and front-end tests (Qt Test, offscreen).
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class QWidget;

namespace guitest {

// Saves QWidget::grab() of a shown window as gui-shots/<formClass>-<what>.png of the build tree:
// the picture of every window a test shows, to be looked at without running the test.
void SaveShot(QWidget *window, const QString &formClass, const QString &what);

// The folder of the real test files (../shared/corpus beside the repository), or "" when
// absent: tests that need it QSKIP.
QString CorpusDir();

// The files of the corpus' subfolder (for example "dbf", "mdb") and its subfolders whose names
// match pattern (for example "*.dbf"), sorted, as absolute paths; empty without the corpus.
QStringList CorpusFiles(const QString &subfolder, const QString &pattern);

// Runs act on the application's modal window once it is a `className` (a real dialog, shown by
// the code under test). It looks every 10 ms for up to a minute: the first real file dialog of a
// process can take seconds to appear on a loaded machine. If none came by then, it closes
// whatever modal window is left, and it closes the window act was given if act left it shown,
// so a failing test cannot hang.
void WhenModalShown(const char *className, std::function<void(QWidget *)> act);

template <class Window>
void WhenModalShown(std::function<void(Window *)> act)
{
    WhenModalShown(Window::staticMetaObject.className(),
                   [act](QWidget *window) { act(static_cast<Window *>(window)); });
}

// The build's output folder (build/out): the programs and their libraries.
QString OutputDir();

// A private configuration and temporary folder for one test program: sets XDG_CONFIG_HOME and
// TMPDIR to folders of its own, turns the dialog wrapper's test mode on and pins the locale
// (QLocale::setDefault(en_US)); restores nothing (each test program is its own process).
class IsolatedEnvironment {
public:
    IsolatedEnvironment();
    QString ConfigHome() const { return m_root.path() + QStringLiteral("/config"); }
    QString TempDir() const { return m_root.path() + QStringLiteral("/tmp"); }
    // Files of the temporary folder left behind (names relative to it), for the
    // "nothing left in $TMPDIR" checks.
    QStringList LeftInTempDir() const;

private:
    QTemporaryDir m_root;
};

} // namespace guitest
