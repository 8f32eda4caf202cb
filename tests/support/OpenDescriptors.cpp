/*
 * Counts and inspects this process's descriptors by listing /proc/self/fd, whose entries are links
 * to what each descriptor holds open; both functions stop quietly at the first listing error.
 */
#include "OpenDescriptors.h"

#include <filesystem>

namespace testsupport {

std::size_t OpenDescriptorCount()
{
    std::size_t count = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec))
        ++count;
    return count;
}

bool IsOpenInThisProcess(const std::string &path)
{
    std::error_code ec;
    // Made canonical so that it can equal a link target, which names the file by its full path; a
    // path that cannot be resolved is never reported open.
    const auto wanted = std::filesystem::canonical(path, ec);
    if (ec)
        return false;
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkError;
        const auto target = std::filesystem::read_symlink(it->path(), linkError);
        if (!linkError && target == wanted)
            return true;
    }
    return false;
}

} // namespace testsupport
