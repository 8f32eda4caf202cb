// The pace at which a running engine's callbacks reach the window.
//
// The binding answers a progress with an unchanged percentage, and a stop query, by itself
// (TEngineFastPath), so an engine that reports at every byte costs the window next to nothing;
// but then the window would hear from the engine only when the percentage changes, which on a
// large file may take seconds, and never during a pass that reports no progress and only asks
// whether to stop; its messages (the stop button, repaints) would wait that long. While a
// ticker lives, its thread wakes the fast path every kInterval, so the next progress and the
// next stop query reach the window, which lets its messages run when they are due. The
// engine's thread never reads a clock for this; the ticker's thread only sleeps and stores.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct TEngineFastPath;

class TProgressTicker {
public:
    static constexpr std::chrono::milliseconds kInterval{5};

    // Starts waking fastPath, which must outlive the ticker. Where no thread can be started the
    // ticker does nothing: the window then hears of every new percentage only.
    explicit TProgressTicker(TEngineFastPath &fastPath);
    TProgressTicker(const TProgressTicker &) = delete;
    TProgressTicker &operator=(const TProgressTicker &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable_any m_wake; // only a stop request wakes it before its time
    std::jthread m_thread; // last: on destruction it is stopped and joined before the rest goes
};
