/*
 * Fills an index descriptor from two records, finding every field by the format's offsets so that
 * one body serves Jet 3 and Jet 4: Parse copies the ten column slots and three flags of a
 * real-index record, and SetType sets the key kind from a logical-index record.
 */
#include "JetIndex.h"

#include "LittleEndian.h"

namespace mdb {
namespace {

constexpr uint8_t kIndexUniqueFlag = 0x01;
constexpr uint8_t kIndexIgnoreNullsFlag = 0x02;
constexpr uint8_t kIndexRequiredFlag = 0x08;

constexpr uint8_t kPrimaryKeyKind = 1;
constexpr uint8_t kForeignKeyKind = 2;

} // namespace

void CJetIndex::Parse(const JetFormat &format, const uint8_t *record)
{
    const uint8_t *slot = record + format.indexSlotsOffset;
    for (ColumnSlot &s : m_slots) {
        s.number = engine::ReadU16Le(slot);
        s.order = slot[2];
        slot += JetFormat::kIndexSlotSize;
    }
    const uint8_t flags = record[format.indexFlagsOffset];
    // Each flag keeps its bit value: with flags 0x0B, m_required becomes 8, not 1.
    m_unique = flags & kIndexUniqueFlag;
    m_ignoreNulls = flags & kIndexIgnoreNullsFlag;
    m_required = flags & kIndexRequiredFlag;
}

void CJetIndex::SetType(const JetFormat &format, const uint8_t *record)
{
    const uint8_t kind = record[format.logicalIndexKindOffset];
    m_primary = kind == kPrimaryKeyKind ? 1 : 0;
    m_foreignKey = kind == kForeignKeyKind ? 1 : 0;
}

bool CJetIndex::IsForeignKeyRecord(const JetFormat &format, const uint8_t *record)
{
    return record[format.logicalIndexKindOffset] == kForeignKeyKind;
}

} // namespace mdb
