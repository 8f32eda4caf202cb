#include "GuiTestSupport.h"

#include "frontend_common/platform/Dialogs.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdlib>

namespace {

// The offscreen platform's screen is 800 x 600 unless a configuration file says otherwise. The
// tests run on a screen the size of a common desktop (offscreen-screen.json: 1280 x 1024), so a
// window that sizes itself to the screen looks as it does there. This runs before main(), before
// the application reads the variable; another platform than the bare "offscreen" is left alone.
const bool kDesktopSizedScreen = [] {
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SUITE_SOURCE_DIR "/tests/gui_support/offscreen-screen.json");
    return true;
}();

} // namespace

namespace guitest {

namespace {

void PollForModal(const char *className, const std::function<void(QWidget *)> &act, QDeadlineTimer deadline)
{
    QTimer::singleShot(10, [className, act, deadline] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->inherits(className)) {
            QPointer<QWidget> shown(modal);
            act(modal);
            // act answers the window; one still shown a while later would hang the test.
            QTimer::singleShot(std::chrono::seconds(5), [shown] {
                if (shown && shown->isVisible())
                    shown->close();
            });
            return;
        }
        if (!deadline.hasExpired())
            PollForModal(className, act, deadline);
        else if (modal)
            modal->close();
    });
}

} // namespace

void WhenModalShown(const char *className, std::function<void(QWidget *)> act)
{
    using namespace std::chrono_literals;
    PollForModal(className, act, QDeadlineTimer(1min));
}

void SaveShot(QWidget *window, const QString &formClass, const QString &what)
{
    const QString dir = QStringLiteral(SUITE_GUI_SHOTS_DIR);
    QDir().mkpath(dir);
    window->grab().save(dir + QLatin1Char('/') + formClass + QLatin1Char('-') + what + QStringLiteral(".png"));
}

QString CorpusDir()
{
    QDir dir(QStringLiteral(SUITE_SOURCE_DIR));
    if (dir.cdUp() && dir.cd(QStringLiteral("shared/corpus")))
        return dir.absolutePath();
    if (const char *env = std::getenv("SUITE_CORPUS_DIR"); env && QDir(QString::fromLocal8Bit(env)).exists())
        return QString::fromLocal8Bit(env);
    return {};
}

QStringList CorpusFiles(const QString &subfolder, const QString &pattern)
{
    const QString corpus = CorpusDir();
    if (corpus.isEmpty())
        return {};
    QStringList files;
    QDirIterator it(corpus + QLatin1Char('/') + subfolder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

QString OutputDir() { return QStringLiteral(SUITE_OUTPUT_DIR); }

IsolatedEnvironment::IsolatedEnvironment()
{
    QDir().mkpath(ConfigHome());
    QDir().mkpath(TempDir());
    ::setenv("XDG_CONFIG_HOME", ConfigHome().toLocal8Bit().constData(), 1);
    ::setenv("TMPDIR", TempDir().toLocal8Bit().constData(), 1);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Dialogs::SetTestMode(true);
}

QStringList IsolatedEnvironment::LeftInTempDir() const
{
    QStringList left;
    QDirIterator it(TempDir(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        left << QDir(TempDir()).relativeFilePath(it.next());
    return left;
}

} // namespace guitest
