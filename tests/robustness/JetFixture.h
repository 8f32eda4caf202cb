// A small Access database built in code (Jet 3 or Jet 4), for the fault-injection tests and
// the fuzz seeds. It holds no catalog: one user table whose definition and data pages the
// engine finds by its page scan.
//
// Pages (page n at n x page size; 2048 bytes for Jet 3, 4096 for Jet 4):
//   0  header: 00 01 00 00, "Standard Jet DB" at offset 4, version at 0x14 (0 Jet 3, 1 Jet 4)
//   1  empty
//   2  empty: the catalog's place, so the table is found as an uncatalogued one
//   3  table definition, user table 'N': columns ID (Long, fixed, offset 0) and NAME (Text,
//      variable index 0); no index
//   4  data page owned by page 3 with the rows
//
// Table-definition page (Jet 4 offsets; Jet 3 in brackets):
//   OFFSET     SIZE  DESCRIPTION
//   0          1     2 = table definition
//   1          3     01 'V' 'C'
//   4          4     next page of the definition, 0 = none
//   8          4     length of the definition
//   40 [20]    1     table type 'N'
//   41 [21]    2     maximum column count
//   43 [23]    2     variable column count
//   45 [25]    2     column count C
//   47 [27]    4     logical index count (0)
//   51 [31]    4     real index count (0)
//   63 [43]    25 [18] x C  column records: type, number, variable index, flags, fixed offset, length
//   ...        names: 2-byte byte length + UCS-2 [1-byte length + ANSI]
//
// Data page: 1, 1, free space (2), owner page (4), [Jet 4: 4 unused], row count (2), row offsets
// (2 each), rows from the page end downwards. Jet 4 row: column count (2), fixed area, variable
// data, offsets of EOD and of variable column 0 (2 each, EOD lowest), variable column count (2),
// null bitmap (1). Jet 3: the same with 1-byte counts and offsets.
#pragma once

#include <cstdint>
#include <vector>

namespace robustness {

std::vector<uint8_t> MakeJetDatabase(int jetVersion, uint32_t rowCount);

} // namespace robustness
