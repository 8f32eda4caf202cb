#include "frontend_common/ProgressTicker.h"

#include <system_error>

TProgressTicker::TProgressTicker(std::atomic<int32_t> &quietPercent)
{
    try {
        m_thread = std::jthread([this, &quietPercent](std::stop_token stop) {
            std::unique_lock lock(m_mutex);
            while (!m_wake.wait_for(lock, stop, kInterval, [&stop] { return stop.stop_requested(); }))
                quietPercent.store(-1, std::memory_order_relaxed);
        });
    } catch (const std::system_error &) {
        // No thread: nothing ticks; the run itself is not harmed.
    }
}
