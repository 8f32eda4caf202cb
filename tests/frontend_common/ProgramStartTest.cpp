// Program start-up: the command-line rules, the standard descriptors, the limit of open
// descriptors, and the application object's handler for exceptions that escape an event handler.
#include "frontend_common/platform/Dialogs.h"
#include "frontend_common/platform/ProgramStart.h"
#include "GuiTestSupport.h"

#include <QtTest>

#include <stdexcept>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Throws from its event handler, as a window's handler may.
class ThrowingObject : public QObject {
public:
    // Picks what event() throws on a User event. Standard throws a std::runtime_error whose text
    // the error dialog is expected to show. Other throws an int, which carries no message, so the
    // generic text is expected instead.
    enum class Kind { Standard, Other } kind = Kind::Standard;
    // Only QEvent::User throws. Every other event goes to QObject::event, so the object's ordinary
    // event handling, deletion included, is unchanged.
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        if (kind == Kind::Standard)
            throw std::runtime_error("Disk full while writing '/d/t.log'");
        throw 42;
    }
};

} // namespace

class ProgramStartTest : public QObject {
    Q_OBJECT

private slots:
    // Clears what Dialogs recorded and queued, so TakeAsked in one test never sees a dialog asked
    // during another.
    void init() { Dialogs::ResetForTest(); }

    // Each row gives the parameters after the program path and the parsed result. As the rows
    // show, a switch is exactly two characters, '-' or '/' then a letter in either case. O sets
    // openFixed, E sets exitAfterRepair, and other letters are dropped. The first other non-empty
    // parameter is the file.
    void parseCommandLine_data()
    {
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<bool>("hasParameters");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("openFixed");
        QTest::addColumn<bool>("exitAfterRepair");
        QTest::newRow("nothing") << QStringList{} << false << "" << false << false;
        QTest::newRow("a file") << QStringList{"/data/t.dbf"} << true << "/data/t.dbf" << false << false;
        QTest::newRow("switches before the file") << QStringList{"-O", "/E", "/data/t.dbf"} << true << "/data/t.dbf"
                                                  << true << true;
        QTest::newRow("switches after the file, lower case") << QStringList{"t.dbf", "/o", "-e"} << true << "t.dbf"
                                                             << true << true;
        QTest::newRow("first file wins") << QStringList{"a.dbf", "-E", "b.dbf"} << true << "a.dbf" << false << true;
        QTest::newRow("switches only") << QStringList{"-E"} << true << "" << false << true;
        QTest::newRow("unknown switch ignored") << QStringList{"-X", "t.dbf"} << true << "t.dbf" << false << false;
        // "/d" is '/' plus a letter, so it reads as a switch (an unknown one) and "/d/t.dbf"
        // becomes the file.
        QTest::newRow("a one-letter folder is a switch") << QStringList{"/d", "/d/t.dbf"} << true << "/d/t.dbf"
                                                         << false << false;
        QTest::newRow("three characters are a file") << QStringList{"-OE"} << true << "-OE" << false << false;
        QTest::newRow("dash digit is a file") << QStringList{"-1"} << true << "-1" << false << false;
        QTest::newRow("double dash is a file") << QStringList{"--"} << true << "--" << false << false;
        QTest::newRow("a letter alone is a file") << QStringList{"O"} << true << "O" << false << false;
        QTest::newRow("empty parameter is no file") << QStringList{"", "t.dbf"} << true << "t.dbf" << false << false;
        // hasParameters is true as soon as anything follows the program path, even switches alone
        // or an empty parameter.
        QTest::newRow("path with blanks") << QStringList{"/my data/t 1.dbf", "/O"} << true << "/my data/t 1.dbf"
                                          << true << false;
    }
    void parseCommandLine()
    {
        QFETCH(QStringList, parameters);
        QFETCH(bool, hasParameters);
        QFETCH(QString, file);
        QFETCH(bool, openFixed);
        QFETCH(bool, exitAfterRepair);
        // The program path goes first, as argv[0] would, so the parser sees the list in the real
        // command line's shape and never takes that path as the file.
        const ProgramStart::CommandLine line =
            ProgramStart::ParseCommandLine(QStringList{QStringLiteral("/opt/suite/HVN/HVN")} + parameters);
        QCOMPARE(line.hasParameters, hasParameters);
        QCOMPARE(line.file, file);
        QCOMPARE(line.openFixed, openFixed);
        QCOMPARE(line.exitAfterRepair, exitAfterRepair);
    }

    void closedStandardDescriptorsAreReopened()
    {
        // In a child, so this process keeps its own descriptors.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child reports only through its exit code. 0 is success, 1 is a failed stat, 2 is a
        // descriptor on another device, and 3 means a standard number was still free. _exit skips
        // the cleanup the copied process would otherwise run.
        if (child == 0) {
            ::close(0);
            ::close(2);
            ProgramStart::ReopenStandardDescriptors();
            struct stat nullInfo {};
            struct stat zero {};
            struct stat two {};
            int code = 0;
            // Equal st_rdev values for /dev/null and for descriptors 0 and 2 mean both reopened
            // descriptors refer to the null device.
            if (::stat("/dev/null", &nullInfo) != 0 || ::fstat(0, &zero) != 0 || ::fstat(2, &two) != 0)
                code = 1;
            else if (zero.st_rdev != nullInfo.st_rdev || two.st_rdev != nullInfo.st_rdev)
                code = 2;
            // open returns the lowest free number. A result below 3 would mean one of 0, 1 or 2
            // was still unused after the reopen.
            const int next = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (code == 0 && next < 3)
                code = 3;
            ::_exit(code);
        }
        int status = 0;
        // waitpid must return this child's pid. A nonzero exit status names the check that failed
        // inside the child.
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // Descriptor 1 is open here, so ReopenStandardDescriptors must keep it. The same inode and
    // device before and after show it still refers to the same file.
    void openDescriptorsAreLeftAlone()
    {
        struct stat before {};
        QCOMPARE(::fstat(1, &before), 0);
        ProgramStart::ReopenStandardDescriptors();
        struct stat after {};
        QCOMPARE(::fstat(1, &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_dev, before.st_dev);
    }

    void descriptorLimitIsRaisedToTheHardLimit_data()
    {
        // The limits the program starts with; 0 keeps the hard limit this test runs under.
        QTest::addColumn<qulonglong>("soft");
        QTest::addColumn<qulonglong>("hard");
        QTest::newRow("a usual desktop soft limit") << qulonglong(1024) << qulonglong(0);
        QTest::newRow("a very low soft limit") << qulonglong(64) << qulonglong(0);
        QTest::newRow("a lowered hard limit") << qulonglong(100) << qulonglong(4096);
        QTest::newRow("soft already at the hard limit") << qulonglong(4096) << qulonglong(4096);
    }
    void descriptorLimitIsRaisedToTheHardLimit()
    {
        QFETCH(qulonglong, soft);
        QFETCH(qulonglong, hard);
        rlimit current {};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &current), 0);
        // Example: the row "a lowered hard limit" starts at soft 100 and hard 4096, so 4096 is
        // expected for both limits. The rows with hard 0 expect the session's own hard limit.
        const rlim_t expected = hard != 0 ? rlim_t(hard) : current.rlim_max;
        // An unprivileged process cannot raise its hard limit above the session's, nor set soft
        // above hard. Rows that need either cannot be set up here and are skipped.
        if (expected < soft || (hard != 0 && rlim_t(hard) > current.rlim_max))
            QSKIP("the hard limit of this session is lower than the case needs");
        // In a child, so this process keeps its own limits.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Exit codes 10 to 14 each name one failed step; 0 means every check passed.
            rlimit start{rlim_t(soft), expected};
            if (::setrlimit(RLIMIT_NOFILE, &start) != 0)
                ::_exit(10);
            // RaiseDescriptorLimit is expected to lift the soft limit to the hard one and to
            // return the new soft limit.
            const rlim_t returned = ProgramStart::RaiseDescriptorLimit();
            rlimit after {};
            if (::getrlimit(RLIMIT_NOFILE, &after) != 0)
                ::_exit(11);
            if (after.rlim_cur != expected || after.rlim_max != expected)
                ::_exit(12);
            if (returned != expected)
                ::_exit(13);
            // A descriptor numbered at the old soft limit, which refused it, can be had now.
            if (expected > soft && ::fcntl(0, F_DUPFD_CLOEXEC, int(soft)) < int(soft))
                ::_exit(14);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    void exceptionOfAnEventHandlerIsShown_data()
    {
        // The kind is carried as an int and cast back to ThrowingObject::Kind in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("std::exception") << int(ThrowingObject::Kind::Standard) << "Disk full while writing '/d/t.log'";
        QTest::newRow("anything else") << int(ThrowingObject::Kind::Other) << "Unknown exception.";
    }
    void exceptionOfAnEventHandlerIsShown()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        // The checks only mean something when main below has made a TApplication, since its
        // notify() is what catches the throw.
        QVERIFY(qobject_cast<TApplication *>(QCoreApplication::instance()));
        ThrowingObject receiver;
        receiver.kind = static_cast<ThrowingObject::Kind>(kind);
        // Queues the Ok answer for the one error dialog the exception is expected to bring up.
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        QEvent event(QEvent::User);
        // The exception does not leave sendEvent. It is caught during delivery, the error is
        // shown, and the event counts as unhandled, so sendEvent returns false.
        QVERIFY(!QCoreApplication::sendEvent(&receiver, &event)); // the program goes on
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked[0].expected);
        QCOMPARE(asked[0].caption, QStringLiteral("Error"));
        QCOMPARE(asked[0].icon, Dialogs::Icon::Error);
        QCOMPARE(asked[0].text, text);
    }

    void postedEventThatThrowsDoesNotEndTheLoop()
    {
        // The same throw, delivered this time through the posted-event queue. The test returns
        // normally only if the exception stays inside delivery, and exactly one dialog is
        // recorded.
        ThrowingObject receiver;
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        QCoreApplication::sendPostedEvents(&receiver);
        QCOMPARE(Dialogs::TakeAsked().size(), 1);
    }
};

// The programs' own application object, so its notify() is the one under test.
int main(int argc, char **argv)
{
    // Declared before the application object, so the isolated environment is in place while
    // TApplication starts and is destroyed after it.
    guitest::IsolatedEnvironment environment;
    TApplication app(argc, argv);
    ProgramStartTest test;
    // qExec runs every private slot in order, calling init before each one.
    return QTest::qExec(&test, argc, argv);
}

#include "ProgramStartTest.moc"
