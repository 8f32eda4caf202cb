/*
 * Reads memo data from a DBT or FPT file in fixed-size blocks. ReadMemoHeader takes the block size
 * from the header; until it or SetBlockSize runs, the size stays at the DBT default. ReadMemoBlock
 * then picks one of three layouts through IsDbt and a head check: dBASE IV and FPT read a stated
 * length through ReadStatedLength, and dBASE III scans for the end mark through ReadUpToEndMark.
 * BlockCount and StartsMemo use the same block size, and every read first seeks, so the file
 * position is left wherever the last read ended.
 */
#include "MemoFile.h"

#include "LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace dbf {
namespace {

constexpr uint8_t kDbase4Marker[4] = {0xFF, 0xFF, 0x08, 0x00};
// The stated length counts these head bytes, so a stated 20 gives 12 bytes of data.
constexpr uint32_t kDbase4HeadSize = 8;
constexpr uint8_t kDbase3EndMark = 0x1A;
constexpr std::size_t kGatherStep = 1u << 20; // dBASE III text is gathered 1 MB at a time
constexpr uint32_t kHeaderReadSize = 512;

} // namespace

std::string GetExtension(const std::string &path)
{
    // Only a dot after the last slash counts: "dir.v2/table" finds '/' and gives "", while
    // "table.dbt" gives ".dbt".
    const std::size_t at = path.find_last_of("./");
    if (at == std::string::npos || path[at] != '.')
        return {};
    return path.substr(at);
}

bool CMemoFile::IsDbt() const
{
    // The stored path itself: the file status cuts long paths, and with them the extension.
    std::string extension = GetExtension(m_strFileName);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    // A name with no extension at all also counts as DBT.
    return extension != ".FPT";
}

void CMemoFile::ReadMemoHeader()
{
    const bool dbt = IsDbt();
    // Setting the default first means a short or failed header read still leaves a usable size.
    m_blockSize = dbt ? kDbtDefaultBlockSize : kFptDefaultBlockSize;
    Seek(0, begin);
    uint8_t header[kHeaderReadSize] = {};
    const uint32_t got = Read(header, sizeof header);
    // Bytes 20 and 21 need a read of at least 22 bytes; a zero there keeps the default.
    if (dbt && got >= 22) {
        const uint32_t size = engine::ReadU16Le(header + 20);
        if (size != 0)
            m_blockSize = size;
    } else if (!dbt && got >= 8) {
        const uint32_t size = engine::ReadU16Be(header + 6);
        if (size != 0)
            m_blockSize = size;
    }
}

uint32_t CMemoFile::ReadMemoBlock(uint32_t block, std::vector<uint8_t> &out, uint32_t &type, std::size_t limit)
{
    out.clear();
    type = kMemoText;
    if (block == 0)
        return 0;
    // The product is taken in 64 bits so that large block numbers cannot wrap, e.g. block
    // 0x01000000 × 512 is 8 GiB.
    const uint64_t start = static_cast<uint64_t>(block) * m_blockSize;
    Seek(static_cast<int64_t>(start), begin);

    uint8_t head[4] = {};
    if (IsDbt()) {
        const uint32_t got = Read(head, 4);
        if (got == 4 && std::memcmp(head, kDbase4Marker, 4) == 0) {
            if (Read(head, 4) != 4)
                return 0;
            const uint32_t stated = engine::ReadU32Le(head);
            // A length of 8 or less leaves no data, so the block gives nothing.
            if (stated <= kDbase4HeadSize)
                return 0;
            ReadStatedLength(stated - kDbase4HeadSize, out, limit);
        } else {
            // The four bytes just read are already text, so the read restarts at the block's
            // start.
            Seek(static_cast<int64_t>(start), begin);
            ReadUpToEndMark(out, limit);
        }
    } else {
        if (Read(head, 4) != 4) {
            type = kMemoText;
            return 0;
        }
        type = engine::ReadU32Be(head);
        if (Read(head, 4) != 4)
            return 0;
        const uint32_t stated = engine::ReadU32Be(head);
        if (stated == 0)
            return 0;
        ReadStatedLength(stated, out, limit);
    }
    return static_cast<uint32_t>(out.size());
}

uint64_t CMemoFile::BlockCount()
{
    // Rounds up: a 1100-byte file with 512-byte blocks holds 3 blocks. A zero size gives 0 instead
    // of dividing by zero.
    return m_blockSize == 0 ? 0 : (GetLength() + m_blockSize - 1) / m_blockSize;
}

bool CMemoFile::StartsMemo(uint32_t block)
{
    const uint64_t length = GetLength();
    const uint64_t start = static_cast<uint64_t>(block) * m_blockSize;
    if (block == 0 || m_blockSize == 0 || start >= length)
        return false;
    uint8_t head[8] = {};
    Seek(static_cast<int64_t>(start), begin);
    const uint32_t got = Read(head, sizeof head);
    if (!IsDbt()) {
        const uint32_t type = engine::ReadU32Be(head);
        const uint64_t stated = engine::ReadU32Be(head + 4);
        // The data must fit: a block at 640 stating 100 bytes needs a file of at least 748 bytes.
        return got == sizeof head && type <= kMemoObject && stated > 0 && start + sizeof head + stated <= length;
    }
    if (got == sizeof head && std::memcmp(head, kDbase4Marker, 4) == 0)
        return engine::ReadU32Le(head + 4) > kDbase4HeadSize;
    if (block == 1)
        return true;
    // A short read shrinks the buffer, so only the delivered bytes are searched for the mark.
    std::vector<uint8_t> before(m_blockSize);
    Seek(static_cast<int64_t>(start - m_blockSize), begin);
    before.resize(Read(before.data(), m_blockSize));
    return std::find(before.begin(), before.end(), kDbase3EndMark) != before.end();
}

void CMemoFile::ReadStatedLength(uint64_t stated, std::vector<uint8_t> &out, std::size_t limit)
{
    const uint64_t length = GetLength();
    const uint64_t position = GetPosition();
    const uint64_t remaining = length > position ? length - position : 0;
    // Stated 5000, 3000 bytes left and a limit of 1025 reads 1025 bytes.
    const uint64_t wanted = std::min({stated, remaining, static_cast<uint64_t>(limit)});
    out.assign(static_cast<std::size_t>(wanted), 0);
    if (!out.empty())
        Read(out.data(), static_cast<uint32_t>(out.size()));
}

void CMemoFile::ReadUpToEndMark(std::vector<uint8_t> &out, std::size_t limit)
{
    std::vector<uint8_t> step;
    while (out.size() < limit) {
        const std::size_t asked = std::min(kGatherStep, limit - out.size());
        step.resize(asked);
        const uint32_t got = Read(step.data(), static_cast<uint32_t>(asked));
        const auto delivered = step.begin() + got;
        const auto mark = std::find(step.begin(), delivered, kDbase3EndMark);
        out.insert(out.end(), step.begin(), mark);
        // The mark itself stays out of the text. A short read means the end of the file was
        // reached. When the limit is reached first, out holds exactly limit bytes.
        if (mark != delivered || got < asked)
            break;
    }
}

} // namespace dbf
