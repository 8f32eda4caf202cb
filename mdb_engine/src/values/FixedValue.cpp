/*
 * Decodes fixed-size column values. FillFixedBuffer lays the column's first 16 bytes over zeros,
 * and ValueOfBuffer reads from that buffer the value its type names. DecodeFixedValue joins the
 * two, sends Decimal to its own 17-byte reader, and turns a failed allocation into no value.
 */
#include "FixedValue.h"

#include "DecimalValue.h"
#include "GuidText.h"
#include "JetTypeNumbers.h"
#include "LittleEndian.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

namespace mdb {
namespace {

// Each reader takes the buffer's low bytes as little-endian and reinterprets the unsigned bits as
// a signed or floating value.
int16_t ReadI16(const FixedBuffer &b) { return static_cast<int16_t>(engine::ReadU16Le(b.data())); }
int32_t ReadI32(const FixedBuffer &b) { return static_cast<int32_t>(engine::ReadU32Le(b.data())); }
int64_t ReadI64(const FixedBuffer &b) { return static_cast<int64_t>(engine::ReadU64Le(b.data())); }
float ReadFloat(const FixedBuffer &b) { return std::bit_cast<float>(engine::ReadU32Le(b.data())); }
double ReadDouble(const FixedBuffer &b) { return std::bit_cast<double>(engine::ReadU64Le(b.data())); }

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
    // The GUID is the only buffer type that reads all 16 bytes, and it becomes its registry text.
    case jettype::kGuid: return COleVariant::FromString(GuidText(buffer));
    case jettype::kBigInt: return COleVariant::FromDecimal(DecimalFromInt64(ReadI64(buffer)));
    default: break;
    }
    // Types in the newer range that have no case above give an Empty variant, not a NULL column.
    if (jetType >= jettype::kFirstNewer && jetType <= jettype::kLastNewer)
        return COleVariant::Empty();
    return std::nullopt;
}

} // namespace

FixedBuffer FillFixedBuffer(std::span<const uint8_t> bytes) noexcept
{
    FixedBuffer buffer{};
    // Bytes beyond 16 are ignored and fewer leave the rest zero: the two bytes 0x01 0x02 read as a
    // Long give 0x0201 = 513.
    std::memcpy(buffer.data(), bytes.data(), std::min(bytes.size(), buffer.size()));
    return buffer;
}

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
