/*
 * Plays an EngineScript against the window in place of the real engine. Run records each call's
 * source, target and options, picks the last scriptsBySource entry matching the source (else the
 * default script), then sends its callbacks, optional steps from RunSteps, progress 100 and the
 * result. While Run is inside a call, m_running points at it so a hook can send extra callbacks
 * through SendFromHook.
 */
#include "ScriptedEngine.h"

#include "FakeEngineCall.h"

#include <QElapsedTimer>

#include <utility>

namespace guitest {

namespace {

// Ceiling for RunSteps, in milliseconds, that ends the step loop after a minute when the window
// never answers a stop query.
constexpr qint64 kStepsSafetyMs = 60000;

int32_t SendTo(const FakeEngineCall &call, const FakeCall &sent)
{
    return call.Send(sent.code, sent.hasData ? sent.data.c_str() : nullptr);
}

} // namespace

EngineScript &ScriptedEngine::ScriptFor(const std::string &source)
{
    for (auto &[path, own] : scriptsBySource)
        if (path == source)
            return own;
    // A source not yet listed is appended with a default EngineScript; a repeated source gets the
    // first matching entry back.
    return scriptsBySource.emplace_back(source, EngineScript{}).second;
}

int32_t ScriptedEngine::Run(const EngineArgumentBlock *maskedBlock, unsigned char mask)
{
    const FakeEngineCall call(maskedBlock, mask);
    const std::string source = call.Source();
    ++record.calls;
    record.sources.push_back(source);
    record.targets.push_back(call.Target());
    record.options.push_back(call.Options());
    const EngineScript *chosen = &script;
    for (const auto &[path, own] : scriptsBySource)
        if (path == source)
            chosen = &own;
    const EngineScript running = *chosen; // the test may change the scripts while it runs
    // Puts this call in m_running and gives the outer value back when Run leaves, also when a
    // callback throws, so a nested Run hands SendFromHook back to its caller.
    struct RunningCall {
        const FakeEngineCall *&slot;
        const FakeEngineCall *outer;
        ~RunningCall() { slot = outer; }
    } const runningCall{m_running, std::exchange(m_running, &call)};

    if (running.progressFirst)
        call.SendProgress(0);
    for (std::size_t i = 0; i < running.calls.size(); ++i) {
        record.answers.push_back(SendTo(call, running.calls[i]));
        if (running.afterCall)
            running.afterCall(i);
    }
    if (running.runUntilStopped)
        RunSteps(call, running);
    call.SendProgress(100);
    if (running.beforeReturn)
        running.beforeReturn();
    return running.result;
}

int32_t ScriptedEngine::SendFromHook(const FakeCall &call) const
{
    // Outside Run nothing is sent and 0 comes back.
    return m_running != nullptr ? SendTo(*m_running, call) : 0;
}

void ScriptedEngine::RunSteps(const FakeEngineCall &call, const EngineScript &running)
{
    QElapsedTimer safety;
    safety.start();
    for (int step = 0; (running.stepLimit == 0 || step < running.stepLimit) && safety.elapsed() < kStepsSafetyMs;
         ++step) {
        if (!running.stopQueriesOnly)
            call.SendProgress(running.percentAt ? running.percentAt(step) : static_cast<unsigned char>(step % 100));
        if (running.duringRun)
            running.duringRun(step);
        // A nonzero answer means stop. Example: with stepLimit 3 and no stop, steps 0 to 2 run and
        // the record stays unstopped.
        if (call.Send(CB_QUERY_CANCEL, nullptr) != 0) {
            record.stoppedByQuery = true;
            record.stoppedAtStep = step;
            return;
        }
    }
}

} // namespace guitest
