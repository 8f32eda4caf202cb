#include "CodePage.h"

#include "TextEncoding.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace mdb {

// The characters of a code page other than Windows-1252.
struct CTextCodePage::Tables {
    // Bytes 0x80-0xFF: their character, or kLeadByte for the first byte of a pair.
    HighByteTable high{};
    // Double-byte code pages: the character of lead byte L and trail byte T at
    // (L - 0x80) x 256 + T; 0 where the pair is no character. Empty for single-byte code pages.
    std::vector<char16_t> pairs;
};

namespace {

// U+FFFF is no character of any code page: it marks a lead byte in a table.
constexpr char16_t kLeadByte = 0xFFFF;
constexpr char16_t kReplacement = 0xFFFD;
constexpr std::size_t kHighBytes = 128;
constexpr std::size_t kTrailBytes = 256;

// The Windows ANSI code pages a Jet database may name, Windows-1252 apart.
constexpr uint16_t kTabledCodePages[] = {874, 932, 936, 949, 950, 1250, 1251, 1253, 1254, 1255, 1256, 1257, 1258};

// One conversion of the system from a code page to UTF-32LE, asked one character at a time.
class CCharacterConversion {
public:
    explicit CCharacterConversion(const std::string &codePage) : m_cd(::iconv_open("UTF-32LE", codePage.c_str())) {}
    ~CCharacterConversion()
    {
        if (IsOpen())
            ::iconv_close(m_cd);
    }
    CCharacterConversion(const CCharacterConversion &) = delete;
    CCharacterConversion &operator=(const CCharacterConversion &) = delete;

    bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(static_cast<intptr_t>(-1)); }

    enum class Result { Character, Incomplete, Undefined };

    // The one character of the bytes (all of them used, from the initial state, whatever the
    // converter holds back being let out), in the Basic Multilingual Plane.
    Result Convert(std::string_view bytes, char16_t &character)
    {
        ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        std::array<char, 16> buffer{};
        char *in = const_cast<char *>(bytes.data()); // iconv's signature; the input is not written
        std::size_t inLeft = bytes.size();
        char *put = buffer.data();
        std::size_t outLeft = buffer.size();
        if (::iconv(m_cd, &in, &inLeft, &put, &outLeft) == static_cast<std::size_t>(-1))
            return errno == EINVAL ? Result::Incomplete : Result::Undefined;
        if (::iconv(m_cd, nullptr, nullptr, &put, &outLeft) == static_cast<std::size_t>(-1))
            return Result::Undefined;
        if (inLeft != 0 || buffer.size() - outLeft != 4)
            return Result::Undefined; // no character, or more than one
        const auto byte = [&](std::size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(buffer[i])); };
        const uint32_t codePoint = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
        if (codePoint == 0 || codePoint >= kLeadByte || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return Result::Undefined;
        character = static_cast<char16_t>(codePoint);
        return Result::Character;
    }

private:
    iconv_t m_cd;
};

// The pairs a lead byte begins; false when it begins none (it is then no lead byte).
bool FillPairs(CCharacterConversion &conversion, unsigned lead, std::vector<char16_t> &pairs)
{
    bool any = false;
    for (unsigned trail = 1; trail < kTrailBytes; ++trail) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        char16_t character = 0;
        if (conversion.Convert(std::string_view(pair, 2), character) == CCharacterConversion::Result::Character) {
            pairs[(lead - 0x80) * kTrailBytes + trail] = character;
            any = true;
        }
    }
    return any;
}

std::shared_ptr<const CTextCodePage::Tables> MakeTables(uint16_t number)
{
    CCharacterConversion conversion("CP" + std::to_string(number));
    if (!conversion.IsOpen())
        return nullptr;
    auto tables = std::make_shared<CTextCodePage::Tables>();
    std::vector<unsigned> leads;
    for (unsigned b = 0x80; b <= 0xFF; ++b) {
        const char byte = static_cast<char>(b);
        char16_t &slot = tables->high[b - 0x80];
        switch (conversion.Convert(std::string_view(&byte, 1), slot)) {
        case CCharacterConversion::Result::Character: break;
        case CCharacterConversion::Result::Incomplete: leads.push_back(b); break;
        case CCharacterConversion::Result::Undefined: slot = static_cast<char16_t>(b); break;
        }
    }
    if (!leads.empty()) {
        tables->pairs.assign(kHighBytes * kTrailBytes, 0);
        for (const unsigned lead : leads)
            tables->high[lead - 0x80] = FillPairs(conversion, lead, tables->pairs) ? kLeadByte : static_cast<char16_t>(lead);
    }
    return tables;
}

} // namespace

CTextCodePage::CTextCodePage(uint16_t number, std::shared_ptr<const Tables> tables)
    : m_number(number), m_tables(std::move(tables))
{
}

std::optional<CTextCodePage> CTextCodePage::FromNumber(uint16_t number)
{
    if (number == kWindows1252)
        return CTextCodePage();
    if (std::find(std::begin(kTabledCodePages), std::end(kTabledCodePages), number) == std::end(kTabledCodePages))
        return std::nullopt;
    std::shared_ptr<const Tables> tables = MakeTables(number);
    if (!tables)
        return std::nullopt;
    return CTextCodePage(number, std::move(tables));
}

bool CTextCodePage::IsDoubleByte() const { return m_tables && !m_tables->pairs.empty(); }

void CTextCodePage::ToUtf8(std::string_view bytes, std::string &out) const
{
    if (!m_tables)
        Windows1252ToUtf8(bytes, out);
    else if (m_tables->pairs.empty())
        SingleByteToUtf8(bytes, m_tables->high, out);
    else
        DoubleByteToUtf8(bytes, out);
}

void CTextCodePage::DoubleByteToUtf8(std::string_view bytes, std::string &out) const
{
    out.clear();
    out.reserve(3 * bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            continue;
        }
        const char16_t single = m_tables->high[b - 0x80];
        if (single != kLeadByte) {
            AppendUtf8(out, single);
            continue;
        }
        const char16_t pair =
            i + 1 < bytes.size() ? m_tables->pairs[(b - 0x80u) * kTrailBytes + static_cast<unsigned char>(bytes[i + 1])] : 0;
        if (pair != 0) {
            AppendUtf8(out, pair);
            ++i;
        } else {
            AppendUtf8(out, kReplacement);
        }
    }
}

} // namespace mdb
