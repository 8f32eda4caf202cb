#include "RepairOptions.h"

#include "hvn.h"

namespace dbf {

void CRepairOptions::SetOptions(uint32_t optionWord)
{
    m_recoverDeleted = optionWord & DBFOPT_RECOVER_DELETED;
    m_repairDate = optionWord & DBFOPT_REPAIR_DATE;
    m_splitTable = optionWord & DBFOPT_SPLIT_TABLE;
    m_readMemo = optionWord & DBFOPT_READ_MEMO;
    m_ignoreZeroMemo = optionWord & DBFOPT_IGNORE_ZERO_MEMO;
    m_versionIndex = static_cast<uint8_t>(optionWord >> DBFOPT_VERSION_SHIFT);
    const uint16_t maxFields = static_cast<uint16_t>(optionWord >> DBFOPT_MAX_FIELDS_SHIFT);
    m_maxFieldCount = maxFields == 0 ? 255 : maxFields;
}

} // namespace dbf
