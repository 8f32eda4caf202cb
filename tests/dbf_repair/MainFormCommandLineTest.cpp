// HVN's start with a command line: the file argument and the switches "E" and "O" (either case,
// '-' or '/', before or after the file), a missing file and switches alone, the repair that runs
// inside the window's creation, the exit status after "E" (0 success, 1 failure, 2 stopped) and
// the "O" switch's tick that the settings keep.
#include "GuiTestSupport.h"
#include "MainFormHarness.h"

#include "dbf_repair/Setting.h"
#include "frontend_common/DragEdit.h"
#include "frontend_common/KestroTypes.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/platform/Dialogs.h"
#include "frontend_common/platform/ProgramStart.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>
#include <vector>

#include <sys/stat.h>

using namespace harness;
namespace Texts = KestroTypes;

Q_DECLARE_METATYPE(std::optional<int>)

class MainFormCommandLineTest : public QObject {
    Q_OBJECT

private:
    guitest::IsolatedEnvironment m_environment;
    QTemporaryDir m_work;
    QString m_table;

    // Settings as the next start of the program reads them.
    static TSetting StoredSettings()
    {
        TSetting settings;
        LoadSetting(settings);
        return settings;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        m_table = m_work.filePath(QStringLiteral("start.dbf"));
        WriteFile(m_table, SmallTable().Bytes());
    }

    void init()
    {
        StartAfresh(m_environment);
        ResetScript();
    }

    void switchesAndFile_data()
    {
        QTest::addColumn<QStringList>("parameters");  // "<table>" stands for the table
        QTest::addColumn<bool>("repairs");
        QTest::addColumn<bool>("openFixed");
        QTest::addColumn<std::optional<int>>("exitStatus");
        const QString t = QStringLiteral("<table>");
        QTest::newRow("file only") << QStringList{t} << true << false << std::optional<int>();
        QTest::newRow("/e and -o in lower case before the file")
            << QStringList{"/e", "-o", t} << true << true << std::optional<int>(0);
        QTest::newRow("-O and -E after the file") << QStringList{t, "-O", "-E"} << true << true
                                                  << std::optional<int>(0);
        QTest::newRow("/O only") << QStringList{"/O", t} << true << true << std::optional<int>();
        QTest::newRow("longer parameters are files, the first counts")
            << QStringList{t, "-Ex", "/nonexistent"} << true << false << std::optional<int>();
        QTest::newRow("unknown switch ignored") << QStringList{"-X", t, "-e"} << true << false
                                                << std::optional<int>(0);
    }

    void switchesAndFile()
    {
        QFETCH(QStringList, parameters);
        QFETCH(bool, repairs);
        QFETCH(bool, openFixed);
        QFETCH(std::optional<int>, exitStatus);
        parameters.replaceInStrings(QStringLiteral("<table>"), m_table);
        Script().result = 1;
        {
            TMainForm window(Arguments(parameters), FakeHooks());
            QVERIFY(window.isVisible()); // shown before the repair runs
            QCOMPARE(Script().calls, repairs ? 1 : 0);
            QCOMPARE(QString::fromStdString(Script().source), m_table);
            QCOMPARE(window.txtSrcFile->text(), m_table);
            QCOMPARE(window.txtDstFile->text(), m_work.filePath(QStringLiteral("start_fixed.dbf")));
            QCOMPARE(window.chkOpenFixed->isChecked(), openFixed);
            QCOMPARE(window.CommandLineExitStatus(), exitStatus);
            QCOMPARE(window.LastOutcome(), TRepairMainForm::RepairOutcome::Succeeded);
            // The result window came up inside the window's creation.
            QCOMPARE(Modals().shown, QStringList{QStringLiteral("MsgForm")});
            QVERIFY(Dialogs::TakeAsked().isEmpty());
        }
        QCOMPARE(StoredSettings().OpenFixed, openFixed);
    }

    void noFileToRepair_data()
    {
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<QString>("named");
        QTest::addColumn<std::optional<int>>("exitStatus");
        QTest::newRow("missing file") << QStringList{QStringLiteral("/no/such/table.dbf")}
                                      << QStringLiteral("/no/such/table.dbf") << std::optional<int>();
        QTest::newRow("missing file with -E") << QStringList{QStringLiteral("-E"), QStringLiteral("/no/such/t.dbf")}
                                              << QStringLiteral("/no/such/t.dbf") << std::optional<int>(1);
        QTest::newRow("switches only") << QStringList{QStringLiteral("-O"), QStringLiteral("/e")} << QString()
                                       << std::optional<int>(1);
        QTest::newRow("a wildcard is a name, not a pattern")
            << QStringList{QStringLiteral("-e"), m_work.filePath(QStringLiteral("*.dbf"))}
            << m_work.filePath(QStringLiteral("*.dbf")) << std::optional<int>(1);
    }

    void noFileToRepair()
    {
        QFETCH(QStringList, parameters);
        QFETCH(QString, named);
        QFETCH(std::optional<int>, exitStatus);
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        TMainForm window(Arguments(parameters), FakeHooks());
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).text, QStringLiteral("Cannot open file %1").arg(named));
        QCOMPARE(asked.at(0).caption, Texts::SCaptionError);
        QCOMPARE(asked.at(0).icon, Dialogs::Icon::Error);
        QCOMPARE(Script().calls, 0);
        QVERIFY(window.txtSrcFile->text().isEmpty());
        QVERIFY(window.isVisible());
        QCOMPARE(window.CommandLineExitStatus(), exitStatus);
    }

    void exitStatusAfterE_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<int>("exitStatus");
        QTest::newRow("success") << QStringLiteral("success") << 0;
        QTest::newRow("failure") << QStringLiteral("failure") << 1;
        QTest::newRow("stopped") << QStringLiteral("stopped") << 2;
        QTest::newRow("closed during the run") << QStringLiteral("closed") << 2;
        QTest::newRow("target kept (overwrite refused)") << QStringLiteral("refused") << 2;
    }

    void exitStatusAfterE()
    {
        QFETCH(QString, run);
        QFETCH(int, exitStatus);
        const QString target = m_work.filePath(QStringLiteral("start_fixed.dbf"));
        QFile::remove(target);
        Script().result = run == QLatin1String("failure") ? 0 : 1;
        if (run == QLatin1String("stopped") || run == QLatin1String("closed")) {
            Script().runUntilStopped = true;
            Script().duringRun = [run](int step) {
                if (step != 2)
                    return;
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    auto *window = qobject_cast<TMainForm *>(top);
                    if (window == nullptr)
                        continue;
                    QTimer::singleShot(0, window, [window, run] {
                        if (run == QLatin1String("closed"))
                            window->close();
                        else
                            QTest::mouseClick(window->btnRepair, Qt::LeftButton);
                    });
                }
            };
        }
        if (run == QLatin1String("refused")) {
            WriteFile(target, {'x'});
            Dialogs::QueueAnswer(Dialogs::Button::No);
        }
        if (run != QLatin1String("success") && run != QLatin1String("refused"))
            Dialogs::QueueAnswer(Dialogs::Button::Ok);

        TMainForm window(Arguments({QStringLiteral("-E"), m_table}), FakeHooks());
        QCOMPARE(window.CommandLineExitStatus(), std::optional<int>(exitStatus));
        QCOMPARE(window.WindowClosed(), run == QLatin1String("closed"));
        QCOMPARE(Modals().shown.size(), run == QLatin1String("success") ? 1 : 0);
        VerifyNoUnexpectedBoxes();
        QFile::remove(target);
    }

    // A table named in Latin-1 bytes, given on the command line as the shell hands it over:
    // the engine gets the very bytes, the fields show U+FFFD, and the repair succeeds.
    void fileNameThatIsNotUtf8()
    {
        guitest::NativeTempDir folder;
        const QByteArray native = KestroUtils::NativePath(folder.path()) + "/caf\xe9.dbf";
        WriteFile(KestroUtils::PathFromNative(native), SmallTable().Bytes());
        const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
        const std::vector<const char *> argv{program.constData(), "-e", native.constData(), nullptr};
        const QStringList arguments = ProgramStart::ArgumentsFromArgv(3, argv.data());

        Script().result = 1;
        TMainForm window(arguments, FakeHooks());
        QCOMPARE(Script().calls, 1);
        QCOMPARE(QByteArray::fromStdString(Script().source), native);
        QCOMPARE(QByteArray::fromStdString(Script().target), KestroUtils::NativePath(folder.path()) + "/caf\xe9_fixed.dbf");
        QCOMPARE(window.txtSrcFile->text(), folder.path() + QStringLiteral("/caf\uFFFD.dbf"));
        QCOMPARE(window.txtDstFile->text(), folder.path() + QStringLiteral("/caf\uFFFD_fixed.dbf"));
        QCOMPARE(window.CommandLineExitStatus(), std::optional<int>(0));
        QCOMPARE(window.LogLines().at(2),
                 QStringLiteral("File to be repaired: '%1/caf\uFFFD.dbf'; File size = %2 bytes")
                     .arg(folder.path(), QLocale().toString(static_cast<qlonglong>(SmallTable().Bytes().size()))));
        QVERIFY(Dialogs::TakeAsked().isEmpty());
    }

    // A folder or a FIFO named on the command line is no table: refused as a missing file is,
    // without an engine call (the FIFO is never opened, so the start does not block).
    void notARegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<std::optional<int>>("exitStatus");
        QTest::newRow("folder named like a table") << "folder" << std::optional<int>();
        QTest::newRow("folder with -E") << "folder" << std::optional<int>(1);
        QTest::newRow("FIFO with -E") << "fifo" << std::optional<int>(1);
        QTest::newRow("FIFO named in Latin-1") << "latin1 fifo" << std::optional<int>();
    }
    void notARegularFile()
    {
        QFETCH(QString, kind);
        QFETCH(std::optional<int>, exitStatus);
        guitest::NativeTempDir folder;
        const QString named = guitest::MakeNonRegularFile(folder, kind, ".dbf");
        QVERIFY(!named.isEmpty());
        QStringList parameters{named};
        if (exitStatus)
            parameters.prepend(QStringLiteral("-E"));
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        TMainForm window(Arguments(parameters), FakeHooks());
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).text, QStringLiteral("Cannot open file %1").arg(KestroUtils::DisplayPath(named)));
        QCOMPARE(asked.at(0).caption, Texts::SCaptionError);
        QCOMPARE(Script().calls, 0);
        QVERIFY(window.txtSrcFile->text().isEmpty());
        QCOMPARE(window.CommandLineExitStatus(), exitStatus);
    }
};

QTEST_MAIN(MainFormCommandLineTest)
#include "MainFormCommandLineTest.moc"
