// The Jet 3 row layout. Offsets count from the row's first byte.
//
//   PART                    PLACE                      CONTENT
//   column count N          byte 0                     columns the row was written with
//   fixed area              from byte 1                a fixed column at 1 + its fixed offset
//   variable data           after the fixed area       variable columns in index order
//   variable-offset table   after the data             vc + 1 bytes, reversed: EOD at the lowest
//                                                      address, ..., the start of column 0
//                                                      highest; each the low 8 bits of an offset
//   jump bytes              J bytes before vc          variable-column indexes where the high
//                                                      part of the offsets grows by 256
//   vc                      byte before the bitmap     variable columns in the row
//   null bitmap             last ceil(N / 8) bytes     bit k: column k has a value
//
// The full offset of the entry of index x (x = vc for EOD) is its byte + 256 x (J - e), e being
// the position, counted from the lowest address of the jump bytes, of the first jump byte whose
// value is not above x; the byte alone when no jump byte qualifies. J is not stored: it is the
// count for which the parts add up (ParseJet3VarOffsets).
#pragma once

#include <cstdint>

namespace mdb {

// The variable-offset table and jump bytes of a row. data is the row from byte 1, length the
// bytes from there up to the null bitmap. Tries J = 0, 1, ... while vc + J + 2 <= length, and
// succeeds at the first J for which length = EOD + vc + J + 1. vc = 0 or no data fails.
bool ParseJet3VarOffsets(const uint8_t *data, uint32_t length, const uint8_t *&jumps, uint32_t &jumpCount,
                         const uint8_t *&table, uint16_t &varCount);

// The full offset of one table entry by the jump rule (jumps: jumpCount bytes, lowest first).
uint32_t Jet3FullOffset(uint8_t entry, const uint8_t *jumps, uint32_t jumpCount, uint32_t varIndex);

} // namespace mdb
