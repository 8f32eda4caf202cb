// Conversions of the texts read from Access files to UTF-8, the text of every callback.
//
// Jet 4 texts and names are UTF-16 little-endian, and the one-byte characters of Jet 4's
// compressed texts are Windows-1252. Jet 3 texts and names are in the code page of their
// database (CodePage.h), most often Windows-1252. Nothing is lost: every Windows-1252 byte and
// every UTF-16 unit has a UTF-8 form (an unpaired surrogate becomes U+FFFD, as it has no
// character).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mdb {

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string &out, char32_t codePoint);

// The code points of the bytes 0x80-0xFF of a single-byte code page (the bytes below 0x80 are
// ASCII in every code page an Access file names).
using HighByteTable = std::array<char16_t, 128>;
const HighByteTable &Windows1252HighBytes();
// Single-byte text to UTF-8 by such a table (what out held is replaced), or appended to out.
void SingleByteToUtf8(std::string_view bytes, const HighByteTable &high, std::string &out);
void AppendSingleByteAsUtf8(std::string_view bytes, const HighByteTable &high, std::string &out);

// Windows-1252 bytes to UTF-8 (the five bytes that code page leaves undefined map to the C1
// controls of the same value, as Windows itself does).
std::string Windows1252ToUtf8(std::string_view bytes);
// The same, written into out (what out held is replaced).
void Windows1252ToUtf8(std::string_view bytes, std::string &out);

// count UTF-16LE code units at data to UTF-8.
std::string Utf16LeToUtf8(const uint8_t *data, std::size_t unitCount);
void Utf16LeToUtf8(const uint8_t *data, std::size_t unitCount, std::string &out);
// The same, appended to out.
void AppendUtf16LeAsUtf8(const uint8_t *data, std::size_t unitCount, std::string &out);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// The bytes when they are UTF-8; otherwise taken as Windows-1252 and converted.
std::string AsUtf8(std::string_view bytes);

} // namespace mdb
