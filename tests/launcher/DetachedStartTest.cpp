// The launcher's detached start (launcher/platform/DetachedStart.h) on programs written here:
// one that runs past the watch is neither waited on nor killed and is no child of the caller;
// one that cannot be executed is said at once; one that ends at once with status 127 is said
// through the event loop, with the last line it wrote on its standard error, and only while its
// context lives; what a program writes on its standard error reaches the caller's, during the
// watch and after it.
#include "GuiTestSupport.h"
#include "launcher/platform/DetachedStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include <signal.h>
#include <sys/wait.h>

namespace {

// A shell script of the given body, executable.
QString WriteScript(const QTemporaryDir &folder, const QString &name, const QByteArray &body)
{
    const QString path = folder.filePath(name);
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\n" + body) < 0)
        return {};
    script.close();
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ? path : QString();
}

bool Running(qint64 process) { return ::kill(static_cast<pid_t>(process), 0) == 0; }

} // namespace

class DetachedStartTest : public QObject {
    Q_OBJECT

    guitest::IsolatedEnvironment m_env;
    QTemporaryDir m_folder;

private slots:
    void aProgramThatRunsIsLeftAlone()
    {
        const QString marker = m_folder.filePath(QStringLiteral("ran-to-its-end"));
        const QString program = WriteScript(
            m_folder, QStringLiteral("runs"),
            "sleep " + QByteArray::number(2 * TDetachedStart::kWatchTime.count() / 1000.0) + "\ntouch '" +
                QFile::encodeName(marker) + "'\n");
        QVERIFY(!program.isEmpty());
        QObject context;
        bool failed = false;
        const qint64 process = TDetachedStart::Start(program, &context, [&failed](const QString &) { failed = true; });
        QVERIFY(process > 0);
        // Start came back while the program runs and its watch goes on.
        QVERIFY(Running(process));
        QCOMPARE(context.findChildren<TDetachedStart *>().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(context.findChildren<TDetachedStart *>().isEmpty(), 10000);
        // The watch is over, the program still runs, and it is no child of ours to wait for.
        QVERIFY(Running(process));
        QCOMPARE(::waitpid(static_cast<pid_t>(process), nullptr, WNOHANG), -1);
        QCOMPARE(errno, ECHILD);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 10000);
        QVERIFY(!failed);
    }

    void aProgramThatCannotBeExecutedIsSaidAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing") << "missing" << QString::fromLocal8Bit(std::strerror(ENOENT));
        QTest::newRow("a folder") << "folder" << QString::fromLocal8Bit(std::strerror(EACCES));
        QTest::newRow("no interpreter line") << "text" << QString::fromLocal8Bit(std::strerror(ENOEXEC));
    }
    void aProgramThatCannotBeExecutedIsSaidAtOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        QString program = m_folder.filePath(QStringLiteral("none-") + kind);
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(program));
        } else if (kind == QLatin1String("text")) {
            QFile text(program);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("exit 0\n");
            text.close();
            QVERIFY(text.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        }
        QObject context;
        bool failed = false;
        QString said;
        QCOMPARE(TDetachedStart::Start(program, &context, [&failed](const QString &) { failed = true; }, &said), 0);
        QCOMPARE(said, error);
        QVERIFY(context.findChildren<TDetachedStart *>().isEmpty());
        QVERIFY(!failed);
    }

    void anEndAtOnceWith127IsSaidOnlyWhileTheContextLives_data()
    {
        QTest::addColumn<bool>("contextLives");
        QTest::newRow("context lives") << true;
        QTest::newRow("context gone before the verdict") << false;
    }
    void anEndAtOnceWith127IsSaidOnlyWhileTheContextLives()
    {
        QFETCH(bool, contextLives);
        const QString program = WriteScript(m_folder, QStringLiteral("ends-127"), "exit 127\n");
        QVERIFY(!program.isEmpty());
        auto context = std::make_unique<QObject>();
        int failures = 0;
        QVERIFY(TDetachedStart::Start(program, context.get(), [&failures](const QString &) { ++failures; }) > 0);
        if (!contextLives)
            context.reset(); // waits for the watcher, which ends within the watch time
        QTest::qWait(static_cast<int>(TDetachedStart::kWatchTime.count() / 4));
        if (contextLives)
            QTRY_COMPARE_WITH_TIMEOUT(failures, 1, 10000);
        QCOMPARE(failures, contextLives ? 1 : 0);
    }

    void theReasonIsTheLastLineOnStandardError_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        QTest::newRow("one line") << QByteArray("echo 'lib.so: cannot open shared object file' >&2\n")
                                  << QStringLiteral("lib.so: cannot open shared object file");
        QTest::newRow("the last of several, trimmed")
            << QByteArray("printf 'first\\n  second  \\n\\n' >&2\n") << QStringLiteral("second");
        QTest::newRow("escapes written as such")
            << QByteArray("printf 'a\\033]2;OWNED\\007 \\342\\200\\256b\\n' >&2\n")
            << QStringLiteral("a\\x1b]2;OWNED\\x07 \\u202eb");
        QTest::newRow("after more than the kept bytes")
            << QByteArray("i=0; while [ $i -lt 200 ]; do echo 'a line of some thirty bytes' >&2; i=$((i+1)); done; "
                          "echo 'the reason' >&2\n")
            << QStringLiteral("the reason");
        QTest::newRow("nothing") << QByteArray() << QString();
    }
    void theReasonIsTheLastLineOnStandardError()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        const QString program = WriteScript(m_folder, QStringLiteral("says-why"), body + "exit 127\n");
        QVERIFY(!program.isEmpty());
        QObject context;
        std::optional<QString> said;
        QVERIFY(TDetachedStart::Start(program, &context, [&said](const QString &why) { said = why; }) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(said.has_value(), 10000);
        QCOMPARE(*said, reason);
    }

    // The watcher passes the program's standard error on to the caller's: what it writes
    // during the watch, and what it writes later, through the relay that outlives the watcher.
    void standardErrorReachesTheCallersDuringAndAfterTheWatch()
    {
        const QString written = m_folder.filePath(QStringLiteral("stderr.txt"));
        const QString program = WriteScript(
            m_folder, QStringLiteral("talks"),
            "echo early >&2\nsleep " + QByteArray::number(1.5 * TDetachedStart::kWatchTime.count() / 1000.0) +
                "\necho late >&2\n");
        QVERIFY(!program.isEmpty());
        // The caller's standard error is this file while the start forks.
        const int file = ::open(QFile::encodeName(written).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        QVERIFY(file >= 0);
        const int saved = ::dup(STDERR_FILENO);
        QVERIFY(saved >= 0);
        ::dup2(file, STDERR_FILENO);
        QObject context;
        bool failed = false;
        const qint64 process = TDetachedStart::Start(program, &context, [&failed](const QString &) { failed = true; });
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        ::close(file);
        QVERIFY(process > 0);
        const auto contents = [&] {
            QFile read(written);
            return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
        };
        QTRY_COMPARE_WITH_TIMEOUT(contents(), QByteArray("early\nlate\n"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(context.findChildren<TDetachedStart *>().isEmpty(), 10000);
        QVERIFY(!failed);
    }

    void lastLineOf_data()
    {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("line");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("blank lines") << QByteArray(" \n\t\n") << QString();
        QTest::newRow("no line end") << QByteArray("x: y") << QStringLiteral("x: y");
        QTest::newRow("cut at the front") << QByteArray("rt of a line\nwhole\n") << QStringLiteral("whole");
        QTest::newRow("carriage return") << QByteArray("a\rb\n") << QStringLiteral("a\\rb");
    }
    void lastLineOf()
    {
        QFETCH(QByteArray, written);
        QFETCH(QString, line);
        QCOMPARE(TDetachedStart::LastLineOf(written), line);
    }
};

QTEST_MAIN(DetachedStartTest)
#include "DetachedStartTest.moc"
