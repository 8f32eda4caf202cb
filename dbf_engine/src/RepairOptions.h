// The DBF option word as a record (see hvn.h for the bits).
#pragma once

#include "OptionWord.h"
#include "hvn.h"

#include <cstdint>

namespace dbf {

class CRepairOptions {
public:
    virtual ~CRepairOptions() = default;

    // Each flag holds the word ANDed with its bit; bits 8-15 are the version index, bits
    // 16-31 the maximum field count (0 means 255).
    void SetOptions(uint32_t optionWord);

    // Defaults: the values of the word 0xFF001F. Every operation sets the word right away.
    engine::COptionFlag<DBFOPT_RECOVER_DELETED> m_recoverDeleted = DBFOPT_RECOVER_DELETED; // stored, not used
    // RepairFieldValue writes repaired dates.
    engine::COptionFlag<DBFOPT_REPAIR_DATE> m_repairDate = DBFOPT_REPAIR_DATE;
    engine::COptionFlag<DBFOPT_SPLIT_TABLE> m_splitTable = DBFOPT_SPLIT_TABLE; // stored, not used
    // The analysis opens the memo file ... unless it holds only zero bytes.
    engine::COptionFlag<DBFOPT_READ_MEMO> m_readMemo = DBFOPT_READ_MEMO;
    engine::COptionFlag<DBFOPT_IGNORE_ZERO_MEMO> m_ignoreZeroMemo = DBFOPT_IGNORE_ZERO_MEMO;
    uint8_t m_versionIndex = 0;          // stored, not used
    uint16_t m_maxFieldCount = 255;      // stored, not used
};

} // namespace dbf
