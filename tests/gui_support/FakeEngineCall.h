// One call of a fake repair engine, as a test engine in place of libHVN.so or libMRV.so sees it:
// the argument block unmasked and the window's callback.
#pragma once

#include "engine_api.h"

#include <cstdint>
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

private:
    EngineArgumentBlock m_block{};
};

} // namespace guitest
