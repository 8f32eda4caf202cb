// The Jet 4 row layout. Offsets count from the row's first byte; numbers are little-endian.
//
//   PART                    PLACE                      CONTENT
//   column count N          bytes 0-1                  columns the row was written with
//   fixed area              from byte 2                a fixed column at 2 + its fixed offset
//   variable data           after the fixed area       variable columns in index order
//   variable-offset table   after the data             vc + 1 u16, reversed: EOD at the lowest
//                                                      address, then the start of column vc - 1,
//                                                      ..., the start of column 0 highest
//   vc                      u16 before the bitmap      variable columns in the row
//   null bitmap             last ceil(N / 8) bytes     bit k: column k has a value
#include "JetColumn.h"
#include "JetReaders.h"
#include "LittleEndian.h"
#include "RowCells.h"
#include "RowFitColumns.h"
#include "RowHelpers.h"
#include "TableSchema.h"

namespace mdb {

namespace {

constexpr uint32_t kCountSize = 2; // the u16 column count before the fixed area

uint32_t BitmapSize(uint16_t columnCount) { return (columnCount + 7u) / 8u; }

// The variable-offset entry of index i (0..vc, vc being EOD) of a table of vc + 1 entries.
uint16_t VarEntry(const uint8_t *table, uint16_t varCount, uint32_t index)
{
    return engine::ReadU16Le(table + 2u * (varCount - index));
}

struct Jet4VarTable {
    const uint8_t *table = nullptr; // vc + 1 entries, EOD first
    uint16_t varCount = 0;
};

bool VarExtentOf(const void *varTable, uint16_t varIndex, uint32_t &start, uint32_t &end)
{
    const auto &found = *static_cast<const Jet4VarTable *>(varTable);
    if (found.table == nullptr || varIndex >= found.varCount)
        return false;
    start = VarEntry(found.table, found.varCount, varIndex);
    end = VarEntry(found.table, found.varCount, varIndex + 1u);
    if (start < kCountSize || end < kCountSize)
        return false;
    start -= kCountSize;
    end -= kCountSize;
    return true;
}

} // namespace

bool CJet4RowReader::DecodeRow(CTableSchema &schema, RowBytes row, CDaoRecordset *recordset)
{
    if (row.size() < kCountSize)
        return false;
    RowParts parts;
    parts.columnCount = engine::ReadU16Le(row.data());
    parts.bitmapLength = BitmapSize(parts.columnCount);
    if (row.size() < kCountSize + parts.bitmapLength)
        return false;
    const auto rowLength = static_cast<uint32_t>(row.size());
    parts.bitmap = row.data() + rowLength - parts.bitmapLength;
    parts.data = row.data() + kCountSize;
    uint32_t dataLength = rowLength - kCountSize - parts.bitmapLength;

    uint16_t varCount = 0;
    const uint8_t *table = nullptr;
    if (HasVarColumnBelow(schema, parts.columnCount) && dataLength >= 2) {
        varCount = engine::ReadU16Le(parts.data + dataLength - 2);
        dataLength -= 2;
        if (dataLength >= 2u * varCount + 2u) {
            dataLength -= 2u * varCount + 2u;
            table = parts.data + dataLength;
        } else {
            varCount = 0; // the table does not fit: no variable column has bytes
        }
    }
    parts.dataLength = dataLength;
    const Jet4VarTable found{table, varCount};
    parts.varExtent = &VarExtentOf;
    parts.varTable = &found;
    return DecodeRowCells(*this, schema, parts, recordset);
}

bool CJet4RowReader::RowFits(const CRowFitColumns &columns, RowBytes row)
{
    if (row.empty())
        return true;
    if (row.size() < kCountSize)
        return false;
    const uint16_t columnCount = engine::ReadU16Le(row.data());
    const uint32_t bitmapLength = BitmapSize(columnCount);
    const auto rowLength = static_cast<uint32_t>(row.size());
    if (rowLength - kCountSize < bitmapLength)
        return false;
    const uint8_t *bitmap = row.data() + rowLength - bitmapLength;
    const uint8_t *area = row.data() + kCountSize;
    uint32_t areaLength = rowLength - kCountSize - bitmapLength;

    uint16_t varCount = 0;
    uint32_t fixedLength = areaLength;
    if (columns.HasVarColumnBelow(columnCount)) {
        if (areaLength < 2)
            return false;
        varCount = engine::ReadU16Le(area + areaLength - 2);
        areaLength -= 2;
        if (varCount == 0 || varCount > columnCount || areaLength < 2u * varCount + 2u)
            return false;
        // The variable data ends (EOD) at the table or before it: real rows may keep unused
        // bytes in front of their offset table. It cannot end before it has begun.
        const uint32_t tableOffset = areaLength - 2u * varCount;
        const uint16_t endOfData = engine::ReadU16Le(area + areaLength - 2u * varCount - 2u);
        const uint16_t firstStart = engine::ReadU16Le(area + areaLength - 2);
        if (endOfData > tableOffset || firstStart < kCountSize || endOfData < firstStart)
            return false;
        fixedLength = firstStart - kCountSize;
    }

    return columns.FitRow(columnCount, bitmap, bitmapLength, fixedLength, varCount);
}

bool CJet4RowReader::GetVarColumnCount(RowBytes row, uint16_t &count)
{
    if (row.size() < kCountSize)
        return false;
    const uint32_t bitmapLength = BitmapSize(engine::ReadU16Le(row.data()));
    const auto rowLength = static_cast<uint32_t>(row.size());
    if (rowLength - kCountSize < bitmapLength)
        return false;
    const uint32_t areaLength = rowLength - kCountSize - bitmapLength;
    const uint8_t *area = row.data() + kCountSize;
    count = 0;
    if (areaLength < 2)
        return true;
    // The EOD entry is the first u16, searched from the end, that holds its own row offset.
    for (uint32_t i = areaLength - 2;; i -= 2) {
        if (engine::ReadU16Le(area + i) == i + kCountSize) {
            count = engine::ReadU16Le(area + areaLength - 2);
            return i + 2u * count + 4u == areaLength;
        }
        if (i < 2)
            break;
    }
    return true;
}

} // namespace mdb
