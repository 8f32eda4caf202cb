// Little-endian numbers in bytes held in memory, the byte order of every on-disk number of the
// Jet pages and of the DBF tables and their DBT memo files. (FPT memo files store their
// numbers big-endian; the Be forms are for them.)
//
//   FUNCTION        BYTES READ
//   ReadU16Le       2: bytes[0] is the least significant
//   ReadU32Le       4
//   ReadU64Le       8
//   ReadU32Be       4: bytes[0] is the most significant
//
// The caller guarantees that the bytes are there: these are the readers of fields inside a
// record or page already read and bounds-checked as a whole.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

template <typename Unsigned, std::size_t Size = sizeof(Unsigned)>
constexpr Unsigned ReadLittleEndian(const uint8_t *bytes)
{
    Unsigned value = 0;
    for (std::size_t i = Size; i > 0; --i)
        value = static_cast<Unsigned>((value << 8) | bytes[i - 1]);
    return value;
}

constexpr uint16_t ReadU16Le(const uint8_t *bytes) { return ReadLittleEndian<uint16_t>(bytes); }
constexpr uint32_t ReadU32Le(const uint8_t *bytes) { return ReadLittleEndian<uint32_t>(bytes); }
constexpr uint64_t ReadU64Le(const uint8_t *bytes) { return ReadLittleEndian<uint64_t>(bytes); }

constexpr uint32_t ReadU32Be(const uint8_t *bytes)
{
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
}

constexpr uint16_t ReadU16Be(const uint8_t *bytes)
{
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

} // namespace engine
