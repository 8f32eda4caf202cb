// The value cells of one decoded row: one value per column of the schema's list, written to the
// recordset when one is given and sent as one report cell each. The two row layouts find the
// bytes; this decides, column by column, which value the bytes give.
#pragma once

#include "PageScanner.h"

#include <cstdint>

namespace mdb {

// Where a row's parts lie, as a row layout found them.
struct RowParts {
    uint16_t columnCount = 0;           // N: columns the row was written with
    const uint8_t *bitmap = nullptr;    // null bitmap, ceil(N / 8) bytes
    uint32_t bitmapLength = 0;
    const uint8_t *data = nullptr;      // data area: fixed offsets count from its first byte
    uint32_t dataLength = 0;            // ends before the variable-offset table when one was found
    // The extent of variable column varIndex as data-area offsets [start, end); false: NULL.
    // The row layout gives the function and the table it reads (one call per variable cell).
    bool (*varExtent)(const void *table, uint16_t varIndex, uint32_t &start, uint32_t &end) = nullptr;
    const void *varTable = nullptr;

    bool VarExtent(uint16_t varIndex, uint32_t &start, uint32_t &end) const
    {
        return varExtent != nullptr && varExtent(varTable, varIndex, start, end);
    }
};

// Whether any non-fixed column of the schema is numbered below the row's column count.
bool HasVarColumnBelow(const CTableSchema &schema, uint16_t columnCount);

// Steps after the row checks: AddNew, every column's value and cell, Update. TRUE when the
// row was added (always without a recordset); an exception of AddNew or Update gives FALSE.
bool DecodeRowCells(CPageScanner &reader, CTableSchema &schema, const RowParts &parts, CDaoRecordset *recordset);

} // namespace mdb
