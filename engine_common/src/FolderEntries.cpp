#include "FolderEntries.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <string_view>

namespace engine {
namespace {

// Reads the listing to its end and closes it, also when an allocation fails.
std::vector<std::string> ReadAndClose(DIR *listing)
{
    std::vector<std::string> names;
    if (!listing)
        return names;
    try {
        while (const dirent *entry = ::readdir(listing)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..")
                names.emplace_back(name);
        }
    } catch (...) {
        ::closedir(listing);
        throw;
    }
    ::closedir(listing);
    return names;
}

} // namespace

std::vector<std::string> FolderEntryNames(const std::string &path) { return ReadAndClose(::opendir(path.c_str())); }

std::vector<std::string> FolderEntryNames(int folder)
{
    // A listing takes its descriptor over and closes it: it gets a copy of its own.
    const int listing = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (listing < 0)
        return {};
    DIR *entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return {};
    }
    // A copy shares its position with the original: the listing starts at the folder's start.
    ::rewinddir(entries);
    return ReadAndClose(entries);
}

} // namespace engine
