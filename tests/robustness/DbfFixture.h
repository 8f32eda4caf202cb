// Small dBASE and FoxPro tables with their memo files, built with the DBF and memo writers of
// tests/support (DbfWriter.h shows the layout), for the fault-injection tests and the fuzz
// seeds. Record 1 of each is deleted; numbers stand right-aligned in their fields; each record
// has its own memo, of a length that changes from record to record.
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
// NOTES M10 and its DBT memo (512-byte blocks, block numbers as decimal text).
DbfFixture MakeDbaseTable(uint32_t recordCount);
// A FoxPro table (version 0xF5) with NAME C12, COUNT N5, NOTES M4 and its FPT memo (64-byte
// blocks, block numbers as 4-byte binary numbers).
DbfFixture MakeFoxProTable(uint32_t recordCount);
// A dBASE level 7 table (version 0x8C: 68-byte header, 48-byte descriptors) with ID +4 (1, 2,
// ...), CUSTOMER_NAME C14 (a name longer than 11 characters), RATE O8, STAMP @8, NOTES M10 and
// its DBT memo (dBASE IV blocks of 512 bytes, block numbers as decimal text).
DbfFixture MakeLevel7Table(uint32_t recordCount);

} // namespace robustness
