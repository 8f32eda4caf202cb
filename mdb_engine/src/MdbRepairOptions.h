// The Access option word as a record (see mrv.h for the bits).
#pragma once

#include <cstdint>

namespace mdb {

class CMdbRepairOptions {
public:
    virtual ~CMdbRepairOptions() = default;

    // Each flag holds the word ANDed with its bit; bits 16-31 are the output format.
    void SetOptions(uint32_t optionWord);

    // The DAO engine version the output format asks for without probing (format 0 probes).
    bool IsAccess2000Format() const { return m_outputFormat == 2; }

    uint32_t m_recoverDeletedTables = 1;
    uint32_t m_recoverDeletedRecords = 1;
    uint32_t m_matchOrphanPages = 1;
    uint32_t m_recoverIndexes = 1;
    uint32_t m_recoverRelations = 1;
    uint16_t m_outputFormat = 0; // 0 auto, 1 Access 95/97, 2 Access 2000; others act as 1
};

} // namespace mdb
