// CellBudget: where the report stores take memory for cells (the memory store's chunks, the
// file store's write buffer), the one place a test makes them run out of it.
//
// A store runs out of memory on a database that announces millions of tables or cells of
// hundreds of megabytes; the allocation then throws std::bad_alloc inside the engine's
// callback, and the main window fails the run (MainFrm.h). A test cannot make the system's
// allocator fail at one chosen allocation without making Qt and the test fail too, so each of
// those allocations asks Take first, which throws std::bad_alloc once a budget that a test set
// would be passed. Without a budget Take does nothing but compare.
#pragma once

#include <cstddef>

namespace CellBudget {

// Before a store allocates bytes for cells: throws std::bad_alloc when a test budget is set and
// these bytes would pass it; otherwise takes them from it.
void Take(std::size_t bytes);

} // namespace CellBudget

namespace MDBTblTestSeams {
// The bytes the report stores may allocate for cells from now on, in total (they are not given
// back when freed); a negative value removes the budget.
void SetCellBudget(long long bytes);
} // namespace MDBTblTestSeams
