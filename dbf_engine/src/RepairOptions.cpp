/*
 * Unpacks the DBF option word into the record's flags, version index and maximum field count.
 */
#include "RepairOptions.h"

namespace dbf {

void CRepairOptions::SetOptions(uint32_t optionWord)
{
    engine::TakeFlags(optionWord, m_recoverDeleted, m_repairDate, m_splitTable, m_readMemo, m_ignoreZeroMemo);
    m_versionIndex = static_cast<uint8_t>(optionWord >> DBFOPT_VERSION_SHIFT);
    const auto maxFields = static_cast<uint16_t>(optionWord >> DBFOPT_MAX_FIELDS_SHIFT);
    // A zero count stands for 255; any other count is kept as it is, so 64 stays 64.
    m_maxFieldCount = maxFields == 0 ? 255 : maxFields;
}

} // namespace dbf
