/*
 * Computes a run's long-value budget by adding up the source's data regions and scaling that sum
 * by kPerDataByte.
 */
#include "LongValueBudget.h"

#include "File64.h"

namespace mdb {

uint64_t CLongValueBudget::DataBytes(const engine::CFile64 &source)
{
    const uint64_t length = source.GetLength();
    uint64_t data = 0;
    uint64_t start = 0;
    uint64_t end = 0;
    for (uint64_t from = 0; source.NextDataRegion(from, length, start, end) && end > start; from = end)
        data += end - start;
    return data;
}

CLongValueBudget CLongValueBudget::ForSource(const engine::CFile64 &source)
{
    const uint64_t data = DataBytes(source);
    // A product that would wrap is clamped to UINT64_MAX, which still stays above kFloor.
    const uint64_t proportional = data > UINT64_MAX / kPerDataByte ? UINT64_MAX : data * kPerDataByte;
    return CLongValueBudget(std::max(kFloor, proportional));
}

} // namespace mdb
