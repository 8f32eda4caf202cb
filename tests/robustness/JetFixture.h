// A small Access database built in code (Jet 3 or Jet 4), for the fault-injection tests and
// the fuzz seeds, with the Jet writers of tests/support (JetDatabaseBuilder.h shows the pages).
// It holds no catalog: page 2 is empty, and one user table T, its definition on page 3 with
// the columns ID (Long) and NAME (Text, 100 characters) and its rows on page 4, is found by the
// engine's page scan. Row k (from 1) holds k and "Rowk".
#pragma once

#include <cstdint>
#include <vector>

namespace robustness {

std::vector<uint8_t> MakeJetDatabase(int jetVersion, uint32_t rowCount);

// A database with everything a run builds work databases and long values for: a catalog naming
// two tables, People (ID, NAME, a Memo NOTE: in two rows a long value of three chained pages,
// in one inline) and Visits, and MSysRelationships with one relation between them.
std::vector<uint8_t> MakeJetDatabaseWithCatalog(int jetVersion);

} // namespace robustness
