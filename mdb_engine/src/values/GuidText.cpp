/*
 * Turns 16 bytes into braced, upper-case GUID text. The first three fields are written
 * byte-reversed because they are stored little-endian, and the last two are written in stored
 * order. Each byte becomes two hex digits taken from a lookup string.
 */
#include "GuidText.h"

#include <array>

namespace mdb {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHexByte(std::string &out, uint8_t byte)
{
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
}

// Appends bytes [first, first + count) from the highest to the lowest: a little-endian field.
void AppendLittleEndian(std::string &out, const std::array<uint8_t, 16> &guid, std::size_t first,
                        std::size_t count)
{
    for (std::size_t i = count; i > 0; --i)
        AppendHexByte(out, guid[first + i - 1]);
}

void AppendInOrder(std::string &out, const std::array<uint8_t, 16> &guid, std::size_t first,
                   std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        AppendHexByte(out, guid[first + i]);
}

} // namespace

std::string GuidText(std::span<const uint8_t> bytes)
{
    std::array<uint8_t, 16> guid{};
    // Shorter input leaves the remaining bytes zero; longer input is cut at 16.
    for (std::size_t i = 0; i < guid.size() && i < bytes.size(); ++i)
        guid[i] = bytes[i];

    std::string text;
    // 38 is 32 hex digits, four hyphens and two braces.
    text.reserve(38);
    text += '{';
    // Bytes 33 22 11 00 at offsets 0 to 3 come out as 00112233.
    AppendLittleEndian(text, guid, 0, 4);
    text += '-';
    AppendLittleEndian(text, guid, 4, 2);
    text += '-';
    AppendLittleEndian(text, guid, 6, 2);
    text += '-';
    AppendInOrder(text, guid, 8, 2);
    text += '-';
    AppendInOrder(text, guid, 10, 6);
    text += '}';
    return text;
}

} // namespace mdb
