#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

// Lets pending window messages run during an engine call, at most once every 30 ms (a steady
// clock is read first), so an engine that reports at every byte stays fast while the window
// stays live. A round repaints the gauge and shows new log lines, up to a millisecond; every
// 30 ms that stays a few percent of a run, and a click or a key is still answered long before
// a user would notice a delay. Pump(true) runs them whatever the clock says (the last progress
// of a run).
class TMessagePump {
public:
    static constexpr qint64 kIntervalMs = 30;
    // 30 ms have passed since the last round (or there was none).
    bool Due() const { return !m_sinceLast.isValid() || m_sinceLast.elapsed() >= kIntervalMs; }
    void Pump(bool force = false);

private:
    QElapsedTimer m_sinceLast;
};
