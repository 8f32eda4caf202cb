// The flags of an option word as the fields of an engine's option record.
//
// A flag field knows its bit and holds the word ANDed with it, so a set flag is any nonzero
// value (the value tests and callers compare with). A record takes every flag from the word in
// one call: TakeFlags(word, m_first, m_second, ...).
#pragma once

#include <cstdint>

namespace engine {

template <uint32_t Bit>
class COptionFlag {
public:
    static constexpr uint32_t kBit = Bit;

    // Set and read like the number it holds (implicit on purpose).
    constexpr COptionFlag(uint32_t value) : m_value(value) {}
    constexpr operator uint32_t() const { return m_value; }

    void Take(uint32_t optionWord) { m_value = optionWord & Bit; }

private:
    uint32_t m_value;
};

template <class... Flags>
void TakeFlags(uint32_t optionWord, Flags &...flags)
{
    (flags.Take(optionWord), ...);
}

} // namespace engine
