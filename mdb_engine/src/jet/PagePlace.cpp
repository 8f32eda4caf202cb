/*
 * Finds pages among found pages sorted by offset with one binary search: FirstAtOrAfter gives the
 * first page at or after a place, FoundPageAt accepts it only when it lies less than one page size
 * beyond, and ShiftBefore takes the grid distance of the page just before.
 */
#include "PagePlace.h"

#include <algorithm>

namespace mdb {
namespace {

auto FirstAtOrAfter(const std::vector<std::unique_ptr<PageEntry>> &sortedPages, uint64_t place)
{
    return std::lower_bound(sortedPages.begin(), sortedPages.end(), place,
                            [](const std::unique_ptr<PageEntry> &page, uint64_t at) { return page->offset < at; });
}

} // namespace

uint64_t FoundPageAt(const std::vector<std::unique_ptr<PageEntry>> &sortedPages, uint64_t place, uint32_t pageSize)
{
    const auto first = FirstAtOrAfter(sortedPages, place);
    if (first == sortedPages.end())
        return place;
    const uint64_t found = (*first)->offset;
    // With page size 4096 and place 8192, a page found at 8200 is taken; one at 12288 lies a whole
    // page beyond, so 8192 stays.
    return found - place < pageSize ? found : place;
}

uint64_t ShiftBefore(const std::vector<std::unique_ptr<PageEntry>> &sortedPages, uint64_t place, uint32_t pageSize)
{
    const auto after = FirstAtOrAfter(sortedPages, place);
    // The page before place: at 8200 with page size 4096 the shift is 8.
    return after == sortedPages.begin() ? 0 : (*std::prev(after))->offset % pageSize;
}

} // namespace mdb
