// The names in a folder, listed with the system's own calls.
//
// std::filesystem's listing (GCC 12) ends the program when an allocation fails inside it; an
// engine run must see that failure as an exception it can end the run with, so the engines and
// the sweep of dead runs' folders list folders here. The listing is closed on every path.
#pragma once

#include <string>
#include <vector>

namespace engine {

// The entries of the folder at path, "." and ".." left out, as the file system spells them;
// none when it cannot be listed.
std::vector<std::string> FolderEntryNames(const std::string &path);
// The same for an open folder descriptor, which stays open and keeps its position.
std::vector<std::string> FolderEntryNames(int folder);

} // namespace engine
