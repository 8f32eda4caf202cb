/*
 * Writes the fixed parts of Jet test files: the per-version layout constants, checked
 * little-endian field writes and reads, data pages with their row offset tables, the masked header
 * page, and a byte image addressed by page or by offset. Every Put helper goes through Require, so
 * an out-of-range write throws instead of growing the buffer. Only JetFileImage grows its bytes,
 * zero-filled, before writing.
 */
#include "JetPageBuilder.h"

#include "TestRandom.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace testsupport {
namespace {

// Values follow the field order of JetLayout; LayoutOf picks the Jet 4 set for kJet4 and the Jet 3
// set for anything else.
constexpr JetLayout kJet4Layout{4096, 14, 12, 2041, 55, 40, 41, 43, 45, 47, 51, 12, 25, 52, 28, 2};
constexpr JetLayout kJet3Layout{2048, 10, 8, 1019, 35, 20, 21, 23, 25, 27, 31, 8, 18, 39, 20, 1};

void Require(const std::vector<uint8_t> &bytes, std::size_t offset, std::size_t size)
{
    // Compares against the remaining bytes instead of offset + size, so a huge size cannot wrap
    // around and pass.
    if (offset > bytes.size() || bytes.size() - offset < size)
        throw std::out_of_range("write past the end of the test buffer");
}

} // namespace

const JetLayout &LayoutOf(JetVersion version)
{
    return version == JetVersion::kJet4 ? kJet4Layout : kJet3Layout;
}

const char *VersionName(JetVersion version)
{
    return version == JetVersion::kJet4 ? "Jet4" : "Jet3";
}

void PutU8(std::vector<uint8_t> &bytes, std::size_t offset, uint8_t value)
{
    Require(bytes, offset, 1);
    bytes[offset] = value;
}

void PutU16(std::vector<uint8_t> &bytes, std::size_t offset, uint16_t value)
{
    Require(bytes, offset, 2);
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(std::vector<uint8_t> &bytes, std::size_t offset, uint32_t value)
{
    Require(bytes, offset, 4);
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

void PutBytes(std::vector<uint8_t> &bytes, std::size_t offset, const std::vector<uint8_t> &value)
{
    Require(bytes, offset, value.size());
    std::copy(value.begin(), value.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

uint16_t GetU16(const std::vector<uint8_t> &bytes, std::size_t offset)
{
    // Reads with at, so a read past the end throws std::out_of_range; the low byte comes first.
    return static_cast<uint16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

uint32_t GetU32(const std::vector<uint8_t> &bytes, std::size_t offset)
{
    return static_cast<uint32_t>(GetU16(bytes, offset)) | (static_cast<uint32_t>(GetU16(bytes, offset + 2)) << 16);
}

std::size_t RowEntryOffset(JetVersion version, std::size_t row)
{
    // Row 3 of a Jet 4 page has its entry at 14 + 6 = 20.
    return LayoutOf(version).dataHeaderSize + 2 * row;
}

std::vector<uint8_t> MakeDataPage(JetVersion version, uint32_t ownerPage, const std::vector<uint16_t> &rowStarts)
{
    const JetLayout &layout = LayoutOf(version);
    std::vector<uint8_t> page(layout.pageSize, 0);
    PutU8(page, 0, 1);
    PutU32(page, 4, ownerPage);
    PutU16(page, layout.rowCountOffset, static_cast<uint16_t>(rowStarts.size()));
    for (std::size_t i = 0; i < rowStarts.size(); ++i)
        PutU16(page, RowEntryOffset(version, i), rowStarts[i]);
    const std::size_t tableEnd = RowEntryOffset(version, rowStarts.size());
    // The last start is taken as the lowest row, so rowStarts must descend; the 0x1FFF mask drops
    // the flag bits. With no rows the page end counts as the lowest.
    const std::size_t lowest = rowStarts.empty() ? layout.pageSize : (rowStarts.back() & 0x1FFFu);
    // Jet 4 rows at 4000 and 3900 end the table at 18, so the free space is 3882; a start inside
    // the table gives 0 instead of wrapping.
    PutU16(page, 2, static_cast<uint16_t>(lowest >= tableEnd ? lowest - tableEnd : 0));
    return page;
}

std::vector<uint8_t> HeaderKeyStream(std::size_t count)
{
    const uint8_t key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    std::array<uint8_t, 256> state{};
    for (std::size_t i = 0; i < state.size(); ++i)
        state[i] = static_cast<uint8_t>(i);
    // RC4 key scheduling over the 4-byte key; the generation loop below then emits count bytes.
    for (std::size_t i = 0, j = 0; i < state.size(); ++i) {
        j = (j + state[i] + key[i % 4]) % 256;
        std::swap(state[i], state[j]);
    }
    std::vector<uint8_t> stream;
    for (std::size_t i = 0, j = 0; stream.size() < count;) {
        i = (i + 1) % 256;
        j = (j + state[i]) % 256;
        std::swap(state[i], state[j]);
        stream.push_back(state[(state[i] + state[j]) % 256]);
    }
    return stream;
}

std::vector<uint8_t> MakeHeaderPage(JetVersion version, const JetHeaderFields &fields)
{
    const bool jet4 = version == JetVersion::kJet4;
    std::vector<uint8_t> page(LayoutOf(version).pageSize, 0);
    PutU8(page, 1, 1);
    const std::string name = "Standard Jet DB";
    PutBytes(page, 4, std::vector<uint8_t>(name.begin(), name.end()));
    // Byte 20 lies before the masked part, so the format flag stays in the clear, while the fields
    // at 58, 60 and 110 are masked by the loop below.
    PutU8(page, 20, jet4 ? 1 : 0);
    if (jet4)
        PutU32(page, 110, fields.sortOrder);
    else
        PutU16(page, 58, static_cast<uint16_t>(fields.sortOrder));
    PutU16(page, 60, fields.codePage);
    const std::vector<uint8_t> stream = HeaderKeyStream(jet4 ? 128 : 126);
    for (std::size_t i = 0; i < stream.size(); ++i)
        page[24 + i] ^= stream[i];
    return page;
}

void JetFileImage::SetPage(uint64_t pageNumber, const std::vector<uint8_t> &page)
{
    // Page n starts at n × page size, so page 3 of a Jet 3 image is at 6144.
    Put(pageNumber * PageSize(), page);
}

void JetFileImage::Put(uint64_t offset, const std::vector<uint8_t> &bytes)
{
    const std::size_t at = static_cast<std::size_t>(offset);
    // Only grows; a write inside the image leaves its length unchanged.
    if (m_bytes.size() < at + bytes.size())
        m_bytes.resize(at + bytes.size(), 0);
    PutBytes(m_bytes, at, bytes);
}

void JetFileImage::Insert(uint64_t offset, const std::vector<uint8_t> &bytes)
{
    const std::size_t at = static_cast<std::size_t>(offset);
    // An insert past the end first pads with zeros up to the offset. Every later byte then moves,
    // so the pages behind it no longer sit at their page numbers.
    if (m_bytes.size() < at)
        m_bytes.resize(at, 0);
    m_bytes.insert(m_bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
}

std::vector<uint8_t> NoiseBytes(std::size_t count, uint32_t seed) { return TestRandom(seed).Bytes(count); }

} // namespace testsupport
