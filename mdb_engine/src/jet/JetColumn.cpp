#include "JetColumn.h"

#include "JetTypeNumbers.h"
#include "LittleEndian.h"

#include <algorithm>

namespace mdb {
namespace {

// Text and Binary columns hold at most 255 characters or bytes; a stored length of 0 or above
// 255 is damage (or a Jet 4 Text length in bytes of a long column) and becomes the largest.
constexpr uint16_t kMaxTextLength = 255;

// The bytes a column occupies in the row's fixed area: Boolean columns live in the null mask
// and occupy none, nor does a column of length 0.
bool OccupiesFixedBytes(const CJetColumn &column)
{
    return column.IsFixed() && column.FixedBytes() != 0 && column.m_type != jettype::kBoolean;
}

} // namespace

void CJetColumn::Parse(const JetFormat &format, const uint8_t *record)
{
    m_included = 0;
    m_type = record[format.columnTypeOffset];
    m_number = engine::ReadU16Le(record + format.columnNumberOffset);

    uint16_t length = engine::ReadU16Le(record + format.columnLengthOffset);
    m_bytesPerUnit = 1;
    if (m_type == jettype::kText && format.textLengthIsInBytes) {
        length = static_cast<uint16_t>(length >> 1);
        m_bytesPerUnit = 2;
    }
    if ((m_type == jettype::kBinary || m_type == jettype::kText) && (length == 0 || length > kMaxTextLength))
        length = kMaxTextLength;
    m_length = length;

    m_scale = m_type == jettype::kDecimal ? record[format.columnScaleOffset] : 0;
    m_name.clear();
    const uint8_t flags = record[format.columnFlagsOffset];
    m_fixed = flags & kColumnFixedFlag;
    m_autonumber = flags & kColumnAutonumberFlag;
    m_guid = flags & kColumnGuidFlag;
    // Only the field that matches the fixed flag is meaningful; the other keeps its value.
    if (m_fixed)
        m_fixedOffset = engine::ReadU16Le(record + format.columnFixedOffsetOffset);
    else
        m_varIndex = engine::ReadU16Le(record + format.columnVarIndexOffset);
}

int FindOverlappingColumn(const CJetColumn &column, const ColumnList &list)
{
    if (!OccupiesFixedBytes(column))
        return -1;
    const uint32_t begin = column.m_fixedOffset;
    const uint32_t end = begin + column.FixedBytes();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const CJetColumn *other = list[i].get();
        if (!other || !OccupiesFixedBytes(*other))
            continue;
        const uint32_t otherBegin = other->m_fixedOffset;
        const uint32_t otherEnd = otherBegin + other->FixedBytes();
        if (std::max(begin, otherBegin) < std::min(end, otherEnd))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace mdb
