// The DBF option word as a record (see hvn.h for the bits).
#pragma once

#include <cstdint>

namespace dbf {

class CRepairOptions {
public:
    virtual ~CRepairOptions() = default;

    // Each flag holds the word ANDed with its bit; bits 8-15 are the version index, bits
    // 16-31 the maximum field count (0 means 255).
    void SetOptions(uint32_t optionWord);

    // Defaults: the values of the word 0xFF001F. Every operation sets the word right away.
    uint32_t m_recoverDeleted = 0x01;    // stored, not used
    uint32_t m_repairDate = 0x02;        // RepairFieldValue writes repaired dates
    uint32_t m_splitTable = 0x04;        // stored, not used
    uint32_t m_readMemo = 0x08;          // the analysis opens the memo file
    uint32_t m_ignoreZeroMemo = 0x10;    // ... unless it holds only zero bytes
    uint8_t m_versionIndex = 0;          // stored, not used
    uint16_t m_maxFieldCount = 255;      // stored, not used
};

} // namespace dbf
