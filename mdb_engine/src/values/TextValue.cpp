#include "TextValue.h"

#include "TextEncoding.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

namespace mdb {
namespace {

constexpr uint8_t kOneByteMarker[2] = {0xFF, 0xFE};

// count cut to the maximum length when one is given and count reaches it.
std::size_t CutToMaximum(std::size_t count, uint32_t maxLength)
{
    return (maxLength != 0 && count >= maxLength) ? maxLength : count;
}

// The length of the bytes before the first zero byte, and whether one of them is 0x80 or
// above. Eight bytes at a time: every cell of a compressed text column passes here.
std::size_t TextLength(std::span<const uint8_t> bytes, bool &hasHighByte)
{
    constexpr uint64_t kLowBits = 0x0101010101010101u;
    constexpr uint64_t kHighBits = 0x8080808080808080u;
    std::size_t length = 0;
    uint64_t seen = 0;
    for (; length + 8 <= bytes.size(); length += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes.data() + length, sizeof word);
        if (((word - kLowBits) & ~word & kHighBits) != 0)
            break; // a zero byte among the eight: found below
        seen |= word;
    }
    for (; length < bytes.size() && bytes[length] != 0; ++length)
        seen |= bytes[length];
    hasHighByte = (seen & kHighBits) != 0;
    return length;
}

// Windows-1252 bytes up to the first zero byte, as UTF-8.
void SingleByteText(std::span<const uint8_t> bytes, std::string &out)
{
    bool hasHighByte = false;
    const std::size_t length = TextLength(bytes, hasHighByte);
    const std::string_view text(reinterpret_cast<const char *>(bytes.data()), length);
    if (hasHighByte)
        Windows1252ToUtf8(text, out);
    else
        out.assign(text); // ASCII is its own UTF-8
}

// UTF-16LE units up to the first zero unit, as UTF-8. bytes holds at least 2 * unitCount.
void Utf16Text(std::span<const uint8_t> bytes, std::size_t unitCount, std::string &out)
{
    std::size_t length = 0;
    while (length < unitCount && (bytes[2 * length] != 0 || bytes[2 * length + 1] != 0))
        ++length;
    Utf16LeToUtf8(bytes.data(), length, out);
}

void Jet4Text(std::span<const uint8_t> bytes, uint32_t maxLength, std::string &out)
{
    if (bytes.empty()) {
        out.clear();
        return;
    }
    if (bytes.size() == 1)
        return SingleByteText(bytes, out);
    if (bytes[0] == kOneByteMarker[0] && bytes[1] == kOneByteMarker[1]) {
        const auto characters = bytes.subspan(2);
        return SingleByteText(characters.first(CutToMaximum(characters.size(), maxLength)), out);
    }
    Utf16Text(bytes, CutToMaximum(bytes.size() / 2, maxLength), out);
}

} // namespace

void WriteJet4Text(std::span<const uint8_t> bytes, uint32_t maxLength, std::string &out) noexcept
{
    try {
        Jet4Text(bytes, maxLength, out);
    } catch (const std::bad_alloc &) {
        out.clear();
    }
}

void WriteJet3Text(std::span<const uint8_t> bytes, uint32_t maxLength, std::string &out) noexcept
{
    try {
        SingleByteText(bytes.first(CutToMaximum(bytes.size(), maxLength)), out);
    } catch (const std::bad_alloc &) {
        out.clear();
    }
}

std::string DecodeJet4Text(std::span<const uint8_t> bytes, uint32_t maxLength) noexcept
{
    std::string text;
    WriteJet4Text(bytes, maxLength, text);
    return text;
}

std::string DecodeJet3Text(std::span<const uint8_t> bytes, uint32_t maxLength) noexcept
{
    std::string text;
    WriteJet3Text(bytes, maxLength, text);
    return text;
}

} // namespace mdb
