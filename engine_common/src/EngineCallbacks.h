// The callback of one engine run: the only road by which a run reaches its caller.
//
// Both libraries call back with the same signature (engine_api.h): code, data, user data. The
// data belongs to the engine and is valid only during the call. Without a callback nothing is
// sent and every cancel query answers 0, so nothing is stopped. Only the answer to
// CB_QUERY_CANCEL is read. The scans ask and report at every byte offset, so each send is a
// test and one call, inline.
#pragma once

#include "engine_api.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace engine {

class CEngineCallbacks {
public:
    // errorCode: the code this library sends its error texts with (CB_MDB_ERROR, CB_DBF_ERROR).
    CEngineCallbacks(EngineCallbackFn callback, uintptr_t userData, int32_t errorCode)
        : m_callback(callback), m_userData(userData), m_errorCode(errorCode)
    {
    }
    virtual ~CEngineCallbacks() = default;
    CEngineCallbacks(const CEngineCallbacks &) = delete;
    CEngineCallbacks &operator=(const CEngineCallbacks &) = delete;

    bool HasCallback() const { return m_callback != nullptr; }

    // CB_PROGRESS with a pointer to the percentage byte, sent as given.
    void ReportProgress(uint8_t percentage)
    {
        m_highestProgress = std::max(m_highestProgress, percentage);
        SendProgress(percentage);
    }

    // CB_PROGRESS with the highest percentage sent in this run, for a step of work whose share
    // of the run is not known: the bar holds, never going back, while the caller still gets
    // the callback at which it processes its events.
    void ReportHeldProgress() { SendProgress(m_highestProgress); }

    // A zero-terminated text with the code (log lines, report cells, table names ...); the
    // callback's answer, 0 without a callback.
    int SendText(int32_t code, const std::string &text) { return SendText(code, text.c_str()); }
    int SendText(int32_t code, const char *text) { return m_callback ? m_callback(code, text, m_userData) : 0; }

    // Binary data with the code (the DBF descriptors and record area).
    int SendData(int32_t code, const void *data) { return m_callback ? m_callback(code, data, m_userData) : 0; }

    // One log line; "-" asks the caller for a separator line.
    int SendLogLine(const std::string &line) { return SendText(CB_LOG_LINE, line); }

    // An error text, with this library's error code.
    int SendError(const std::string &text) { return SendText(m_errorCode, text); }

    // CB_QUERY_CANCEL; nonzero asks the loop that asked to stop.
    int QueryCancel() { return m_callback ? m_callback(CB_QUERY_CANCEL, nullptr, m_userData) : 0; }

protected:
    // A run begins its progress anew from 0.
    void RestartProgress() { m_highestProgress = 0; }

private:
    void SendProgress(uint8_t percentage)
    {
        if (m_callback)
            m_callback(CB_PROGRESS, &percentage, m_userData);
    }

    EngineCallbackFn m_callback;
    uintptr_t m_userData;
    int32_t m_errorCode;
    uint8_t m_highestProgress = 0; // the highest percentage sent in this run
};

} // namespace engine
