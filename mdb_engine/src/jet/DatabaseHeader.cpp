/*
 * Finds and decodes the database header. The first page plus room for one more header is read, and
 * each offset less than a page in is tried until a page-type byte 0 and a known engine name match.
 * The match is copied, and its masked part is unmasked in the copy with the RC4 key stream. The
 * format code, sort order, code page and database key are then read from the fixed places and from
 * the format's own places.
 */
#include "DatabaseHeader.h"

#include "File64Ex.h"
#include "LittleEndian.h"
#include "Rc4KeyStream.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace mdb {
namespace {

constexpr std::string_view kEngineNames[] = {"Standard Jet DB", "Standard ACE DB"};

bool HasEngineName(std::span<const uint8_t> bytes)
{
    // Callers check the size first, so the 15 bytes at offset 4 are there; the comparison is
    // exact, padding included.
    const std::string_view name(reinterpret_cast<const char *>(bytes.data()) + kHeaderEngineNameOffset,
                                kHeaderEngineNameSize);
    return std::find(std::begin(kEngineNames), std::end(kEngineNames), name) != std::end(kEngineNames);
}

// The little-endian number of size bytes (1 to 4) at offset of the unmasked header.
uint32_t FieldAt(const std::vector<uint8_t> &header, uint32_t offset, uint32_t size)
{
    uint32_t value = 0;
    // Builds from the highest byte down: bytes 09 04 with size 2 give 0x0409.
    for (uint32_t i = size; i > 0; --i)
        value = value << 8 | header[offset + i - 1];
    return value;
}

} // namespace

std::optional<JetDatabaseHeader> DecodeDatabaseHeader(std::span<const uint8_t> bytes, const JetFormat &format)
{
    if (bytes.size() < HeaderSize(format))
        return std::nullopt; // cut off before the end of its masked part
    if (bytes[0] != kHeaderPageType || !HasEngineName(bytes))
        return std::nullopt; // not a header, or one overwritten
    // Unmasking works on a copy, so the caller's bytes stay as read and a failed offset changes
    // nothing for the next one.
    std::vector<uint8_t> header(bytes.begin(), bytes.begin() + HeaderSize(format));
    CRc4KeyStream(kHeaderMaskKey).Apply(std::span<uint8_t>(header).subspan(kHeaderMaskedOffset));

    JetDatabaseHeader decoded;
    decoded.formatCode = header[kHeaderFormatOffset];
    decoded.sortOrder = FieldAt(header, format.headerSortOrderOffset, format.headerSortOrderSize);
    decoded.codePage = engine::ReadU16Le(header.data() + kHeaderCodePageOffset);
    decoded.databaseKey = engine::ReadU32Le(header.data() + kHeaderDatabaseKeyOffset);
    return decoded;
}

std::optional<JetDatabaseHeader> ReadDatabaseHeader(engine::CFile64Ex &file, const JetFormat &format)
{
    // The first page and the header that may start at its last byte.
    std::vector<uint8_t> bytes(format.pageSize - 1 + HeaderSize(format), 0);
    file.Seek(0, engine::CFile64::begin);
    // A short file shrinks the buffer to what came, and the loop then stops at the last offset
    // where a whole header fits.
    bytes.resize(file.Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
    const std::span<const uint8_t> read(bytes);
    // With a page size of 4096 and a masked part of 128 bytes, HeaderSize is 152, so 4247 bytes
    // are read and offsets 0 to 4095 are tried.
    for (uint64_t offset = 0; offset < format.pageSize && offset + HeaderSize(format) <= read.size(); ++offset) {
        std::optional<JetDatabaseHeader> header = DecodeDatabaseHeader(read.subspan(offset), format);
        if (header) {
            header->offset = offset;
            return header;
        }
    }
    return std::nullopt;
}

} // namespace mdb
