// The descriptors this process holds open, for the checks that a run leaves none behind.
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

// Number of descriptors open in this process (/proc/self/fd; the listing's own descriptor is
// in every count alike).
std::size_t OpenDescriptorCount();
// True when one of this process's descriptors is open on the file.
bool IsOpenInThisProcess(const std::string &path);

} // namespace testsupport
