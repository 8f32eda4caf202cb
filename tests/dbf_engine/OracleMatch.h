// Whether what the DBF program shows stands for what python3-dbfread reads from the same
// table: per value, and for a whole table of records.
#pragma once

#include "DbfOracle.h"
#include "ProgramReader.h"

#include <string>
#include <vector>

namespace dbftest {

// Whether the shown text stands for dbfread's value of a field of the type; why says how it
// differs. dbase4Memo: the table's memo file is a DBT of dBASE IV blocks (dbfread over-reads
// them, see OracleMatch.cpp).
bool MatchesDbfread(char type, const OracleValue &truth, const std::string &shown, bool dbase4Memo, std::string &why);

// Whether the memo file the engine chooses for the table (its path, its first bytes) is a DBT
// beside a table whose version is not 0x83: dBASE IV blocks.
bool HasDbase4Memo(const std::string &tablePath, const std::vector<uint8_t> &table);

// The differences between the records the program shows and dbfread's records of the healthy
// table, one line each: field f of the shown records is compared with dbfread's field
// oracleField[f] (-1: a field dbfread does not know, not compared); a field whose entry in
// rawOnly is true is compared by its bytes alone (a character field standing for a lost
// descriptor shows its bytes as text). Live and deleted records are compared in order.
std::vector<std::string> DifferencesFromDbfread(const OracleTable &truth, const std::vector<ShownRecord> &records,
                                                const std::vector<int> &oracleField, const std::vector<bool> &rawOnly,
                                                bool dbase4Memo);

} // namespace dbftest
