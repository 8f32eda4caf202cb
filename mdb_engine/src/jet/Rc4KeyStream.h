// CRc4KeyStream: the key stream of the RC4 cipher, a byte at a time.
//
// A Jet file masks part of its database header with it (DatabaseHeader.h): each byte of the
// masked part is combined by exclusive or with the next byte of the stream, so applying the
// same stream again gives the bytes back. The state is a permutation of the 256 byte values,
// shuffled by the key, and two indexes into it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace mdb {

class CRc4KeyStream {
public:
    // key: 1 to 256 bytes.
    explicit CRc4KeyStream(std::span<const uint8_t> key);

    uint8_t Next();
    // Combines every byte with the next byte of the stream.
    void Apply(std::span<uint8_t> bytes);

private:
    std::array<uint8_t, 256> m_state{};
    uint8_t m_i = 0;
    uint8_t m_j = 0;
};

} // namespace mdb
