// A read cursor over bytes held in memory, with the Seek/Read manner of the file classes:
// reads past the end deliver fewer bytes (or none) and never fail. The assembled table
// definition is parsed through it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace mdb {

class CByteReader {
public:
    explicit CByteReader(const std::vector<uint8_t> &bytes) : m_bytes(bytes) {}

    uint64_t GetPosition() const { return m_position; }
    uint64_t GetLength() const { return m_bytes.size(); }
    void Seek(uint64_t position) { m_position = position; }

    // Copies up to count bytes from the position and advances past them.
    uint32_t Read(void *destination, uint32_t count)
    {
        if (m_position >= m_bytes.size())
            return 0;
        const auto available = static_cast<uint32_t>(std::min<uint64_t>(count, m_bytes.size() - m_position));
        std::memcpy(destination, m_bytes.data() + m_position, available);
        m_position += available;
        return available;
    }

private:
    const std::vector<uint8_t> &m_bytes;
    uint64_t m_position = 0;
};

} // namespace mdb
