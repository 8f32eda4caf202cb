#include "MdbRepairOptions.h"

#include "mrv.h"

namespace mdb {

void CMdbRepairOptions::SetOptions(uint32_t optionWord)
{
    m_recoverDeletedTables = optionWord & MDBOPT_RECOVER_DELETED_TABLES;
    m_recoverDeletedRecords = optionWord & MDBOPT_RECOVER_DELETED_RECORDS;
    m_matchOrphanPages = optionWord & MDBOPT_MATCH_ORPHAN_PAGES;
    m_recoverIndexes = optionWord & MDBOPT_RECOVER_INDEXES;
    m_recoverRelations = optionWord & MDBOPT_RECOVER_RELATIONS;
    m_outputFormat = static_cast<uint16_t>(optionWord >> MDBFMT_SHIFT);
}

} // namespace mdb
