// The binding of a repair program to its engine library.
//
// RunEngine packs the engine argument block (engine_api.h) in its own storage, masks every
// byte with the engine's mask and calls the engine's export; the result is the engine's.
// EngineCallback is the function the engine calls back: userData is the address of a variable
// of the caller that holds the listening window (a TEngineListener *), which must stay valid
// for the whole call. It hands every callback to TEngineListener::OnMessage and answers 0 for
// false and all bits set for true (the engines read the answer of CB_QUERY_CANCEL only).
//
// No exception unwinds through the engine: EngineCallback catches whatever OnMessage throws,
// keeps the first one and answers "stop" to every later stop query of that call; RunEngine
// rethrows it once the engine has returned, so it reaches the caller's handler as if the
// window had thrown it.
#pragma once

#include "engine_api.h"

#include <QElapsedTimer>

#include <cstdint>

class TEngineListener {
public:
    virtual ~TEngineListener() = default;
    // One engine callback. The data belongs to the engine and is valid only during the call.
    virtual bool OnMessage(int32_t code, const void *data) = 0;
};

namespace Ulvane {

// The repair export of an engine library: AnalyzeTable (libHVN.so), RepairDatabase (libMRV.so).
using EngineEntry = int32_t (*)(const EngineArgumentBlock *maskedBlock);

int32_t RunEngine(EngineEntry entry, unsigned char mask, const char *source, uintptr_t reserved,
                  uint32_t options, const char *target, ::EngineCallback callback, void *userData);

int32_t EngineCallback(int32_t code, const void *data, uintptr_t userData);

} // namespace Ulvane

// Lets pending window messages run during an engine call, at most once every 15 ms (a steady
// clock is read first), so an engine that reports at every byte stays fast while the window
// stays live. Pump(true) runs them whatever the clock says (the last progress of a run).
class TMessagePump {
public:
    static constexpr qint64 kIntervalMs = 15;
    void Pump(bool force = false);

private:
    QElapsedTimer m_sinceLast;
};
