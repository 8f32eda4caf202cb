/*
 * Flattens a definition's non-null columns into small records once, then answers for each row
 * whether every column holding a value lies inside the row's fixed area or below its
 * variable-column count. Equality and Hash let identical definitions share one flattened list, and
 * the lowest variable column number is kept for a quick HasVarColumnBelow answer.
 */
#include "RowFitColumns.h"

#include "RowHelpers.h"

#include <algorithm>

namespace mdb {

CRowFitColumns::CRowFitColumns(const ColumnList &columns)
{
    m_columns.reserve(columns.size());
    for (const std::unique_ptr<CJetColumn> &column : columns) {
        if (!column)
            continue;
        // Fixed bytes fit 16 bits: only a Text column, at most 255 characters, has two per unit.
        m_columns.push_back({column->m_number, column->m_fixedOffset, column->m_varIndex,
                             static_cast<uint16_t>(column->FixedBytes()), column->IsFixed(),
                             column->m_type == jettype::kBoolean});
        // Stays UINT32_MAX when the definition has no variable column, so HasVarColumnBelow is
        // false for every 16-bit count.
        if (!column->IsFixed())
            m_lowestVarNumber = std::min<uint32_t>(m_lowestVarNumber, column->m_number);
    }
}

bool CRowFitColumns::FitRow(uint16_t columnCount, const uint8_t *bitmap, uint32_t bitmapLength, uint32_t fixedLength,
                            uint16_t varCount) const
{
    for (const Column &column : m_columns) {
        // Columns the row was written without, Boolean columns (whose value is the bitmap bit
        // itself) and columns whose bit is clear hold no bytes, so they cannot fail the test.
        if (column.number >= columnCount || column.boolean || TestNullBit(bitmap, bitmapLength, column.number) == 0)
            continue;
        if (column.fixed) {
            // The sum is taken in 32 bits: a 4-byte column at offset 10 ends at 14 and fails
            // against a fixed area of 12 bytes.
            if (column.fixedOffset >= fixedLength || uint32_t{column.fixedOffset} + column.fixedBytes > fixedLength)
                return false;
        } else if (column.varIndex >= varCount) {
            // A variable column at index 3 needs at least 4 variable entries in the row; with
            // varCount 3 the row is rejected.
            return false;
        }
    }
    return true;
}

std::size_t CRowFitColumns::Hash() const
{
    // FNV-1a over the fields of every column.
    uint64_t hash = 14695981039346656037u;
    auto mix = [&hash](uint32_t value) {
        hash ^= value;
        hash *= 1099511628211u;
    };
    for (const Column &column : m_columns) {
        mix(column.number);
        mix(column.fixedOffset);
        mix(column.varIndex);
        mix(column.fixedBytes);
        // Both flags go into one value with distinct bits, so a fixed column and a Boolean one mix
        // differently.
        mix((column.fixed ? 1u : 0u) | (column.boolean ? 2u : 0u));
    }
    // Equal lists always produce equal hashes, which is what FitColumns needs when it looks up
    // candidates by hash before comparing lists.
    return static_cast<std::size_t>(hash);
}

} // namespace mdb
