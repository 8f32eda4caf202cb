// Whether a file holds only zero bytes (a memo file that a crash left zeroed is worthless).
#pragma once

#include <string>

namespace dbf {

// 1 when the file opens (read, writing denied to others) and holds only zero bytes, an empty
// file included; 0 when it does not open or holds a nonzero byte.
int CheckAllZeroFile(const std::string &path);

} // namespace dbf
