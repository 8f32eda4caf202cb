/*
 * Opens an iconv conversion from the code page a DBF mark names to UTF-8 and closes it only if it
 * opened. Decode resets the conversion's state, converts into a buffer sized three bytes per input
 * byte, and resumes after each byte iconv rejects by writing it as the character of the same
 * number. When no conversion could be opened, the bytes are read as Latin-1.
 */
#include "dbf_repair/platform/TextDecoder.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <type_traits>

namespace {

static_assert(std::is_same_v<iconv_t, void *>, "the header keeps the conversion as void *");

// iconv_open reports failure with this value, and IsOpen compares m_cd against it.
const iconv_t kNoConversion = reinterpret_cast<iconv_t>(static_cast<intptr_t>(-1));

} // namespace

TTextDecoder::TTextDecoder(uint8_t mark) : m_mark(mark), m_cd(::iconv_open("UTF-8", CodePageName(mark))) {}

TTextDecoder::~TTextDecoder()
{
    if (IsOpen())
        ::iconv_close(m_cd);
}

bool TTextDecoder::IsOpen() const { return m_cd != kNoConversion; }

QString TTextDecoder::Decode(const char *bytes, std::size_t count)
{
    if (count == 0)
        return {};
    if (!IsOpen())
        return QString::fromLatin1(bytes, static_cast<qsizetype>(count));
    ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    // Every character of these code pages lies in the BMP: at most 3 UTF-8 bytes each.
    std::string out(count * 3, '\0');
    char *in = const_cast<char *>(bytes);  // iconv's signature; the input is not written
    std::size_t inLeft = count;
    char *put = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        if (::iconv(m_cd, &in, &inLeft, &put, &outLeft) != static_cast<std::size_t>(-1))
            break;
        // Only an invalid or incomplete sequence is stepped over; any other error ends the loop,
        // keeping what was converted so far.
        if (errno != EILSEQ && errno != EINVAL)
            break;
        const auto undefined = static_cast<unsigned char>(*in);
        ++in;
        --inLeft;
        // A rejected byte 0x81 becomes 0xC2 0x81 (0xC0 | 0x81 >> 6, then 0x80 | 0x01), which is
        // the UTF-8 of U+0081.
        if (undefined < 0x80) {
            *put++ = static_cast<char>(undefined);
            --outLeft;
        } else {
            *put++ = static_cast<char>(0xC0 | (undefined >> 6));
            *put++ = static_cast<char>(0x80 | (undefined & 0x3F));
            outLeft -= 2;
        }
    }
    // The text's length is how far put advanced, not the buffer's size.
    return QString::fromUtf8(out.data(), static_cast<qsizetype>(put - out.data()));
}

const char *TTextDecoder::CodePageName(uint8_t mark)
{
    switch (mark) {
    case 0x01: return "CP437";
    case 0x02: return "CP850";
    case 0x64: return "CP852";
    case 0x65: return "CP866";
    case 0xC8: return "CP1250";
    case 0xC9: return "CP1251";
    case 0xCA: return "CP1254";
    case 0xCB: return "CP1253";
    default: return "CP1252";
    }
}
