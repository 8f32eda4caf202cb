// The Access option word as a record (see mrv.h for the bits).
#pragma once

#include "OptionWord.h"
#include "mrv.h"

#include <cstdint>

namespace mdb {

class CMdbRepairOptions {
public:
    virtual ~CMdbRepairOptions() = default;

    // Each flag holds the word ANDed with its bit; bits 16-31 are the output format.
    void SetOptions(uint32_t optionWord);

    engine::COptionFlag<MDBOPT_RECOVER_DELETED_TABLES> m_recoverDeletedTables = 1;
    engine::COptionFlag<MDBOPT_RECOVER_DELETED_RECORDS> m_recoverDeletedRecords = 1;
    engine::COptionFlag<MDBOPT_MATCH_ORPHAN_PAGES> m_matchOrphanPages = 1;
    engine::COptionFlag<MDBOPT_RECOVER_INDEXES> m_recoverIndexes = 1;
    engine::COptionFlag<MDBOPT_RECOVER_RELATIONS> m_recoverRelations = 1;
    uint16_t m_outputFormat = 0; // 0 auto, 1 Access 95/97, 2 Access 2000; others act as 1
};

} // namespace mdb
