// CMdbEngine: one repair run of libMRV.so, and the only way the run reaches the callback.
#pragma once

#include "MdbRepairOptions.h"
#include "engine_api.h"

#include <cstdint>
#include <string>

namespace engine {
class CFile64Ex;
}

namespace mdb {

class CMdbEngine {
public:
    CMdbEngine(EngineCallback callback, uintptr_t userData) : m_callback(callback), m_userData(userData) {}
    virtual ~CMdbEngine() = default;

    // One whole run; 1 when something was recovered, else 0. The reserved word and the target
    // path are accepted and not read: the engine writes no file.
    int Repair(const std::string &sourcePath, uintptr_t reserved, uint32_t optionWord,
               const std::string &targetPath);

    void ReportProgress(uint8_t percentage);
    int SendText(int32_t code, const std::string &text);
    int QueryCancel();

    const CMdbRepairOptions &Options() const { return m_options; }

private:
    // Steps of the run between the open source and its close; returns the recovered count.
    uint32_t RecoverFromSource(engine::CFile64Ex &source);

    CMdbRepairOptions m_options;
    EngineCallback m_callback;
    uintptr_t m_userData;
};

} // namespace mdb
