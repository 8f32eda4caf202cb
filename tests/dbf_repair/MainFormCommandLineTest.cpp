// HVN's start with a command line: the file argument and the switches "E" and "O" (either case,
// '-' or '/', before or after the file), a missing file and switches alone, the repair that runs
// inside the window's creation once the window is on the screen, with every box and window of
// it owned by the window, the exit status after "E" (0 success, 1 failure, 2 stopped) and the
// "O" switch's tick that the settings keep.
#include "GuiTestSupport.h"
#include "MainFormHarness.h"

#include "dbf_repair/Setting.h"
#include "frontend_common/DragEdit.h"
#include "frontend_common/KestroTypes.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/MsgFrm.h"
#include "frontend_common/platform/Dialogs.h"
#include "frontend_common/platform/ProgramStart.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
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

    // The command-line road as the program runs it, many times in a row: the real engine, the
    // real modal result window (no hooks), each start in a window of its own. The result window
    // comes up every time; a watch that runs inside every event loop of the road closes it.
    void resultWindowComesUpEveryTime()
    {
        for (int run = 0; run < 25; ++run) {
            int shown = 0;
            QTimer watch;
            watch.setInterval(1);
            connect(&watch, &QTimer::timeout, this, [&shown] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (auto *result = qobject_cast<TMsgForm *>(top); result != nullptr && result->isVisible()) {
                        ++shown;
                        result->reject();
                    }
            });
            watch.start();
            TMainForm window(Arguments({QStringLiteral("-E"), m_table}));
            QCOMPARE(window.LastOutcome(), TRepairMainForm::RepairOutcome::Succeeded);
            QCOMPARE(window.CommandLineExitStatus(), std::optional<int>(0));
            QVERIFY2(shown == 1, qPrintable(QStringLiteral("run %1: the result window came up %2 times").arg(run).arg(shown)));
        }
        VerifyNoUnexpectedBoxes();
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

    // The command line's repair starts once the main window is on the screen, and every box and
    // window of its road belongs to that window (the record report to the result window that
    // opens it), so the window manager centres them on it as on the window's own road.
    void theRoadsBoxesBelongToTheShownWindow_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<QStringList>("boxes");   // the boxes' texts, in order; "<table>" is the table
        QTest::addColumn<QStringList>("windows"); // the modal windows, in order
        const QStringList resultAndReport{QStringLiteral("MsgForm"), QStringLiteral("ReportForm")};
        QTest::newRow("repaired: the result window, then the record report")
            << "success" << QStringList{} << resultAndReport;
        QTest::newRow("the engine's own box, then the result window")
            << "engine box" << QStringList{"A note of the engine"} << resultAndReport;
        QTest::newRow("failed") << "failure" << QStringList{"Fail to repair file '<table>'!"} << QStringList{};
        QTest::newRow("the target exists")
            << "target exists" << QStringList{"A file named '<target>' already exists. Overwrite it?"} << QStringList{};
        QTest::newRow("no such file") << "missing" << QStringList{"Cannot open file <missing>"} << QStringList{};
    }
    void theRoadsBoxesBelongToTheShownWindow()
    {
        QFETCH(QString, run);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, windows);
        const QString target = m_work.filePath(QStringLiteral("start_fixed.dbf"));
        const QString missing = m_work.filePath(QStringLiteral("missing.dbf"));
        boxes.replaceInStrings(QStringLiteral("<table>"), m_table);
        boxes.replaceInStrings(QStringLiteral("<target>"), target);
        boxes.replaceInStrings(QStringLiteral("<missing>"), missing);
        QFile::remove(target);
        Script().result = run == QLatin1String("failure") ? 0 : 1;
        if (run == QLatin1String("engine box"))
            Script().boxTexts = {"A note of the engine"};
        if (run == QLatin1String("target exists"))
            WriteFile(target, {'x'});
        for (qsizetype i = 0; i < boxes.size(); ++i)
            Dialogs::QueueAnswer(run == QLatin1String("target exists") ? Dialogs::Button::No : Dialogs::Button::Ok);

        // The main window, while its constructor runs the command line.
        const auto mainWindow = [] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *window = qobject_cast<TMainForm *>(top))
                    return window;
            return static_cast<TMainForm *>(nullptr);
        };
        const auto onScreen = [](const QWidget *widget) {
            return widget != nullptr && widget->windowHandle() != nullptr && widget->windowHandle()->isExposed();
        };
        bool engineRanOnScreen = false;
        Script().beforeReturn = [&] { engineRanOnScreen = onScreen(mainWindow()); };
        // Each modal window with its owner's name, whether the owner is the main window or
        // belongs to it, and whether the owner was on the screen.
        struct Shown {
            QString name;
            QString owner;
            bool ownerBelongsToMainWindow;
            bool ownerOnScreen;
        };
        QList<Shown> shown;
        const auto note = [&](QDialog &dialog) {
            QWidget *owner = dialog.parentWidget();
            bool belongs = false;
            for (QWidget *up = owner; up != nullptr && !belongs; up = up->parentWidget())
                belongs = up == mainWindow();
            shown.append({dialog.objectName(), owner ? owner->objectName() : QString(), belongs, onScreen(owner)});
        };
        Modals().handler = ThroughReport([&](TMsgForm &result) { note(result); }, note);

        TMainForm window(Arguments({run == QLatin1String("missing") ? missing : m_table}), FakeHooks());
        QCOMPARE(engineRanOnScreen, run != QLatin1String("missing") && run != QLatin1String("target exists"));
        QCOMPARE(Modals().shown, windows);
        QCOMPARE(shown.size(), windows.size());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            // The result window belongs to the main window, the report to the result window.
            QCOMPARE(shown.at(i).owner, i == 0 ? QStringLiteral("MainForm") : windows.at(i - 1));
            QVERIFY(shown.at(i).ownerBelongsToMainWindow);
            QVERIFY2(shown.at(i).ownerOnScreen, qPrintable(shown.at(i).name));
        }
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QStringList texts;
        for (const Dialogs::Asked &box : asked) {
            texts << box.text;
            QVERIFY(box.expected);
            QCOMPARE(box.parent.data(), static_cast<QWidget *>(&window));
            QVERIFY2(box.parentOnScreen, qPrintable(box.text));
        }
        QCOMPARE(texts, boxes);
        QFile::remove(target);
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
