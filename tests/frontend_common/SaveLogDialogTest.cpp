// The save-log dialog: its check box and panel, a run with a queued file, a cancel and an
// overwrite prompt, the real file dialog with the panel below its controls, and the writing of
// a saved log (UTF-8, LF, no torn file, its owner's alone, a failure reported as text, no
// secret of the environment and one line per entry).
#include "frontend_common/KestroInfo.h"
#include "frontend_common/KestroTypes.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/logdlg.h"
#include "frontend_common/platform/Dialogs.h"
#include "GuiTestSupport.h"
#include "TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <iterator>
#include <memory>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class SaveLogDialogTest : public QObject {
    Q_OBJECT

    guitest::IsolatedEnvironment m_env;
    QTemporaryDir m_dir;
    QWidget m_owner;

private slots:
    void init() { Dialogs::ResetForTest(); }
    void cleanup() { QCOMPARE(Dialogs::TakeAsked().size(), 0); }

    void checkBoxAtCreation()
    {
        TSaveLogDialog dialog(&m_owner);
        QCheckBox *box = dialog.SystemInfoCheckBox();
        QVERIFY(box);
        QCOMPARE(box->objectName(), QStringLiteral("SystemInfoCheckBox"));
        QCOMPARE(box->text(), QStringLiteral("Include S&ystem Information"));
        QCOMPARE(box->toolTip(), QStringLiteral("Include system information in the log file"));
        QVERIFY(box->isChecked());
        QVERIFY(dialog.IncludeSysInfo());
        QCOMPARE(box->parentWidget(), dialog.InfoPanel());
        QCOMPARE(dialog.InfoPanel()->objectName(), QStringLiteral("InfoPanel"));
        QVERIFY(!dialog.InfoPanel()->parentWidget()); // no parent window until it is shown
        QCOMPARE(dialog.DefaultExt, QStringLiteral("log"));
        QCOMPARE(dialog.Filter, QStringLiteral("Log files (*.log)|*.log"));

        dialog.SetIncludeSysInfo(false);
        QVERIFY(!box->isChecked());
        QVERIFY(!dialog.IncludeSysInfo());
        box->setChecked(true);
        QVERIFY(dialog.IncludeSysInfo());
    }

    // A queued file: the default extension is added, and the box keeps the state it had.
    void executeWithQueuedFile_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("includeSysInfo");
        QTest::newRow("with extension, box checked") << "run.log" << "run.log" << true;
        QTest::newRow("without extension, box unchecked") << "run" << "run.log" << false;
        QTest::newRow("other extension") << "run.txt" << "run.txt" << true;
    }
    void executeWithQueuedFile()
    {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        QFETCH(bool, includeSysInfo);
        TSaveLogDialog dialog(&m_owner);
        dialog.SetIncludeSysInfo(includeSysInfo);
        Dialogs::QueueFiles({m_dir.filePath(typed)});
        QVERIFY(dialog.Execute());
        QCOMPARE(dialog.FileName(), m_dir.filePath(chosen));
        QCOMPARE(dialog.IncludeSysInfo(), includeSysInfo);
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].kind, Dialogs::Asked::SaveFile);
        QVERIFY(asked[0].expected);
    }

    void cancelledDialogKeepsTheLastName()
    {
        TSaveLogDialog dialog(&m_owner);
        Dialogs::QueueFiles({m_dir.filePath(QStringLiteral("first.log"))});
        QVERIFY(dialog.Execute());
        Dialogs::QueueFiles({});
        QVERIFY(!dialog.Execute());
        QCOMPARE(dialog.FileName(), m_dir.filePath(QStringLiteral("first.log")));
        QCOMPARE(Dialogs::TakeAsked().size(), 2);
    }

    // The dialog asks before it replaces a file: No goes back to the dialog, Yes takes it.
    void existingFileIsConfirmed()
    {
        const QString existing = m_dir.filePath(QStringLiteral("existing.log"));
        QVERIFY(WriteFile(existing, "old\n"));
        TSaveLogDialog dialog(&m_owner);
        Dialogs::QueueFiles({existing});
        Dialogs::QueueAnswer(Dialogs::Button::No);
        Dialogs::QueueFiles({existing});
        Dialogs::QueueAnswer(Dialogs::Button::Yes);
        QVERIFY(dialog.Execute());
        QCOMPARE(dialog.FileName(), existing);
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 4);
        QCOMPARE(asked[1].kind, Dialogs::Asked::MessageBox);
        QVERIFY(asked[1].text.contains(QStringLiteral("existing.log")));
        QCOMPARE(asked[1].buttons, (QList<Dialogs::Button>{Dialogs::Button::Yes, Dialogs::Button::No}));
        for (const Dialogs::Asked &ask : asked)
            QVERIFY(ask.expected);
    }

    void writeLines()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("saved.log"));
        QVERIFY(WriteFile(file, QByteArray(4096, 'x'))); // a longer old file leaves nothing behind
        const QStringList lines{QStringLiteral("first line"), QString(), QStringLiteral("Größe: 12 bytes"),
                                QStringLiteral("C:\\path\\with\\backslashes"), QStringLiteral("last")};
        QCOMPARE(SavedLog::WriteLines(file, lines), QString());
        QCOMPARE(ReadAll(file), QByteArray("first line\n\nGr\xc3\xb6\xc3\x9f" "e: 12 bytes\nC:\\path\\with\\backslashes\nlast\n"));

        QCOMPARE(SavedLog::WriteLines(file, {}), QString());
        QCOMPARE(ReadAll(file), QByteArray());
        // The save leaves no temporary file beside the log.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("saved.log")});
    }

    // A saved log carries the environment: it is its owner's alone (0600) whatever the umask,
    // also where it replaces a file others could read, and a link of its name is replaced, not
    // followed into the file it names. A name that is not UTF-8 is written as it is spelled, and
    // a name as long as a folder entry may be (255 bytes) is saved too: the temporary name the
    // save writes first is its own, short one.
    void savedLogIsTheOwnersAlone_data()
    {
        QTest::addColumn<QString>("before"); // "": no file; "file": a 0644 file; "link": a link to one
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("a new file") << "" << QByteArray("new.log");
        QTest::newRow("a file others could read") << "file" << QByteArray("shared.log");
        QTest::newRow("a link of that name") << "link" << QByteArray("link.log");
        QTest::newRow("a name that is not UTF-8") << "" << QByteArray("caf\xe9.log");
        QTest::newRow("a name of 250 bytes") << "" << QByteArray(246, 'n') + ".log";
        QTest::newRow("a name of 255 bytes, a file others could read") << "file" << QByteArray(251, 'f') + ".log";
        QTest::newRow("a name of 255 bytes, a link") << "link" << QByteArray(251, 'l') + ".log";
    }
    void savedLogIsTheOwnersAlone()
    {
        QFETCH(QString, before);
        QFETCH(QByteArray, name);
        guitest::NativeTempDir dir;
        const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
        const QString other = dir.filePath(QStringLiteral("other.txt"));
        QVERIFY(WriteFile(other, "someone else's"));
        QVERIFY(::chmod(QFile::encodeName(other).constData(), 0644) == 0);
        if (before == QLatin1String("file"))
            QVERIFY(WriteFile(QFile::decodeName(path), "old") && ::chmod(path.constData(), 0644) == 0);
        if (before == QLatin1String("link"))
            QVERIFY(::symlink(QFile::encodeName(other).constData(), path.constData()) == 0);
        const mode_t umaskBefore = ::umask(022);
        const QString error = SavedLog::WriteLines(KestroUtils::PathFromNative(path), {QStringLiteral("line")});
        ::umask(umaskBefore);
        QCOMPARE(error, QString());

        struct stat saved {};
        QVERIFY(::lstat(path.constData(), &saved) == 0);
        QVERIFY(S_ISREG(saved.st_mode));
        QCOMPARE(saved.st_mode & 07777, mode_t(0600));
        QFile file;
        QVERIFY(file.open(::open(path.constData(), O_RDONLY | O_CLOEXEC), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        QCOMPARE(file.readAll(), QByteArray("line\n"));
        QCOMPARE(ReadAll(other), QByteArray("someone else's"));
        // The log and the other file, nothing else (entries counted by their bytes).
        const std::filesystem::directory_iterator entries(QFile::encodeName(dir.path()).toStdString());
        QCOMPARE(std::distance(begin(entries), end(entries)), 2);
    }

    // A save that cannot be made says why, names the file, and leaves nothing behind.
    void failedSaveReturnsAnError_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("missing folder") << "no such folder/run.log";
        QTest::newRow("name of a folder") << "a folder";
    }
    void failedSaveReturnsAnError()
    {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("a folder")));
        const QString file = dir.filePath(relative);
        const QString error = SavedLog::WriteLines(file, {QStringLiteral("line")});
        QVERIFY(!error.isEmpty());
        QVERIFY2(error.startsWith(QStringLiteral("Cannot save the log file '") + file + QStringLiteral("': ")),
                 qPrintable(error));
        QVERIFY(error.size() > QStringLiteral("Cannot save the log file '': ").size() + file.size());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("a folder")});
        QVERIFY(QDir(dir.filePath(QStringLiteral("a folder"))).isEmpty());
    }

    // A saved log with system information carries no secret of the environment, and every
    // line of its environment part is one entry, "NAME=value".
    void savedLogKeepsSecretsOut_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("savedLine");
        QTest::addColumn<QByteArray>("secret"); // "": nothing to hide
        QTest::newRow("database URL") << QByteArray("DATABASE_URL") << QByteArray("postgres://u:secret@db/x")
                                      << QByteArray("DATABASE_URL=postgres://(hidden)@db/x") << QByteArray("u:secret");
        QTest::newRow("proxy") << QByteArray("https_proxy") << QByteArray("http://user:secret@proxy:3128")
                               << QByteArray("https_proxy=http://(hidden)@proxy:3128") << QByteArray("user:secret");
        QTest::newRow("password variable") << QByteArray("MYSQL_PWD") << QByteArray("secret")
                                           << QByteArray("MYSQL_PWD=(hidden)") << QByteArray("secret");
        QTest::newRow("value of several lines") << QByteArray("SUITE_NOTE") << QByteArray("first\nsecond\r\nthird")
                                                << QByteArray("SUITE_NOTE=first\\nsecond\\r\\nthird") << QByteArray();
    }
    void savedLogKeepsSecretsOut()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, savedLine);
        QFETCH(QByteArray, secret);
        const QByteArray saved = qgetenv(name.constData());
        const bool wasSet = qEnvironmentVariableIsSet(name.constData());
        QVERIFY(::setenv(name.constData(), value.constData(), 1) == 0);
        qsizetype entries = 0;
        for (char **at = environ; *at; ++at)
            ++entries;
        // What the main window's "Save Log" writes with the box checked.
        QStringList lines{KestroTypes::SSeparatorLine};
        KestroInfo::AddSystemInfo(lines);
        lines << QStringLiteral("log line");
        if (wasSet)
            ::setenv(name.constData(), saved.constData(), 1);
        else
            ::unsetenv(name.constData());
        const QString file = m_dir.filePath(QStringLiteral("secrets.log"));
        QCOMPARE(SavedLog::WriteLines(file, lines), QString());

        const QByteArray text = ReadAll(file);
        const QList<QByteArray> savedLines = text.split('\n');
        QVERIFY(savedLines.contains(savedLine));
        if (!secret.isEmpty())
            QVERIFY2(!text.contains(secret), secret.constData());
        const qsizetype heading = savedLines.indexOf("Environment Information:");
        QVERIFY(heading > 0);
        qsizetype written = 0;
        for (qsizetype i = heading + 1; savedLines.value(i) != KestroTypes::SSeparatorLine.toLatin1(); ++i) {
            QVERIFY2(i < savedLines.size(), "no end of the environment part");
            QVERIFY2(savedLines[i].indexOf('=') > 0, savedLines[i].constData());
            ++written;
        }
        QCOMPARE(written, entries); // one line per entry, however many lines its value had
    }

    // The real file dialog: the panel sits below the dialog's own controls and its box can be
    // clicked; once the dialog is gone the panel is the dialog object's again, with that state.
    void realDialogShowsTheBoxBelowItsControls()
    {
        TSaveLogDialog dialog(&m_owner);
        bool seen = false;
        bool boxInDialog = false;
        bool belowNameField = false;
        guitest::WhenModalShown<QFileDialog>([&](QFileDialog *fileDialog) {
            seen = true;
            QWidget *panel = fileDialog->findChild<QWidget *>(QStringLiteral("InfoPanel"));
            auto *box = fileDialog->findChild<QCheckBox *>(QStringLiteral("SystemInfoCheckBox"));
            auto *nameField = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            boxInDialog = panel && box && box->isVisible() && panel == dialog.InfoPanel();
            if (boxInDialog && nameField) {
                const int boxTop = box->mapTo(fileDialog, QPoint(0, 0)).y();
                const int nameBottom = nameField->mapTo(fileDialog, QPoint(0, nameField->height())).y();
                belowNameField = boxTop >= nameBottom;
            }
            guitest::SaveShot(fileDialog, QStringLiteral("TSaveLogDialog"), QStringLiteral("dialog"));
            if (box)
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            fileDialog->reject();
        });
        Dialogs::SetTestMode(false);
        const bool chosen = dialog.Execute();
        Dialogs::SetTestMode(true);

        QVERIFY(seen);
        QVERIFY(boxInDialog);
        QVERIFY(belowNameField);
        QVERIFY(!chosen);
        QVERIFY(!dialog.IncludeSysInfo()); // the click unchecked it
        QVERIFY(dialog.InfoPanel());
        QVERIFY(!dialog.InfoPanel()->parentWidget());
        QVERIFY(!dialog.InfoPanel()->isVisible());

        // The next showing starts with the state the user left.
        Dialogs::QueueFiles({m_dir.filePath(QStringLiteral("again.log"))});
        QVERIFY(dialog.Execute());
        QVERIFY(!dialog.IncludeSysInfo());
        QCOMPARE(Dialogs::TakeAsked().size(), 1);
    }
};

QTEST_MAIN(SaveLogDialogTest)
#include "SaveLogDialogTest.moc"
