/*
 * Sends a column's bytes to the binary, text or fixed-size decoder by Jet type, after empty bytes
 * have already given no value.
 */
#include "ColumnValue.h"

#include "BinaryValue.h"
#include "FixedValue.h"
#include "JetTypeNumbers.h"
#include "TextValue.h"

namespace mdb {

std::optional<COleVariant> DecodeColumnValue(unsigned jetType, std::span<const uint8_t> bytes,
                                             uint32_t columnLength, JetTextForm textForm,
                                             uint8_t decimalScale) noexcept
{
    if (bytes.empty())
        return std::nullopt;
    if (jetType == jettype::kBinary)
        return DecodeBinaryValue(bytes, columnLength);
    if (jetType == jettype::kText) {
        // The text is decoded into a fresh string in the given form, cut to the column's length,
        // then moved into a String variant.
        std::string text;
        WriteJetText(textForm, bytes, columnLength, text);
        return COleVariant::FromString(std::move(text));
    }
    return DecodeFixedValue(jetType, bytes, decimalScale);
}

} // namespace mdb
