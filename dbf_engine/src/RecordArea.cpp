#include "RecordArea.h"

#include "DbfEngine.h"
#include "DbfTestSeam.h"
#include "File64Ex.h"
#include "HvnStrings.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace dbf {
namespace {

bool IsDeletionFlag(uint8_t b) { return b == ' ' || b == '*'; }

// What writers leave behind the last record: the end-of-file mark 0x1A, or NUL bytes of a
// file padded to a block size. A partial record made only of these bytes is no record.
bool IsEndPadding(uint8_t b) { return b == 0x1A || b == 0x00; }

// The byte at the position, or nothing behind the end of the file.
std::optional<uint8_t> ByteAt(engine::CFile64Ex &source, uint64_t position, uint64_t fileSize)
{
    uint8_t b = 0;
    if (position >= fileSize)
        return std::nullopt;
    source.Seek(static_cast<int64_t>(position), engine::CFile64::begin);
    if (source.Read(&b, 1) != 1)
        return std::nullopt;
    return b;
}

// How well records of the stride fit a start: each whole record from the start to the end of
// the file counts one for a deletion flag in its first byte and minus one for any other byte,
// and the end fits when what the whole records leave over holds only end padding (nothing, the
// 0x1A mark, NUL bytes). One byte says little: in records of blank-filled text a blank stands
// at most offsets, so only the flags of every record tell the records' grid from a grid one
// blank further on.
struct StartJudgement {
    uint64_t start = 0;
    int64_t score = 0;
    bool endFits = true;
};

// Whether a judged start is better than another: more records with a flag, or as many and an
// end that fits where the other's does not.
bool Outweighs(const StartJudgement &a, const StartJudgement &b)
{
    return a.score > b.score || (a.score == b.score && a.endFits && !b.endFits);
}

// Judges every start in one pass over the file from the first of them, reading it in large
// chunks.
void JudgeStarts(engine::CFile64Ex &source, std::vector<StartJudgement> &starts, uint64_t stride, uint64_t fileSize,
                 const std::function<bool()> &stopRequested)
{
    struct Cursor {
        uint64_t next;      // the next whole record's deletion byte
        uint64_t tailStart; // behind the last whole record
    };
    std::vector<Cursor> cursors;
    uint64_t from = fileSize;
    for (const StartJudgement &judged : starts) {
        const uint64_t wholeRecords = (fileSize - judged.start) / stride;
        cursors.push_back({judged.start, judged.start + wholeRecords * stride});
        from = std::min(from, judged.start);
    }
    const uint32_t chunkSize = engine::CFile64Ex::ReadSizeFor(fileSize - from, 4096, 1u << 20);
    const auto chunk = std::make_unique_for_overwrite<uint8_t[]>(chunkSize);
    for (uint64_t chunkStart = from; chunkStart < fileSize;) {
        if (stopRequested && stopRequested())
            break;
        source.Seek(static_cast<int64_t>(chunkStart), engine::CFile64::begin);
        const uint32_t got = source.Read(chunk.get(), chunkSize);
        if (got == 0)
            break;
        const uint64_t chunkEnd = chunkStart + got;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            Cursor &cursor = cursors[i];
            StartJudgement &judged = starts[i];
            for (; cursor.next < cursor.tailStart && cursor.next < chunkEnd; cursor.next += stride)
                judged.score += IsDeletionFlag(chunk[cursor.next - chunkStart]) ? 1 : -1;
            for (uint64_t at = std::max(cursor.tailStart, chunkStart); judged.endFits && at < chunkEnd; ++at)
                judged.endFits = IsEndPadding(chunk[at - chunkStart]);
        }
        chunkStart = chunkEnd;
    }
}

// Whether the 263 bytes at p have the form of the Visual FoxPro block: the path of the table's
// database container, or nothing, then NUL bytes up to the block's end. Records do not look
// like that: their fields are padded with blanks.
bool HoldsFoxProBlock(engine::CFile64Ex &source, uint64_t p)
{
    std::array<uint8_t, kFoxProBackLinkSize> block{};
    source.Seek(static_cast<int64_t>(p), engine::CFile64::begin);
    if (source.Read(block.data(), static_cast<uint32_t>(block.size())) != block.size())
        return false;
    const auto firstNul = std::find(block.begin(), block.end(), uint8_t{0});
    const auto isPathByte = [](uint8_t b) { return b >= 0x20 && b != 0x7F; };
    return firstNul != block.end() && std::all_of(block.begin(), firstNul, isPathByte) &&
           std::all_of(firstNul, block.end(), [](uint8_t b) { return b == 0; });
}

// Whether the header gives the record area: its header length and record length agree with
// the file, its record length is the stride of the fields the scan found, and its header
// length is where the scan put the end of the descriptor table (p, or p + 1 over a pad byte
// it counts). Lost descriptors that became fields over their bytes keep their places, so a
// zeroed sector over the last descriptors and the first records leaves the grid the header
// gives.
bool HeaderGivesRecordArea(const DbfHeader &header, engine::CFile64Ex &source, uint64_t p, uint64_t stride,
                           uint64_t fileSize)
{
    const uint64_t headerLength = HeaderLength(header);
    if (!RecordLengthAgrees(header, fileSize) || HeaderRecordLength(header) != stride)
        return false;
    return headerLength == p || (headerLength == p + 1 && ByteAt(source, p, fileSize) == uint8_t{0});
}

} // namespace

uint32_t FindRecordGap(const DbfHeader &header, const FieldList &fields, engine::CFile64Ex &source, uint64_t p,
                       const std::function<bool()> &stopRequested)
{
    // p counts the places of lost descriptors that the scan passed, which the number of
    // fields does not.
    const uint64_t headerLength = HeaderLength(header);
    const uint64_t gap = headerLength >= p ? headerLength - p : 0;
    if (gap == kFoxProBackLinkSize)
        return static_cast<uint32_t>(gap);

    const uint64_t kept = source.GetPosition();
    const uint64_t fileSize = source.GetLength();
    const uint64_t stride = uint64_t{GetRecordLength(fields)} + 1;
    // Where the records may start, in this order of preference: behind the 263-byte block of a
    // Visual FoxPro table (its version byte, or the block's own form, says so: a header length
    // that is wrong or zeroed does not), where the header length points, right at p; each of
    // them also one byte on over a NUL (many writers put one 0x00 after the terminator, and
    // count it in the header length, or not). Only a NUL is taken for that pad: a damaged flag
    // in front of blank-filled text would otherwise look like records one byte on. A header
    // that gives the record area leaves only its own start and the pad behind it.
    std::vector<uint64_t> offsets;
    const bool headerTrusted = HeaderGivesRecordArea(header, source, p, stride, fileSize);
    if (headerTrusted) {
        offsets.push_back(gap);
    } else {
        if (IsVisualFoxProVersion(HeaderVersion(header)) || HoldsFoxProBlock(source, p))
            offsets.push_back(kFoxProBackLinkSize);
        offsets.push_back(gap);
        if (gap != 0)
            offsets.push_back(0);
    }
    std::vector<StartJudgement> starts;
    for (const uint64_t offset : offsets) {
        const std::optional<uint8_t> first = ByteAt(source, p + offset, fileSize);
        if (!first)
            continue; // a start at or past the end of the file holds no record
        starts.push_back({p + offset});
        if (*first == 0 && p + offset + 1 < fileSize)
            starts.push_back({p + offset + 1});
    }
    // The best start holds more records with a flag than without; on a tie, the one whose end
    // fits, then the first in the order above. Where no start has more, the records start
    // where a header that gives the record area says, else at p.
    uint64_t result = headerTrusted ? gap : 0;
    if (starts.size() > 1 || (starts.size() == 1 && starts[0].start != p + result)) {
        JudgeStarts(source, starts, stride, fileSize, stopRequested);
        const StartJudgement *best = nullptr;
        for (const StartJudgement &judged : starts) {
            if (judged.score > 0 && (!best || Outweighs(judged, *best)))
                best = &judged;
        }
        if (best)
            result = best->start - p;
    }
    source.Seek(static_cast<int64_t>(kept), engine::CFile64::begin);
    return static_cast<uint32_t>(result);
}

uint32_t GetRecordLength(const FieldList &fields)
{
    uint32_t length = 0;
    for (const DescriptorBytes &field : fields)
        length += FieldLength(field);
    return length;
}

std::array<uint8_t, kRecordAreaSize> EncodeRecordArea(uint64_t firstRecordOffset, uint32_t count)
{
    std::array<uint8_t, kRecordAreaSize> area{};
    for (std::size_t i = 0; i < 8; ++i)
        area[i] = static_cast<uint8_t>(firstRecordOffset >> (8 * i));
    for (std::size_t i = 0; i < 4; ++i)
        area[8 + i] = static_cast<uint8_t>(count >> (8 * i));
    return area;
}

namespace {

// Whether the bytes [from, to) of the source hold only end padding; to - from is less than
// one record.
bool HoldsOnlyEndPadding(engine::CFile64Ex &source, uint64_t from, uint64_t to)
{
    std::vector<uint8_t> bytes(to - from);
    source.Seek(static_cast<int64_t>(from), engine::CFile64::begin);
    const uint32_t got = source.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return std::all_of(bytes.begin(), bytes.begin() + got, IsEndPadding);
}

// How far the source holds bytes, learned by reading ahead in large chunks.
//
// The count steps through the records one flag byte and one record of data at a time, and a
// record counts when its flag and at least one byte of data came; the bytes of whole records
// are never examined, only those of a partial last record (HoldsOnlyEndPadding). Reading a
// chunk of 1 MiB at a time tells the same thing about where the file ends as reading each
// record does, with one system read per chunk instead of several per 4096-byte buffer, so a
// table of a gigabyte is counted in about a second.
class ReadAhead {
public:
    // sizeHint: the file's length at open; the chunk is sized to what is left of it.
    ReadAhead(engine::CFile64Ex &source, uint64_t start, uint64_t sizeHint)
        : m_source(source), m_known(start),
          m_chunkSize(engine::CFile64Ex::ReadSizeFor(sizeHint > start ? sizeHint - start : 0, kMinChunkSize,
                                                     kMaxChunkSize))
    {
    }

    // The number of bytes (up to wanted) that the source holds from position on.
    uint64_t Available(uint64_t position, uint64_t wanted)
    {
        while (!m_endSeen && m_known < position + wanted)
            ReadChunk();
        return m_known > position ? std::min(wanted, m_known - position) : 0;
    }

private:
    static constexpr uint32_t kMinChunkSize = 4096;
    static constexpr uint32_t kMaxChunkSize = 1u << 20;

    void ReadChunk()
    {
        if (!m_chunk)
            m_chunk = std::make_unique_for_overwrite<uint8_t[]>(m_chunkSize);
        m_source.Seek(static_cast<int64_t>(m_known), engine::CFile64::begin);
        const uint32_t got = m_source.Read(m_chunk.get(), m_chunkSize);
        m_known += got;
        m_endSeen = got < m_chunkSize;
    }

    engine::CFile64Ex &m_source;
    uint64_t m_known;        // every byte before this position came from the file
    bool m_endSeen = false;  // a short read found the end of the file at m_known
    uint32_t m_chunkSize;
    std::unique_ptr<uint8_t[]> m_chunk; // only the length of what was read is used
};

} // namespace

uint32_t CDbfEngine::CountRecords(engine::CFile64Ex &source, const FieldList &fields)
{
    const uint32_t length = GetRecordLength(fields);
    uint64_t position = source.GetPosition();
    ReadAhead file(source, position, m_sourceSize);
    uint32_t count = 0;
    // Every record moves the position by at least two bytes, and the count stops at the length
    // the source had when it was opened, so a file that grows or never ends cannot keep it going.
    while (count < std::numeric_limits<uint32_t>::max()) {
        if (QueryCancel() != 0)
            break;
        if (position >= m_sourceSize)
            break; // what a read would find: no byte
        DbfTestSeam::BeforeRecord(count);
        const uint64_t recordStart = position;
        position += file.Available(position, 1); // the deletion flag; whether it came is not examined
        const uint64_t data = length == 0 ? 0 : file.Available(position, length);
        if (data == 0)
            break;
        position += data;
        if (data < length && HoldsOnlyEndPadding(source, recordStart, position))
            break; // the file's end mark or block padding behind the last record
        ++count;
        ReportPosition(position);
    }
    source.Seek(static_cast<int64_t>(position), engine::CFile64::begin);
    SendText(CB_LOG_LINE, FormatHvnString(IDS_ADD_RECORDS, static_cast<unsigned long>(count)));
    return count;
}

} // namespace dbf
