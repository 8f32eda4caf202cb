/*
 * Checks that a window whose settings save is blocked reports it once, at its close. PutInTheWay
 * puts a file or folder where the store needs the other kind and returns its path.
 * VerifyFailedSaveIsShownAtClose keeps XDG_CONFIG_HOME for the whole check, builds the window,
 * queues the OK answer, closes and then destroys it, and compares the one box asked with the
 * expected text.
 */
#include "SettingsSaveFailure.h"

#include "frontend_common/platform/Dialogs.h"
#include "frontend_common/platform/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

namespace guitest {

namespace {

// The path blocker stands at, made; "" when it could not be made.
QString PutInTheWay(SettingsStoreBlocker blocker, const QString &section, const QTemporaryDir &scratch)
{
    QString path;
    switch (blocker) {
    case SettingsStoreBlocker::ConfigFolderIsAFile:
        path = scratch.filePath(QStringLiteral("config-file"));
        // The scratch path becomes the configuration home and is made a plain file further down,
        // so the store finds a file where its root folder should be.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path));
        break;
    case SettingsStoreBlocker::ProgramKeyIsAFile:
        // The key's backslashes become folder separators; only the parent is made, so the key's
        // last part can be written as a file below.
        path = RegistryIniFile::ConfigRoot() + QLatin1Char('/')
               + QString(ProgramSettingsKey()).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!QDir().mkpath(QFileInfo(path).path()))
            return {};
        break;
    case SettingsStoreBlocker::SectionIsAFolder:
        path = RegistryIniFile(ProgramSettingsKey()).KeyFolder() + QLatin1Char('/') + section;
        // Returns here because this case needs a folder, not the file written below.
        return QDir().mkpath(path) ? path : QString();
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("not a folder\n") < 0)
        return {};
    return path;
}

} // namespace

void VerifyFailedSaveIsShownAtClose(SettingsStoreBlocker blocker, const QString &section,
                                    const std::function<std::unique_ptr<QWidget>()> &newWindow)
{
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    // Gives the variable its saved value back on every exit, including the early return of a
    // failed QVERIFY.
    const auto restoreConfig = qScopeGuard([&savedConfig] { qputenv("XDG_CONFIG_HOME", savedConfig); });
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString blockerPath = PutInTheWay(blocker, section, scratch);
    QVERIFY(!blockerPath.isEmpty());

    // The settings file the box names, and the system's reason the store meets there.
    const QString sectionFile = RegistryIniFile(ProgramSettingsKey()).KeyFolder() + QLatin1Char('/') + section;
    // A folder where a file is expected gives "Is a directory"; a file used as a folder along the
    // path gives "Not a directory".
    const QString reason = blocker == SettingsStoreBlocker::SectionIsAFolder ? QStringLiteral("Is a directory")
                                                                             : QStringLiteral("Not a directory");

    std::unique_ptr<QWidget> window = newWindow();
    QVERIFY(Dialogs::TakeAsked().isEmpty()); // a start with the defaults says nothing
    // Queued before the close, since the box is asked during it.
    Dialogs::QueueAnswer(Dialogs::Button::Ok);
    QVERIFY(window->close());
    const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
    window.reset(); // the save ran once, at the close
    QVERIFY(Dialogs::TakeAsked().isEmpty());

    QCOMPARE(asked.size(), 1);
    QVERIFY(asked[0].expected);
    QCOMPARE(asked[0].kind, Dialogs::Asked::MessageBox);
    QCOMPARE(asked[0].caption, QStringLiteral("Error"));
    QCOMPARE(asked[0].icon, Dialogs::Icon::Error);
    // Example: key K and section S give "Failed to create key K\S", a line break, then "<section
    // file>: Not a directory".
    QCOMPARE(asked[0].text, QStringLiteral("Failed to create key ") + ProgramSettingsKey() + QLatin1Char('\\') + section +
                                QLatin1Char('\n') + sectionFile + QStringLiteral(": ") + reason);
    const QFileInfo left(blockerPath);
    if (blocker == SettingsStoreBlocker::SectionIsAFolder)
        QVERIFY(left.isDir());
    else
        QVERIFY(left.isFile());
}

} // namespace guitest
