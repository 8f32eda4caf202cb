// The columns of a table definition as the row-fit test of the orphan-page matching reads them.
#pragma once

#include "JetColumn.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mdb {

// What the row-fit test reads of a definition's columns, in a flat list: the matching of
// orphan pages tests every row of every group against every definition, so each definition's
// columns are taken once (ten bytes a column) and not looked up through the schema per row.
class CRowFitColumns {
public:
    CRowFitColumns() = default;
    // The non-null columns of the list.
    explicit CRowFitColumns(const ColumnList &columns);

    bool Empty() const { return m_columns.empty(); }
    // Lists that are equal give every row the same answer (definitions repeated in a file).
    bool operator==(const CRowFitColumns &other) const = default;
    std::size_t Hash() const;
    // Whether any non-fixed column is numbered below the row's column count.
    bool HasVarColumnBelow(uint16_t columnCount) const { return m_lowestVarNumber < columnCount; }
    // Whether every column with a value in the row (numbered below N, not Boolean, its bitmap
    // bit set) lies in the row: a fixed column inside the fixed area, a variable one below vc.
    bool FitRow(uint16_t columnCount, const uint8_t *bitmap, uint32_t bitmapLength, uint32_t fixedLength,
                uint16_t varCount) const;

private:
    struct Column {
        uint16_t number;
        uint16_t fixedOffset;
        uint16_t varIndex;
        uint16_t fixedBytes; // bytes of a fixed column in the row
        bool fixed;
        bool boolean;

        bool operator==(const Column &other) const = default;
    };
    std::vector<Column> m_columns;
    uint32_t m_lowestVarNumber = UINT32_MAX; // of the non-fixed columns
};

} // namespace mdb
