#include "VariantText.h"

#include "DateText.h"
#include "JetTypeNumbers.h"
#include "NumberText.h"
#include "TextEncoding.h"

namespace mdb {
namespace {

constexpr const char *kOleObjectText = "OLE Data";

std::string BytesAsUtf16Text(const std::vector<uint8_t> &bytes)
{
    const std::size_t unitCount = bytes.size() / 2;
    std::size_t length = 0;
    while (length < unitCount && (bytes[2 * length] != 0 || bytes[2 * length + 1] != 0))
        ++length;
    return Utf16LeToUtf8(bytes.data(), length);
}

std::string StringUpToZero(const std::string &text) { return text.substr(0, text.find('\0')); }

std::string ConvertedText(const COleVariant &value, const CTextLocale &locale)
{
    using Kind = COleVariant::Kind;
    const std::string &separator = locale.decimalSeparator();
    switch (value.kind()) {
    case Kind::Empty:
    case Kind::Null: return {};
    case Kind::Bool: return value.boolValue() ? "-1" : "0";
    case Kind::UI1: return IntegerText(value.ui1());
    case Kind::I2: return IntegerText(value.i2());
    case Kind::I4: return IntegerText(value.i4());
    case Kind::Currency: return CurrencyText(value.currency(), separator);
    case Kind::R4: return SingleText(value.r4(), separator);
    case Kind::R8: return DoubleText(value.r8(), separator);
    case Kind::Date: return DateText(value.date(), locale);
    case Kind::Decimal: return DecimalText(value.decimal(), separator);
    case Kind::String: return StringUpToZero(value.str());
    case Kind::Bytes: return BytesAsUtf16Text(value.bytes());
    }
    return {};
}

} // namespace

std::string VariantToText(const COleVariant &value, unsigned jetType,
                          const CTextLocale &locale) noexcept
{
    try {
        if (!value.isNull() && jetType == jettype::kOleObject)
            return kOleObjectText;
        return ConvertedText(value, locale);
    } catch (...) { // a text that cannot be made is an empty cell
        return {};
    }
}

std::string VariantToText(const COleVariant &value, unsigned jetType) noexcept
{
    try {
        return VariantToText(value, jetType, CTextLocale::User());
    } catch (...) { // the user's conventions could not be read
        return {};
    }
}

} // namespace mdb
