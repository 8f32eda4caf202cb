// TTextDecoder: single-byte text of one code page, named by a DBF code-page mark (header
// byte 29), turned into QString through iconv. A byte the code page does not define stands for
// the character of the same number (as Windows maps the five undefined bytes of Windows-1252),
// so a text is never cut short or lost.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

class TTextDecoder {
public:
    explicit TTextDecoder(uint8_t mark);
    ~TTextDecoder();
    TTextDecoder(const TTextDecoder &) = delete;
    TTextDecoder &operator=(const TTextDecoder &) = delete;

    uint8_t Mark() const { return m_mark; }

    QString Decode(const char *bytes, std::size_t count);

    // The iconv name of the code page a DBF code-page mark names; Windows-1252 for 0x03, 0x57
    // and every mark without a known code page.
    static const char *CodePageName(uint8_t mark);

private:
    bool IsOpen() const;

    uint8_t m_mark;
    void *m_cd;  // the iconv_t conversion, (void *)-1 when iconv_open failed
};
