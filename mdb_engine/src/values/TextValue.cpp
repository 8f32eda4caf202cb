#include "TextValue.h"

#include "TextEncoding.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>

namespace mdb {
namespace {

constexpr uint8_t kCompressedMarker[2] = {0xFF, 0xFE};
constexpr uint8_t kModeSwitch = 0x00; // between one-byte and two-byte characters of a compressed text
constexpr std::size_t kNoMaximum = std::numeric_limits<std::size_t>::max();

const CTextCodePage kWindows1252;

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

std::string_view AsChars(std::span<const uint8_t> bytes)
{
    return {reinterpret_cast<const char *>(bytes.data()), bytes.size()};
}

// Single-byte text of the code page up to the first zero byte, as UTF-8.
void SingleByteText(std::span<const uint8_t> bytes, const CTextCodePage &codePage, std::string &out)
{
    bool hasHighByte = false;
    const std::string_view text = AsChars(bytes.first(TextLength(bytes, hasHighByte)));
    if (hasHighByte)
        codePage.ToUtf8(text, out);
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

// One-byte characters from the start of bytes up to the next switch, at most maximum of them,
// appended to out; returns how many.
std::size_t AppendOneByteRun(std::span<const uint8_t> bytes, std::size_t maximum, std::string &out)
{
    bool hasHighByte = false;
    const auto run = bytes.first(TextLength(bytes.first(std::min(bytes.size(), maximum)), hasHighByte));
    if (hasHighByte)
        AppendSingleByteAsUtf8(AsChars(run), Windows1252HighBytes(), out);
    else
        out.append(AsChars(run)); // ASCII is its own UTF-8
    return run.size();
}

// Two-byte characters from the start of bytes up to the next switch (a unit whose first byte is
// zero), at most maximum of them, appended to out; returns how many. An odd last byte is left.
std::size_t AppendTwoByteRun(std::span<const uint8_t> bytes, std::size_t maximum, std::string &out)
{
    std::size_t units = 0;
    while (units < maximum && 2 * units + 1 < bytes.size() && bytes[2 * units] != kModeSwitch)
        ++units;
    AppendUtf16LeAsUtf8(bytes.data(), units, out);
    return units;
}

// The compressed form: the bytes after the marker, runs of each size in turn, starting with
// one-byte characters; maxCharacters counts the characters of both sizes.
void CompressedText(std::span<const uint8_t> bytes, std::size_t maxCharacters, std::string &out)
{
    out.clear();
    std::size_t at = 0;
    std::size_t left = maxCharacters;
    bool oneByte = true;
    while (at < bytes.size() && left > 0) {
        const std::size_t characters = oneByte ? AppendOneByteRun(bytes.subspan(at), left, out)
                                               : AppendTwoByteRun(bytes.subspan(at), left, out);
        at += oneByte ? characters : 2 * characters;
        left -= characters;
        if (at == bytes.size() || bytes[at] != kModeSwitch)
            break; // the end, the maximum, or half a character at the end
        oneByte = !oneByte;
        ++at;
    }
}

void Jet4Text(std::span<const uint8_t> bytes, uint32_t maxLength, std::string &out)
{
    if (bytes.empty()) {
        out.clear();
        return;
    }
    if (bytes.size() == 1)
        return SingleByteText(bytes, kWindows1252, out);
    if (bytes[0] == kCompressedMarker[0] && bytes[1] == kCompressedMarker[1])
        return CompressedText(bytes.subspan(2), maxLength != 0 ? maxLength : kNoMaximum, out);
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

void WriteJet3Text(std::span<const uint8_t> bytes, uint32_t maxLength, const CTextCodePage &codePage,
                   std::string &out) noexcept
{
    try {
        SingleByteText(bytes.first(CutToMaximum(bytes.size(), maxLength)), codePage, out);
    } catch (const std::bad_alloc &) {
        out.clear();
    }
}

void WriteJet3Text(std::span<const uint8_t> bytes, uint32_t maxLength, std::string &out) noexcept
{
    WriteJet3Text(bytes, maxLength, kWindows1252, out);
}

void WriteJetText(JetTextForm form, std::span<const uint8_t> bytes, uint32_t maxLength, std::string &out) noexcept
{
    if (form.jet4)
        WriteJet4Text(bytes, maxLength, out);
    else
        WriteJet3Text(bytes, maxLength, form.codePage ? *form.codePage : kWindows1252, out);
}

std::string DecodeJet4Text(std::span<const uint8_t> bytes, uint32_t maxLength) noexcept
{
    std::string text;
    WriteJet4Text(bytes, maxLength, text);
    return text;
}

std::string DecodeJet3Text(std::span<const uint8_t> bytes, uint32_t maxLength, const CTextCodePage &codePage) noexcept
{
    std::string text;
    WriteJet3Text(bytes, maxLength, codePage, text);
    return text;
}

std::string DecodeJet3Text(std::span<const uint8_t> bytes, uint32_t maxLength) noexcept
{
    return DecodeJet3Text(bytes, maxLength, kWindows1252);
}

} // namespace mdb
