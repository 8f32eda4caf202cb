#include "GuiTestSupport.h"

#include "Dialogs.h"

#include <QDir>
#include <QDirIterator>
#include <QLocale>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>

namespace guitest {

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
