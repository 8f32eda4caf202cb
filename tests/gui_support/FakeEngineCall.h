// One call of a fake repair engine, as a test engine in place of libHVN.so or libMRV.so sees it:
// the argument block unmasked, the window's callback, and the steps every fake engine ends a
// call with (progress and stop queries until the window says "stop", then progress 100).
#pragma once

#include "engine_api.h"

#include <cstdint>
#include <functional>
#include <string>

namespace guitest {

class FakeEngineCall {
public:
    // maskedBlock as the window hands it over; mask: the program's block mask.
    FakeEngineCall(const EngineArgumentBlock *maskedBlock, unsigned char mask);

    std::string Source() const;
    std::string Target() const;
    uint32_t Options() const;

    // One callback; returns the window's answer.
    int32_t Send(int32_t code, const void *data) const;
    int32_t SendText(int32_t code, const std::string &text) const { return Send(code, text.c_str()); }
    void SendProgress(unsigned char percent) const { Send(CB_PROGRESS, &percent); }

    // Progress reports and stop queries until a query answers "stop" (true) or a minute has
    // passed (false: a window that never stops the engine fails its test instead of hanging
    // it). duringRun, when set, runs after each progress report with the step number.
    bool RunUntilStopped(const std::function<void(int step)> &duringRun) const;

private:
    EngineArgumentBlock m_block{};
};

} // namespace guitest
