// Names made of a prefix and a decimal number ("F0", "c12", "Recovered_Table3").
//
// The number is appended to the prefix. GCC 12 at -O3 reports a false -Wrestrict overlap for
// the shorter spelling, a one-character literal added to a temporary string ("F" + to_string).
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

inline std::string Numbered(std::string_view prefix, unsigned long long number)
{
    std::string name(prefix);
    name += std::to_string(number);
    return name;
}

} // namespace testsupport
