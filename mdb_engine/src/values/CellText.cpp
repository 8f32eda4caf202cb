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
            if (textForm == JetTextForm::Jet4)
                WriteJet4Text(bytes, columnLength, out);
            else
                WriteJet3Text(bytes, columnLength, out);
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
        case jettype::kDateTime: {
            const FixedBuffer buffer = FillFixedBuffer(bytes);
            const uint8_t *b = buffer.data();
            switch (jetType) {
            case jettype::kInteger: WriteIntegerText(static_cast<int16_t>(engine::ReadU16Le(b)), out); break;
            case jettype::kLong: WriteIntegerText(static_cast<int32_t>(engine::ReadU32Le(b)), out); break;
            case jettype::kCurrency: out = CurrencyText(static_cast<int64_t>(engine::ReadU64Le(b)), separator); break;
            case jettype::kSingle: out = SingleText(std::bit_cast<float>(engine::ReadU32Le(b)), separator); break;
            case jettype::kDouble: out = DoubleText(std::bit_cast<double>(engine::ReadU64Le(b)), separator); break;
            default: out = DateText(std::bit_cast<double>(engine::ReadU64Le(b)), locale); break;
            }
            return true;
        }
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
