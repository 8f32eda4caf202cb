// The record length of a table whose header is lost (a zeroed or unreadable first sector),
// found from the bytes of its records.
//
// Every record starts with its deletion flag (' ' live, '*' deleted), so the true length R
// puts a flag at every R-th byte from the first record to the last, and the file ends on that
// grid (or one 0x1A end mark or some NUL padding after it). Many lengths put blanks at a few
// places of blank-padded records by chance; few put flags at places all over the file; of
// those, the multiples of R (every second record) remain. The records of a table repeat their
// values' bytes column by column (a year's century, a town, the NULs of binary numbers), so
// the length whose records hold the most bytes that the record behind holds at the same place
// is R or a multiple of it. Of its divisors that put flags all over the file, the shortest
// whose records are twice as alike as those of the lengths one byte shorter and longer is R
// (records a few apart may be more alike than neighbours, where values come back every few
// records; a length that puts its flags in blank columns, half a record, finds no more alike
// bytes than its neighbours do). A grid must hold three records, or two that both ends of the
// area agree on: one record holds a grid of half records.
//
// A grid is judged from where it is anchored:
//   - a start: where the first record may start (behind the terminator of the descriptors,
//     behind a pad byte, behind the 263-byte block of Visual FoxPro), judged by the flags
//     from there and by whether the file ends on the grid;
//   - the end of the file (or of its end mark or padding): judged by the flags back from there,
//     to its first place with a flag (bytes in front of the records that are no records, as
//     level 7's field properties, lie between the start of the area and the first record).
// A start that both the flags and the end of the file agree with outweighs every grid that
// only one of them gives.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace engine {
class CFile64Ex;
}

namespace dbf {

struct StrideClues {
    uint64_t dataFrom = 0;        // the records' bytes stand from here on; before: header, zeros
    std::vector<uint64_t> starts; // where the first record may start, in order of preference
    uint32_t minLength = 2;       // deletion byte included
    uint32_t maxLength = 0xFFFF;
    std::optional<uint32_t> hinted; // a length the surviving descriptors give, taken when it fits
};

struct FoundStride {
    uint32_t length = 0;                 // deletion byte included
    uint64_t anchor = 0;                 // a record starts here
    std::optional<uint64_t> firstRecord; // the start of `starts` the records fit, if one does
};

// The stride of the records from dataFrom to the end of the file, or nothing when no length
// puts a flag at every record of a grid. Reads up to 8 MiB and a few single bytes;
// stopRequested (when given) is asked between the lengths judged, and a stop gives nothing.
// The source position stays where it was.
std::optional<FoundStride> FindRecordStride(engine::CFile64Ex &source, const StrideClues &clues,
                                            const std::function<bool()> &stopRequested = {});

} // namespace dbf
