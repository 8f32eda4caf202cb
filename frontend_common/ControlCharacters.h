// The characters that text from outside (a file name, a name or a value read from a damaged
// file, the environment) may not carry raw into a window, a log or a terminal, and how they are
// written instead. One rule for the programs, which show it through Qt (ShownText.h), and for
// the report tools, which write UTF-8 to a terminal or a file and link no Qt.
//
// Such text may hold line breaks that would forge a log line, escape sequences that set a
// terminal's title or clear its screen (ESC, BEL, the C1 controls), and bidirectional controls
// that show "rtl\u202egpj.dbf" as "rtlfbd.jpg". Each of them is written visibly:
//
//   character                                              written as
//   line feed, carriage return, tab                        \n  \r  \t
//   other C0 controls, DEL, C1 controls (U+0080-U+009F)    \xHH (two lower-case hex digits)
//   line and paragraph separators (U+2028, U+2029),        \uHHHH (four lower-case hex digits)
//   bidirectional marks, embeddings, overrides, isolates
//
// Everything else stays as it is. In UTF-8 text (EscapedUtf8) a byte that is not part of a
// well-formed sequence is written as \xHH too: a terminal that reads the output in a single-byte
// code page would take a lone 0x9B for a control sequence introducer.
//
// Header only, standard library only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ControlCharacters {

// True for the characters written as an escape.
constexpr bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F)   // C0, DEL, C1
        || c == 0x2028 || c == 0x2029             // line and paragraph separators
        || c == 0x061C                            // Arabic letter mark
        || c == 0x200E || c == 0x200F             // left-to-right and right-to-left marks
        || (c >= 0x202A && c <= 0x202E)           // embeddings and overrides
        || (c >= 0x2066 && c <= 0x2069);          // isolates
}

// Appends the escape of a character IsControl holds (or of a stray byte, below 0x100).
inline void AppendEscape(std::string &out, char32_t c)
{
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
    case U'\n': out += "\\n"; return;
    case U'\r': out += "\\r"; return;
    case U'\t': out += "\\t"; return;
    default: break;
    }
    const int digits = c < 0x100 ? 2 : 4;
    out += c < 0x100 ? "\\x" : "\\u";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += kHex[(c >> shift) & 0xF];
}

// The code point of the well-formed UTF-8 sequence at text[at] and its length in bytes, or a
// length of 0 when the bytes there are not one (overlong forms, surrogates and values above
// U+10FFFF are not).
struct Decoded {
    char32_t codePoint = 0;
    std::size_t length = 0;
};
inline Decoded DecodeUtf8(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    if (lead < 0x80)
        return {lead, 1};
    const std::size_t length = lead > 0xF4 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || at + length > text.size())
        return {};
    char32_t c = static_cast<char32_t>(lead & (0x7Fu >> length));
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return {};
        c = (c << 6) | static_cast<char32_t>(byte(at + i) & 0x3Fu);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {};
    return {c, length};
}

// Whether a backslash of the text is doubled: a report whose cells a script reads back keeps
// its escapes unambiguous that way; a log line, read by people, shows the text as it is.
enum class Backslashes { AsTheyAre, Doubled };

// UTF-8 text with every control character and every stray byte escaped.
inline std::string EscapedUtf8(std::string_view text, Backslashes backslashes = Backslashes::AsTheyAre)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Decoded decoded = DecodeUtf8(text, at);
        if (decoded.length == 0) {
            AppendEscape(out, static_cast<uint8_t>(text[at]));
            ++at;
            continue;
        }
        if (IsControl(decoded.codePoint))
            AppendEscape(out, decoded.codePoint);
        else if (decoded.codePoint == U'\\' && backslashes == Backslashes::Doubled)
            out += "\\\\";
        else
            out.append(text.substr(at, decoded.length));
        at += decoded.length;
    }
    return out;
}

} // namespace ControlCharacters
