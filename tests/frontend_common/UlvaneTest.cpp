// The engine binding with a fake engine entry of this test: the block's layout and mask, the
// callback's answers, exceptions kept across the engine and rethrown, nested calls, the fast
// path and its wakes, the ticker that brings progress calls and stop queries to the window, and
// the message pump's clock.
#include "frontend_common/MessagePump.h"
#include "frontend_common/ProgressTicker.h"
#include "frontend_common/Ulvane.h"
#include "GuiTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QtTest>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// What the fake engine does: its source word is the address of its script (a test may hand any
// address to an engine it wrote itself). It unmasks its own copy of the block, calls back once
// per code of the script, keeps the answers and returns the script's result. A progress code
// points at the next byte of percents while there is one, else at no data.
struct FakeScript {
    unsigned char mask = 0;
    std::vector<int32_t> codes;
    std::vector<unsigned char> percents;
    int32_t result = 1;
    // Filled by the engine.
    std::array<unsigned char, sizeof(EngineArgumentBlock)> maskedBytes{};
    EngineArgumentBlock unmasked{};
    std::vector<int32_t> answers;
    bool returned = false;
};

int32_t FakeEngine(const EngineArgumentBlock *maskedBlock)
{
    std::array<unsigned char, sizeof(EngineArgumentBlock)> bytes{};
    std::memcpy(bytes.data(), maskedBlock, bytes.size());
    EngineArgumentBlock block{};
    std::memcpy(&block, maskedBlock, sizeof block);
    // Callers pass 0 as the reserved word, so each of its masked bytes is the mask itself.
    const unsigned char mask = bytes[offsetof(EngineArgumentBlock, reserved)];
    EngineMaskBlock(&block, mask);
    auto *script = reinterpret_cast<FakeScript *>(block.sourcePath);
    script->maskedBytes = bytes;
    script->unmasked = block;
    auto callback = reinterpret_cast<EngineCallbackFn>(block.callback);
    std::size_t nextPercent = 0;
    for (int32_t code : script->codes) {
        const void *data = nullptr;
        if (code == CB_PROGRESS && nextPercent < script->percents.size())
            data = &script->percents[nextPercent++];
        script->answers.push_back(callback ? callback(code, data, block.userData) : 0);
    }
    script->returned = true;
    return script->result;
}

int32_t Run(FakeScript &script, TEngineListener **listener, const char *target = "/t/x_fixed.dbf",
            uint32_t options = 0xFF001F)
{
    return Ulvane::RunEngine(&FakeEngine, script.mask, reinterpret_cast<const char *>(&script), 0, options, target,
                             &Ulvane::EngineCallback, listener);
}

// A listener that runs a step per code.
class ScriptedListener : public TEngineListener {
public:
    std::function<bool(int32_t)> onMessage;
    std::vector<int32_t> seen;
    bool OnMessage(int32_t code, const void *) override
    {
        seen.push_back(code);
        return onMessage ? onMessage(code) : false;
    }
};

// A listener that sets the binding's fast-path state: the stop answer, and a percentage whose
// repeats need nothing. OnMessage sees only what the fast path left.
class FastListener : public TEngineListener {
public:
    std::function<bool(int32_t, const void *)> onMessage;
    std::vector<int32_t> seen;
    std::vector<int> seenPercents; // the byte of each progress that reached OnMessage, -1 for none
    void Answer(StopAnswer answer) { SetStopAnswer(answer); }
    void Quiet(int percent) { FastPath().quietPercent = percent; }
    void Wake() { FastPath().Wake(); }
    TEngineFastPath &Fast() { return FastPath(); }
    std::atomic<int32_t> &QuietPercent() { return FastPath().quietPercent; }
    bool OnMessage(int32_t code, const void *data) override
    {
        seen.push_back(code);
        if (code == CB_PROGRESS)
            seenPercents.push_back(data ? *static_cast<const unsigned char *>(data) : -1);
        return onMessage ? onMessage(code, data) : false;
    }
};

using Codes = std::vector<int32_t>;
using Bytes = std::vector<unsigned char>;
using Ints = std::vector<int>;

class CountingObject : public QObject {
public:
    int events = 0;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User) {
            ++events;
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

class UlvaneTest : public QObject {
    Q_OBJECT

    guitest::IsolatedEnvironment m_env;

private slots:
    void blockIsMaskedByteByByte_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("0x00") << 0x00;
        QTest::newRow("0x5A") << 0x5A;
        QTest::newRow("0xA5") << 0xA5;
        QTest::newRow("0xFF") << 0xFF;
    }
    void blockIsMaskedByteByByte()
    {
        QFETCH(int, mask);
        FakeScript script;
        script.mask = static_cast<unsigned char>(mask);
        script.result = 7;
        ScriptedListener window;
        TEngineListener *listener = &window;
        const char *target = "/t/x_fixed.dbf";
        QCOMPARE(Run(script, &listener, target, 0x00AB001Fu), 7); // the engine's result unchanged

        const EngineArgumentBlock expected{reinterpret_cast<uintptr_t>(&script), 0, 0x00AB001Fu,
                                           reinterpret_cast<uintptr_t>(target),
                                           reinterpret_cast<uintptr_t>(&Ulvane::EngineCallback),
                                           reinterpret_cast<uintptr_t>(&listener)};
        std::array<unsigned char, sizeof expected> plain{};
        std::memcpy(plain.data(), &expected, plain.size());
        QCOMPARE(sizeof(EngineArgumentBlock), 6 * sizeof(uintptr_t));
        for (size_t i = 0; i < plain.size(); ++i)
            QCOMPARE(script.maskedBytes[i], static_cast<unsigned char>(plain[i] ^ script.mask));
        QCOMPARE(std::memcmp(&script.unmasked, &expected, sizeof expected), 0);
    }

    void callbackAnswersZeroOrAllBits()
    {
        FakeScript script;
        script.mask = 0x3C;
        script.codes = {CB_PROGRESS, CB_QUERY_CANCEL, CB_LOG_LINE, CB_QUERY_CANCEL, 99};
        ScriptedListener window;
        bool stopRequested = false;
        window.onMessage = [&](int32_t code) {
            if (code == CB_LOG_LINE)
                stopRequested = true;
            return code == CB_QUERY_CANCEL && stopRequested;
        };
        TEngineListener *listener = &window;
        Run(script, &listener);
        QCOMPARE(window.seen, script.codes);
        QCOMPARE(script.answers, (std::vector<int32_t>{0, 0, 0, -1, 0}));
        QCOMPARE(static_cast<uint32_t>(script.answers[3]), 0xFFFFFFFFu);
    }

    void callbackWithoutListenerAnswersFalse()
    {
        TEngineListener *none = nullptr;
        QCOMPARE(Ulvane::EngineCallback(CB_QUERY_CANCEL, nullptr, reinterpret_cast<uintptr_t>(&none)), 0);
        QCOMPARE(Ulvane::EngineCallback(CB_QUERY_CANCEL, nullptr, 0), 0);
    }

    void firstExceptionIsKeptStopsTheRunAndIsRethrown()
    {
        FakeScript script;
        script.mask = 0x77;
        script.codes = {CB_LOG_LINE, CB_QUERY_CANCEL, CB_LOG_LINE, CB_QUERY_CANCEL};
        ScriptedListener window;
        int logLines = 0;
        window.onMessage = [&](int32_t code) -> bool {
            if (code == CB_LOG_LINE)
                throw std::runtime_error(++logLines == 1 ? "first failure" : "second failure");
            return false;
        };
        TEngineListener *listener = &window;
        QString caught;
        try {
            Run(script, &listener);
        } catch (const std::runtime_error &error) {
            caught = QString::fromUtf8(error.what());
        }
        QVERIFY(script.returned); // nothing unwound through the engine
        QCOMPARE(caught, QStringLiteral("first failure"));
        QCOMPARE(script.answers, (std::vector<int32_t>{0, -1, 0, -1}));

        // The next call starts clean.
        FakeScript clean;
        clean.mask = 0x77;
        clean.codes = {CB_QUERY_CANCEL};
        window.onMessage = nullptr;
        Run(clean, &listener);
        QCOMPARE(clean.answers, std::vector<int32_t>{0});
    }

    void nestedCallsKeepTheirOwnFailures()
    {
        // The outer run's window starts an inner run at its first log line; the inner window
        // throws. The inner failure stops only the inner run until it reaches the outer window.
        FakeScript inner;
        inner.mask = 0x11;
        inner.codes = {CB_LOG_LINE, CB_QUERY_CANCEL};
        ScriptedListener innerWindow;
        innerWindow.onMessage = [](int32_t code) -> bool {
            if (code == CB_LOG_LINE)
                throw std::logic_error("inner failure");
            return false;
        };
        TEngineListener *innerListener = &innerWindow;

        FakeScript outer;
        outer.mask = 0xC3;
        outer.codes = {CB_QUERY_CANCEL, CB_LOG_LINE, CB_QUERY_CANCEL, CB_PROGRESS, CB_QUERY_CANCEL};
        ScriptedListener outerWindow;
        bool handledInner = false;
        outerWindow.onMessage = [&](int32_t code) -> bool {
            if (code == CB_LOG_LINE) {
                try {
                    Run(inner, &innerListener);
                } catch (const std::logic_error &) {
                    handledInner = true; // the window handles it: the outer run goes on
                }
            }
            if (code == CB_PROGRESS)
                Run(inner, &innerListener); // not handled: it ends the outer run
            return false;
        };
        TEngineListener *outerListener = &outerWindow;
        QString caught;
        try {
            Run(outer, &outerListener);
        } catch (const std::logic_error &error) {
            caught = QString::fromUtf8(error.what());
        }
        QVERIFY(handledInner);
        QCOMPARE(inner.answers, (std::vector<int32_t>{0, -1, 0, -1})); // two inner runs, each stopped
        QCOMPARE(outer.answers, (std::vector<int32_t>{0, 0, 0, 0, -1}));
        QCOMPARE(caught, QStringLiteral("inner failure"));
    }

    // What the fast path answers by itself, and what still reaches OnMessage; after a wake (the
    // ticker's), the next stop query reaches OnMessage too, and the stop answer rules it.
    void fastPathAnswers_data()
    {
        QTest::addColumn<int>("stopAnswer"); // TEngineListener::StopAnswer
        QTest::addColumn<bool>("woken");
        QTest::addColumn<int>("quietPercent");
        QTest::addColumn<Codes>("codes");
        QTest::addColumn<Bytes>("percents");
        QTest::addColumn<Codes>("answers");
        QTest::addColumn<Codes>("seen");
        QTest::addColumn<Ints>("seenPercents");
        const int ask = static_cast<int>(TEngineListener::StopAnswer::Ask);
        const int goOn = static_cast<int>(TEngineListener::StopAnswer::GoOn);
        const int stop = static_cast<int>(TEngineListener::StopAnswer::Stop);
        const int32_t q = CB_QUERY_CANCEL;
        const int32_t p = CB_PROGRESS;
        // The listener answers "stop" to every query it is asked (OnMessage gives true for 51).
        QTest::newRow("stop queries asked") << ask << false << -1 << Codes{q, q} << Bytes{} << Codes{-1, -1}
                                            << Codes{q, q} << Ints{};
        QTest::newRow("go on answered at once") << goOn << false << -1 << Codes{q, CB_LOG_LINE, q} << Bytes{}
                                                << Codes{0, 0, 0} << Codes{CB_LOG_LINE} << Ints{};
        QTest::newRow("stop answered at once") << stop << false << -1 << Codes{q, q} << Bytes{} << Codes{-1, -1}
                                               << Codes{} << Ints{};
        QTest::newRow("repeats of the quiet percentage") << goOn << false << 7 << Codes{p, q, p, q, p} << Bytes{7, 7, 7}
                                                         << Codes{0, 0, 0, 0, 0} << Codes{} << Ints{};
        QTest::newRow("a new percentage") << goOn << false << 7 << Codes{p, p, p} << Bytes{7, 8, 7} << Codes{0, 0, 0}
                                          << Codes{p} << Ints{8};
        QTest::newRow("progress without data") << goOn << false << 7 << Codes{p} << Bytes{} << Codes{0} << Codes{p}
                                               << Ints{-1};
        // -1 lets every byte through, 255 too.
        QTest::newRow("no quiet percentage") << goOn << false << -1 << Codes{p, p, p} << Bytes{0, 100, 255}
                                             << Codes{0, 0, 0} << Codes{p, p, p} << Ints{0, 100, 255};
        QTest::newRow("other codes always reach the window")
            << stop << false << 7 << Codes{CB_LOG_LINE, 11, 99} << Bytes{} << Codes{0, 0, 0}
            << Codes{CB_LOG_LINE, 11, 99} << Ints{};
        // The ticker wakes the fast path during a run; here the window does it at code 11. OnMessage
        // gives true for 51, but a woken query of a listener whose answer is GoOn or Stop is
        // answered by that answer; the query after it by the fast path again.
        const int32_t w = CB_SOURCE_FILE;
        QTest::newRow("woken stop query while going on") << goOn << true << -1 << Codes{w, q, q} << Bytes{}
                                                        << Codes{0, 0, 0} << Codes{w, q} << Ints{};
        QTest::newRow("woken stop query after a stop") << stop << true << -1 << Codes{w, q, q} << Bytes{}
                                                       << Codes{0, -1, -1} << Codes{w, q} << Ints{};
        QTest::newRow("woken stop query of a listener that is asked") << ask << true << -1 << Codes{w, q} << Bytes{}
                                                                      << Codes{0, -1} << Codes{w, q} << Ints{};
        QTest::newRow("woken progress of the quiet percentage") << goOn << true << 7 << Codes{p, w, p, q} << Bytes{7, 7}
                                                                << Codes{0, 0, 0, 0} << Codes{w, p, q} << Ints{7};
    }

    void fastPathAnswers()
    {
        QFETCH(int, stopAnswer);
        QFETCH(bool, woken);
        QFETCH(int, quietPercent);
        QFETCH(Codes, codes);
        QFETCH(Bytes, percents);
        QFETCH(Codes, answers);
        QFETCH(Codes, seen);
        QFETCH(Ints, seenPercents);
        FakeScript script;
        script.mask = 0x29;
        script.codes = codes;
        script.percents = percents;
        FastListener window;
        window.Answer(static_cast<TEngineListener::StopAnswer>(stopAnswer));
        window.Quiet(quietPercent);
        window.onMessage = [&window, woken](int32_t code, const void *) {
            if (code == CB_SOURCE_FILE && woken)
                window.Wake();
            return code == CB_QUERY_CANCEL;
        };
        TEngineListener *listener = &window;
        Run(script, &listener);
        QCOMPARE(script.answers, answers);
        QCOMPARE(window.seen, seen);
        QCOMPARE(window.seenPercents, seenPercents);
    }

    // A failure overrides the fast path's "go on" for the rest of its own call only: the next
    // call, and an outer call of the same listener that handles the inner failure, go on.
    void failureStopsTheFastPathForItsOwnCall_data()
    {
        QTest::addColumn<bool>("nested");
        QTest::newRow("one call after another") << false;
        QTest::newRow("inner call of the same listener") << true;
    }
    void failureStopsTheFastPathForItsOwnCall()
    {
        QFETCH(bool, nested);
        FakeScript inner;
        inner.mask = 0x5E;
        inner.codes = {CB_QUERY_CANCEL, CB_LOG_LINE, CB_QUERY_CANCEL, CB_PROGRESS, CB_QUERY_CANCEL};
        inner.percents = {3};
        FastListener window;
        window.Answer(TEngineListener::StopAnswer::GoOn);
        window.Quiet(3);
        bool innerRunning = false;
        bool handled = false;
        TEngineListener *listener = &window;
        FakeScript outer;
        outer.mask = 0xA1;
        outer.codes = {CB_QUERY_CANCEL, 99, CB_QUERY_CANCEL};
        window.onMessage = [&](int32_t code, const void *) -> bool {
            if (code == CB_LOG_LINE && innerRunning)
                throw std::runtime_error("inner failure");
            if (code == 99 && nested) {
                innerRunning = true;
                try {
                    Run(inner, &listener);
                } catch (const std::runtime_error &) {
                    handled = true;
                }
                innerRunning = false;
            }
            return false;
        };
        if (nested) {
            Run(outer, &listener);
            QVERIFY(handled);
            QCOMPARE(outer.answers, (Codes{0, 0, 0})); // the outer call goes on
        } else {
            innerRunning = true;
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, Run(inner, &listener));
            innerRunning = false;
            FakeScript next;
            next.codes = {CB_QUERY_CANCEL, CB_PROGRESS};
            next.percents = {3};
            Run(next, &listener);
            QCOMPARE(next.answers, (Codes{0, 0}));
        }
        // The quiet progress of the failed call is still skipped; its stop queries said "stop".
        QCOMPARE(inner.answers, (Codes{0, 0, -1, 0, -1}));
        QVERIFY(inner.returned);
    }

    // A stop that the window takes while it runs its messages at a woken stop query (the user
    // pressed "&Stop Repair" during a pass that reports no progress) stops the engine at that
    // very query, not at the next one.
    void aStopTakenAtAWokenStopQueryStopsThere()
    {
        FastListener window;
        window.Answer(TEngineListener::StopAnswer::GoOn);
        window.onMessage = [&window](int32_t code, const void *) {
            if (code == CB_SOURCE_FILE)
                window.Wake(); // as the ticker does
            if (code == CB_QUERY_CANCEL)
                window.Answer(TEngineListener::StopAnswer::Stop); // the click, handled now
            return false;
        };
        TEngineListener *listener = &window;
        FakeScript quiet;
        quiet.codes = {CB_QUERY_CANCEL, CB_QUERY_CANCEL};
        Run(quiet, &listener); // not woken: answered at once
        QCOMPARE(quiet.answers, (Codes{0, 0}));
        QVERIFY(window.seen.empty());
        FakeScript woken;
        woken.mask = 0x42;
        woken.codes = {CB_QUERY_CANCEL, CB_SOURCE_FILE, CB_QUERY_CANCEL, CB_QUERY_CANCEL};
        Run(woken, &listener);
        QCOMPARE(woken.answers, (Codes{0, 0, -1, -1}));
        QCOMPARE(window.seen, (Codes{CB_SOURCE_FILE, CB_QUERY_CANCEL}));
    }

    // While a ticker lives, the fast path is woken again and again, so a repeated percentage and
    // a stop query reach the window; once it is gone, a quiet percentage and the stop answer
    // stay.
    void tickerLetsTheNextProgressAndStopQueryThrough()
    {
        FastListener window;
        window.Quiet(7);
        window.Answer(TEngineListener::StopAnswer::GoOn);
        const auto stopReply = [&window] { return window.Fast().stopReply.load(); };
        QCOMPARE(stopReply(), 0);
        {
            const TProgressTicker ticker(window.Fast());
            QTRY_COMPARE_WITH_TIMEOUT(window.QuietPercent().load(), -1, 5000);
            QTRY_COMPARE_WITH_TIMEOUT(stopReply(), TEngineFastPath::kAskReply, 5000);
            window.Quiet(7);
            window.Answer(TEngineListener::StopAnswer::GoOn);
            QTRY_COMPARE_WITH_TIMEOUT(window.QuietPercent().load(), -1, 5000);
            QTRY_COMPARE_WITH_TIMEOUT(stopReply(), TEngineFastPath::kAskReply, 5000);
        }
        window.Quiet(7);
        window.Answer(TEngineListener::StopAnswer::GoOn);
        std::this_thread::sleep_for(TProgressTicker::kInterval * 4);
        QCOMPARE(window.QuietPercent().load(), 7);
        QCOMPARE(stopReply(), 0);
    }

    void pumpReadsTheClockFirst()
    {
        CountingObject target;
        TMessagePump pump;
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        pump.Pump(); // the first call always pumps
        QCOMPARE(target.events, 1);

        QElapsedTimer sinceFirst;
        sinceFirst.start();
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        pump.Pump();
        const bool withinInterval = sinceFirst.elapsed() < TMessagePump::kIntervalMs - 2;
        if (withinInterval)
            QCOMPARE(target.events, 1); // too soon: the event waits

        pump.Pump(true); // forced: pumps whatever the clock says
        QCOMPARE(target.events, 2);

        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        std::this_thread::sleep_for(std::chrono::milliseconds(TMessagePump::kIntervalMs + 5));
        pump.Pump();
        QCOMPARE(target.events, 3);
        if (!withinInterval)
            QSKIP("the machine was too slow to see the interval hold an event back");
    }
};

QTEST_MAIN(UlvaneTest)
#include "UlvaneTest.moc"
