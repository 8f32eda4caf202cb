/*
 * Decodes Jet 3 rows by the layout in Jet3RowLayout.h. The column count in byte 0 gives the size
 * of the null bitmap at the row's end. The variable-offset table is located by trying jump counts
 * until the parts add up. The row's parts are then handed to DecodeRowCells, together with a
 * callback that gives each variable column's extent. RowFits and GetVarColumnCount repeat the same
 * location steps to test a row against candidate columns, or to count its variable columns,
 * without decoding it.
 */
#include "Jet3RowLayout.h"

#include "JetColumn.h"
#include "JetReaders.h"
#include "RowCells.h"
#include "RowFitColumns.h"
#include "RowHelpers.h"
#include "TableSchema.h"

namespace mdb {

namespace {

constexpr uint32_t kCountSize = 1; // the one-byte column count before the fixed area

// One bit per column rounded up: 9 columns need 2 bytes.
uint32_t BitmapSize(uint16_t columnCount) { return (columnCount + 7u) / 8u; }

// A row's variable-offset table as ParseJet3VarOffsets found it.
struct Jet3VarTable {
    // These point into the row's bytes and are usable only while those are.
    const uint8_t *jumps = nullptr;
    uint32_t jumpCount = 0;
    const uint8_t *table = nullptr; // vc + 1 entries, EOD first
    uint16_t varCount = 0;

    // Full offset of the entry of index i (0..vc; vc is EOD).
    uint32_t Entry(uint32_t index) const { return Jet3FullOffset(table[varCount - index], jumps, jumpCount, index); }
};

bool FindVarTable(const uint8_t *area, uint32_t areaLength, Jet3VarTable &found)
{
    return ParseJet3VarOffsets(area, areaLength, found.jumps, found.jumpCount, found.table, found.varCount);
}

// The extent of a variable column by the full offsets of its entry and the next one.
bool VarExtentOf(const void *table, uint16_t varIndex, uint32_t &start, uint32_t &end)
{
    // table is the Jet3VarTable that DecodeRow keeps on its stack, passed untyped through
    // RowParts.
    const auto &found = *static_cast<const Jet3VarTable *>(table);
    if (found.table == nullptr || varIndex >= found.varCount)
        return false;
    start = found.Entry(varIndex);
    end = found.Entry(varIndex + 1u);
    // Full offsets count from byte 0 of the row while the data starts at byte 1, so 1 is taken
    // off; an offset below 1 gives no extent.
    if (start < kCountSize || end < kCountSize)
        return false;
    start -= kCountSize;
    end -= kCountSize;
    return true;
}

} // namespace

uint32_t Jet3FullOffset(uint8_t entry, const uint8_t *jumps, uint32_t jumpCount, uint32_t varIndex)
{
    // With jump bytes {5, 2} lowest first: index 3 first qualifies at e = 1, giving entry + 256;
    // index 6 qualifies at e = 0, giving entry + 512; for index 1 none qualifies and the byte
    // stands alone.
    for (uint32_t e = 0; e < jumpCount; ++e)
        if (jumps[e] <= varIndex)
            return entry + 256u * (jumpCount - e);
    return entry;
}

bool ParseJet3VarOffsets(const uint8_t *data, uint32_t length, const uint8_t *&jumps, uint32_t &jumpCount,
                         const uint8_t *&table, uint16_t &varCount)
{
    if (data == nullptr || length == 0)
        return false;
    // vc is the last byte before the bitmap.
    varCount = data[length - 1];
    if (varCount == 0)
        return false;
    // The bound keeps the table's first byte at or after data.
    for (uint32_t j = 0; varCount + j + 2 <= length; ++j) {
        const uint8_t *jumpBytes = data + length - 1 - j;
        // The j jump bytes lie just below vc, and the vc + 1 table bytes lie below them, EOD at
        // offsets[0].
        const uint8_t *offsets = data + length - 2 - varCount - j;
        const uint32_t eod = Jet3FullOffset(offsets[0], jumpBytes, j, varCount);
        // Length 20, vc 2 and j 0 put the table at data[16]; it holds only if EOD is 17, the full
        // offset of data[16] counting the column-count byte.
        if (length == eod + varCount + j + 1) {
            jumps = jumpBytes;
            jumpCount = j;
            table = offsets;
            return true;
        }
    }
    return false;
}

bool CJet3RowReader::DecodeRow(CTableSchema &schema, RowBytes row, CDaoRecordset *recordset)
{
    if (row.empty())
        return false;
    RowParts parts;
    parts.columnCount = row[0];
    parts.bitmapLength = BitmapSize(parts.columnCount);
    // The row must hold at least the count byte and the bitmap: 2 bytes for 3 columns.
    if (row.size() < kCountSize + parts.bitmapLength)
        return false;
    const auto rowLength = static_cast<uint32_t>(row.size());
    parts.bitmap = row.data() + rowLength - parts.bitmapLength;
    parts.data = row.data() + kCountSize;
    parts.dataLength = rowLength - kCountSize - parts.bitmapLength;

    Jet3VarTable found;
    // When no variable column lies below the row's count, no table is looked for and the whole
    // area counts as fixed data.
    if (HasVarColumnBelow(schema, parts.columnCount)) {
        // Taking off vc + J + 2 bytes (the table, the jump bytes and vc) leaves the fixed area and
        // the variable data.
        if (FindVarTable(parts.data, parts.dataLength, found))
            parts.dataLength -= found.varCount + found.jumpCount + 2u; // ends where EOD points
        else
            found = Jet3VarTable{}; // the table never adds up: every variable column is NULL
    }
    parts.varExtent = &VarExtentOf;
    // found lives on this stack frame, so the callback can be used only inside DecodeRowCells.
    parts.varTable = &found;
    return DecodeRowCells(*this, schema, parts, recordset);
}

bool CJet3RowReader::RowFits(const CRowFitColumns &columns, RowBytes row)
{
    // An empty row is accepted without tests.
    if (row.empty())
        return true;
    const uint16_t columnCount = row[0];
    const uint32_t bitmapLength = BitmapSize(columnCount);
    const auto rowLength = static_cast<uint32_t>(row.size());
    // The row is not empty here, so rowLength - 1 does not wrap.
    if (rowLength - kCountSize < bitmapLength)
        return false;
    const uint8_t *bitmap = row.data() + rowLength - bitmapLength;
    const uint32_t areaLength = rowLength - kCountSize - bitmapLength;

    uint16_t varCount = 0;
    uint32_t fixedLength = areaLength;
    if (columns.HasVarColumnBelow(columnCount)) {
        Jet3VarTable found;
        if (!FindVarTable(row.data() + kCountSize, areaLength, found) || found.varCount == 0 ||
            found.varCount > columnCount)
            return false;
        // Variable column 0 starts where the fixed area ends, so its full offset less the count
        // byte is the fixed length.
        const uint32_t firstStart = found.Entry(0);
        if (firstStart < kCountSize)
            return false;
        varCount = found.varCount;
        fixedLength = firstStart - kCountSize;
    }

    return columns.FitRow(columnCount, bitmap, bitmapLength, fixedLength, varCount);
}

bool CJet3RowReader::GetVarColumnCount(RowBytes row, uint16_t &count)
{
    if (row.empty())
        return false;
    const uint32_t bitmapLength = BitmapSize(row[0]);
    const auto rowLength = static_cast<uint32_t>(row.size());
    if (rowLength - kCountSize < bitmapLength)
        return false;
    const uint32_t areaLength = rowLength - kCountSize - bitmapLength;
    count = 0;
    Jet3VarTable found;
    // A row whose offsets never add up reports 0 variable columns but still returns true; false is
    // returned only for rows too short for the count byte and bitmap.
    if (areaLength > 0 && FindVarTable(row.data() + kCountSize, areaLength, found))
        count = found.varCount;
    return true;
}

} // namespace mdb
