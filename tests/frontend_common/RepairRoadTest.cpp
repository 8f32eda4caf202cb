// The single repair road of the shared main window with a fake engine, as the engine's callbacks
// reach it through the binding's fast path: a stop request (the button, closing the window) or a
// failing callback stops the run at the very next stop query, however many quiet progress calls
// came before; the gauge shows every new percentage at once; the lines the engine logs appear in
// the log box, in order, once the engine has returned; a long log line wraps inside the box, also
// after a command-line run inside the window's creation, and a wider window unwraps it.
#include "GuiTestSupport.h"
#include "BaseOnlyWindow.h"

#include "DragEdit.h"
#include "KestroTypes.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QFile>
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

#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Texts = KestroTypes;

namespace {

constexpr unsigned char kTestMask = 0x3D;
using basewindow::kThrowingCode;

// One run of the fake engine: its log lines, then steps of (progress, stop query) until a query
// answers "stop" or the steps are done; at step actAt it calls act (a click, a close, a code
// that throws). It records the step of the first "stop" and what the gauge showed.
struct EngineScript {
    std::vector<std::string> logLines;
    int steps = 0;
    int actAt = -1;
    std::function<void(EngineCallback, uintptr_t)> act;
    std::function<unsigned char(int)> percentAt = [](int) { return static_cast<unsigned char>(5); };
    // Filled by the engine.
    int stoppedAt = -1;
    std::vector<int> gaugeAfterProgress;
    QString logBoxDuringRun;
};

EngineScript g_script;
class TRoadWindow;
TRoadWindow *g_window = nullptr;

int32_t FakeEntry(const EngineArgumentBlock *maskedBlock);

class TRoadWindow : public TBaseOnlyWindow {
public:
    explicit TRoadWindow(const QStringList &arguments = {})
        : TBaseOnlyWindow(QStringLiteral("Repair Road Test"), kTestMask, &FakeEntry)
    {
        Create(arguments);
    }
};

int32_t FakeEntry(const EngineArgumentBlock *maskedBlock)
{
    EngineArgumentBlock block{};
    std::memcpy(&block, maskedBlock, sizeof block);
    EngineMaskBlock(&block, kTestMask);
    auto callback = reinterpret_cast<EngineCallback>(block.callback);
    EngineScript &script = g_script;
    for (const std::string &line : script.logLines)
        callback(CB_LOG_LINE, line.c_str(), block.userData);
    if (g_window)
        script.logBoxDuringRun = g_window->txtRepairLog->toPlainText();
    for (int step = 0; step < script.steps; ++step) {
        const unsigned char percent = script.percentAt(step);
        callback(CB_PROGRESS, &percent, block.userData);
        if (g_window)
            script.gaugeAfterProgress.push_back(g_window->Gauge->value());
        if (step == script.actAt && script.act)
            script.act(callback, block.userData);
        if (callback(CB_QUERY_CANCEL, nullptr, block.userData) != 0) {
            script.stoppedAt = step;
            break;
        }
    }
    const unsigned char full = 100;
    callback(CB_PROGRESS, &full, block.userData);
    return 1;
}

} // namespace

class RepairRoadTest : public QObject {
    Q_OBJECT

    guitest::IsolatedEnvironment m_environment;
    QTemporaryDir m_work;
    std::unique_ptr<TRoadWindow> m_window;

    void StartRepair()
    {
        m_window->txtSrcFile->setText(m_work.filePath(QStringLiteral("source.tst")));
        m_window->txtDstFile->setText(m_work.filePath(QStringLiteral("target.tst")));
        // The handler itself, not a click: an exception must not unwind through Qt's frames.
        m_window->btnRepairClick();
    }

private slots:
    void init()
    {
        g_script = EngineScript{};
        m_window = std::make_unique<TRoadWindow>();
        g_window = m_window.get();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        QVERIFY(Dialogs::TakeAsked().isEmpty());
        g_window = nullptr;
        m_window.reset();
    }

    // Tens of thousands of quiet progress calls are answered by the fast path; the stop request
    // still ends the run at the stop query right after it.
    void stopsAtTheNextStopQuery_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("actAt");
        QTest::addColumn<QString>("outcomeLine");
        QTest::newRow("stop button, early") << QStringLiteral("button") << 3 << Texts::SUserAbortsRepair;
        QTest::newRow("stop button, after quiet calls") << QStringLiteral("button") << 70000 << Texts::SUserAbortsRepair;
        QTest::newRow("window closed") << QStringLiteral("close") << 40000 << Texts::SUserAbortsRepair;
        QTest::newRow("callback failed") << QStringLiteral("throw") << 50000 << QString();
    }
    void stopsAtTheNextStopQuery()
    {
        QFETCH(QString, how);
        QFETCH(int, actAt);
        QFETCH(QString, outcomeLine);
        g_script.steps = 200000;
        g_script.actAt = actAt;
        g_script.act = [how, this](EngineCallback callback, uintptr_t userData) {
            if (how == QLatin1String("button"))
                m_window->btnRepair->click();
            else if (how == QLatin1String("close"))
                m_window->close();
            else
                callback(kThrowingCode, nullptr, userData);
        };
        if (!outcomeLine.isEmpty())
            Dialogs::QueueAnswer(Dialogs::Button::Ok);
        QString error;
        try {
            StartRepair();
        } catch (const std::runtime_error &failure) {
            error = QString::fromUtf8(failure.what());
        }
        QCOMPARE(g_script.stoppedAt, actAt);
        QVERIFY(!m_window->Busy());
        QCOMPARE(m_window->btnRepair->text(), Texts::SStartRepair);
        if (outcomeLine.isEmpty()) {
            // The failure reaches the caller once the engine has returned.
            QCOMPARE(error, QStringLiteral("a callback failed"));
        } else {
            QVERIFY(error.isEmpty());
            QCOMPARE(m_window->LogLines().last(), outcomeLine);
            QCOMPARE(Dialogs::TakeAsked().size(), 1);
        }
        QCOMPARE(m_window->WindowClosed(), how == QLatin1String("close"));
    }

    // A run whose percentage never changes still lets the window's messages run: a click timed
    // for a moment after the start (after the first round of messages) reaches the stop button
    // during the run, and the run stops long before its steps are done.
    void messagesRunWhileThePercentageStands()
    {
        g_script.steps = 100000000;
        QTimer::singleShot(30, m_window->btnRepair, [this] { m_window->btnRepair->click(); });
        Dialogs::QueueAnswer(Dialogs::Button::Ok); // "stopped by the user"
        StartRepair();
        QVERIFY(g_script.stoppedAt >= 0);
        QVERIFY(g_script.stoppedAt < g_script.steps - 1);
        QCOMPARE(m_window->LogLines().last(), Texts::SUserAbortsRepair);
        QCOMPARE(Dialogs::TakeAsked().size(), 1);
    }

    // Every new percentage is on the gauge when the callback returns; repeats change nothing.
    void gaugeFollowsThePercentage()
    {
        g_script.steps = 3000;
        g_script.percentAt = [](int step) { return static_cast<unsigned char>(step / 30); };
        StartRepair();
        QCOMPARE(static_cast<int>(g_script.gaugeAfterProgress.size()), 3000);
        for (int step = 0; step < 3000; ++step)
            QCOMPARE(g_script.gaugeAfterProgress[static_cast<std::size_t>(step)], step / 30);
        QCOMPARE(m_window->Gauge->value(), 100);
        QCOMPARE(m_window->LastOutcome(), TRepairMainForm::RepairOutcome::Succeeded);
    }

    // The engine's lines are kept in order at once and reach the log box by the end of the call;
    // a line longer than the box is reached with the horizontal scroll bar.
    void logLinesOfTheRunAreShown()
    {
        const std::string wide = "Table 'Recovered_Table1' of 12 columns: " + std::string(200, 'x') + " end";
        g_script.logLines = {"first line", "-", wide, "last line"};
        StartRepair();
        const QStringList log = m_window->LogLines();
        const qsizetype first = log.indexOf(QStringLiteral("first line"));
        QVERIFY(first > 0);
        QCOMPARE(log.mid(first, 4), (QStringList{QStringLiteral("first line"), Texts::SSeparatorLine,
                                                 QString::fromStdString(wide), QStringLiteral("last line")}));
        QCOMPARE(m_window->txtRepairLog->toPlainText(), log.join(QLatin1Char('\n')));
        QVERIFY(!g_script.logBoxDuringRun.contains(QStringLiteral("last line")) ||
                g_script.logBoxDuringRun.endsWith(QStringLiteral("last line")));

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

    // A run inside the window's creation (a command line) leaves a log whose lines wrap inside
    // the box before any event loop runs.
    void commandLineRunWrapsTheLog()
    {
        m_window.reset();
        g_window = nullptr;
        QFile source(m_work.filePath(QStringLiteral("cmd.tst")));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.close();
        g_script.logLines = {"first line", std::string(300, 'y')};
        auto window = std::make_unique<TRoadWindow>(QStringList{QStringLiteral("-E"), source.fileName()});
        QCOMPARE(window->CommandLineExitStatus(), std::optional<int>(0));
        QVERIFY(!window->txtRepairLog->horizontalScrollBar()->isVisible());
        QVERIFY(window->txtRepairLog->verticalScrollBar()->isVisible());
        guitest::SaveShot(window.get(), QStringLiteral("TRepairMainForm"), QStringLiteral("command-line-log"));
    }
};

QTEST_MAIN(RepairRoadTest)
#include "RepairRoadTest.moc"
