// The one random generator of the tests: fixed seeds give the same numbers on every platform
// and with every standard library (std::shuffle and the std distributions do not), so a
// damaged file or a noise page is the same in every run.
//
// A 32-bit xorshift (13, 17, 5), its state started from the seed by a multiplicative hash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace testsupport {

class TestRandom {
public:
    explicit TestRandom(uint32_t seed) : m_state(seed * 2654435761u + 1) {}

    uint32_t Next()
    {
        if (m_state == 0)
            m_state = 1; // the one state xorshift never leaves
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    uint64_t Next64() { return (uint64_t{Next()} << 32) | Next(); }
    uint8_t Byte() { return static_cast<uint8_t>(Next() >> 11); }
    // A number in [0, bound); 0 when bound is 0.
    std::size_t Below(std::size_t bound) { return bound == 0 ? 0 : static_cast<std::size_t>(Next64() % bound); }

    std::vector<uint8_t> Bytes(std::size_t count)
    {
        std::vector<uint8_t> bytes(count);
        for (uint8_t &b : bytes)
            b = Byte();
        return bytes;
    }

    // Fisher-Yates with this generator's numbers.
    template <class T>
    void Shuffle(std::vector<T> &items)
    {
        for (std::size_t i = items.size(); i > 1; --i)
            std::swap(items[i - 1], items[Below(i)]);
    }

private:
    uint32_t m_state;
};

} // namespace testsupport
