/*
 * Keeps one process-wide byte budget, which the test seam sets and Take draws from. A value of -1
 * means there is no budget, and then Take returns at once.
 */
#include "mdb_repair/CellBudget.h"

#include <new>

namespace {

long long g_budget = -1; // -1: none

} // namespace

namespace CellBudget {

void Take(std::size_t bytes)
{
    if (g_budget < 0)
        return;
    if (bytes > static_cast<unsigned long long>(g_budget))
        throw std::bad_alloc();
    g_budget -= static_cast<long long>(bytes);
}

} // namespace CellBudget

namespace MDBTblTestSeams {

void SetCellBudget(long long bytes) { g_budget = bytes < 0 ? -1 : bytes; }

} // namespace MDBTblTestSeams
