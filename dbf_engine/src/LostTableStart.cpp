#include "LostTableStart.h"

#include "DbfEngine.h"
#include "File64Ex.h"
#include "HvnStrings.h"
#include "LittleEndian.h"
#include "LostSpan.h"
#include "RecordStride.h"
#include "TableLayout.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

namespace dbf {
namespace {

// The scan accepts at most this many descriptor places.
constexpr std::size_t kMaxPlaces = 2046;
// The version byte is lost: a type letter that any family of tables knows is kept.
constexpr uint8_t kAnyFamily = 0x30;
constexpr uint8_t kLevel7Version = 0x04;
constexpr uint64_t kFieldAddressOffset = 12;
// The smallest table: its header, one descriptor and the terminator.
constexpr uint64_t kSmallestHeader = kHeaderSize + kDescriptorSize + 1;
// Places of the grid looked at behind a record's flag to tell the first record.
constexpr uint64_t kFlagsBehind = 3;
constexpr uint64_t kMostPlacesBeforeRecords = 1024;

uint8_t JudgingVersion(const TableLayout &layout) { return layout.IsLevel7() ? kLevel7Version : kAnyFamily; }

bool Survives(const StoredDescriptor &stored, const TableLayout &layout)
{
    const uint8_t version = JudgingVersion(layout);
    return StoredLengthCame(stored, layout) && StoredTypeKnown(stored, layout, version) &&
           ScoreStoredDescriptor(stored, layout, version);
}

bool IsDeletionFlag(uint8_t b) { return b == ' ' || b == '*'; }

// A run of lost descriptor places, or one surviving descriptor.
struct Place {
    std::size_t lost = 0; // places in the run; 0 for a survivor
    StoredDescriptor stored;
    uint32_t length = 0;  // a survivor's field length
    uint32_t address = 0; // a survivor's bytes 12-15 (the 32-byte layout; 0 in level 7)
};

struct DescriptorTable {
    TableLayout layout;
    std::vector<Place> places;          // in table order, a run of lost places first
    std::optional<uint64_t> terminator; // where the 0x0D stands
};

// The descriptor places of the layout from its first on, up to the terminator, the end of the
// file, the limit of places or the first place that is neither lost nor a descriptor.
DescriptorTable ReadDescriptorTable(engine::CFile64Ex &source, const TableLayout &layout,
                                    const std::function<bool()> &stopRequested)
{
    DescriptorTable table{layout, {}, std::nullopt};
    std::size_t count = 0;
    for (uint64_t at = layout.descriptorsStart; count < kMaxPlaces; at += layout.descriptorSize, ++count) {
        if (stopRequested())
            break;
        StoredDescriptor stored;
        source.Seek(static_cast<int64_t>(at), engine::CFile64::begin);
        const uint32_t got = ReadStoredDescriptor(source, layout, stored);
        if (got == 0)
            break;
        if (stored.bytes[0] == kDescriptorTerminator) {
            table.terminator = at;
            break;
        }
        if (Survives(stored, layout)) {
            const uint32_t address = layout.IsLevel7() ? 0 : engine::ReadU32Le(stored.bytes.data() + kFieldAddressOffset);
            table.places.push_back({0, stored, StoredFieldLength(stored, layout), address});
        } else if (stored.bytes[0] == 0) {
            if (table.places.empty() || table.places.back().lost == 0)
                table.places.push_back({});
            ++table.places.back().lost;
        } else {
            break;
        }
        if (got != layout.descriptorSize)
            break;
    }
    return table;
}

std::size_t SurvivorBytes(const DescriptorTable &table)
{
    const auto survivors = std::count_if(table.places.begin(), table.places.end(),
                                         [](const Place &place) { return place.lost == 0; });
    return static_cast<std::size_t>(survivors) * table.layout.descriptorSize;
}

// The descriptor places on both grids (LostTableStart.h, step 1): the walk that reaches a
// terminator; of two, the one whose survivors hold more bytes, then the one whose terminator
// stands first (a 0x0D that the other grid meets by chance stands among descriptor or record
// bytes, behind the true one).
DescriptorTable ReadEitherDescriptorTable(engine::CFile64Ex &source, const std::function<bool()> &stopRequested)
{
    DescriptorTable standard = ReadDescriptorTable(source, kStandardLayout, stopRequested);
    DescriptorTable level7 = ReadDescriptorTable(source, kLevel7Layout, stopRequested);
    if (!level7.terminator)
        return standard;
    if (!standard.terminator)
        return level7;
    const std::size_t standardBytes = SurvivorBytes(standard);
    const std::size_t level7Bytes = SurvivorBytes(level7);
    if (standardBytes != level7Bytes)
        return level7Bytes > standardBytes ? level7 : standard;
    return *level7.terminator < *standard.terminator ? level7 : standard;
}

// The first byte that is not zero, from the position on; the end of the file when none is.
uint64_t FirstNonZeroByte(engine::CFile64Ex &source, uint64_t from, const std::function<bool()> &stopRequested)
{
    const uint64_t size = source.GetLength();
    std::vector<uint8_t> chunk(64u << 10);
    for (uint64_t at = from; at < size;) {
        if (stopRequested())
            return size;
        source.Seek(static_cast<int64_t>(at), engine::CFile64::begin);
        const uint32_t got = source.Read(chunk.data(), static_cast<uint32_t>(chunk.size()));
        if (got == 0)
            break;
        const auto nonZero = std::find_if(chunk.begin(), chunk.begin() + got, [](uint8_t b) { return b != 0; });
        if (nonZero != chunk.begin() + got)
            return at + static_cast<uint64_t>(nonZero - chunk.begin());
        at += got;
    }
    return size;
}

uint32_t SurvivorLengths(const std::vector<Place> &places)
{
    uint32_t sum = 0;
    for (const Place &place : places)
        sum += place.lost == 0 ? place.length : 0;
    return sum;
}

std::size_t LostPlaces(const std::vector<Place> &places)
{
    return std::accumulate(places.begin(), places.end(), std::size_t{0},
                           [](std::size_t sum, const Place &place) { return sum + place.lost; });
}

// The record length FoxPro's offsets give: the last survivor's offset plus its length.
std::optional<uint32_t> LengthByOffsets(const std::vector<Place> &places)
{
    if (places.empty() || places.back().lost != 0)
        return std::nullopt;
    const Place &last = places.back();
    const uint64_t end = uint64_t{last.address} + last.length;
    return end <= kMaxCharacterLength ? std::optional<uint32_t>(static_cast<uint32_t>(end)) : std::nullopt;
}

// One piece of the record: a lost span with the places it lost, or a surviving field.
struct Piece {
    uint32_t offset = 0;
    uint32_t length = 0;
    std::size_t lost = 0;         // places the span lost; 0 for a survivor
    const Place *place = nullptr; // the survivor
};

// The places of the survivors by their addresses taken from a base: each survivor behind the
// last ends where the next begins, and each run gets at least one byte per lost place.
std::optional<std::vector<Piece>> LayOutByAddresses(const std::vector<Place> &places, uint32_t recordLength,
                                                    int64_t base)
{
    std::vector<Piece> pieces;
    uint64_t at = 1;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Place &place = places[i];
        if (place.lost == 0) {
            const int64_t offset = int64_t{place.address} - base;
            if (offset != static_cast<int64_t>(at))
                return std::nullopt;
            pieces.push_back({static_cast<uint32_t>(at), place.length, 0, &place});
            at += place.length;
            continue;
        }
        // The run ends where the next survivor begins, or with the record.
        const int64_t end = i + 1 < places.size() ? int64_t{places[i + 1].address} - base : int64_t{recordLength};
        if (end < static_cast<int64_t>(at + place.lost) || end > int64_t{recordLength})
            return std::nullopt;
        pieces.push_back({static_cast<uint32_t>(at), static_cast<uint32_t>(end - static_cast<int64_t>(at)), place.lost});
        at = static_cast<uint64_t>(end);
    }
    if (at != recordLength)
        return std::nullopt;
    return pieces;
}

// The pieces of the record: one lost run takes what the record length leaves; several are
// placed by the survivors' addresses (the 32-byte layout only: level 7 keeps none), or become
// one span with the survivors between them.
std::vector<Piece> LayOut(const DescriptorTable &table, uint32_t recordLength)
{
    const std::vector<Place> &places = table.places;
    const std::size_t runs = static_cast<std::size_t>(
        std::count_if(places.begin(), places.end(), [](const Place &place) { return place.lost != 0; }));
    if (runs > 1 && !table.layout.IsLevel7()) {
        std::vector<int64_t> bases{0}; // FoxPro: the offset in the record
        if (places.back().lost == 0) // dBASE IV: addresses from where the record ends
            bases.push_back(int64_t{places.back().address} + places.back().length - int64_t{recordLength});
        for (const int64_t base : bases) {
            if (std::optional<std::vector<Piece>> pieces = LayOutByAddresses(places, recordLength, base))
                return *pieces;
        }
    }
    // The survivors behind the last lost run keep their places at the end of the record; all
    // before them is one lost span.
    std::size_t tail = places.size();
    while (tail > 0 && places[tail - 1].lost == 0)
        --tail;
    std::size_t spanPlaces = 0;
    for (std::size_t i = 0; i < tail; ++i)
        spanPlaces += std::max<std::size_t>(places[i].lost, 1);
    const std::vector<Place> behind(places.begin() + static_cast<std::ptrdiff_t>(tail), places.end());
    std::vector<Piece> pieces{{1, recordLength - 1 - SurvivorLengths(behind), spanPlaces}};
    uint32_t at = pieces.front().offset + pieces.front().length;
    for (std::size_t i = tail; i < places.size(); ++i) {
        pieces.push_back({at, places[i].length, 0, &places[i]});
        at += places[i].length;
    }
    return pieces;
}

// Whether a record starts at the place: its flag, and those of the places behind it that the
// file holds.
bool FlagsFrom(engine::CFile64Ex &source, const RecordGrid &grid, uint64_t place)
{
    const uint64_t size = source.GetLength();
    for (uint64_t k = 0; k <= kFlagsBehind && place + k * grid.stride < size; ++k) {
        uint8_t flag = 0;
        source.Seek(static_cast<int64_t>(place + k * grid.stride), engine::CFile64::begin);
        if (source.Read(&flag, 1) != 1 || !IsDeletionFlag(flag))
            return false;
    }
    return true;
}

// Where the records begin behind the terminator when no start the records fit is known: the
// first place of the grid from there on where the records' flags stand (level 7's field
// properties, of a length the lost header held, lie in between).
uint64_t FirstRecordBehind(engine::CFile64Ex &source, const RecordGrid &grid, uint64_t behind)
{
    const uint64_t first = GridPlaceFrom(grid, behind);
    for (uint64_t k = 0; k < kMostPlacesBeforeRecords; ++k) {
        const uint64_t place = first + k * grid.stride;
        if (place >= source.GetLength())
            break;
        if (FlagsFrom(source, grid, place))
            return place;
    }
    return first;
}

// Where the records begin when nothing of the descriptor table survives (LostTableStart.h,
// step 5); dataFrom is the first byte the zeros leave. A place whose bytes all lie in the zeros
// is no record (what stood there, header or record, is gone); the record the zeros cut is one.
uint64_t FirstRecordWithoutTerminator(const RecordGrid &grid, uint64_t dataFrom)
{
    const uint64_t place = GridPlaceFrom(grid, dataFrom);
    const uint64_t cut = place == dataFrom || place < grid.stride ? place : place - grid.stride;
    return std::max(cut, GridPlaceFrom(grid, kSmallestHeader));
}

} // namespace

bool FirstSectorLost(engine::CFile64Ex &source, const DbfHeader &header)
{
    if (std::any_of(header.begin(), header.end(), [](uint8_t b) { return b != 0; }))
        return false;
    const uint64_t kept = source.GetPosition();
    StoredDescriptor first;
    source.Seek(static_cast<int64_t>(kHeaderSize), engine::CFile64::begin);
    ReadStoredDescriptor(source, kStandardLayout, first);
    source.Seek(static_cast<int64_t>(kept), engine::CFile64::begin);
    return first.got > 0 && first.bytes[0] == 0 && !Survives(first, kStandardLayout);
}

bool CDbfEngine::ScanPastLostStart(engine::CFile64Ex &source, FieldList &fields)
{
    fields.clear();
    bool stopped = false;
    const std::function<bool()> stopRequested = [this, &stopped] {
        stopped = stopped || QueryCancel() != 0;
        m_scanStopped = stopped; // a stopped run ends without a failure reason
        return stopped;
    };
    DescriptorTable table = ReadEitherDescriptorTable(source, stopRequested);
    // No progress is reported here: the walk may read far into the records, and the count
    // reports from the first record on, so progress would go back.
    if (stopped)
        return false;

    StrideClues clues;
    if (table.terminator) {
        const uint64_t behind = *table.terminator + 1;
        clues.dataFrom = behind;
        uint8_t pad = 0xFF;
        source.Seek(static_cast<int64_t>(behind), engine::CFile64::begin);
        const bool padded = source.Read(&pad, 1) == 1 && pad == 0;
        std::vector<uint64_t> starts{behind};
        if (!table.layout.IsLevel7())
            starts.push_back(behind + kFoxProBackLinkSize);
        for (const uint64_t start : starts) {
            clues.starts.push_back(start);
            if (padded)
                clues.starts.push_back(start + 1);
        }
        clues.minLength = 1 + SurvivorLengths(table.places) + static_cast<uint32_t>(LostPlaces(table.places));
        if (!table.layout.IsLevel7())
            clues.hinted = LengthByOffsets(table.places);
    } else {
        // Nothing of the descriptor table is trusted, its dialect neither: the whole record is
        // one lost span.
        table = DescriptorTable{kStandardLayout, {Place{kMaxPlaces, {}, 0, 0}}, std::nullopt};
        clues.dataFrom = FirstNonZeroByte(source, 0, stopRequested);
    }
    const std::optional<FoundStride> stride = FindRecordStride(source, clues, stopRequested);
    if (!stride || stopped)
        return false;
    const RecordGrid grid{stride->anchor, stride->length};

    const SpanContext context{table.layout.IsLevel7(), MemoBlocksBeside(DbfHeader{})};
    const uint8_t version = JudgingVersion(table.layout);
    for (const Piece &piece : LayOut(table, stride->length)) {
        if (piece.lost == 0) {
            StoredDescriptor stored = piece.place->stored;
            fields.push_back(RepairStoredDescriptor(stored, table.layout, version));
            if (const std::optional<std::string> name = NameCutByDescriptor(stored, table.layout))
                SendResourceMessage(CB_LOG_LINE, IDS_LONG_FIELD_NAME, *name);
            continue;
        }
        const FieldList generated = LostSpanFields(source, grid, clues.dataFrom, piece.offset, piece.length,
                                                   std::min(piece.lost, kMaxPlaces), context);
        fields.insert(fields.end(), generated.begin(), generated.end());
    }
    if (fields.size() > kMaxPlaces || stopped)
        fields.clear();
    if (fields.empty())
        return false;

    uint64_t firstRecord = 0;
    if (stride->firstRecord)
        firstRecord = *stride->firstRecord;
    else if (table.terminator)
        firstRecord = FirstRecordBehind(source, grid, *table.terminator + 1);
    else
        firstRecord = FirstRecordWithoutTerminator(grid, clues.dataFrom);
    m_firstRecord = firstRecord;
    source.Seek(static_cast<int64_t>(table.terminator.value_or(firstRecord - 1)), engine::CFile64::begin);
    return true;
}

} // namespace dbf
