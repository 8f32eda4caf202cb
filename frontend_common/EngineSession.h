// TEngineSession: a main window's side of its engine calls, owning no widget of its own: the
// engine call, the base's callback codes, the progress and the window messages during a run,
// the busy state and its stop answer, and the log.
//
// The listener. The session is the engine's listener (Ulvane.h). The binding's fast path reads
// the session's stop answer and quiet percentage directly, without a virtual call. Every
// callback that the fast path leaves goes first to the window's OnMessage (a
// TEngineMessageHandler): a program overrides it for its own codes and hands the others to the
// base window, which hands them to HandleBaseMessage here. A program thus overrides one virtual
// OnMessage for all its codes, and the session's call of it costs only the callbacks that have
// something to do.
//
// The base's codes: CB_QUERY_CANCEL is true once a stop was requested (SetBusy makes Busy the
// fast path's stop answer, Ulvane.h); CB_PROGRESS shows the percentage and then lets pending
// window messages run; CB_LOG_LINE is a log line, "-" the separator line. Unknown codes give
// false.
//
// One thread. The engine runs on the window thread, inside the handler that started it; every
// progress callback lets pending window messages run (at most every 30 ms, TMessagePump), and
// so does a stop query once none ran for 50 ms (a pass that reports no progress), so the
// controls stay live whatever the engine is doing. Busy is the only guard: a stop request
// clears it, and the engine learns of it at its next stop query, or at the one during which
// the window took it. Calls nest (a window may call an engine from inside a callback).
//
// The session writes to the window's log box and gauge themselves, not through a view
// interface: what it does to them belongs to those two controls (held lines go in as one block,
// laid out and scrolled once; the gauge's value is set with its updates held, so that it is
// painted with the next round of messages), and an interface would only rename those calls and
// add a virtual call to every new percentage.
#pragma once

#include "frontend_common/MessagePump.h"
#include "frontend_common/Ulvane.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class QPlainTextEdit;
class QProgressBar;

// The first to hear every engine callback that the binding's fast path does not answer: the
// program's window. The data belongs to the engine and is valid only during the call.
class TEngineMessageHandler {
public:
    virtual ~TEngineMessageHandler() = default;
    virtual bool OnMessage(int32_t code, const void *payload) = 0;
};

class TEngineSession : private TEngineListener {
public:
    // handler, logBox and gauge must outlive the session. It starts not busy.
    TEngineSession(TEngineMessageHandler &handler, Ulvane::EngineEntry engine, unsigned char engineMask,
                   QPlainTextEdit *logBox, QProgressBar *gauge);
    TEngineSession(const TEngineSession &) = delete;
    TEngineSession &operator=(const TEngineSession &) = delete;

    // --- Busy -----------------------------------------------------------------------------
    bool Busy() const { return m_busy; }
    // Also the stop query's answer, which the binding gives without asking the handler.
    void SetBusy(bool busy);
    // A stop request: clears Busy; the running engine stops at its next stop query.
    void RequestStop() { SetBusy(false); }

    // --- The log --------------------------------------------------------------------------
    // One line, its control characters written visibly (ShownText::Escaped: a line break in a
    // name read from a file or given by the engine cannot start a forged line). The lines are
    // kept so, for saving. Outside an engine call a line is shown
    // at once; the lines of an engine's callbacks are held and shown together when pending
    // window messages run (the only moments the log can be painted), before a box is shown,
    // and when the engine call returns, so that an engine that logs thousands of lines does not
    // lay out and scroll the log box once per line.
    void AddLogLine(const QString &text);
    void AddSeparatorLine();
    // An error the engine reports: its text between two separator lines.
    void AddErrorBlock(const QString &text);
    void ClearLog();
    const QStringList &LogLines() const { return m_logLines; }
    // Shows the held lines now (before a box that waits for the user). Never throws: without
    // memory for them the box misses them, the kept lines have them.
    void ShowHeldLogLines() noexcept;

    // --- The engine -----------------------------------------------------------------------
    void SetEngineEntry(Ulvane::EngineEntry engine) { m_engine = engine; }
    // One engine call with this session as the listener; the arguments are taken as they are.
    // Returns the engine's result (nonzero: something was recovered). An exception that a
    // callback raised is rethrown here, after the engine has returned.
    int32_t CallEngine(const QString &source, uint32_t options, const QString &target);
    // The base's codes (see above), for the handler to hand on what it does not know.
    bool HandleBaseMessage(int32_t code, const void *payload);

private:
    // What the fast path leaves: to the handler first.
    bool OnMessage(int32_t code, const void *data) final;
    // CB_PROGRESS: the gauge shows the percentage, and pending window messages run, at most
    // every 30 ms.
    void ShowProgress(unsigned char progress);
    // Lets pending window messages run (the held log lines shown first) when intervalMs have
    // passed since the last round; 0: now.
    void RunMessagesWhenDue(qint64 intervalMs);

    TEngineMessageHandler &m_handler;
    Ulvane::EngineEntry m_engine;
    unsigned char m_engineMask;
    QPlainTextEdit *m_logBox;
    QProgressBar *m_gauge;
    TMessagePump m_pump;
    int m_shownPercent = -1;        // what the gauge shows, to skip repeated values
    QStringList m_logLines;
    QStringList m_heldLogLines;     // logged during an engine call, not yet in the log box
    int m_engineCallDepth = 0;      // engine calls running (they nest)
    bool m_busy = false;
};
