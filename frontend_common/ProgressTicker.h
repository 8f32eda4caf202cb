// The pace at which a running engine's progress reaches the window.
//
// The binding answers a progress with an unchanged percentage by itself (TEngineFastPath), so
// an engine that reports at every byte costs the window next to nothing; but then the window
// would hear from the engine only when the percentage changes, which on a large file may take
// seconds, and its messages (the stop button, repaints) would wait that long. While a ticker
// lives, its thread sets the quiet percentage to -1 every kInterval, so the next progress call
// reaches the window, which lets its messages run when they are due. The engine's thread never
// reads a clock for this; the ticker's thread only sleeps and stores.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class TProgressTicker {
public:
    static constexpr std::chrono::milliseconds kInterval{5};

    // Starts ticking on quietPercent, which must outlive the ticker. Where no thread can be
    // started the ticker does nothing: the window then hears of every new percentage only.
    explicit TProgressTicker(std::atomic<int32_t> &quietPercent);
    TProgressTicker(const TProgressTicker &) = delete;
    TProgressTicker &operator=(const TProgressTicker &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable_any m_wake; // only a stop request wakes it before its time
    std::jthread m_thread; // last: on destruction it is stopped and joined before the rest goes
};
