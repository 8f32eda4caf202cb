#include "LostTableStart.h"

#include "DbfEngine.h"
#include "File64Ex.h"
#include "LittleEndian.h"
#include "LostSpan.h"
#include "RecordStride.h"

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
constexpr uint64_t kFieldAddressOffset = 12;

bool Survives(const DescriptorBytes &descriptor, uint32_t got)
{
    return got > kLengthOffset && IsValidTypeLetter(descriptor[kTypeOffset], kAnyFamily) &&
           ScoreFieldDescriptor(descriptor, kAnyFamily);
}

// A run of lost descriptor places, or one surviving descriptor.
struct Place {
    std::size_t lost = 0; // places in the run; 0 for a survivor
    DescriptorBytes descriptor{};
};

struct DescriptorTable {
    std::vector<Place> places;           // in table order, a run of lost places first
    std::optional<uint64_t> terminator;  // where the 0x0D stands
};

// The descriptor places from offset 32 on, up to the terminator, the end of the file, the
// limit of places or the first place that is neither lost nor a descriptor.
DescriptorTable ReadDescriptorTable(engine::CFile64Ex &source, const std::function<bool()> &stopRequested)
{
    DescriptorTable table;
    std::size_t count = 0;
    for (uint64_t at = kHeaderSize; count < kMaxPlaces; at += kDescriptorSize, ++count) {
        if (stopRequested())
            break;
        DescriptorBytes descriptor{};
        source.Seek(static_cast<int64_t>(at), engine::CFile64::begin);
        const uint32_t got = source.Read(descriptor.data(), kDescriptorSize);
        if (got == 0)
            break;
        if (descriptor[0] == kDescriptorTerminator) {
            table.terminator = at;
            break;
        }
        if (Survives(descriptor, got)) {
            table.places.push_back({0, descriptor});
        } else if (descriptor[0] == 0) {
            if (table.places.empty() || table.places.back().lost == 0)
                table.places.push_back({});
            ++table.places.back().lost;
        } else {
            break;
        }
        if (got != kDescriptorSize)
            break;
    }
    return table;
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
        sum += place.lost == 0 ? FieldLength(place.descriptor) : 0;
    return sum;
}

std::size_t LostPlaces(const std::vector<Place> &places)
{
    return std::accumulate(places.begin(), places.end(), std::size_t{0},
                           [](std::size_t sum, const Place &place) { return sum + place.lost; });
}

uint32_t Address(const DescriptorBytes &descriptor)
{
    return engine::ReadU32Le(descriptor.data() + kFieldAddressOffset);
}

// The record length FoxPro's offsets give: the last survivor's offset plus its length.
std::optional<uint32_t> LengthByOffsets(const std::vector<Place> &places)
{
    if (places.empty() || places.back().lost != 0)
        return std::nullopt;
    const DescriptorBytes &last = places.back().descriptor;
    const uint64_t end = uint64_t{Address(last)} + FieldLength(last);
    return end <= kMaxCharacterLength ? std::optional<uint32_t>(static_cast<uint32_t>(end)) : std::nullopt;
}

// One piece of the record: a lost span with the places it lost, or a surviving field.
struct Piece {
    uint32_t offset = 0;
    uint32_t length = 0;
    std::size_t lost = 0; // places the span lost; 0 for a survivor
    DescriptorBytes descriptor{};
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
            const int64_t offset = int64_t{Address(place.descriptor)} - base;
            if (offset != static_cast<int64_t>(at))
                return std::nullopt;
            pieces.push_back({static_cast<uint32_t>(at), FieldLength(place.descriptor), 0, place.descriptor});
            at += FieldLength(place.descriptor);
            continue;
        }
        // The run ends where the next survivor begins, or with the record.
        const int64_t end = i + 1 < places.size() ? int64_t{Address(places[i + 1].descriptor)} - base
                                                  : int64_t{recordLength};
        if (end < static_cast<int64_t>(at + place.lost) || end > int64_t{recordLength})
            return std::nullopt;
        pieces.push_back({static_cast<uint32_t>(at), static_cast<uint32_t>(end - static_cast<int64_t>(at)), place.lost, {}});
        at = static_cast<uint64_t>(end);
    }
    if (at != recordLength)
        return std::nullopt;
    return pieces;
}

// The pieces of the record: one lost run takes what the record length leaves; several are
// placed by the survivors' addresses, or become one span with the survivors between them.
std::vector<Piece> LayOut(const std::vector<Place> &places, uint32_t recordLength)
{
    const std::size_t runs = static_cast<std::size_t>(
        std::count_if(places.begin(), places.end(), [](const Place &place) { return place.lost != 0; }));
    if (runs > 1) {
        std::vector<int64_t> bases{0}; // FoxPro: the offset in the record
        if (places.back().lost == 0) // dBASE IV: addresses from where the record ends
            bases.push_back(int64_t{Address(places.back().descriptor)} + FieldLength(places.back().descriptor) -
                            int64_t{recordLength});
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
    std::vector<Piece> pieces{{1, recordLength - 1 - SurvivorLengths(behind), spanPlaces, {}}};
    uint32_t at = pieces.front().offset + pieces.front().length;
    for (const Place &place : behind) {
        pieces.push_back({at, FieldLength(place.descriptor), 0, place.descriptor});
        at += FieldLength(place.descriptor);
    }
    return pieces;
}

// Where the records begin when nothing of the descriptor table survives (LostTableStart.h,
// step 5); dataFrom is the first byte the zeros leave.
uint64_t FirstRecordWithoutTerminator(const RecordGrid &grid, uint64_t dataFrom, std::size_t fields)
{
    const uint64_t cut = GridPlaceFrom(grid, dataFrom);
    if (cut == dataFrom)
        return cut;
    const uint64_t cutRecord = cut >= grid.stride ? cut - grid.stride : cut;
    const uint64_t smallestHeader = kHeaderSize + kDescriptorSize * std::max<std::size_t>(fields, 1) + 1;
    const uint64_t first = std::min(GridPlaceFrom(grid, smallestHeader), cutRecord);
    return std::max(first, GridPlaceFrom(grid, kHeaderSize + kDescriptorSize + 1));
}

} // namespace

bool FirstSectorLost(engine::CFile64Ex &source, const DbfHeader &header)
{
    if (std::any_of(header.begin(), header.end(), [](uint8_t b) { return b != 0; }))
        return false;
    const uint64_t kept = source.GetPosition();
    DescriptorBytes first{};
    source.Seek(static_cast<int64_t>(kHeaderSize), engine::CFile64::begin);
    const uint32_t got = source.Read(first.data(), kDescriptorSize);
    source.Seek(static_cast<int64_t>(kept), engine::CFile64::begin);
    return got > 0 && first[0] == 0 && !Survives(first, got);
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
    DescriptorTable table = ReadDescriptorTable(source, stopRequested);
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
        for (const uint64_t start : {behind, behind + kFoxProBackLinkSize}) {
            clues.starts.push_back(start);
            if (padded)
                clues.starts.push_back(start + 1);
        }
        clues.minLength = 1 + SurvivorLengths(table.places) + static_cast<uint32_t>(LostPlaces(table.places));
        clues.hinted = LengthByOffsets(table.places);
    } else {
        // Nothing of the descriptor table is trusted: the whole record is one lost span.
        table.places = {Place{kMaxPlaces, {}}};
        clues.dataFrom = FirstNonZeroByte(source, 0, stopRequested);
    }
    const std::optional<FoundStride> stride = FindRecordStride(source, clues, stopRequested);
    if (!stride || stopped)
        return false;
    const RecordGrid grid{stride->anchor, stride->length};

    for (const Piece &piece : LayOut(table.places, stride->length)) {
        if (piece.lost == 0) {
            DescriptorBytes descriptor = piece.descriptor;
            RepairFieldDescriptor(descriptor, kAnyFamily);
            fields.push_back(descriptor);
            continue;
        }
        const FieldList generated =
            LostSpanFields(source, grid, clues.dataFrom, piece.offset, piece.length, std::min(piece.lost, kMaxPlaces));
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
        firstRecord = GridPlaceFrom(grid, *table.terminator + 1);
    else
        firstRecord = FirstRecordWithoutTerminator(grid, clues.dataFrom, fields.size());
    m_firstRecord = firstRecord;
    source.Seek(static_cast<int64_t>(table.terminator.value_or(firstRecord - 1)), engine::CFile64::begin);
    return true;
}

} // namespace dbf
