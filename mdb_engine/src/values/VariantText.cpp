/*
 * Turns a column value into the text of a report cell. WriteVariantText either gives the OLE
 * placeholder or converts the value by its kind, using the separator and patterns of the locale it
 * is given. The two VariantToText overloads wrap it to return a new string. Every path catches
 * exceptions and leaves the cell empty instead of throwing.
 */
#include "VariantText.h"

#include "DateText.h"
#include "JetTypeNumbers.h"
#include "NumberText.h"
#include "TextEncoding.h"

#include <string_view>

namespace mdb {
namespace {

constexpr const char *kOleObjectText = "OLE Data";

// Only whole UTF-16LE units are read, so an odd last byte is dropped, and the scan stops at the
// first unit whose two bytes are both zero: {0x41,0,0,0,0x42,0} gives "A".
std::string BytesAsUtf16Text(const std::vector<uint8_t> &bytes)
{
    const std::size_t unitCount = bytes.size() / 2;
    std::size_t length = 0;
    while (length < unitCount && (bytes[2 * length] != 0 || bytes[2 * length + 1] != 0))
        ++length;
    return Utf16LeToUtf8(bytes.data(), length);
}

std::string_view UpToZero(const std::string &text)
{
    // When there is no zero byte, find gives npos, and substr clamps that to the whole text.
    return std::string_view(text).substr(0, text.find('\0'));
}

void WriteConvertedText(const COleVariant &value, const CTextLocale &locale, std::string &out)
{
    using Kind = COleVariant::Kind;
    const std::string &separator = locale.decimalSeparator();
    switch (value.kind()) {
    case Kind::Empty:
    case Kind::Null: out.clear(); return;
    case Kind::Bool: out = value.boolValue() ? "-1" : "0"; return;
    case Kind::UI1: out = IntegerText(value.ui1()); return;
    case Kind::I2: out = IntegerText(value.i2()); return;
    case Kind::I4: out = IntegerText(value.i4()); return;
    case Kind::Currency: out = CurrencyText(value.currency(), separator); return;
    case Kind::R4: out = SingleText(value.r4(), separator); return;
    case Kind::R8: out = DoubleText(value.r8(), separator); return;
    case Kind::Date: out = DateText(value.date(), locale); return;
    case Kind::Decimal: out = DecimalText(value.decimal(), separator); return;
    case Kind::String: out.assign(UpToZero(value.str())); return;
    case Kind::Bytes: out = BytesAsUtf16Text(value.bytes()); return;
    }
    // Only a kind that the switch does not list reaches this line, and it gets an empty cell.
    out.clear();
}

} // namespace

void WriteVariantText(const COleVariant &value, unsigned jetType, const CTextLocale &locale,
                      std::string &out) noexcept
{
    try {
        // An OLE column shows the fixed placeholder for any non-null value of any kind, while a
        // null value still goes through the conversion and comes out empty.
        if (!value.isNull() && jetType == jettype::kOleObject)
            out = kOleObjectText;
        else
            WriteConvertedText(value, locale, out);
    } catch (...) { // a text that cannot be made is an empty cell
        out.clear();
    }
}

std::string VariantToText(const COleVariant &value, unsigned jetType,
                          const CTextLocale &locale) noexcept
{
    try {
        std::string text;
        WriteVariantText(value, jetType, locale, text);
        return text;
    } catch (...) { // no memory for the text
        return {};
    }
}

std::string VariantToText(const COleVariant &value, unsigned jetType) noexcept
{
    try {
        // Reading the user's conventions for the first time can throw, and this catch keeps the
        // noexcept promise.
        return VariantToText(value, jetType, CTextLocale::User());
    } catch (...) { // the user's conventions could not be read
        return {};
    }
}

} // namespace mdb
