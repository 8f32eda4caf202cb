// A table whose first sector is lost (zeroed, or unreadable, which reads as zeros): its header
// is all zero, and so are the descriptors the sector held (512 bytes hold the header and 15
// descriptors, 4 KiB the header and 127; of level 7's 48-byte ones 9 and 83), perhaps with the
// terminator and the first records. The records behind the zeroed bytes are whole, so the
// table is read from what survives:
//
//   1. The descriptor places, on either grid, as the lost version byte no longer names the
//      dialect (TableLayout.h): 32-byte places from offset 32, and level 7's 48-byte places
//      from offset 68. On each, a run of lost places (the first byte zero: no name), then
//      descriptors that survive (their type letter known to a family of tables of the
//      dialect; a level-7 place the zeros cut in its name keeps its type and length and gets
//      a generated name), perhaps more lost places and survivors, up to the terminator. The
//      two grids never put a terminator at the same place (32 + 32k is never 68 + 48n), and
//      a walk on the wrong grid reads bytes of descriptors or records that seldom pass as
//      lost or surviving places up to a 0x0D: the walk that reaches a terminator is the
//      table's; of two, the one whose survivors hold more bytes, then the earlier terminator.
//      Without a terminator (the zeroed bytes swallowed it, or what follows the zeros is no
//      descriptor) nothing of the descriptor table is trusted, nor its dialect: every field of
//      the record is lost.
//   2. The record length, from the records (RecordStride.h): at least the deletion byte, the
//      survivors' lengths and one byte for each lost place; behind the terminator, the records
//      start right there, behind a pad byte or behind the 263-byte Visual FoxPro block (in
//      level 7 behind the field properties, whose length the lost header held).
//   3. The place of each field in the record: a single run of lost places takes what the
//      record length leaves over in front of the survivors. Of several runs, the survivors'
//      offsets (descriptor bytes 12-15: FoxPro's offset in the record, or dBASE IV's
//      addresses that rise by each length) give each run its bytes; without them (level 7
//      keeps none) the runs and the survivors between them become one lost span.
//   4. The bytes of each lost run are split into generated fields (LostSpan.h), as many as
//      the run lost at most; level 7's binary numbers and the references into the memo file
//      beside the table, when it is read, are known there (SpanSplitter.h).
//   5. The first record: behind the terminator, the start the records fit, else the first
//      place of the records' grid from there where their flags stand. Without it, the record
//      the zeroed bytes cut (a record cut by the zeros is still a record), or the place where
//      the zeros end right on the grid; a place whose bytes all lie in the zeros is no record,
//      as what stood there, header or record, is gone.
#pragma once

#include "DbfHeader.h"

namespace engine {
class CFile64Ex;
}

namespace dbf {

// Whether the table reads as one whose first sector is lost: the header all zero and the
// first descriptor place no descriptor and zero at its first byte.
bool FirstSectorLost(engine::CFile64Ex &source, const DbfHeader &header);

} // namespace dbf
