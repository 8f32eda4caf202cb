// The installed suite: `cmake --install` of this build tree into an empty prefix whose name
// holds blanks, '$', '%' and quotes lays out exactly the build tree's shape plus the desktop
// entry, the icons and the uninstaller; the installed programs are bound with RUNPATH $ORIGIN
// and find their engines in the tree alone; the launcher of the tree starts both installed
// programs. Every install runs with a home of its own: the README's install into a prefix
// inside the home also puts the entry (which validates) and the icons where XDG_DATA_HOME
// points and links Sondrake, HVN and MRV into ~/.local/bin, so a shell starts them by name;
// its uninstaller takes all of it away again; a prefix outside the home, or a DESTDIR install,
// writes nothing into the home.
#include "frontend_common/platform/Dialogs.h"
#include "GuiTestSupport.h"
#include "launcher/MainFrm.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <utility>

#include <signal.h>

namespace {

// Every file the install lays out, relative to the prefix, and whether it is a program.
struct InstalledFile {
    const char *path;
    bool program;
};
constexpr InstalledFile kInstalledFiles[] = {
    {"Sondrake", true},
    {"Sondrake.hlp", false},
    {"HVN/HVN", true},
    {"HVN/libHVN.so", false},
    {"HVN/HVN.hlp", false},
    {"HVN/hvn-report", true},
    {"MRV/MRV", true},
    {"MRV/libMRV.so", false},
    {"MRV/MRV.hlp", false},
    {"MRV/mrv-report", true},
    {"share/applications/sondrake.desktop", false},
    {"share/icons/hicolor/48x48/apps/sondrake.png", false},
    {"share/icons/hicolor/128x128/apps/sondrake.png", false},
    {"uninstall.sh", true},
};

// What a user's own install adds outside its prefix: below the data folder, and below the home.
const char *const kDataFiles[] = {
    "applications/sondrake.desktop",
    "icons/hicolor/48x48/apps/sondrake.png",
    "icons/hicolor/128x128/apps/sondrake.png",
};
// The links of ~/.local/bin and the program each names, relative to the prefix.
const std::pair<const char *, const char *> kLinks[] = {
    {"Sondrake", "Sondrake"}, {"HVN", "HVN/HVN"}, {"MRV", "MRV/MRV"}};

struct RunResult {
    int exitCode = -1;
    QString output;
};

RunResult Run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
              const QString &folder)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(300'000))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

// The environment of a user's desktop: no library path that could find the engines for them.
QProcessEnvironment PlainEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LD_LIBRARY_PATH"));
    environment.remove(QStringLiteral("LD_PRELOAD"));
    return environment;
}

// The environment of a user whose home is home; XDG_DATA_HOME as given ("" leaves it unset).
QProcessEnvironment UserEnvironment(const QString &home, const QString &dataHome = QString())
{
    QProcessEnvironment environment = PlainEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    if (!dataHome.isEmpty())
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    return environment;
}

// `cmake --install` of this build tree into prefix.
RunResult Install(const QString &prefix, const QProcessEnvironment &environment, const QString &folder)
{
    return Run(QStringLiteral(SUITE_CMAKE_COMMAND),
               {QStringLiteral("--install"), QStringLiteral(SUITE_BUILD_DIR), QStringLiteral("--prefix"), prefix},
               environment, folder);
}

// Every file and link below a folder (not the folders), relative to it.
QSet<QString> FilesBelow(const QString &folder)
{
    QSet<QString> found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    return found;
}

QByteArray Contents(const QString &file)
{
    QFile read(file);
    return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
}

// The Exec key of a desktop entry as the desktop reads it: the key's string escapes, then one
// quoted argument whose '\', '"', '`' and '$' carry a backslash, then "%%" as '%'.
QString ExecArgument(const QString &value)
{
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == QLatin1Char('n') ? QStringLiteral("\n") : next == QLatin1Char('s') ? QStringLiteral(" ") : QString(next);
        } else {
            unescaped += value[i];
        }
    }
    if (unescaped.size() < 2 || !unescaped.startsWith(QLatin1Char('"')) || !unescaped.endsWith(QLatin1Char('"')))
        return QStringLiteral("<not one quoted argument: %1>").arg(unescaped);
    const QString inner = unescaped.mid(1, unescaped.size() - 2);
    QString argument;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        if (c == QLatin1Char('\\') && i + 1 < inner.size() && QStringLiteral("\"`$\\").contains(inner[i + 1])) {
            argument += inner[++i];
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')) {
            return QStringLiteral("<unescaped %1 in %2>").arg(c).arg(inner);
        } else if (c == QLatin1Char('%')) {
            if (i + 1 >= inner.size() || inner[i + 1] != QLatin1Char('%'))
                return QStringLiteral("<field code in %1>").arg(inner);
            argument += inner[++i];
        } else {
            argument += c;
        }
    }
    return argument;
}

bool IsRunning(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "<pid> (<name>) <state> ...": a zombie has ended.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() && line[close + 2] != 'Z';
}

bool MapsFile(qint64 pid, const QString &file)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && QString::fromLocal8Bit(maps.readAll()).contains(file);
}

} // namespace

class InstallTest : public QObject {
    Q_OBJECT

    guitest::IsolatedEnvironment m_env;
    QTemporaryDir m_root;
    QTemporaryDir m_elsewhere;
    QTemporaryDir m_home; // the home of every install, empty but for what they write
    QString m_prefix;

    // A process that shows a window runs until the test ends it: true when it was running
    // with file mapped (a library it loaded) before that.
    static bool RanWithMapped(QProcess &process, const QString &file)
    {
        const qint64 pid = process.processId();
        if (pid <= 0)
            return false;
        static_cast<void>(QTest::qWaitFor([&] { return MapsFile(pid, file) || !IsRunning(pid); }, 20'000));
        const bool ran = IsRunning(pid) && MapsFile(pid, file);
        process.terminate();
        if (!process.waitForFinished(20'000))
            process.kill();
        return ran;
    }

private slots:
    void initTestCase()
    {
        m_prefix = m_root.filePath(QStringLiteral("suite prefix $HOME %f \"q\" 'a'"));
        const RunResult install = Install(m_prefix, UserEnvironment(m_home.path()), m_elsewhere.path());
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));
        QVERIFY(QDir::setCurrent(m_elsewhere.path()));
    }
    void init() { Dialogs::ResetForTest(); }
    void cleanup() { QCOMPARE(Dialogs::TakeAsked().size(), 0); }

    void everyFileInPlace_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("program");
        for (const InstalledFile &file : kInstalledFiles)
            QTest::newRow(file.path) << QString::fromLatin1(file.path) << file.program;
    }
    void everyFileInPlace()
    {
        QFETCH(QString, relative);
        QFETCH(bool, program);
        const QFileInfo installed(m_prefix + QLatin1Char('/') + relative);
        QVERIFY2(installed.isFile(), qPrintable(installed.filePath()));
        QVERIFY(installed.size() > 0);
        QVERIFY(installed.isReadable());
        // Libraries may or may not carry the execute bit (Debian installs them without).
        if (!relative.endsWith(QStringLiteral(".so")))
            QCOMPARE(installed.isExecutable(), program);
        // Programs and help texts are those of the build tree.
        const QFileInfo built(guitest::OutputDir() + QLatin1Char('/') + relative);
        if (built.exists())
            QCOMPARE(installed.size(), built.size());
    }

    // Nothing else: no bin/ or lib/ folders, no stray files.
    void nothingElseInstalled()
    {
        QSet<QString> expected;
        for (const InstalledFile &file : kInstalledFiles)
            expected << QString::fromLatin1(file.path);
        QSet<QString> found;
        QDirIterator it(m_prefix, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(m_prefix).relativeFilePath(it.next());
        QCOMPARE(found, expected);
    }

    // A prefix outside the home: the entry stays in the tree, and nothing is written into the home.
    void aPrefixOutsideTheHomeWritesNothingThere()
    {
        QCOMPARE(QDir(m_home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // The README's install, into a prefix inside the home: the tree, and the entry, its icons
    // and the links where the desktop and the shell look; the uninstaller takes all of it away
    // and leaves what is not the suite's. XDG_DATA_HOME counts when it is an absolute path.
    void userInstallIntoTheHome_data()
    {
        QTest::addColumn<QString>("dataHome");    // XDG_DATA_HOME; "<home>" stands for the home
        QTest::addColumn<QString>("dataFolder");  // where the entry goes, below the home
        QTest::addColumn<bool>("foreignProgram"); // ~/.local/bin/HVN is another program already
        QTest::newRow("XDG_DATA_HOME unset") << QString() << ".local/share" << false;
        QTest::newRow("XDG_DATA_HOME set") << "<home>/my data" << "my data" << false;
        QTest::newRow("XDG_DATA_HOME relative, so not counted") << "relative/data" << ".local/share" << false;
        QTest::newRow("another program named HVN in ~/.local/bin") << QString() << ".local/share" << true;
    }
    void userInstallIntoTheHome()
    {
        QFETCH(QString, dataHome);
        QFETCH(QString, dataFolder);
        QFETCH(bool, foreignProgram);
        QTemporaryDir homeDir;
        const QString home = homeDir.filePath(QStringLiteral("user's home"));
        QVERIFY(QDir().mkpath(home));
        dataHome.replace(QStringLiteral("<home>"), home);
        const QString data = home + QLatin1Char('/') + dataFolder;
        const QString bin = home + QStringLiteral("/.local/bin");
        const QString prefix = home + QStringLiteral("/.local/opt/recovery-suite");
        const QByteArray foreign("#!/bin/sh\necho another HVN\n");
        if (foreignProgram) {
            QVERIFY(QDir().mkpath(bin));
            QFile other(bin + QStringLiteral("/HVN"));
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write(foreign);
        }

        const QProcessEnvironment user = UserEnvironment(home, dataHome);
        const RunResult install = Install(prefix, user, m_elsewhere.path());
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));
        // Everything written outside the prefix is named in the install's output.
        for (const char *file : kDataFiles)
            QVERIFY2(install.output.contains(QStringLiteral("Installing: ") + data + QLatin1Char('/') + QLatin1String(file)),
                     qPrintable(install.output));

        // The entry and its icons, below the data folder: the tree's own.
        for (const char *file : kDataFiles) {
            const QString placed = data + QLatin1Char('/') + QLatin1String(file);
            QVERIFY2(QFileInfo(placed).isFile(), qPrintable(placed));
            QCOMPARE(Contents(placed), Contents(prefix + QStringLiteral("/share/") + QLatin1String(file)));
        }
        const QStringList entry = QString::fromUtf8(Contents(data + QStringLiteral("/applications/sondrake.desktop")))
                                      .split(QLatin1Char('\n'))
                                      .filter(QRegularExpression(QStringLiteral("^Exec=")));
        QCOMPARE(entry.size(), 1);
        QCOMPARE(ExecArgument(entry[0].mid(5)), prefix + QStringLiteral("/Sondrake"));

        // The links, and the programs started by name from a shell with ~/.local/bin on its path.
        QProcessEnvironment shell = user;
        shell.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/bin:/bin"));
        for (const auto &[name, program] : kLinks) {
            const QFileInfo link(bin + QLatin1Char('/') + QLatin1String(name));
            if (foreignProgram && QLatin1String(name) == QLatin1String("HVN")) {
                QVERIFY(!link.isSymLink());
                QCOMPARE(Contents(link.filePath()), foreign);
                QVERIFY2(install.output.contains(QStringLiteral("is no link of this suite")), qPrintable(install.output));
                continue;
            }
            QVERIFY2(link.isSymLink(), qPrintable(link.filePath()));
            QCOMPARE(link.symLinkTarget(), prefix + QLatin1Char('/') + QLatin1String(program));
            QProcess started;
            started.setProcessEnvironment(shell);
            started.setWorkingDirectory(m_elsewhere.path());
            started.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            started.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec %1").arg(QLatin1String(name))});
            QVERIFY(started.waitForStarted());
            // A program that found its engine and its Qt in the tree, from its link.
            const QString engine = QLatin1String(name) == QLatin1String("Sondrake")
                                       ? QStringLiteral("libQt6Widgets")
                                       : prefix + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("/lib") +
                                             QLatin1String(name) + QStringLiteral(".so");
            QVERIFY2(RanWithMapped(started, engine), name);
        }

        // The uninstaller: the prefix, the entry, the icons and the links go; the folders of the
        // home (the user's) and another program's file stay.
        const RunResult removal = Run(prefix + QStringLiteral("/uninstall.sh"), {}, user, m_elsewhere.path());
        QVERIFY2(removal.exitCode == 0, qPrintable(removal.output));
        QVERIFY2(!QFileInfo::exists(prefix), qPrintable(removal.output));
        const QSet<QString> left = FilesBelow(home);
        QCOMPARE(left, foreignProgram ? QSet<QString>{QStringLiteral(".local/bin/HVN")} : QSet<QString>());
    }

    // A packaging install (DESTDIR): the tree under DESTDIR, its entry naming the final
    // launcher, and nothing in the home, also for a prefix inside it.
    void packagingInstallLeavesTheHomeAlone()
    {
        QTemporaryDir homeDir;
        QTemporaryDir stage;
        const QString prefix = homeDir.path() + QStringLiteral("/.local/opt/recovery-suite");
        QProcessEnvironment environment = UserEnvironment(homeDir.path());
        environment.insert(QStringLiteral("DESTDIR"), stage.path());
        const RunResult install = Install(prefix, environment, m_elsewhere.path());
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));
        QCOMPARE(FilesBelow(homeDir.path()), QSet<QString>());
        QSet<QString> expected;
        for (const InstalledFile &file : kInstalledFiles)
            expected << prefix.mid(1) + QLatin1Char('/') + QLatin1String(file.path);
        QCOMPARE(FilesBelow(stage.path()), expected);
        const QStringList exec = QString::fromUtf8(Contents(stage.path() + prefix + QStringLiteral("/share/applications/sondrake.desktop")))
                                     .split(QLatin1Char('\n'))
                                     .filter(QRegularExpression(QStringLiteral("^Exec=")));
        QCOMPARE(exec.size(), 1);
        QCOMPARE(ExecArgument(exec[0].mid(5)), prefix + QStringLiteral("/Sondrake"));
    }

    // The desktop entry validates clean (desktop-file-utils), in the tree and in the home.
    void desktopEntryValidates()
    {
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty())
            QSKIP("desktop-file-validate (desktop-file-utils) is not installed");
        QTemporaryDir homeDir;
        const QString prefix = homeDir.path() + QStringLiteral("/.local/opt/recovery-suite");
        const QString data = homeDir.path() + QStringLiteral("/data");
        const RunResult install = Install(prefix, UserEnvironment(homeDir.path(), data), m_elsewhere.path());
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));
        for (const QString &entry : {m_prefix + QStringLiteral("/share/applications/sondrake.desktop"),
                                     data + QStringLiteral("/applications/sondrake.desktop")}) {
            const RunResult validation = Run(validator, {entry}, PlainEnvironment(), m_elsewhere.path());
            QCOMPARE(validation.exitCode, 0);
            QCOMPARE(validation.output, QString()); // not even a hint
        }
    }

    void programsBoundNowWithOriginRunpath_data()
    {
        QTest::addColumn<QString>("relative");
        for (const char *program : {"Sondrake", "HVN/HVN", "MRV/MRV", "HVN/hvn-report", "MRV/mrv-report"})
            QTest::newRow(program) << QString::fromLatin1(program);
    }
    void programsBoundNowWithOriginRunpath()
    {
        QFETCH(QString, relative);
        const RunResult readelf = Run(QStringLiteral("readelf"), {QStringLiteral("-d"), m_prefix + QLatin1Char('/') + relative},
                                      PlainEnvironment(), m_elsewhere.path());
        QCOMPARE(readelf.exitCode, 0);
        const QRegularExpression bindNow(QStringLiteral("\\(FLAGS\\)\\s+.*\\bBIND_NOW\\b|\\(FLAGS_1\\)\\s+Flags:.*\\bNOW\\b"));
        QVERIFY2(bindNow.match(readelf.output).hasMatch(), qPrintable(readelf.output));
        const QRegularExpression origin(QStringLiteral("\\((RUNPATH|RPATH)\\)\\s+Library r(un)?path: \\[\\$ORIGIN\\]"));
        QVERIFY2(origin.match(readelf.output).hasMatch(), qPrintable(readelf.output));
    }

    // The loader, asked to resolve a program without running it, takes its engine from the
    // tree and finds every library and symbol (immediate binding, as at a real start).
    void programsFindTheirEngineInTheTree_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("engine");
        QTest::newRow("HVN") << "HVN/HVN" << "HVN/libHVN.so";
        QTest::newRow("MRV") << "MRV/MRV" << "MRV/libMRV.so";
        QTest::newRow("hvn-report") << "HVN/hvn-report" << "HVN/libHVN.so";
        QTest::newRow("mrv-report") << "MRV/mrv-report" << "MRV/libMRV.so";
    }
    void programsFindTheirEngineInTheTree()
    {
        QFETCH(QString, relative);
        QFETCH(QString, engine);
        QProcessEnvironment environment = PlainEnvironment();
        environment.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
        environment.insert(QStringLiteral("LD_BIND_NOW"), QStringLiteral("1"));
        environment.insert(QStringLiteral("LD_WARN"), QStringLiteral("1"));
        const RunResult trace = Run(m_prefix + QLatin1Char('/') + relative, {}, environment, m_elsewhere.path());
        QVERIFY2(trace.exitCode == 0, qPrintable(trace.output));
        const QString engineFile = QFileInfo(engine).fileName();
        QVERIFY2(trace.output.contains(engineFile + QStringLiteral(" => ") + m_prefix + QLatin1Char('/') + engine),
                 qPrintable(trace.output));
        QVERIFY2(!trace.output.contains(QStringLiteral("not found")), qPrintable(trace.output));
        QVERIFY2(!trace.output.contains(QStringLiteral("undefined symbol")), qPrintable(trace.output));
    }

    void desktopEntryNamesTheInstalledLauncher()
    {
        QFile file(m_prefix + QStringLiteral("/share/applications/sondrake.desktop"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("[Desktop Entry]"));
        QVERIFY(lines.contains(QStringLiteral("Type=Application")));
        QVERIFY(lines.contains(QStringLiteral("Name=Sondrake")));
        QVERIFY(lines.contains(QStringLiteral("Icon=sondrake")));
        const QStringList exec = lines.filter(QRegularExpression(QStringLiteral("^Exec=")));
        QCOMPARE(exec.size(), 1);
        QCOMPARE(ExecArgument(exec[0].mid(5)), m_prefix + QStringLiteral("/Sondrake"));
    }

    // The installed launcher itself starts from the tree, from another folder, and runs its
    // window until the test ends it.
    void installedLauncherRuns()
    {
        QProcess launcher;
        launcher.setProgram(m_prefix + QStringLiteral("/Sondrake"));
        launcher.setProcessEnvironment(PlainEnvironment());
        launcher.setWorkingDirectory(m_elsewhere.path());
        qint64 pid = 0;
        QVERIFY(launcher.startDetached(&pid));
        QTRY_VERIFY_WITH_TIMEOUT(MapsFile(pid, QStringLiteral("libQt6Widgets")) || !IsRunning(pid), 20'000);
        const bool running = IsRunning(pid);
        if (running)
            ::kill(static_cast<pid_t>(pid), SIGTERM);
        QVERIFY2(running, "the launcher ended at once");
        QTRY_VERIFY_WITH_TIMEOUT(!IsRunning(pid), 20'000);
    }

    // The installed launcher's window starts the installed programs: each one runs, with its
    // engine mapped from the tree, until the test ends it.
    void installedLauncherStartsBothPrograms_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("engine");
        QTest::newRow("Halvern") << "btnHalvern" << "HVN/HVN" << "HVN/libHVN.so";
        QTest::newRow("Miravel") << "btnMiravel" << "MRV/MRV" << "MRV/libMRV.so";
    }
    void installedLauncherStartsBothPrograms()
    {
        QFETCH(QString, button);
        QFETCH(QString, program);
        QFETCH(QString, engine);
        TMainForm form(nullptr, m_prefix + QStringLiteral("/Sondrake"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Sondrake v1.0"));
        QVERIFY(QFileInfo(form.HelpFile()).isFile());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QTest::mouseClick(form.findChild<QPushButton *>(button), Qt::LeftButton);
        const qint64 pid = form.LastStartedProcess();
        QVERIFY(pid > 0);
        QTRY_VERIFY_WITH_TIMEOUT(MapsFile(pid, m_prefix + QLatin1Char('/') + engine) || !IsRunning(pid), 20'000);
        const bool running = IsRunning(pid);
        const QString executable = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        if (running)
            ::kill(static_cast<pid_t>(pid), SIGTERM);
        QVERIFY2(running, "the program ended at once");
        QCOMPARE(executable, m_prefix + QLatin1Char('/') + program);
        QTRY_VERIFY_WITH_TIMEOUT(!IsRunning(pid), 20'000);
    }
};

QTEST_MAIN(InstallTest)
#include "InstallTest.moc"
