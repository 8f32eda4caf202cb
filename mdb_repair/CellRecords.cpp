/*
 * Holds the two lookups of the record layout: FindBlock picks a cell's block from the index, and
 * WalkBlock steps over length prefixes inside that block.
 */
#include "mdb_repair/CellRecords.h"

#include <algorithm>

namespace CellRecords {

bool WalkBlock(const char *begin, const char *end, std::uint64_t skip, const char *&text, std::uint64_t &length)
{
    const char *p = begin;
    for (std::uint64_t i = 0;; ++i) {
        // A length that reaches past end can only come from damaged bytes, so the walk stops
        // instead of stepping outside the block.
        if (!GetPrefix(p, end, length) || length > static_cast<std::uint64_t>(end - p))
            return false;
        if (i == skip) {
            text = p;
            return true;
        }
        p += length;
    }
}

std::size_t FindBlock(const std::vector<TBlock> &blocks, std::uint64_t cell)
{
    const auto after = std::upper_bound(blocks.begin(), blocks.end(), cell,
                                        [](std::uint64_t c, const TBlock &b) { return c < b.firstCell; });
    // With first cells 0, 256 and 512, cell 300 makes upper_bound stop at entry 2, so entry 1 is
    // returned.
    return static_cast<std::size_t>(after - blocks.begin()) - 1;
}

} // namespace CellRecords
