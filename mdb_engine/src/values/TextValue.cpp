#include "TextValue.h"

#include "TextEncoding.h"

#include <algorithm>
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

// Windows-1252 bytes up to the first zero byte, as UTF-8.
std::string SingleByteText(std::span<const uint8_t> bytes)
{
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    const std::string_view text(reinterpret_cast<const char *>(bytes.data()),
                                static_cast<std::size_t>(end - bytes.begin()));
    return Windows1252ToUtf8(text);
}

// UTF-16LE units up to the first zero unit, as UTF-8. bytes holds at least 2 * unitCount.
std::string Utf16Text(std::span<const uint8_t> bytes, std::size_t unitCount)
{
    std::size_t length = 0;
    while (length < unitCount && (bytes[2 * length] != 0 || bytes[2 * length + 1] != 0))
        ++length;
    return Utf16LeToUtf8(bytes.data(), length);
}

std::string Jet4Text(std::span<const uint8_t> bytes, uint32_t maxLength)
{
    if (bytes.empty())
        return {};
    if (bytes.size() == 1)
        return SingleByteText(bytes);
    if (bytes[0] == kOneByteMarker[0] && bytes[1] == kOneByteMarker[1]) {
        const auto characters = bytes.subspan(2);
        return SingleByteText(characters.first(CutToMaximum(characters.size(), maxLength)));
    }
    return Utf16Text(bytes, CutToMaximum(bytes.size() / 2, maxLength));
}

} // namespace

std::string DecodeJet4Text(std::span<const uint8_t> bytes, uint32_t maxLength) noexcept
{
    try {
        return Jet4Text(bytes, maxLength);
    } catch (const std::bad_alloc &) {
        return {};
    }
}

std::string DecodeJet3Text(std::span<const uint8_t> bytes, uint32_t maxLength) noexcept
{
    try {
        return SingleByteText(bytes.first(CutToMaximum(bytes.size(), maxLength)));
    } catch (const std::bad_alloc &) {
        return {};
    }
}

} // namespace mdb
