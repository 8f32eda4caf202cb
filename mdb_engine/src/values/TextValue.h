// Text column values (and the text of Memo values) of the two Jet versions, as UTF-8.
//
// Jet 3 texts are single-byte, in the code page of their database (CodePage.h; Windows-1252
// unless the database header names another). Jet 4 texts are UTF-16 little-endian, or, when
// they begin with the marker FF FE (the 16-bit value 0xFEFF), compressed:
//
//   SIZE / FIRST BYTES  FORM
//   0                   the empty text
//   1                   the single byte as one Windows-1252 character (a zero byte: empty)
//   FF FE ...           compressed: runs of one-byte and two-byte characters (below)
//   otherwise           UTF-16LE units; an odd last byte is dropped
//
// A compressed text starts with one-byte characters after the marker: Windows-1252 bytes (Access
// writes the characters U+0001-U+00FF so, whose bytes mean the same in Windows-1252 but for
// 0x80-0x9F). A zero byte switches to two-byte characters, UTF-16LE units, and a zero byte where
// the next unit would begin switches back, as often as the text needs (Access writes a character
// above U+00FF, such as "ž", as two bytes among one-byte Latin letters this way):
//
//   FF FE  'i' 'z' 't' 'r'  00  7E 01  00  'e' 'k'      "iztržek"
//
// A zero byte at the end switches to nothing; an odd byte left at the end of a two-byte run is
// half a character and is dropped. A compressed text has no zero character: its zeros switch.
//
// The maximum length is the column's length (0 = none): characters for Jet 4 (UTF-16 units, or
// characters of either size in a compressed text), bytes for Jet 3; a longer text is cut to it. A Jet 3 text
// and an uncompressed Jet 4 text end at their first zero character. Nothing is lost in the
// conversion to UTF-8 (an unpaired surrogate, which is no character, becomes U+FFFD).
#pragma once

#include "CodePage.h"

#include <cstdint>
#include <span>
#include <string>

namespace mdb {

// How the Text values of a file are decoded: Jet 4's forms, or Jet 3's single-byte texts in the
// code page of their database.
struct JetTextForm {
    bool jet4 = true;
    const CTextCodePage *codePage = nullptr; // Jet 3: the database's code page; null: Windows-1252

    static const JetTextForm Jet3; // Jet 3 texts in Windows-1252
    static const JetTextForm Jet4;
};
inline constexpr JetTextForm JetTextForm::Jet3{false, nullptr};
inline constexpr JetTextForm JetTextForm::Jet4{true, nullptr};

std::string DecodeJet4Text(std::span<const uint8_t> bytes, uint32_t maxLength) noexcept;
// Jet 3 texts in Windows-1252, or in the code page given.
std::string DecodeJet3Text(std::span<const uint8_t> bytes, uint32_t maxLength) noexcept;
std::string DecodeJet3Text(std::span<const uint8_t> bytes, uint32_t maxLength, const CTextCodePage &codePage) noexcept;
// The same texts, written into out (what out held is replaced; empty when no memory).
void WriteJet4Text(std::span<const uint8_t> bytes, uint32_t maxLength, std::string &out) noexcept;
void WriteJet3Text(std::span<const uint8_t> bytes, uint32_t maxLength, std::string &out) noexcept;
void WriteJet3Text(std::span<const uint8_t> bytes, uint32_t maxLength, const CTextCodePage &codePage,
                   std::string &out) noexcept;
// The text of the form's version.
void WriteJetText(JetTextForm form, std::span<const uint8_t> bytes, uint32_t maxLength, std::string &out) noexcept;

} // namespace mdb
