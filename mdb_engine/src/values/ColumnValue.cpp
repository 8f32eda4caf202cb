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
    if (jetType == jettype::kText)
        return COleVariant::FromString(textForm == JetTextForm::Jet4
                                           ? DecodeJet4Text(bytes, columnLength)
                                           : DecodeJet3Text(bytes, columnLength));
    return DecodeFixedValue(jetType, bytes, decimalScale);
}

} // namespace mdb
