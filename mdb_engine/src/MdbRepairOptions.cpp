/*
 * Splits the option word into its flags and the output format.
 */
#include "MdbRepairOptions.h"

namespace mdb {

void CMdbRepairOptions::SetOptions(uint32_t optionWord)
{
    engine::TakeFlags(optionWord, m_recoverDeletedTables, m_recoverDeletedRecords, m_matchOrphanPages,
                      m_recoverIndexes, m_recoverRelations);
    // For example, 0x00020013 gives format 2, Access 2000.
    m_outputFormat = static_cast<uint16_t>(optionWord >> MDBFMT_SHIFT);
}

} // namespace mdb
