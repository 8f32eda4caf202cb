// The numbered message texts of an engine library.
//
// Each library has its own table (MRV and HVN number their texts differently); a missing id
// reads as an empty text.
#pragma once

#include <cstdint>
#include <span>

namespace engine {

struct StringEntry {
    uint32_t id;
    const char *text;
};

class CStringTable {
public:
    constexpr explicit CStringTable(std::span<const StringEntry> entries) : m_entries(entries) {}

    const char *Load(uint32_t id) const
    {
        for (const StringEntry &entry : m_entries)
            if (entry.id == id)
                return entry.text;
        return "";
    }

private:
    std::span<const StringEntry> m_entries;
};

} // namespace engine
