// Text column values (and the text of Memo values) of the two Jet versions, as UTF-8.
//
// Jet 3 texts are single-byte Windows-1252. Jet 4 texts are UTF-16 little-endian, or, when
// they begin with the marker FF FE (the 16-bit value 0xFEFF), one Windows-1252 byte per
// character after the marker (Jet 4's compressed form as this engine reads it):
//
//   SIZE / FIRST BYTES  FORM
//   0                   the empty text
//   1                   the single byte as one Windows-1252 character (a zero byte: empty)
//   FF FE ...           bytes 2.. as Windows-1252 characters, one byte each
//   otherwise           UTF-16LE units; an odd last byte is dropped
//
// The maximum length is the column's length (0 = none): characters for Jet 4 (bytes after the
// marker, or UTF-16 units), bytes for Jet 3; a longer text is cut to it. The text ends at its
// first zero character. Nothing is lost in the conversion to UTF-8 (an unpaired surrogate,
// which is no character, becomes U+FFFD).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace mdb {

std::string DecodeJet4Text(std::span<const uint8_t> bytes, uint32_t maxLength) noexcept;
std::string DecodeJet3Text(std::span<const uint8_t> bytes, uint32_t maxLength) noexcept;
// The same texts, written into out (what out held is replaced; empty when no memory).
void WriteJet4Text(std::span<const uint8_t> bytes, uint32_t maxLength, std::string &out) noexcept;
void WriteJet3Text(std::span<const uint8_t> bytes, uint32_t maxLength, std::string &out) noexcept;

} // namespace mdb
