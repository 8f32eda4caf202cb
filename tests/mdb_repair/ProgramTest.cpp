// The MRV program itself (build/out/MRV/MRV, bound to libMRV.so beside it), started as a user
// or a script starts it, in a private configuration and temporary folder: a signal (SIGTERM,
// SIGINT, SIGHUP) ends it the way closing its window does, at whatever point it arrives: in the
// middle of a command-line repair, while a message box waits, or idle. The settings are saved,
// the exit status is 128 + the signal's number, and no private folder, report file or work
// database of the engine is left behind. At start it removes the folders dead runs left.
#include "GuiTestSupport.h"
#include "RunFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

namespace {

QString ProgramPath() { return guitest::OutputDir() + QStringLiteral("/MRV/MRV"); }

// Everything in a folder, names relative to it.
QStringList Everything(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

// A private configuration, temporary and runtime folder for one start of the program, in a
// temporary folder of its own that goes with them.
struct ProgramFolders {
    ProgramFolders()
    {
        made = root.isValid();
        for (const QString &folder : {config, temp, runtime})
            made = made && QDir().mkpath(folder);
        made = made && QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Starts the program offscreen with these folders; its errors go to the test's.
    void Start(QProcess &program, const QStringList &parameters) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        environment.insert(QStringLiteral("TMPDIR"), temp);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(ProgramPath(), parameters);
    }

    QTemporaryDir root;
    QString config = root.filePath(QStringLiteral("config"));
    QString temp = root.filePath(QStringLiteral("tmp"));
    QString runtime = root.filePath(QStringLiteral("runtime"));
    bool made = false;
};

} // namespace

Q_DECLARE_METATYPE(QStringList)

class ProgramTest : public QObject {
    Q_OBJECT

private:
    guitest::IsolatedEnvironment m_environment;

private slots:
    // A run killed by SIGKILL leaves its folders; the next start removes them, and only them.
    void startRemovesTheFoldersOfDeadRuns()
    {
        if (!QFileInfo(ProgramPath()).isExecutable())
            QSKIP("the MRV program is not built");
        QProcess ended;
        ended.start(QStringLiteral("true"), {});
        QVERIFY(ended.waitForStarted());
        const qint64 endedPid = ended.processId();
        QVERIFY(ended.waitForFinished());

        const ProgramFolders folders;
        QVERIFY(folders.made);
        const QString &config = folders.config;
        const QString &temp = folders.temp;
        const QString dead = QStringLiteral("ZPK%1-1-a1B2c3").arg(endedPid);
        const QString live = QString::fromStdString(engine::RunFolderPrefix()) + QStringLiteral("d4E5f6");
        const QString foreign = QStringLiteral("ZPKa1B2c3");
        for (const QString &name : {dead, live, foreign}) {
            QVERIFY(QDir(temp).mkdir(name));
            QFile file(temp + QLatin1Char('/') + name + QStringLiteral("/ZPK1.MDB"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        QProcess program;
        folders.Start(program, {});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(config + QStringLiteral("/Software/MRV")), 30000);
        QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{live, foreign}));
    }

    void signalEndsTheProgramAsClosingItsWindowDoes_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QStringList>("parameters");
        const QString corpus = guitest::CorpusDir();
        const QString northwind = corpus + QStringLiteral("/mdb/jet4/northwind.mdb");
        QTest::newRow("idle window, SIGTERM") << QStringLiteral("idle") << int(SIGTERM) << QStringList{};
        QTest::newRow("idle window, SIGHUP") << QStringLiteral("idle") << int(SIGHUP) << QStringList{};
        QTest::newRow("box of a missing file, SIGINT")
            << QStringLiteral("idle") << int(SIGINT) << QStringList{QStringLiteral("-E"), QStringLiteral("/no/such.mdb")};
        if (!corpus.isEmpty())
            QTest::newRow("command-line repair, SIGTERM")
                << QStringLiteral("report files") << int(SIGTERM) << QStringList{QStringLiteral("-E"), northwind};
    }

    void signalEndsTheProgramAsClosingItsWindowDoes()
    {
        if (!QFileInfo(ProgramPath()).isExecutable())
            QSKIP("the MRV program is not built");
        QFETCH(QString, when);
        QFETCH(int, signalNumber);
        QFETCH(QStringList, parameters);

        const ProgramFolders folders;
        QVERIFY(folders.made);
        const QString &config = folders.config;
        const QString &temp = folders.temp;

        QProcess program;
        folders.Start(program, parameters);
        QVERIFY(program.waitForStarted());

        // The program is up once it has read its settings (the key's folder is made then); a
        // repair is under way once its report files have their folder.
        const QString key = config + QStringLiteral("/Software/MRV");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(key), 30000);
        if (when == QLatin1String("report files")) {
            QTRY_VERIFY_WITH_TIMEOUT(!QDir(temp).entryList({QStringLiteral("ZPK*")}, QDir::Dirs).isEmpty(), 30000);
        } else {
            QTest::qWait(300); // let the window or the box come up
        }
        QCOMPARE(::kill(static_cast<pid_t>(program.processId()), signalNumber), 0);
        const bool ended = program.waitForFinished(60000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY2(ended, "the program did not end after the signal");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 128 + signalNumber);
        // The settings were saved on the way out; nothing is left in the temporary folder.
        QVERIFY(QFileInfo::exists(key + QStringLiteral("/Misc")));
        QCOMPARE(Everything(temp), QStringList());
    }
};

QTEST_MAIN(ProgramTest)
#include "ProgramTest.moc"
