/*
 * Checks and compares Jet object names held as UTF-8. CharacterAt reads one strictly well-formed
 * character and refuses overlong forms, surrogates and values above U+10FFFF. Every other routine
 * builds on it: DecodeUtf8 for validation and comparison, and direct byte walks for counting and
 * printing. Case folding is done by hand for ASCII. Other code points go through towlower_l under
 * one process-wide C.UTF-8 locale, and stay unchanged when that locale cannot be made.
 */
#include "DaoNames.h"

#include "DaoConstants.h"
#include "DaoException.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace mdb {

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 character at text[i] (no overlong form, no surrogate,
// nothing above U+10FFFF) and its code point; 0 when none begins there.
std::size_t CharacterAt(const std::string &text, std::size_t i, char32_t &cp)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) { cp = lead; return 1; }
    if ((lead & 0xE0) == 0xC0) { length = 2; cp = lead & 0x1Fu; minimum = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; cp = lead & 0x0Fu; minimum = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; cp = lead & 0x07u; minimum = 0x10000; }
    else return 0;
    // Checks that enough bytes remain before reading continuations, so a sequence cut off at the
    // end returns 0 instead of reading past the string.
    if (text.size() - i < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if (!IsContinuation(next))
            return 0;
        cp = (cp << 6) | (next & 0x3Fu);
    }
    // For example, bytes C3 A9 give a lead payload of 0x03 and then (0x03 << 6) | 0x29 = 0xE9,
    // which is not below 0x80, so 2 is returned. C0 80 decodes to 0, below the minimum 0x80, and
    // is refused as overlong.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

std::optional<std::vector<char32_t>> DecodeUtf8(const std::string &text)
{
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t length = CharacterAt(text, i, cp);
        // A single ill-formed byte anywhere rejects the whole text, and callers read nullopt as
        // invalid or unequal.
        if (length == 0)
            return std::nullopt;
        out.push_back(cp);
        i += length;
    }
    return out;
}

bool IsForbiddenCharacter(char32_t cp)
{
    return cp < 0x20 || cp == U'.' || cp == U'!' || cp == U'`' || cp == U'[' || cp == U']';
}

// The C.UTF-8 locale, made once for the whole process; null where the system lacks it.
locale_t FoldingLocale()
{
    // A function-local static, so it is made once on first use even under threads. It is never
    // freed.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return locale;
}

char32_t FoldCase(char32_t cp)
{
    // ASCII folds without the locale, so plain names still compare without regard to case where
    // C.UTF-8 is missing.
    if (cp < 0x80)
        return (cp >= U'A' && cp <= U'Z') ? cp + 0x20 : cp;
    if (const locale_t locale = FoldingLocale())
        return static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), locale));
    return cp;
}

} // namespace

bool IsValidDaoName(const std::string &name)
{
    const auto characters = DecodeUtf8(name);
    // The length limit counts code points, not bytes.
    if (!characters || characters->empty() || characters->size() > kDaoMaxNameLength)
        return false;
    if (characters->front() == U' ')
        return false;
    for (const char32_t cp : *characters)
        if (IsForbiddenCharacter(cp))
            return false;
    return true;
}

void CheckDaoName(const std::string &name)
{
    if (!IsValidDaoName(name))
        throw CDaoException::FromCode(daoInvalidName, name);
}

bool DaoNamesEqual(const std::string &a, const std::string &b)
{
    // Byte-identical names match at once, even ill-formed ones. Otherwise both must decode and
    // have the same number of code points, because folding pairs characters one for one.
    if (a == b)
        return true;
    const auto left = DecodeUtf8(a);
    const auto right = DecodeUtf8(b);
    if (!left || !right || left->size() != right->size())
        return false;
    for (std::size_t i = 0; i < left->size(); ++i)
        if (FoldCase((*left)[i]) != FoldCase((*right)[i]))
            return false;
    return true;
}

std::size_t Utf8CharacterCount(const std::string &text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        char32_t cp = 0;
        const std::size_t length = CharacterAt(text, i, cp);
        // Stepping one byte past an ill-formed sequence keeps the loop moving and makes each stray
        // byte count once.
        i += length == 0 ? 1 : length;
    }
    return count;
}

std::string PrintableName(const std::string &name)
{
    static constexpr char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        char32_t cp = 0;
        const std::size_t length = CharacterAt(name, i, cp);
        if (length == 0 || cp < 0x20)
            out += kReplacement;
        else
            out.append(name, i, length);
        // Advancing by one byte on a bad sequence lets the bytes after it still be read as
        // characters.
        i += length == 0 ? 1 : length;
    }
    return out;
}

} // namespace mdb
