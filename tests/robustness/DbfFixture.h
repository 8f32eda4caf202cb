// Small dBASE tables built in code, for the fault-injection tests and the fuzz seeds.
//
// Table layout written (all numbers little-endian):
//   OFFSET      SIZE  DESCRIPTION
//   0           1     version byte (0x83: dBASE III with a DBT memo; 0xF5: FoxPro with an FPT memo)
//   1           3     date of the last update (YY MM DD)
//   4           4     record count
//   8           2     header length H = 32 + 32 x fields + 1
//   10          2     record length R = 1 + the field lengths
//   32 + 32i    32    field descriptor i: name (11, NUL-padded), type letter, 4 unused,
//                     length, decimal count, 14 unused
//   H - 1       1     0x0D, the end of the descriptors
//   H + R x k   R     record k: ' ' (live) or '*' (deleted), then the fields
//   end         1     0x1A, the end-of-file mark
// DBT memo: block size 512 (16 bits at offset 20), next free block at offset 0; each text in
// its own block from block 1, ended by 0x1A 0x1A. FPT memo: block size 64 (big-endian, offset
// 6), next free block at offset 0 (big-endian); block: type 1 (text), length, data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace robustness {

struct DbfFixture {
    std::vector<uint8_t> table;
    std::vector<uint8_t> memo;  // empty: no memo file
    std::string memoExtension;  // ".dbt" or ".fpt"
    uint32_t fieldCount = 0;
    uint32_t recordCount = 0;
    uint64_t firstRecord = 0;
};

// A dBASE III table (version 0x83) with the fields NAME C10, AMOUNT N8.2, BORN D8, OK L1,
// NOTES M10 and a DBT memo; records, one deleted.
DbfFixture MakeDbaseTable(uint32_t recordCount);
// A FoxPro table (version 0xF5) with NAME C12, COUNT N5, NOTES M4 (binary block numbers) and
// an FPT memo.
DbfFixture MakeFoxProTable(uint32_t recordCount);

} // namespace robustness
