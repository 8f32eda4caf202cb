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

// A byte that cannot be read because the file ends is no deletion flag.
bool FlagAt(engine::CFile64Ex &source, uint64_t position)
{
    uint8_t b = 0;
    source.Seek(static_cast<int64_t>(position), engine::CFile64::begin);
    return source.Read(&b, 1) == 1 && IsDeletionFlag(b);
}

// How many records are looked at to tell where the records start.
constexpr uint32_t kRecordsLookedAt = 8;

// Whether records of the stride start at the position: the first of them, and each of the
// next few that the file holds (a flag and at least one byte of data, so that an end-of-file
// mark behind the last record is no record), starts with a deletion flag.
bool RecordsStartAt(engine::CFile64Ex &source, uint64_t position, uint64_t stride, uint64_t fileSize)
{
    if (!FlagAt(source, position))
        return false;
    for (uint32_t k = 1; k < kRecordsLookedAt; ++k) {
        const uint64_t at = position + k * stride;
        if (at + 1 >= fileSize)
            break;
        if (!FlagAt(source, at))
            return false;
    }
    return true;
}

// Where the records start near a candidate offset: there when a deletion flag stands there;
// else one byte on, when a NUL stands at the candidate and the records of the stride start
// one byte on. Many writers put one 0x00 after the terminator (and count it in the header
// length, or not); a rule that misses it reads every record one byte early. Only a NUL is
// taken for that pad: a damaged flag in front of blank-filled text would otherwise look like
// records one byte on.
std::optional<uint64_t> RecordsNear(engine::CFile64Ex &source, uint64_t candidate, uint64_t stride, uint64_t fileSize)
{
    // A candidate at or past the end of the file holds no record, whatever the cache pads with.
    if (candidate >= fileSize)
        return std::nullopt;
    if (FlagAt(source, candidate))
        return candidate;
    uint8_t b = 0xFF;
    source.Seek(static_cast<int64_t>(candidate), engine::CFile64::begin);
    if (candidate + 1 < fileSize && source.Read(&b, 1) == 1 && b == 0 &&
        RecordsStartAt(source, candidate + 1, stride, fileSize))
        return candidate + 1;
    return std::nullopt;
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

} // namespace

uint32_t FindRecordGap(const DbfHeader &header, const FieldList &fields, engine::CFile64Ex &source, uint64_t p)
{
    const uint64_t explained = kDescriptorSize * fields.size() + kHeaderSize + 1;
    const uint64_t headerLength = HeaderLength(header);
    const uint32_t gap = headerLength >= explained ? static_cast<uint32_t>(headerLength - explained) : 0;
    if (gap == kFoxProBackLinkSize)
        return gap;

    const uint64_t kept = source.GetPosition();
    const uint64_t fileSize = source.GetLength();
    const uint64_t stride = uint64_t{GetRecordLength(fields)} + 1;
    uint32_t result = 0;
    if (!FlagAt(source, p)) {
        // Where the records may start, in this order: behind the 263-byte block of a Visual
        // FoxPro table (its version byte, or the block's own form, says so: a header length
        // that is wrong or zeroed does not), where the header length points, right at p. Each
        // is taken by the same rule, which also finds them one byte on.
        std::vector<uint64_t> candidates;
        if (IsVisualFoxProVersion(HeaderVersion(header)) || HoldsFoxProBlock(source, p))
            candidates.push_back(kFoxProBackLinkSize);
        candidates.push_back(gap);
        if (gap != 0)
            candidates.push_back(0);
        for (const uint64_t candidate : candidates) {
            if (const std::optional<uint64_t> start = RecordsNear(source, p + candidate, stride, fileSize)) {
                result = static_cast<uint32_t>(*start - p);
                break;
            }
        }
    }
    source.Seek(static_cast<int64_t>(kept), engine::CFile64::begin);
    return result;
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

// How far the source holds bytes, learned by reading ahead in large chunks.
//
// The count steps through the records one flag byte and one record of data at a time, and a
// record counts when its flag and at least one byte of data came; the bytes themselves are
// never examined. Reading a chunk of 1 MiB at a time tells the same thing about where the
// file ends as reading each record does, with one system read per chunk instead of several
// per 4096-byte buffer, so a table of a gigabyte is counted in about a second.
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
        position += file.Available(position, 1); // the deletion flag; whether it came is not examined
        const uint64_t data = length == 0 ? 0 : file.Available(position, length);
        if (data == 0)
            break;
        position += data;
        ++count;
        ReportPosition(position);
    }
    source.Seek(static_cast<int64_t>(position), engine::CFile64::begin);
    SendText(CB_LOG_LINE, FormatHvnString(IDS_ADD_RECORDS, static_cast<unsigned long>(count)));
    return count;
}

} // namespace dbf
