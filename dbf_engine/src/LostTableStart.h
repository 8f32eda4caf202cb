// A table whose first sector is lost (zeroed, or unreadable, which reads as zeros): its header
// is all zero, and so are the descriptors the sector held (512 bytes hold the header and 15
// descriptors, 4 KiB the header and 127), perhaps with the terminator and the first records.
// The records behind the zeroed bytes are whole, so the table is read from what survives:
//
//   1. The descriptor places from offset 32 on, on their 32-byte grid: a run of lost places
//      (the first byte zero: no name), then descriptors that survive (their type letter known
//      to a family of tables, which the lost version byte no longer names), perhaps more lost
//      places and survivors, up to the terminator. Without the terminator (the zeroed bytes
//      swallowed it, or what follows the zeros is no descriptor) nothing of the descriptor table
//      is trusted: every field of the record is lost.
//   2. The record length, from the records (RecordStride.h): at least the deletion byte, the
//      survivors' lengths and one byte for each lost place; behind the terminator, the records
//      start right there, behind a pad byte or behind the 263-byte Visual FoxPro block.
//   3. The place of each field in the record: a single run of lost places takes what the
//      record length leaves over in front of the survivors. Of several runs, the survivors'
//      offsets (descriptor bytes 12-15: FoxPro's offset in the record, or dBASE IV's
//      addresses that rise by each length) give each run its bytes; without them the runs and
//      the survivors between them become one lost span.
//   4. The bytes of each lost run are split into generated fields (LostSpan.h), as many as
//      the run lost at most.
//   5. The first record: behind the terminator, the start the records fit. Without it, the
//      records on the grid from the first that the header of these fields leaves room for
//      (32 bytes, 32 per field, the terminator), and no later than the record the zeroed
//      bytes cut (a record cut by the zeros is still a record); where the zeros end right on
//      the grid, the records begin there.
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
