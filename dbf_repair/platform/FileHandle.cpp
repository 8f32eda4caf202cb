/*
 * Thin wrappers over read, write, lseek, ftruncate and close that return the system's result
 * unchanged.
 */
#include "dbf_repair/platform/FileHandle.h"

#include <unistd.h>

#include <cerrno>

namespace FileHandle {

int64_t ReadSome(int descriptor, void *buffer, std::size_t count)
{
    ssize_t got;
    // The call is retried only when a signal interrupted it; any other failure returns -1 and
    // leaves errno as the system set it.
    do
        got = ::read(descriptor, buffer, count);
    while (got < 0 && errno == EINTR);
    return got;
}

int64_t WriteSome(int descriptor, const void *buffer, std::size_t count)
{
    ssize_t put;
    do
        put = ::write(descriptor, buffer, count);
    while (put < 0 && errno == EINTR);
    return put;
}

int64_t Seek(int descriptor, int64_t offset, int origin)
{
    static_assert(SEEK_SET == 0 && SEEK_CUR == 1 && SEEK_END == 2, "the origins are passed on as they are");
    return ::lseek(descriptor, static_cast<off_t>(offset), origin);
}

bool Truncate(int descriptor, int64_t size) { return ::ftruncate(descriptor, static_cast<off_t>(size)) == 0; }

void Close(int descriptor) { ::close(descriptor); }

} // namespace FileHandle
