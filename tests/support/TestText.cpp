/*
 * Converts code points to UTF-8 and UTF-8 to UTF-16 from the encodings' bit layouts, splitting
 * code points above U+FFFF into surrogate pairs.
 */
#include "TestText.h"

namespace testsupport {

void AppendUtf8(std::string &out, char32_t codePoint)
{
    // The lead byte's marker and payload by the number of continuation bytes.
    const int continuation = codePoint < 0x80 ? 0 : codePoint < 0x800 ? 1 : codePoint < 0x10000 ? 2 : 3;
    constexpr unsigned char kLead[] = {0x00, 0xC0, 0xE0, 0xF0};
    // Example: U+00E9 takes one continuation byte, so the lead is 0xC0 | (0xE9 >> 6) = 0xC3 and
    // the next byte 0x80 | 0x29 = 0xA9.
    out += static_cast<char>(kLead[continuation] | (codePoint >> (6 * continuation)));
    for (int k = continuation - 1; k >= 0; --k)
        out += static_cast<char>(0x80 | ((codePoint >> (6 * k)) & 0x3F));
}

std::u16string Utf8ToUtf16(const std::string &utf8)
{
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        char32_t cp = extra == 3 ? (lead & 0x07u) : extra == 2 ? (lead & 0x0Fu) : extra == 1 ? (lead & 0x1Fu) : lead;
        // A sequence cut short by the end of the text is taken as its lead byte alone.
        if (extra != 0 && i + extra >= utf8.size()) {
            cp = lead;
            extra = 0;
        }
        for (std::size_t k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        i += extra + 1;
        if (cp >= 0x10000) {
            // Example: U+1F600 less 0x10000 is 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 +
            // 0x200 = 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

} // namespace testsupport
