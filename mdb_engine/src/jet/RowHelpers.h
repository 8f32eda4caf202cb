// Small bounds-checked helpers of the row decoders: the null bitmap, cutting a column's bytes
// out of a row's data area, and the column order of a parsed table.
#pragma once

#include "JetColumn.h"

#include <cstdint>
#include <vector>

namespace mdb {

// Bit (bitNumber mod 8) of byte (bitNumber div 8), bit 0 the least significant: 0 or 1. A bit
// past the end of the bitmap reads as 0. (Inline: it is asked for every cell.)
inline int TestNullBit(const uint8_t *bitmap, uint32_t bitmapLength, uint32_t bitNumber)
{
    if (bitmap == nullptr || bitNumber / 8 >= bitmapLength)
        return 0;
    return (bitmap[bitNumber / 8] >> (bitNumber % 8)) & 1;
}

// Empties out; when position < sourceLength and length > 0 copies
// min(length, sourceLength - position) bytes from position. Returns the number copied.
uint32_t ExtractBytes(const uint8_t *source, uint32_t sourceLength, uint32_t position, uint32_t length,
                      std::vector<uint8_t> &out);

// The qsort-style order of a table's columns: the first column's number minus the second's,
// both taken as unsigned 16-bit values. A null column counts as number 0.
int CompareColumnNumbers(const CJetColumn *first, const CJetColumn *second);

// Sorts a column list by ascending column number (columns of equal number keep their order).
void SortColumnsByNumber(ColumnList &columns);

} // namespace mdb
