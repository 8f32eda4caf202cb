#include "TextEncoding.h"

#include "LittleEndian.h"

#include <algorithm>

namespace mdb {
namespace {

// Code points of the bytes 0x80-0xFF in Windows-1252: 0x80-0x9F its own characters and the five
// C1 controls it leaves undefined, then Latin-1.
constexpr HighByteTable MakeWindows1252Table()
{
    constexpr char16_t kFirstRow[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    HighByteTable table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = i < 32 ? kFirstRow[i] : static_cast<char16_t>(0x80 + i);
    return table;
}

constexpr HighByteTable kWindows1252 = MakeWindows1252Table();

} // namespace

void AppendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

// The UTF-8 form of a code point below 0x10000 at out; returns the position after it.
char *PutUtf8(char *out, char32_t cp)
{
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

} // namespace

const HighByteTable &Windows1252HighBytes() { return kWindows1252; }

// The conversions write into a string sized for the longest form (3 bytes per single byte or
// UTF-16 unit, a surrogate pair of two units 4) and cut it to what was written: every cell of a
// text column passes through them.
void AppendSingleByteAsUtf8(std::string_view bytes, const HighByteTable &high, std::string &out)
{
    const std::size_t start = out.size();
    out.resize(start + 3 * bytes.size());
    char *at = out.data() + start;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            *at++ = c;
        else
            at = PutUtf8(at, high[b - 0x80]);
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
}

void SingleByteToUtf8(std::string_view bytes, const HighByteTable &high, std::string &out)
{
    // Most texts are ASCII, which is its own UTF-8: copied as it is.
    out.clear();
    const auto firstHigh = std::find_if(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
    if (firstHigh == bytes.end())
        out.assign(bytes);
    else
        AppendSingleByteAsUtf8(bytes, high, out);
}

void Windows1252ToUtf8(std::string_view bytes, std::string &out) { SingleByteToUtf8(bytes, kWindows1252, out); }

std::string Windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    Windows1252ToUtf8(bytes, out);
    return out;
}

void AppendUtf16LeAsUtf8(const uint8_t *data, std::size_t unitCount, std::string &out)
{
    const std::size_t start = out.size();
    out.resize(start + 3 * unitCount);
    char *at = out.data() + start;
    for (std::size_t i = 0; i < unitCount; ++i) {
        const char32_t unit = engine::ReadU16Le(data + 2 * i);
        if (unit < 0x80) {
            *at++ = static_cast<char>(unit);
            continue;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < unitCount) {
            const char32_t next = engine::ReadU16Le(data + 2 * i + 2);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                at = PutUtf8(at, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        at = PutUtf8(at, (unit >= 0xD800 && unit <= 0xDFFF) ? char32_t{0xFFFD} : unit);
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
}

void Utf16LeToUtf8(const uint8_t *data, std::size_t unitCount, std::string &out)
{
    out.clear();
    AppendUtf16LeAsUtf8(data, unitCount, out);
}

std::string Utf16LeToUtf8(const uint8_t *data, std::size_t unitCount)
{
    std::string out;
    Utf16LeToUtf8(data, unitCount, out);
    return out;
}

namespace {

// Length of the UTF-8 sequence that starts at bytes[i], 0 when none starts there.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong
        if (lead == 0xF4)
            high = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    if (bytes.size() - i < length || byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    return length;
}

} // namespace

bool IsValidUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = Utf8SequenceLength(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string AsUtf8(std::string_view bytes)
{
    return IsValidUtf8(bytes) ? std::string(bytes) : Windows1252ToUtf8(bytes);
}

} // namespace mdb
