/*
 * Copies a binary column's bytes into a byte-array variant, giving an empty array when the copy
 * cannot be allocated.
 */
#include "BinaryValue.h"

#include <new>

namespace mdb {

COleVariant DecodeBinaryValue(std::span<const uint8_t> bytes, uint32_t length) noexcept
{
    // Length 0 means no cut: 300 bytes at length 0 keep all 300, and at length 255 keep 255.
    const std::size_t kept = (length != 0 && length < bytes.size()) ? length : bytes.size();
    try {
        return COleVariant::FromBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() +
                                                           static_cast<std::ptrdiff_t>(kept)));
    } catch (const std::bad_alloc &) {
        return COleVariant::FromBytes({});
    }
}

} // namespace mdb
