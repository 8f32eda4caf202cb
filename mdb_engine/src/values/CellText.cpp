#include "CellText.h"

#include "DateText.h"
#include "FixedValue.h"
#include "JetTypeNumbers.h"
#include "LittleEndian.h"
#include "NumberText.h"
#include "TextEncoding.h"
#include "TextValue.h"
#include "VariantText.h"

#include <bit>
#include <new>

namespace mdb {
namespace {

// Binary bytes cut to the column's length (DecodeBinaryValue), as the text of a byte array.
void BinaryText(std::span<const uint8_t> bytes, uint32_t columnLength, std::string &out)
{
    const std::size_t kept = (columnLength != 0 && columnLength < bytes.size()) ? columnLength : bytes.size();
    const std::size_t unitCount = kept / 2;
    std::size_t length = 0;
    while (length < unitCount && (bytes[2 * length] != 0 || bytes[2 * length + 1] != 0))
        ++length;
    Utf16LeToUtf8(bytes.data(), length, out);
}

// The first bytes of a value as DecodeFixedValue reads them: from the column's bytes when it
// has them all, else from the zeroed buffer (zeros in place of the bytes the column lacks).
template <typename Unsigned>
Unsigned FixedBits(std::span<const uint8_t> bytes)
{
    if (bytes.size() >= sizeof(Unsigned))
        return engine::ReadLittleEndian<Unsigned>(bytes.data());
    const FixedBuffer buffer = FillFixedBuffer(bytes);
    return engine::ReadLittleEndian<Unsigned>(buffer.data());
}

} // namespace

bool WriteColumnText(unsigned jetType, std::span<const uint8_t> bytes, uint32_t columnLength, JetTextForm textForm,
                     uint8_t decimalScale, const CTextLocale &locale, std::string &out) noexcept
{
    out.clear();
    if (bytes.empty())
        return false;
    try {
        // The texts that a value would hold as a string or a byte array are written directly.
        if (jetType == jettype::kText) {
            WriteJetText(textForm, bytes, columnLength, out);
            return true;
        }
        if (jetType == jettype::kBinary) {
            BinaryText(bytes, columnLength, out);
            return true;
        }
        // The common numbers and dates are read from their buffer as DecodeFixedValue reads
        // them and written as VariantToText writes their kinds.
        const std::string &separator = locale.decimalSeparator();
        switch (jetType) {
        case jettype::kByte: WriteIntegerText(bytes[0], out); return true;
        case jettype::kInteger:
        case jettype::kLong:
        case jettype::kCurrency:
        case jettype::kSingle:
        case jettype::kDouble:
        case jettype::kDateTime:
            switch (jetType) {
            case jettype::kInteger: WriteIntegerText(static_cast<int16_t>(FixedBits<uint16_t>(bytes)), out); break;
            case jettype::kLong: WriteIntegerText(static_cast<int32_t>(FixedBits<uint32_t>(bytes)), out); break;
            case jettype::kCurrency:
                WriteCurrencyText(static_cast<int64_t>(FixedBits<uint64_t>(bytes)), separator, out);
                break;
            case jettype::kSingle: out = SingleText(std::bit_cast<float>(FixedBits<uint32_t>(bytes)), separator); break;
            case jettype::kDouble: out = DoubleText(std::bit_cast<double>(FixedBits<uint64_t>(bytes)), separator); break;
            default: WriteDateText(std::bit_cast<double>(FixedBits<uint64_t>(bytes)), locale, out); break;
            }
            return true;
        default: break;
        }
        // GUIDs, decimals and the newer types: their value is made and written.
        const std::optional<COleVariant> value = DecodeFixedValue(jetType, bytes, decimalScale);
        if (!value)
            return false;
        WriteVariantText(*value, jetType, locale, out);
        return true;
    } catch (const std::bad_alloc &) {
        out.clear();
        return true;
    }
}

} // namespace mdb
