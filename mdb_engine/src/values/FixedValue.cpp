#include "FixedValue.h"

#include "DecimalValue.h"
#include "GuidText.h"
#include "JetTypeNumbers.h"

#include <array>
#include <bit>
#include <new>

namespace mdb {
namespace {

using FixedBuffer = std::array<uint8_t, 16>;

// The column's first 16 bytes (fewer when it has fewer) over a zeroed buffer.
FixedBuffer FillFixedBuffer(std::span<const uint8_t> bytes)
{
    FixedBuffer buffer{};
    for (std::size_t i = 0; i < buffer.size() && i < bytes.size(); ++i)
        buffer[i] = bytes[i];
    return buffer;
}

uint64_t ReadLittleEndian(const FixedBuffer &buffer, std::size_t size)
{
    uint64_t value = 0;
    for (std::size_t i = size; i > 0; --i)
        value = (value << 8) | buffer[i - 1];
    return value;
}

int16_t ReadI16(const FixedBuffer &b) { return static_cast<int16_t>(ReadLittleEndian(b, 2)); }
int32_t ReadI32(const FixedBuffer &b) { return static_cast<int32_t>(ReadLittleEndian(b, 4)); }
int64_t ReadI64(const FixedBuffer &b) { return static_cast<int64_t>(ReadLittleEndian(b, 8)); }
float ReadFloat(const FixedBuffer &b)
{
    return std::bit_cast<float>(static_cast<uint32_t>(ReadLittleEndian(b, 4)));
}
double ReadDouble(const FixedBuffer &b) { return std::bit_cast<double>(ReadLittleEndian(b, 8)); }

std::optional<COleVariant> ValueOfBuffer(unsigned jetType, const FixedBuffer &buffer)
{
    switch (jetType) {
    case jettype::kByte: return COleVariant::FromUI1(buffer[0]);
    case jettype::kInteger: return COleVariant::FromI2(ReadI16(buffer));
    case jettype::kLong: return COleVariant::FromI4(ReadI32(buffer));
    case jettype::kCurrency: return COleVariant::FromCurrency(ReadI64(buffer));
    case jettype::kSingle: return COleVariant::FromR4(ReadFloat(buffer));
    case jettype::kDouble: return COleVariant::FromR8(ReadDouble(buffer));
    case jettype::kDateTime: return COleVariant::FromDate(ReadDouble(buffer));
    case jettype::kGuid: return COleVariant::FromString(GuidText(buffer));
    case jettype::kBigInt: return COleVariant::FromDecimal(DecimalFromInt64(ReadI64(buffer)));
    default: break;
    }
    if (jetType >= jettype::kFirstNewer && jetType <= jettype::kLastNewer)
        return COleVariant::Empty();
    return std::nullopt;
}

} // namespace

std::optional<COleVariant> DecodeFixedValue(unsigned jetType, std::span<const uint8_t> bytes, uint8_t scale) noexcept
{
    if (bytes.empty())
        return std::nullopt;
    if (jetType == jettype::kDecimal) // 17 bytes: more than the buffer of the other types
        return COleVariant::FromDecimal(DecimalFromBytes(bytes, scale));
    try {
        return ValueOfBuffer(jetType, FillFixedBuffer(bytes));
    } catch (const std::bad_alloc &) { // the GUID's 38 characters could not be had
        return std::nullopt;
    }
}

} // namespace mdb
