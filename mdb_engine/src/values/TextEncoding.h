// Conversions of the texts read from Access files to UTF-8, the text of every callback.
//
// Jet 3 texts and names, and the one-byte form of Jet 4 texts, are Windows-1252; Jet 4 texts
// and names are UTF-16 little-endian. Nothing is lost: every Windows-1252 byte and every UTF-16
// unit has a UTF-8 form (an unpaired surrogate becomes U+FFFD, as it has no character).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mdb {

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string &out, char32_t codePoint);

// Windows-1252 bytes to UTF-8 (the five bytes that code page leaves undefined map to the C1
// controls of the same value, as Windows itself does).
std::string Windows1252ToUtf8(std::string_view bytes);
// The same, written into out (what out held is replaced).
void Windows1252ToUtf8(std::string_view bytes, std::string &out);

// count UTF-16LE code units at data to UTF-8.
std::string Utf16LeToUtf8(const uint8_t *data, std::size_t unitCount);
void Utf16LeToUtf8(const uint8_t *data, std::size_t unitCount, std::string &out);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// The bytes when they are UTF-8; otherwise taken as Windows-1252 and converted.
std::string AsUtf8(std::string_view bytes);

} // namespace mdb
