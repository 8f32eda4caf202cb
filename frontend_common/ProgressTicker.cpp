#include "frontend_common/ProgressTicker.h"

#include "frontend_common/Ulvane.h"

#include <system_error>

TProgressTicker::TProgressTicker(TEngineFastPath &fastPath)
{
    try {
        m_thread = std::jthread([this, &fastPath](std::stop_token stop) {
            std::unique_lock lock(m_mutex);
            while (!m_wake.wait_for(lock, stop, kInterval, [&stop] { return stop.stop_requested(); }))
                fastPath.Wake();
        });
    } catch (const std::system_error &) {
        // No thread: nothing ticks; the run itself is not harmed.
    }
}
