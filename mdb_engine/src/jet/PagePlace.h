// Where a page that is reached by its number stands in the file.
//
// Page n of a Jet file starts at n x page size, and every reference between pages is such a
// number: a catalog entry names the page of a table's definition, a data page its owner's
// definition, a long-value pointer the page of its row. When bytes were inserted into the file,
// every page after the insertion stands a few bytes past its place, so n x page size then holds
// the tail of one page and the head of the next. The scan found the shifted page all the same;
// this is how a number finds it again: the page found at the place itself when there is one,
// else the page found less than one page size beyond it. A page one whole page size beyond is
// page n + 1, never the page of n, so a page that is gone stays gone.
#pragma once

#include "FoundPages.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace mdb {

// The offset of the page standing at place: among found pages of one kind (sorted by offset),
// place itself when one lies there, else the first one in (place, place + page size), else place.
uint64_t FoundPageAt(const std::vector<std::unique_ptr<PageEntry>> &sortedPages, uint64_t place, uint32_t pageSize);

// How far the pages around place stand past their places, for pages the scan cannot know (the
// further pages of a table definition): the distance of the last found page before place from
// the page grid, 0 when there is none. An insertion moves every page after it by as much.
uint64_t ShiftBefore(const std::vector<std::unique_ptr<PageEntry>> &sortedPages, uint64_t place, uint32_t pageSize);

} // namespace mdb
