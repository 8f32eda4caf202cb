// A scripted fake repair engine for the tests of the windows, in place of libHVN.so or libMRV.so.
//
// A script is the callbacks the engine sends, in order (each with its bytes or none), a hook
// after each of them, optionally steps of progress and stop queries until the window says "stop"
// (with a hook at each step, which may send a callback of its own), progress 100, a last hook,
// and the result. A script per source path takes the place of the default one for that source,
// so a batch can give each file its own story. Every call is recorded: source, target, options,
// the window's answers, whether (and at which step) a stop query ended the run.
#pragma once

#include "engine_api.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace guitest {

class FakeEngineCall;

// One callback: its code and its data, sent as a pointer to the bytes followed by a zero (so a
// text arrives as a zero-terminated text and a binary record as its bytes); a code without data
// gets a null pointer.
struct FakeCall {
    int32_t code = 0;
    std::string data;
    bool hasData = true;
};

inline FakeCall Bare(int32_t code) { return {code, {}, false}; }
inline FakeCall Log(std::string text) { return {CB_LOG_LINE, std::move(text)}; }
inline FakeCall Bytes(int32_t code, const std::vector<uint8_t> &bytes) { return {code, {bytes.begin(), bytes.end()}}; }

inline std::vector<FakeCall> &operator+=(std::vector<FakeCall> &calls, const std::vector<FakeCall> &more)
{
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
}

struct EngineScript {
    int32_t result = 1;
    bool progressFirst = false; // progress 0 before the first callback
    std::vector<FakeCall> calls;
    // Then, with runUntilStopped, steps of (progress percentAt(step), duringRun(step), stop query)
    // until a query answers "stop", stepLimit steps are done (0: no limit) or a minute has passed
    // (a window that never stops the engine fails its test instead of hanging it). Without
    // percentAt a step reports step % 100. With stopQueriesOnly a step reports no progress: a
    // pass that cannot say how far it is and only asks whether to stop.
    bool runUntilStopped = false;
    bool stopQueriesOnly = false;
    int stepLimit = 0;
    std::function<unsigned char(int step)> percentAt;
    std::function<void(int step)> duringRun;
    std::function<void(std::size_t index)> afterCall;
    std::function<void()> beforeReturn; // after the last progress report
};

struct EngineRecord {
    int calls = 0;
    std::vector<std::string> sources;
    std::vector<std::string> targets;
    std::vector<uint32_t> options;
    bool stoppedByQuery = false;
    int stoppedAtStep = -1;       // the step whose stop query answered "stop"
    std::vector<int32_t> answers; // the window's answer to every callback of the scripts, in order
};

struct ScriptedEngine {
    EngineScript script;
    std::vector<std::pair<std::string, EngineScript>> scriptsBySource;
    EngineRecord record;

    // The script for one source, made (empty) on first use.
    EngineScript &ScriptFor(const std::string &source);

    // One engine call: maskedBlock as the window hands it over, mask the program's block mask.
    int32_t Run(const EngineArgumentBlock *maskedBlock, unsigned char mask);

    // One more callback, sent from a hook of the running call (one that no script lists, such
    // as a code the window answers by throwing); returns the window's answer. Only during Run.
    int32_t SendFromHook(const FakeCall &call) const;

private:
    void RunSteps(const FakeEngineCall &call, const EngineScript &running);

    const FakeEngineCall *m_running = nullptr; // the call Run is in, for SendFromHook
};

} // namespace guitest
