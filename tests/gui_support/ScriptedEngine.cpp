#include "ScriptedEngine.h"

#include "FakeEngineCall.h"

namespace guitest {

EngineScript &ScriptedEngine::ScriptFor(const std::string &source)
{
    for (auto &[path, own] : scriptsBySource)
        if (path == source)
            return own;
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

    if (running.progressFirst)
        call.SendProgress(0);
    for (std::size_t i = 0; i < running.calls.size(); ++i) {
        const FakeCall &sent = running.calls[i];
        record.answers.push_back(call.Send(sent.code, sent.hasData ? sent.data.c_str() : nullptr));
        if (running.afterCall)
            running.afterCall(i);
    }
    if (running.runUntilStopped && call.RunUntilStopped(running.duringRun))
        record.stoppedByQuery = true;
    call.SendProgress(100);
    if (running.beforeReturn)
        running.beforeReturn();
    return running.result;
}

} // namespace guitest
