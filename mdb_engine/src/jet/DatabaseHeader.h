// The database header: page 0 of a Jet file (Jet 4 sizes; Jet 3 in brackets).
//
//   OFFSET  SIZE       DESCRIPTION
//   0       1          page type: 0
//   1       3          01 00 00
//   4       15         engine name: "Standard Jet DB" ("Standard ACE DB" from Access 2007 on)
//   20      1          file format: 0 Jet 3, 1 Jet 4 (2 and up: the formats of Access 2007 on)
//   21      3          sub-version, two zero bytes
//   24      128 [126]  masked: every byte combined (exclusive or) with the RC4 key stream of the
//                      key C7 DA 39 6B (Rc4KeyStream.h); the fields below read unmasked
//   58      [2]        Jet 3: sort order of the texts, a language id (0x0409 General)
//   60      2          code page of the single-byte texts (1252 Western, 1256 Arabic, ...)
//   62      4          database key: not 0 when the other pages are encrypted
//   110     4 [-]      Jet 4: sort order of the texts
//
// The code page is what a Jet 3 file's texts and names are written in (CodePage.h); Jet 4
// texts are Unicode and do not depend on it.
//
// A header is taken only where the engine name stands after a page-type byte 0 and the masked
// part is there whole: a header page that was zeroed, overwritten or cut off is no header, and
// its fields are then unknown. Bytes inserted at the start of a file move the header with every
// other page; it is then found less than one page beyond offset 0.
#pragma once

#include "JetFormat.h"

#include <cstdint>
#include <optional>
#include <span>

namespace engine {
class CFile64Ex;
}

namespace mdb {

struct JetDatabaseHeader {
    uint64_t offset = 0;      // where it stands in the file
    uint8_t formatCode = 0;   // 0 Jet 3, 1 Jet 4, ...
    uint32_t sortOrder = 0;
    uint16_t codePage = 0;
    uint32_t databaseKey = 0;
};

// Fixed places of the header, the same in both formats.
inline constexpr uint32_t kHeaderPageType = 0;
inline constexpr uint32_t kHeaderEngineNameOffset = 4;
inline constexpr uint32_t kHeaderEngineNameSize = 15;
inline constexpr uint32_t kHeaderFormatOffset = 20;
inline constexpr uint32_t kHeaderMaskedOffset = 24;
inline constexpr uint32_t kHeaderCodePageOffset = 60;
inline constexpr uint32_t kHeaderDatabaseKeyOffset = 62;
inline constexpr uint8_t kHeaderMaskKey[4] = {0xC7, 0xDA, 0x39, 0x6B};

// Bytes from the header's start to the end of its masked part.
constexpr uint32_t HeaderSize(const JetFormat &format) { return kHeaderMaskedOffset + format.headerMaskedSize; }

// The header at the start of bytes, read with the format's places; none when it is not there.
std::optional<JetDatabaseHeader> DecodeDatabaseHeader(std::span<const uint8_t> bytes, const JetFormat &format);

// The header of the file: at offset 0, else the first one less than one page beyond it.
std::optional<JetDatabaseHeader> ReadDatabaseHeader(engine::CFile64Ex &file, const JetFormat &format);

} // namespace mdb
