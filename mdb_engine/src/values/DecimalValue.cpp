/*
 * Builds CDecimal values from a Decimal column's 17 bytes, padded with zeros when short, and from
 * signed 64-bit integers.
 */
#include "DecimalValue.h"

#include "LittleEndian.h"

#include <algorithm>
#include <array>

namespace mdb {

CDecimal DecimalFromBytes(std::span<const uint8_t> bytes, uint8_t scale)
{
    std::array<uint8_t, kDecimalSize> buffer{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), buffer.size()), buffer.begin());
    CDecimal value;
    value.negative = (buffer[0] & kDecimalNegativeFlag) != 0;
    value.scale = scale;
    for (std::size_t word = 0; word < value.magnitude.size(); ++word)
        value.magnitude[word] = engine::ReadU32Le(buffer.data() + 1 + 4 * word);
    return value;
}

CDecimal DecimalFromInt64(int64_t value)
{
    // The magnitude in unsigned arithmetic, so that INT64_MIN has one too.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    CDecimal decimal;
    decimal.negative = value < 0;
    // magnitude[3] is the least significant word: 2^32 + 5 gives word 2 = 1 and word 3 = 5.
    decimal.magnitude[2] = static_cast<uint32_t>(magnitude >> 32);
    decimal.magnitude[3] = static_cast<uint32_t>(magnitude);
    return decimal;
}

} // namespace mdb
