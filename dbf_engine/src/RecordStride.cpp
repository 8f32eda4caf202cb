#include "RecordStride.h"

#include "File64Ex.h"

#include <algorithm>
#include <vector>

namespace dbf {
namespace {

constexpr uint64_t kWindowSize = 4u << 20;         // bytes held at each end of the records
constexpr uint64_t kLocalChecks = 32;              // flags looked at in a window per grid
constexpr uint64_t kGlobalChecks = 32;             // flags looked at over the whole area per grid
constexpr uint64_t kFewestRecords = 3;        // records a grid must hold to tell anything
constexpr uint64_t kFirstLook = 4u << 10;     // bytes compared per grid to rank them all
constexpr uint64_t kSecondLook = 64u << 10;   // ... and for the best ranked, four records at least
constexpr uint64_t kLongestLook = 256u << 10;
constexpr std::size_t kSecondLooks = 32;      // grids looked at the second time
constexpr double kStandsOut = 2.0;            // a divisor's records are this much more alike than
                                              // those of the lengths beside it

bool IsDeletionFlag(uint8_t b) { return b == ' ' || b == '*'; }
bool IsEndPadding(uint8_t b) { return b == 0x1A || b == 0x00; }

// Bytes of the file from a position on, held in memory.
class Window {
public:
    void Load(engine::CFile64Ex &source, uint64_t begin, uint64_t end)
    {
        m_begin = begin;
        m_bytes.resize(end > begin ? end - begin : 0);
        source.Seek(static_cast<int64_t>(begin), engine::CFile64::begin);
        m_bytes.resize(source.Read(m_bytes.data(), static_cast<uint32_t>(m_bytes.size())));
    }
    uint64_t Begin() const { return m_begin; }
    uint64_t End() const { return m_begin + m_bytes.size(); }
    bool Holds(uint64_t from, uint64_t to) const { return from >= Begin() && to <= End() && from <= to; }
    uint8_t At(uint64_t position) const { return m_bytes[position - m_begin]; }

private:
    uint64_t m_begin = 0;
    std::vector<uint8_t> m_bytes;
};

enum class AnchorKind { Start, End };

struct Anchor {
    AnchorKind kind;
    uint64_t position; // the first record's start, or the end the last record ends at
};

// A grid of one length from one anchor, as far as it lies in the records' area: `records`
// whole records from `first` on.
struct Grid {
    uint32_t length = 0;
    std::size_t anchor = 0; // index into the anchors, which are in order of preference
    uint64_t first = 0;
    uint64_t records = 0;
    bool endFits = false;   // a start's grid ends with the file (or its padding)
    double likeness = 0;
};

class StrideSearch {
public:
    StrideSearch(engine::CFile64Ex &source, const StrideClues &clues)
        : m_source(source), m_clues(clues), m_fileSize(source.GetLength())
    {
    }

    std::optional<FoundStride> Find(const std::function<bool()> &stopRequested)
    {
        if (m_clues.dataFrom >= m_fileSize)
            return std::nullopt;
        const uint64_t area = m_fileSize - m_clues.dataFrom;
        m_head.Load(m_source, m_clues.dataFrom, m_clues.dataFrom + std::min(area, kWindowSize));
        m_tail.Load(m_source, m_fileSize - std::min(area, kWindowSize), m_fileSize);
        if (m_tail.End() != m_fileSize || m_head.End() == m_head.Begin())
            return std::nullopt; // the file is shorter than it said
        MakeAnchors();
        const uint32_t longest = static_cast<uint32_t>(std::min<uint64_t>(m_clues.maxLength, area / 2));
        std::vector<Grid> grids;
        for (uint32_t length = std::max<uint32_t>(m_clues.minLength, 2); length <= longest; ++length) {
            if (length % 256 == 0 && stopRequested && stopRequested())
                return std::nullopt;
            for (std::size_t a = 0; a < m_anchors.size(); ++a) {
                Grid grid;
                if (Lay(length, a, grid) && FlagsInWindow(grid))
                    grids.push_back(grid);
            }
        }
        // A start that the flags and the end of the file agree with outweighs the rest.
        if (std::any_of(grids.begin(), grids.end(), [](const Grid &grid) { return grid.endFits; }))
            std::erase_if(grids, [](const Grid &grid) { return !grid.endFits; });
        if (m_clues.hinted) {
            for (Grid &grid : grids) {
                if (grid.length == *m_clues.hinted && FlagsEverywhere(grid))
                    return Result(grid);
            }
        }
        // Every grid ranked by a first look; the best ranked that put flags all over the area
        // are looked at again more closely.
        for (Grid &grid : grids)
            grid.likeness = Likeness(grid, kFirstLook);
        SortByLikeness(grids);
        std::vector<Grid> best;
        for (Grid &grid : grids) {
            if (best.size() == kSecondLooks)
                break;
            if (FlagsEverywhere(grid))
                best.push_back(grid);
        }
        if (best.empty())
            return std::nullopt;
        for (Grid &grid : best)
            grid.likeness = Likeness(grid, std::clamp<uint64_t>(4 * uint64_t{grid.length}, kSecondLook, kLongestLook));
        SortByLikeness(best);
        return Result(ShortestDivisor(grids, best.front()));
    }

private:
    void MakeAnchors()
    {
        for (const uint64_t start : m_clues.starts) {
            if (start >= m_clues.dataFrom && start < m_fileSize)
                m_anchors.push_back({AnchorKind::Start, start});
        }
        // The records end at the end of the file, before its end mark, or before all the
        // padding behind them.
        std::vector<uint64_t> ends;
        if (m_tail.At(m_fileSize - 1) == 0x1A)
            ends.push_back(m_fileSize - 1);
        ends.push_back(m_fileSize);
        uint64_t unpadded = m_fileSize;
        while (unpadded > m_tail.Begin() && IsEndPadding(m_tail.At(unpadded - 1)))
            --unpadded;
        m_trailingPadding = m_fileSize - unpadded;
        if (std::find(ends.begin(), ends.end(), unpadded) == ends.end())
            ends.push_back(unpadded);
        for (const uint64_t end : ends)
            m_anchors.push_back({AnchorKind::End, end});
    }

    // The grid of the length from the anchor over the records' area; FALSE when it holds fewer
    // than three whole records (two of a start's grid that ends with the file).
    bool Lay(uint32_t length, std::size_t anchorIndex, Grid &grid) const
    {
        const Anchor &anchor = m_anchors[anchorIndex];
        grid.length = length;
        grid.anchor = anchorIndex;
        if (anchor.kind == AnchorKind::End) {
            if (anchor.position <= m_clues.dataFrom)
                return false;
            grid.records = (anchor.position - m_clues.dataFrom) / length;
            grid.first = anchor.position - grid.records * length;
            grid.endFits = false;
            return grid.records >= kFewestRecords;
        }
        grid.first = anchor.position;
        grid.records = (m_fileSize - grid.first) / length;
        const uint64_t tail = grid.first + grid.records * length;
        grid.endFits = m_fileSize - tail <= m_trailingPadding;
        // Two records suffice where both ends of the area agree on them.
        return grid.records >= kFewestRecords || (grid.records == 2 && grid.endFits);
    }

    const Window &WindowOf(const Grid &grid) const
    {
        return m_anchors[grid.anchor].kind == AnchorKind::Start ? m_head : m_tail;
    }

    // The places of the grid nearest its anchor, as many as the window holds.
    template <typename Visit>
    void ForPlacesNearAnchor(const Grid &grid, uint64_t most, Visit &&visit) const
    {
        const Window &window = WindowOf(grid);
        const bool fromStart = m_anchors[grid.anchor].kind == AnchorKind::Start;
        for (uint64_t k = 0; k < std::min(most, grid.records); ++k) {
            const uint64_t index = fromStart ? k : grid.records - 1 - k;
            const uint64_t place = grid.first + index * grid.length;
            if (!window.Holds(place, place + grid.length) || !visit(place))
                return;
        }
    }

    bool FlagsInWindow(const Grid &grid) const
    {
        bool all = true;
        ForPlacesNearAnchor(grid, kLocalChecks, [&](uint64_t place) {
            all = IsDeletionFlag(WindowOf(grid).At(place));
            return all;
        });
        return all;
    }

    // Whether a deletion flag stands at the place, read where no window holds it.
    bool FlagAt(uint64_t place)
    {
        uint8_t b = 0;
        if (m_head.Holds(place, place + 1)) {
            b = m_head.At(place);
        } else if (m_tail.Holds(place, place + 1)) {
            b = m_tail.At(place);
        } else {
            m_source.Seek(static_cast<int64_t>(place), engine::CFile64::begin);
            if (m_source.Read(&b, 1) != 1)
                return false;
        }
        return IsDeletionFlag(b);
    }

    // Flags at places spread over the whole area. An end's grid reaches back to where the
    // records' area may begin, over bytes in front of the records that are none (level 7's
    // field properties, whose length the lost header held): it begins at its first flag in
    // the bytes held from the area's start.
    bool FlagsEverywhere(Grid &grid)
    {
        if (m_anchors[grid.anchor].kind == AnchorKind::End) {
            while (grid.records > kFewestRecords && m_head.Holds(grid.first, grid.first + 1) && !FlagAt(grid.first)) {
                grid.first += grid.length;
                --grid.records;
            }
        }
        const uint64_t checks = std::min(kGlobalChecks, grid.records);
        for (uint64_t j = 0; j < checks; ++j) {
            const uint64_t index = checks < 2 ? 0 : j * (grid.records - 1) / (checks - 1);
            if (!FlagAt(grid.first + index * grid.length))
                return false;
        }
        return true;
    }

    // How alike records of the grid are: of the bytes other than blanks, the share that the
    // record behind holds as well at the same place, over up to `budget` bytes nearest the
    // anchor. Records of a table repeat their values' bytes (a year's century, a town, the
    // digits of counts, the NULs of binary numbers) column by column; bytes a wrong length
    // apart are bytes of other fields.
    double Likeness(const Grid &grid, uint64_t budget) const
    {
        const Window &window = WindowOf(grid);
        const uint64_t end = grid.first + grid.records * grid.length;
        uint64_t from = 0;
        uint64_t to = 0;
        if (m_anchors[grid.anchor].kind == AnchorKind::Start) {
            const uint64_t held = std::min(end, window.End());
            if (held < grid.first + grid.length)
                return 0.0;
            from = grid.first;
            to = std::min(held - grid.length, from + budget);
        } else {
            to = end - grid.length;
            from = std::max(window.Begin(), grid.first);
            from = std::max(from, to > budget ? to - budget : 0);
        }
        uint64_t looked = 0;
        uint64_t alike = 0;
        for (uint64_t at = from; at < to; ++at) {
            const uint8_t b = window.At(at);
            if (b == ' ')
                continue;
            ++looked;
            alike += window.At(at + grid.length) == b ? 1 : 0;
        }
        return looked == 0 ? 0.0 : static_cast<double>(alike) / static_cast<double>(looked);
    }

    FoundStride Result(const Grid &grid) const
    {
        FoundStride found{grid.length, grid.first, std::nullopt};
        if (m_anchors[grid.anchor].kind == AnchorKind::Start)
            found.firstRecord = grid.first;
        return found;
    }

    // Most alike first; of grids as alike, the shorter, then the preferred anchor first.
    static void SortByLikeness(std::vector<Grid> &grids)
    {
        std::stable_sort(grids.begin(), grids.end(), [](const Grid &a, const Grid &b) { return a.likeness > b.likeness; });
    }

    // The most alike grid, or the shortest grid of the same anchor whose length divides its
    // length, puts flags all over the area and whose records are alike where lengths one byte
    // shorter and longer find bytes of other fields: records some apart can be more alike than
    // neighbours (values that come back every few records), but a length that only puts flags
    // in blank columns (half a record) finds no more alike bytes than its neighbours do.
    const Grid &ShortestDivisor(std::vector<Grid> &grids, const Grid &best)
    {
        std::vector<Grid *> divisors;
        for (Grid &grid : grids) {
            if (grid.anchor == best.anchor && grid.length < best.length && best.length % grid.length == 0 &&
                grid.first % grid.length == best.first % grid.length)
                divisors.push_back(&grid);
        }
        std::sort(divisors.begin(), divisors.end(), [](const Grid *a, const Grid *b) { return a->length < b->length; });
        for (Grid *grid : divisors) {
            if (FlagsEverywhere(*grid) && StandsOut(*grid))
                return *grid;
        }
        return best;
    }

    bool StandsOut(Grid &grid) const
    {
        const uint64_t budget = std::clamp<uint64_t>(4 * uint64_t{grid.length}, kSecondLook, kLongestLook);
        grid.likeness = Likeness(grid, budget);
        double around = 0;
        for (const uint32_t length : {grid.length - 1, grid.length + 1}) {
            Grid other;
            if (length >= 2 && Lay(length, grid.anchor, other))
                around = std::max(around, Likeness(other, budget));
        }
        return grid.likeness > kStandsOut * around;
    }

    engine::CFile64Ex &m_source;
    const StrideClues &m_clues;
    uint64_t m_fileSize;
    Window m_head; // from dataFrom on
    Window m_tail; // up to the end of the file
    std::vector<Anchor> m_anchors;
    uint64_t m_trailingPadding = 0; // end padding bytes (0x1A, NUL) that end the file
};

} // namespace

std::optional<FoundStride> FindRecordStride(engine::CFile64Ex &source, const StrideClues &clues,
                                            const std::function<bool()> &stopRequested)
{
    const uint64_t kept = source.GetPosition();
    StrideSearch search(source, clues);
    std::optional<FoundStride> found = search.Find(stopRequested);
    source.Seek(static_cast<int64_t>(kept), engine::CFile64::begin);
    return found;
}

} // namespace dbf
