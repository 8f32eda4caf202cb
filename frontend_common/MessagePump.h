#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

// Lets pending window messages run during an engine call, at most once every 30 ms (a steady
// clock is read first), so an engine that reports at every byte stays fast while the window
// stays live. A round repaints the gauge and shows new log lines, up to a millisecond; every
// 30 ms that stays a few percent of a run, and a click or a key is still answered long before
// a user would notice a delay. Pump(true) runs them whatever the clock says (the last progress
// of a run).
//
// A stop query lets them run only once kQuietIntervalMs have passed since the last round, of
// whichever callback: an engine that reports progress runs the window's messages there, and a
// pass that reports none for a long time and only asks whether to stop still gets a round every
// 50 ms, so a press of the stop button is taken within a tenth of a second.
class TMessagePump {
public:
    static constexpr qint64 kIntervalMs = 30;
    static constexpr qint64 kQuietIntervalMs = 50;
    // intervalMs have passed since the last round (or there was none).
    bool Due(qint64 intervalMs = kIntervalMs) const
    {
        return !m_sinceLast.isValid() || m_sinceLast.elapsed() >= intervalMs;
    }
    void Pump(bool force = false);

private:
    QElapsedTimer m_sinceLast;
};
