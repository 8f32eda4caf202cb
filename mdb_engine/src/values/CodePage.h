// CTextCodePage: the code page of a database's single-byte texts (Jet 3 texts and names) and
// their conversion to UTF-8.
//
// A Jet 3 database records in its header the code page its texts are written in: the Windows
// ANSI code page of the system that made it (DatabaseHeader.h). These are the ones accepted:
//
//   CODE PAGE                                            FORM
//   1252 Western                                         single-byte, built in (TextEncoding.h)
//   874 Thai, 1250 Central European, 1251 Cyrillic,      single-byte: a table of the bytes
//   1253 Greek, 1254 Turkish, 1255 Hebrew, 1256 Arabic,  0x80-0xFF
//   1257 Baltic, 1258 Vietnamese
//   932 Japanese, 936 Simplified Chinese, 949 Korean,    double-byte: a lead byte and the byte
//   950 Traditional Chinese                              after it make one character; the other
//                                                        bytes are characters by themselves
//
// The tables are made once per code page from the system's conversions (iconv), byte by byte and
// pair by pair, so a text is converted as Windows converts it, character by character (some
// converters of 1255 and 1258 would otherwise join a letter and the mark after it into one
// character). Bytes below 0x80 are ASCII in all of them, so an ASCII text is copied as it is.
// Nothing is lost: a byte that a single-byte code page leaves undefined stands for the character
// of its own value (as Windows maps the five that Windows-1252 leaves undefined); a lead byte
// whose next byte completes no character, or that ends the text, becomes U+FFFD and the next
// byte is read again on its own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace mdb {

class CTextCodePage {
public:
    static constexpr uint16_t kWindows1252 = 1252;

    // Windows-1252.
    CTextCodePage() = default;
    // The code page of that number: nullopt when it is none of the code pages above, or when
    // the system has no conversion for it.
    static std::optional<CTextCodePage> FromNumber(uint16_t number);

    uint16_t Number() const { return m_number; }
    bool IsDoubleByte() const;

    // The bytes as UTF-8 (what out held is replaced). The caller cuts the text at its end.
    void ToUtf8(std::string_view bytes, std::string &out) const;

    struct Tables; // the code page's characters (CodePage.cpp)

private:
    CTextCodePage(uint16_t number, std::shared_ptr<const Tables> tables);

    void DoubleByteToUtf8(std::string_view bytes, std::string &out) const;

    uint16_t m_number = kWindows1252;
    std::shared_ptr<const Tables> m_tables; // null for Windows-1252
};

} // namespace mdb
