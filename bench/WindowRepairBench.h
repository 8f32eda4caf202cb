// What the two window-repair benchmarks (hvn_window_repair, mrv_window_repair) share: one press
// of "&Start Repair" on a real main window, timed as the user waits for it.
//
// The wait ends when the result window is on screen (shown and painted once); the bench then
// closes it at once. What the window does after that (closing files, freeing what the run
// collected) follows the user's own click and is timed apart. The window's engine call is timed
// as well, through TimedEngine<export>, so the wait splits into the engine with the window's
// callbacks and the road around it. StopLatency times a press of "&Stop Repair" during a run
// until the engine has returned.
#pragma once

#include "BenchSupport.h"
#include "frontend_common/RepairMainForm.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace bench {

// How often each side is timed, the engine alone and the window in turn; the best of each
// counts. On a shared machine single runs now and then take far longer than the code needs,
// and a pair of runs can land in a slow and a fast moment.
inline constexpr int kWindowRuns = 5;

struct WindowRun {
    double untilResult = 1e9; // press -> result window on screen
    double inEngine = 1e9;    // of that, the engine call with the window's callbacks
    double afterResult = 1e9; // result window closed -> the click handler returned

    void KeepBest(const WindowRun &run)
    {
        untilResult = std::min(untilResult, run.untilResult);
        inEngine = std::min(inEngine, run.inEngine);
        afterResult = std::min(afterResult, run.afterResult);
    }
};

struct WindowClock {
    Clock::time_point resultShown{};
    Clock::time_point engineReturned{};
    double engineSeconds = 0;
};

inline WindowClock &TheWindowClock()
{
    static WindowClock clock;
    return clock;
}

// The window's engine call: the real export, timed.
template <Ulvane::EngineEntry Export>
int32_t TimedEngine(const EngineArgumentBlock *maskedBlock)
{
    const auto start = Clock::now();
    const int32_t result = Export(maskedBlock);
    TheWindowClock().engineReturned = Clock::now();
    TheWindowClock().engineSeconds = Seconds(start);
    return result;
}

// Hooks of a timed window: its engine call through Export, and a result window that is shown,
// painted, noted and closed; afterShown runs once the wait is over (the bench counts there).
template <Ulvane::EngineEntry Export>
TRepairMainFormHooks TimedWindowHooks(std::function<void()> afterShown = {})
{
    TRepairMainFormHooks hooks;
    hooks.engine = &TimedEngine<Export>;
    hooks.execModal = [afterShown = std::move(afterShown)](QDialog &resultWindow) {
        resultWindow.show();
        QCoreApplication::processEvents();
        TheWindowClock().resultShown = Clock::now();
        resultWindow.hide();
        if (afterShown)
            afterShown();
        return static_cast<int>(QDialog::Rejected);
    };
    return hooks;
}

// One press of "&Start Repair"; the road runs inside the click and returns when it is over.
inline WindowRun ThroughWindow(TRepairMainForm &window)
{
    WindowClock &clock = TheWindowClock();
    clock.resultShown = {};
    const auto start = Clock::now();
    window.btnRepair->click();
    const auto end = Clock::now();
    if (window.LastOutcome() != TRepairMainForm::RepairOutcome::Succeeded || clock.resultShown == Clock::time_point{})
        std::fprintf(stderr, "the repair through the window did not succeed\n");
    WindowRun run;
    run.untilResult = std::chrono::duration<double>(clock.resultShown - start).count();
    run.inEngine = clock.engineSeconds;
    run.afterResult = std::chrono::duration<double>(end - clock.resultShown).count();
    return run;
}

// How long a stop takes: a press of "&Stop Repair" queued `after` into a run by another thread,
// as the window system queues a user's click whatever the window is doing, until the engine
// has returned. The window takes the press when it next runs its messages, and the engine stops
// at its next stop query. Returns -1 when the run was not stopped (it ended before the press,
// or the press did not stop it).
inline double StopLatency(TRepairMainForm &window, std::chrono::milliseconds after)
{
    WindowClock &clock = TheWindowClock();
    clock.engineReturned = {};
    std::atomic<Clock::time_point> pressed{Clock::time_point{}};
    QPushButton *button = window.btnRepair;
    std::jthread user([&pressed, button, after] {
        std::this_thread::sleep_for(after);
        pressed = Clock::now();
        QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
    });
    window.btnRepair->click(); // the whole run; the press comes during it
    user.join();
    if (window.LastOutcome() != TRepairMainForm::RepairOutcome::Stopped || clock.engineReturned < pressed.load())
        return -1;
    return std::chrono::duration<double>(clock.engineReturned - pressed.load()).count();
}

} // namespace bench
