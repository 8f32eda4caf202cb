// The single repair road of the shared main window with the scripted engine, as the engine's
// callbacks reach it through the binding's fast path: a stop request (a second press of the start
// button, the batch page's start button, closing the window) stops the run at the very next stop
// query, however many quiet progress calls came before, and is taken during a pass that reports
// no progress at all, at a progress and at the last progress of an engine that then reports
// success, never saying the file was repaired, with "&Stop Repair" and the animation
// during the run, one "User aborts" box, no result, the window closed once the engine returned
// only when it was closed; a failing callback stops it the same way and reaches the caller, one
// that runs out of memory fails the run with "Out of memory." in the log; the
// gauge shows every new percentage at once; the lines the engine logs appear in the log box, in
// order, once the engine has returned; a long log line wraps inside the box, also after a
// command-line run inside the window's creation, and a wider window unwraps it; the buffer size
// takes digits only; names and system values forge no line of the live or the saved log; a log
// is saved under a name of 255 bytes.
#include "GuiTestSupport.h"
#include "BaseOnlyWindow.h"
#include "LongNames.h"
#include "MainWindowDriver.h"
#include "ScriptedEngine.h"

#include "frontend_common/Animate.h"
#include "frontend_common/DragEdit.h"
#include "frontend_common/FormControls.h"
#include "frontend_common/KestroTypes.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/ShownText.h"
#include "frontend_common/platform/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <optional>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

using guitest::StopBy;
namespace Texts = KestroTypes;

Q_DECLARE_METATYPE(guitest::StopBy)

namespace {

constexpr unsigned char kTestMask = 0x3D;
using basewindow::kThrowingCode;

// The scripted engine (ScriptedEngine.h), one script for every call.
guitest::ScriptedEngine &Engine()
{
    static guitest::ScriptedEngine engine;
    return engine;
}

int32_t FakeEntry(const EngineArgumentBlock *maskedBlock) { return Engine().Run(maskedBlock, kTestMask); }

// Up to `steps` steps whose percentage stands at 5: after the first, every progress call repeats
// what the gauge shows, and the binding's fast path answers it and the stop queries.
guitest::EngineScript QuietSteps(int steps)
{
    guitest::EngineScript script;
    script.runUntilStopped = true;
    script.stepLimit = steps;
    script.percentAt = [](int) { return static_cast<unsigned char>(5); };
    return script;
}

class TRoadWindow : public TBaseOnlyWindow {
public:
    explicit TRoadWindow(const QStringList &arguments = {})
        : TBaseOnlyWindow(QStringLiteral("Repair Road Test"), kTestMask, &FakeEntry)
    {
        Create(arguments);
    }

    int resultsShown = 0; // how often the window asked the program to show a success

protected:
    void ShowRepairResult(const QString &, const QString &) override { ++resultsShown; }
};

} // namespace

class RepairRoadTest : public QObject {
    Q_OBJECT

    guitest::IsolatedEnvironment m_environment;
    QTemporaryDir m_work;
    std::unique_ptr<TRoadWindow> m_window;

    void StartRepair()
    {
        // Only a regular file reaches the engine.
        QFile source(m_work.filePath(QStringLiteral("source.tst")));
        QVERIFY(source.open(QIODevice::WriteOnly) && source.write("source") == 6);
        source.close();
        m_window->txtSrcFile->setText(source.fileName());
        m_window->txtDstFile->setText(m_work.filePath(QStringLiteral("target.tst")));
        // The handler itself, not a click: an exception must not unwind through Qt's frames.
        m_window->btnRepairClick();
    }

private slots:
    void init()
    {
        Engine() = guitest::ScriptedEngine{};
        m_window = std::make_unique<TRoadWindow>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        QVERIFY(Dialogs::TakeAsked().isEmpty());
        m_window.reset();
    }

    // Tens of thousands of quiet progress calls are answered by the fast path; each way of
    // asking for the stop still ends the run at the stop query right after it. A stop wins over
    // the engine's result (a success here).
    void stopsAtTheNextStopQuery_data()
    {
        QTest::addColumn<StopBy>("how");
        QTest::addColumn<int>("stopAt");
        QTest::newRow("second press of the start button, early") << StopBy::StopButton << 3;
        QTest::newRow("second press of the start button, after quiet calls") << StopBy::StopButton << 70000;
        QTest::newRow("start button of the batch page, after quiet calls") << StopBy::BatchButton << 60000;
        QTest::newRow("closing the window, after quiet calls") << StopBy::Closing << 40000;
    }
    void stopsAtTheNextStopQuery()
    {
        QFETCH(StopBy, how);
        QFETCH(int, stopAt);
        Engine().script = QuietSteps(200000);
        QString captionDuringRun;
        bool animatedDuringRun = false;
        Engine().script.duringRun = [&, how, stopAt](int step) {
            if (step != stopAt)
                return;
            captionDuringRun = m_window->btnRepair->text();
            animatedDuringRun = m_window->Animate->Active();
            guitest::StopNow(*m_window, how);
        };
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        StartRepair();

        QCOMPARE(Engine().record.stoppedAtStep, stopAt);
        QCOMPARE(captionDuringRun, Texts::SStopRepair);
        QVERIFY(animatedDuringRun);
        QCOMPARE(m_window->LogLines().last(), Texts::SUserAbortsRepair);
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).text, Texts::SUserAbortsRepair);
        QCOMPARE(asked.at(0).caption, Texts::SCaptionInformation);
        QCOMPARE(asked.at(0).icon, Dialogs::Icon::Information);
        QCOMPARE(m_window->resultsShown, 0);
        QVERIFY(!m_window->Busy());
        QCOMPARE(m_window->btnRepair->text(), Texts::SStartRepair);
        QVERIFY(!m_window->Animate->Active());
        QCOMPARE(m_window->LastOutcome(), TRepairMainForm::RepairOutcome::Stopped);
        const bool closed = how == StopBy::Closing;
        QCOMPARE(m_window->isVisible(), !closed);
        QCOMPARE(m_window->WindowClosed(), closed);
    }

    // A callback that throws stops the run at the next stop query too; the failure reaches the
    // caller once the engine has returned, without a box.
    void aFailingCallbackStopsAtTheNextStopQuery()
    {
        constexpr int failAt = 50000;
        Engine().script = QuietSteps(200000);
        Engine().script.duringRun = [](int step) {
            if (step == failAt)
                Engine().SendFromHook(guitest::Bare(kThrowingCode));
        };
        QString error;
        try {
            StartRepair();
        } catch (const std::runtime_error &failure) {
            error = QString::fromUtf8(failure.what());
        }
        QCOMPARE(Engine().record.stoppedAtStep, failAt);
        QCOMPARE(error, QStringLiteral("a callback failed"));
        QVERIFY(!m_window->Busy());
        QCOMPARE(m_window->btnRepair->text(), Texts::SStartRepair);
        QVERIFY(!m_window->WindowClosed());
    }

    // A run whose percentage never changes still lets the window's messages run: a click timed
    // for a moment after the start (after the first round of messages) reaches the stop button
    // during the run, and the run stops long before its steps are done.
    void messagesRunWhileThePercentageStands()
    {
        constexpr int steps = 100000000;
        Engine().script = QuietSteps(steps);
        QTimer::singleShot(30, m_window->btnRepair, [this] { m_window->btnRepair->click(); });
        Dialogs::QueueAnswer(Dialogs::Button::Ok); // "stopped by the user"
        StartRepair();
        QVERIFY(Engine().record.stoppedAtStep >= 0);
        QVERIFY(Engine().record.stoppedAtStep < steps - 1);
        QCOMPARE(m_window->LogLines().last(), Texts::SUserAbortsRepair);
        QCOMPARE(Dialogs::TakeAsked().size(), 1);
    }

    // Wherever the engine is when the window takes a stop, the run ends as stopped and never
    // says it repaired the file: during a pass that reports no progress and only asks whether to
    // stop, the window runs its messages at a stop query, and that very query answers "stop";
    // at a progress, the query after it answers; at the last progress, after which the engine
    // returns its success without asking again, the stop still wins over the result.
    void aStopIsTakenWhereverTheEngineIs_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("a stop query of a pass without progress") << "stop query";
        QTest::newRow("a progress during a pass") << "progress";
        QTest::newRow("the last progress of a successful engine") << "last progress";
    }
    void aStopIsTakenWhereverTheEngineIs()
    {
        QFETCH(QString, where);
        constexpr int clickAt = 10;
        constexpr int steps = 100000000;
        guitest::EngineScript script = QuietSteps(steps);
        if (where == QLatin1String("stop query")) {
            script.stopQueriesOnly = true;
        } else if (where == QLatin1String("progress")) {
            // Progress 100 runs the window's messages whatever the clock says.
            script.percentAt = [](int step) { return static_cast<unsigned char>(step <= clickAt ? 5 : 100); };
        } else {
            script = guitest::EngineScript{};
            script.calls = {guitest::Log("the last pass")};
            script.afterCall = [this](std::size_t) { guitest::StopWhenMessagesRun(*m_window, StopBy::StopButton); };
        }
        // Before each step's stop query: the last step the window was still busy, the first it
        // was not.
        int lastBusyStep = -1;
        int firstIdleStep = -1;
        script.duringRun = [&](int step) {
            if (step == clickAt)
                guitest::StopWhenMessagesRun(*m_window, StopBy::StopButton); // a click, queued
            if (m_window->Busy())
                lastBusyStep = step;
            else if (firstIdleStep < 0)
                firstIdleStep = step;
        };
        Engine().script = script;
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        StartRepair();

        QCOMPARE(m_window->LastOutcome(), TRepairMainForm::RepairOutcome::Stopped);
        QCOMPARE(m_window->LogLines().last(), Texts::SUserAbortsRepair);
        const QString success = QStringLiteral("File '%1' repaired.")
                                    .arg(KestroUtils::DisplayPath(m_work.filePath(QStringLiteral("source.tst"))));
        QVERIFY(!m_window->LogLines().contains(success));
        QCOMPARE(m_window->resultsShown, 0);
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).text, Texts::SUserAbortsRepair);
        if (where == QLatin1String("stop query")) {
            QVERIFY(Engine().record.stoppedAtStep > clickAt);
            QCOMPARE(Engine().record.stoppedAtStep, lastBusyStep); // the query that ran the click
            QCOMPARE(firstIdleStep, -1);
        } else if (where == QLatin1String("progress")) {
            QCOMPARE(firstIdleStep, clickAt + 1);
            QCOMPARE(Engine().record.stoppedAtStep, clickAt + 1); // the query after the progress
        } else {
            QVERIFY(!Engine().record.stoppedByQuery);
        }
    }

    // A callback that finds no memory for what the engine sent (std::bad_alloc) fails the run:
    // the engine stops at its next stop query, nothing reaches the caller, and the log says
    // "Out of memory." between separator lines before the road's own end and its failure line.
    void aCallbackOutOfMemoryFailsTheRun()
    {
        constexpr int failAt = 5000;
        Engine().script = QuietSteps(200000);
        Engine().script.duringRun = [](int step) {
            if (step == failAt)
                Engine().SendFromHook(guitest::Bare(basewindow::kOutOfMemoryCode));
        };
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        StartRepair();

        QCOMPARE(Engine().record.stoppedAtStep, failAt);
        QCOMPARE(m_window->LastOutcome(), TRepairMainForm::RepairOutcome::Failed);
        const QStringList log = m_window->LogLines();
        const qsizetype memory = log.indexOf(Texts::SOutOfMemory);
        QVERIFY(memory > 0);
        QCOMPARE(log.mid(memory - 1, 4), (QStringList{Texts::SSeparatorLine, Texts::SOutOfMemory,
                                                      Texts::SSeparatorLine, Texts::SSeparatorLine}));
        const QString failure = KestroUtils::Format(Texts::SFailToRepairFile,
                                                    {KestroUtils::DisplayPath(m_work.filePath(QStringLiteral("source.tst")))});
        QCOMPARE(log.last(), failure);
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).text, failure);
        QCOMPARE(m_window->resultsShown, 0);
        QVERIFY(!m_window->Busy());
        QCOMPARE(m_window->btnRepair->text(), Texts::SStartRepair);
    }

    // Every new percentage is on the gauge when the callback returns; repeats change nothing.
    void gaugeFollowsThePercentage()
    {
        Engine().script.runUntilStopped = true;
        Engine().script.stepLimit = 3000;
        Engine().script.percentAt = [](int step) { return static_cast<unsigned char>(step / 30); };
        std::vector<int> gaugeAfterProgress;
        Engine().script.duringRun = [&](int) { gaugeAfterProgress.push_back(m_window->Gauge->value()); };
        StartRepair();
        QCOMPARE(static_cast<int>(gaugeAfterProgress.size()), 3000);
        for (int step = 0; step < 3000; ++step)
            QCOMPARE(gaugeAfterProgress[static_cast<std::size_t>(step)], step / 30);
        QCOMPARE(m_window->Gauge->value(), 100);
        QCOMPARE(m_window->LastOutcome(), TRepairMainForm::RepairOutcome::Succeeded);
    }

    // The engine's lines are kept in order at once and reach the log box by the end of the call;
    // a line longer than the box is reached with the horizontal scroll bar.
    void logLinesOfTheRunAreShown()
    {
        const std::string wide = "Table 'Recovered_Table1' of 12 columns: " + std::string(200, 'x') + " end";
        Engine().script.calls = {guitest::Log("first line"), guitest::Log("-"), guitest::Log(wide),
                                 guitest::Log("last line")};
        // What the box shows once the engine has sent its lines, before it returns.
        QString logBoxDuringRun;
        const std::size_t lastLine = Engine().script.calls.size() - 1;
        Engine().script.afterCall = [&, lastLine](std::size_t index) {
            if (index == lastLine)
                logBoxDuringRun = m_window->txtRepairLog->toPlainText();
        };
        StartRepair();
        const QStringList log = m_window->LogLines();
        const qsizetype first = log.indexOf(QStringLiteral("first line"));
        QVERIFY(first > 0);
        QCOMPARE(log.mid(first, 4), (QStringList{QStringLiteral("first line"), Texts::SSeparatorLine,
                                                 QString::fromStdString(wide), QStringLiteral("last line")}));
        QCOMPARE(m_window->txtRepairLog->toPlainText(), log.join(QLatin1Char('\n')));
        QVERIFY(!logBoxDuringRun.contains(QStringLiteral("last line")) ||
                logBoxDuringRun.endsWith(QStringLiteral("last line")));

        // The wide line wraps inside the box: nothing to scroll sideways, every part on screen.
        QPlainTextEdit *box = m_window->txtRepairLog;
        QVERIFY(!box->horizontalScrollBar()->isVisible());
        const QTextBlock block = box->document()->findBlockByNumber(static_cast<int>(first) + 2);
        QCOMPARE(block.text(), QString::fromStdString(wide));
        QTRY_VERIFY(block.layout() != nullptr && block.layout()->lineCount() > 1);
        QVERIFY(block.layout()->boundingRect().width() <= box->viewport()->width());
        guitest::SaveShot(m_window.get(), QStringLiteral("TRepairMainForm"), QStringLiteral("long-log-line"));

        // A wider window gives the log the room: fewer wrapped lines.
        const int linesBefore = block.layout()->lineCount();
        m_window->resize(m_window->width() + 300, m_window->height() + 100);
        QTRY_VERIFY(box->viewport()->width() > 600);
        QTRY_VERIFY(block.layout()->lineCount() < linesBefore);
        guitest::SaveShot(m_window.get(), QStringLiteral("TRepairMainForm"), QStringLiteral("long-log-line-wide"));
    }

    // Names and system values forge no line of the live log, the saved log or its system
    // information: a source name that holds line breaks and a forged success line, a table name
    // the engine logs with one, an environment value with a terminal escape, a line separator
    // and a forged end of the block, a name with a right-to-left override. Each stays on its
    // line with its control characters written visibly, while the path box still names the
    // file and the engine gets its real bytes.
    void outsideTextForgesNoLogLine_data()
    {
        QTest::addColumn<QString>("source");         // the file's name in the work folder
        QTest::addColumn<QByteArray>("engineLine");  // "" for none
        QTest::addColumn<QByteArray>("environment"); // SUITE_HOSTILE_NOTE's value, "" for unset
        QTest::addColumn<QString>("escaped");        // what a line of both logs holds in its place
        QTest::addColumn<QString>("forged");         // a line of its own that must not be added
        QTest::addColumn<int>("ownLines");           // how often the saved log has it of its own
        const QString payroll = QStringLiteral("File 'payroll.tst' repaired.");
        QTest::newRow("a source name with a forged success line")
            << "evil\nFile 'payroll.tst' repaired.\nx.tst" << QByteArray() << QByteArray()
            << "evil\\nFile 'payroll.tst' repaired.\\nx.tst" << payroll << 0;
        QTest::newRow("a table name the engine logs")
            << "source.tst" << QByteArray("Create table 'evil\nFile 'payroll.tst' repaired.\n'.") << QByteArray()
            << "Create table 'evil\\nFile 'payroll.tst' repaired.\\n'." << payroll << 0;
        QTest::newRow("an environment value")
            << "source.tst" << QByteArray() << QByteArray("\x1b[2J\xe2\x80\xa8\nEnd of System Information")
            << "SUITE_HOSTILE_NOTE=\\x1b[2J\\u2028\\nEnd of System Information" << "End of System Information" << 1;
        QTest::newRow("a right-to-left override") << "rtl\u202Egpj.tst" << QByteArray() << QByteArray()
                                                  << "rtl\\u202egpj.tst" << QString() << 0;
    }
    void outsideTextForgesNoLogLine()
    {
        QFETCH(QString, source);
        QFETCH(QByteArray, engineLine);
        QFETCH(QByteArray, environment);
        QFETCH(QString, escaped);
        QFETCH(QString, forged);
        QFETCH(int, ownLines);
        const QString file = m_work.filePath(source);
        QFile made(file);
        QVERIFY(made.open(QIODevice::WriteOnly) && made.write("x") == 1);
        made.close();
        if (!engineLine.isEmpty())
            Engine().script.calls = {guitest::Log(engineLine.toStdString())};
        if (!environment.isEmpty())
            QVERIFY(::setenv("SUITE_HOSTILE_NOTE", environment.constData(), 1) == 0);

        Dialogs::QueueFiles({file});
        QTest::mouseClick(m_window->btnSrcMore, Qt::LeftButton);
        QCOMPARE(m_window->txtSrcFile->text(), KestroUtils::DisplayPath(file));
        m_window->btnRepairClick();
        QCOMPARE(m_window->LastOutcome(), TRepairMainForm::RepairOutcome::Succeeded);
        QCOMPARE(Engine().record.sources, std::vector<std::string>{KestroUtils::NativePath(file).toStdString()});

        const QString log = m_window->txtRepairLog->toPlainText();
        const QString savedLog = m_work.filePath(QStringLiteral("run.log"));
        Dialogs::QueueFiles({savedLog});
        QTest::mouseClick(m_window->btnSaveLog, Qt::LeftButton);
        ::unsetenv("SUITE_HOSTILE_NOTE");
        QCOMPARE(Dialogs::TakeAsked().size(), 2); // the open and the save dialog
        QFile saved(savedLog);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QString savedText = QString::fromUtf8(saved.readAll());
        QVERIFY(QFile::remove(savedLog));

        for (const auto &[what, text] : {std::pair{"live log", log}, std::pair{"saved log", savedText}}) {
            const QStringList lines = text.split(QLatin1Char('\n'));
            if (environment.isEmpty() || QLatin1String(what) == QLatin1String("saved log"))
                QVERIFY2(!lines.filter(escaped).isEmpty(), what);
            if (!forged.isEmpty())
                QVERIFY2(lines.count(forged) == (QLatin1String(what) == QLatin1String("saved log") ? ownLines : 0), what);
            for (const QString &line : lines)
                for (const QChar c : line)
                    QVERIFY2(!ShownText::IsControl(c.unicode()), qPrintable(QLatin1String(what) + QStringLiteral(": ") + line));
        }
    }

    // "Save &Log" under the longest names a folder takes: the file dialog gives a name of 250
    // or 255 bytes (also in letters of two bytes), and the log is saved under it, its owner's
    // alone, with nothing else left beside it and no box of failure.
    void saveLogUnderTheLongestNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("250 bytes") << guitest::FileNameOfBytes(250, QLatin1Char('s'), QStringLiteral(".log"));
        QTest::newRow("255 bytes") << guitest::FileNameOfBytes(255, QLatin1Char('s'), QStringLiteral(".log"));
        QTest::newRow("255 bytes of two-byte letters")
            << guitest::FileNameOfBytes(255, QChar(0x00E4), QStringLiteral(".log"));
    }
    void saveLogUnderTheLongestNames()
    {
        QFETCH(QString, name);
        QVERIFY(KestroUtils::NativePath(name).size() >= 250);
        Engine().script.calls = {guitest::Log("a line of the engine")};
        StartRepair();
        QCOMPARE(m_window->LastOutcome(), TRepairMainForm::RepairOutcome::Succeeded);

        QTemporaryDir folder;
        const QString saved = folder.filePath(name);
        Dialogs::QueueFiles({saved});
        QTest::mouseClick(m_window->btnSaveLog, Qt::LeftButton);
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1); // the save dialog, no box after it
        QCOMPARE(asked.at(0).kind, Dialogs::Asked::SaveFile);

        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The system information first (the box is checked), then the log.
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.startsWith(Texts::SSeparatorLine + QLatin1Char('\n')));
        QVERIFY(text.endsWith(m_window->LogLines().join(QLatin1Char('\n')) + QLatin1Char('\n')));
        QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                       | QFileDevice::WriteOther), QFileDevice::Permissions());
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{name});
    }

    // The base's number field, the buffer size of "Advanced Options", has the digit filter
    // (DigitFilterTest holds its rules) within the range 1..32767.
    void bufferSizeTakesDigitsOnly()
    {
        QCOMPARE(m_window->udBufSize->minimum(), 1);
        QCOMPARE(m_window->udBufSize->maximum(), 32767);
        guitest::ClickTab(m_window->pcMain, 3);
        guitest::TypeInto(m_window->udBufSize, QStringLiteral("-4 0+x")); // the box has the keyboard
        QCOMPARE(m_window->udBufSize->value(), 40);
        // The box itself takes most of that too; the filter is what drops every other key.
        QVERIFY(m_window->udBufSize->findChild<FormControls::DigitFilter *>(QString(), Qt::FindDirectChildrenOnly));
    }

    // A run inside the window's creation (a command line) leaves a log whose lines wrap inside
    // the box before any event loop runs.
    void commandLineRunWrapsTheLog()
    {
        m_window.reset();
        QFile source(m_work.filePath(QStringLiteral("cmd.tst")));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.close();
        Engine().script.calls = {guitest::Log("first line"), guitest::Log(std::string(300, 'y'))};
        auto window = std::make_unique<TRoadWindow>(QStringList{QStringLiteral("-E"), source.fileName()});
        QCOMPARE(window->CommandLineExitStatus(), std::optional<int>(0));
        QVERIFY(!window->txtRepairLog->horizontalScrollBar()->isVisible());
        QVERIFY(window->txtRepairLog->verticalScrollBar()->isVisible());
        guitest::SaveShot(window.get(), QStringLiteral("TRepairMainForm"), QStringLiteral("command-line-log"));
    }
};

QTEST_MAIN(RepairRoadTest)
#include "RepairRoadTest.moc"
