/*
 * Walks the buffer with a pointer and a remaining count, advancing both by each partial write,
 * retrying a write interrupted by a signal, so only a real failure ends the loop early.
 */
#include "frontend_common/platform/WholeWrite.h"

#include <cerrno>

#include <unistd.h>

namespace WholeWrite {

int WriteAll(int fd, const QByteArray &bytes)
{
    const char *at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return ENOSPC;
        at += written;
        left -= written;
    }
    return 0;
}

} // namespace WholeWrite
