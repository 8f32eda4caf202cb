/*
 * Builds the RC4 state in the constructor by shuffling the identity permutation with the key, then
 * produces one stream byte per Next call. The two indexes and the permutation persist between
 * calls, so successive Apply calls on consecutive buffers continue one stream, and decoding needs
 * a fresh object made from the same key.
 */
#include "Rc4KeyStream.h"

#include <cassert>
#include <numeric>
#include <utility>

namespace mdb {

CRc4KeyStream::CRc4KeyStream(std::span<const uint8_t> key)
{
    assert(!key.empty() && key.size() <= m_state.size());
    std::iota(m_state.begin(), m_state.end(), uint8_t{0});
    uint8_t j = 0;
    for (std::size_t i = 0; i < m_state.size(); ++i) {
        // The index wraps at 256 through the uint8_t cast, and the key repeats cyclically: a
        // 5-byte key supplies key[0] again at i = 5.
        j = static_cast<uint8_t>(j + m_state[i] + key[i % key.size()]);
        std::swap(m_state[i], m_state[j]);
    }
}

uint8_t CRc4KeyStream::Next()
{
    m_i = static_cast<uint8_t>(m_i + 1);
    m_j = static_cast<uint8_t>(m_j + m_state[m_i]);
    std::swap(m_state[m_i], m_state[m_j]);
    // The sum of the two swapped entries also wraps to a byte, so it always indexes inside the
    // 256-entry state.
    return m_state[static_cast<uint8_t>(m_state[m_i] + m_state[m_j])];
}

void CRc4KeyStream::Apply(std::span<uint8_t> bytes)
{
    for (uint8_t &byte : bytes)
        byte ^= Next();
}

} // namespace mdb
