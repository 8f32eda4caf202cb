#include "frontend_common/EngineSession.h"

#include "frontend_common/KestroTypes.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/ProgressTicker.h"
#include "frontend_common/ScopeExit.h"
#include "frontend_common/ShownText.h"

#include <QByteArray>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <new>

TEngineSession::TEngineSession(TEngineMessageHandler &handler, Ulvane::EngineEntry engine,
                               unsigned char engineMask, QPlainTextEdit *logBox, QProgressBar *gauge)
    : m_handler(handler), m_engine(engine), m_engineMask(engineMask), m_logBox(logBox), m_gauge(gauge)
{
    SetBusy(false);
}

// --- Busy ---------------------------------------------------------------------------------

void TEngineSession::SetBusy(bool busy)
{
    m_busy = busy;
    // The stop query's answer, which the binding gives without calling OnMessage.
    SetStopAnswer(busy ? StopAnswer::GoOn : StopAnswer::Stop);
}

// --- The log ------------------------------------------------------------------------------

void TEngineSession::AddLogLine(const QString &text)
{
    // A log line is one line. The engine's lines carry table names and error texts from the
    // damaged file, so whatever holds a control character has it written visibly: nothing can
    // start a line of its own in the box or the saved log, nor turn the text around.
    const QString line = ShownText::Escaped(text);
    m_logLines.append(line);
    if (m_engineCallDepth > 0)
        m_heldLogLines.append(line);
    else
        m_logBox->appendPlainText(line);
}

void TEngineSession::AddSeparatorLine() { AddLogLine(KestroTypes::SSeparatorLine); }

void TEngineSession::AddErrorBlock(const QString &text)
{
    AddSeparatorLine();
    AddLogLine(text);
    AddSeparatorLine();
}

void TEngineSession::ClearLog()
{
    m_logLines.clear();
    m_heldLogLines.clear();
    m_logBox->clear();
}

void TEngineSession::ShowHeldLogLines() noexcept
{
    if (m_heldLogLines.isEmpty())
        return;
    try {
        // One paragraph per line, laid out and scrolled once.
        m_logBox->appendPlainText(m_heldLogLines.join(QLatin1Char('\n')));
    } catch (const std::bad_alloc &) {
        // No memory for the block: the box misses these lines, the kept log (and so a saved
        // log) has them. This runs also while a failure of the run is on its way out, where a
        // second exception would end the program.
    }
    m_heldLogLines.clear();
}

// --- The engine ---------------------------------------------------------------------------

int32_t TEngineSession::CallEngine(const QString &source, uint32_t options, const QString &target)
{
    const QByteArray sourceBytes = KestroUtils::NativePath(source);
    const QByteArray targetBytes = KestroUtils::NativePath(target);
    // The engine gets the address of this variable; it lives until the call returns.
    TEngineListener *listener = this;
    m_shownPercent = m_gauge->value();
    FastPath().quietPercent.store(-1, std::memory_order_relaxed);
    // The log lines of the callbacks are held while the engine runs and shown when it returns,
    // also when a callback's exception comes out of the call.
    ++m_engineCallDepth;
    const ScopeExit heldLog([this] {
        if (--m_engineCallDepth == 0)
            ShowHeldLogLines();
    });
    // Once the ticker has stopped, the fast path answers the stop queries as Busy says again
    // (a last wake may have left them to OnMessage).
    const ScopeExit stopAnswer([this] { SetBusy(m_busy); });
    // Brings a progress call and a stop query to the window every few milliseconds, so its
    // messages run in time.
    const TProgressTicker ticker(FastPath());
    return Ulvane::RunEngine(m_engine, m_engineMask, sourceBytes.constData(), 0, options,
                             targetBytes.constData(), &Ulvane::EngineCallback, &listener);
}

bool TEngineSession::OnMessage(int32_t code, const void *data) { return m_handler.OnMessage(code, data); }

bool TEngineSession::HandleBaseMessage(int32_t code, const void *payload)
{
    if (code == CB_QUERY_CANCEL) {
        // A stop query the ticker let through. A pass that reports no progress lets the
        // window's messages run here, once none ran for a while; a stop taken now is this
        // query's answer.
        RunMessagesWhenDue(TMessagePump::kQuietIntervalMs);
        return !m_busy;
    }
    if (code == CB_PROGRESS) {
        if (payload != nullptr)
            ShowProgress(*static_cast<const unsigned char *>(payload));
        return false;
    }
    if (code == CB_LOG_LINE && payload != nullptr) {
        const QString text = QString::fromUtf8(static_cast<const char *>(payload));
        if (text == QLatin1String("-"))
            AddSeparatorLine();
        else
            AddLogLine(text);
    }
    return false;
}

// --- Progress -----------------------------------------------------------------------------

void TEngineSession::ShowProgress(unsigned char progress)
{
    const int percent = progress > 100 ? 100 : progress;
    // Repeats of this percentage need nothing until the ticker clears it; 100 always comes here.
    // Set first: a tick from now on brings the next progress here again, none is lost.
    FastPath().quietPercent.store(percent < 100 ? percent : -1, std::memory_order_relaxed);
    if (percent != m_shownPercent) {
        m_shownPercent = percent;
        // QProgressBar::setValue paints the bar at once whenever its text changes, a whole
        // round of painting per percent. The bar is painted with the other pending window
        // messages instead (at most every 30 ms, and at 100 %): its value is set while its
        // updates are held, and enabling them again queues one paint.
        m_gauge->setUpdatesEnabled(false);
        m_gauge->setValue(percent);
        m_gauge->setUpdatesEnabled(true);
    }
    RunMessagesWhenDue(percent == 100 ? 0 : TMessagePump::kIntervalMs);
}

void TEngineSession::RunMessagesWhenDue(qint64 intervalMs)
{
    if (!m_pump.Due(intervalMs))
        return;
    ShowHeldLogLines();
    m_pump.Pump(true);
}
