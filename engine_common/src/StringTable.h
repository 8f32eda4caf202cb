// The numbered message texts of an engine library.
//
// Each library has its own table (MRV and HVN number their texts differently); a missing id
// reads as an empty text. "%lu" and "%s" are filled printf-style by Format; "%1" takes an
// exception's error text (FormatErrorMessage, EngineHelpers.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>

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

    // The message printf-formatted with one number (its "%lu").
    std::string Format(uint32_t id, unsigned long number) const;
    // The message printf-formatted with one text (its "%s").
    std::string Format(uint32_t id, const std::string &text) const;

private:
    std::span<const StringEntry> m_entries;
};

} // namespace engine
