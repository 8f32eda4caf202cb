/*
 * Moves every requested byte with pwrite or pread in loops, so the caller keeps its own positions
 * and the descriptor's offset stays put. Each loop retries a call that a signal interrupted,
 * advances past partial transfers and turns a zero transfer into a failure with a reason. The file
 * also gives half the free space of a descriptor's file system and a close that skips negative
 * descriptors.
 */
#include "mdb_repair/platform/PositionedFile.h"

#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace PositionedFile {
namespace {

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

qint64 HalfOfFreeSpace(int fd)
{
    struct statvfs status {};
    // A file system that reports no blocks gives -1, meaning no bound.
    if (::fstatvfs(fd, &status) != 0 || status.f_blocks == 0)
        return -1;
    // Blocks free for unprivileged users times the fragment size: 1000 blocks of 4096 bytes give
    // 4096000 bytes, and 2048000 is returned.
    const auto freeBytes = static_cast<unsigned long long>(status.f_bavail) * status.f_frsize;
    return static_cast<qint64>(freeBytes / 2);
}

bool WriteAll(int fd, qint64 position, const char *data, std::size_t size, QString &reason)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size, static_cast<off_t>(position));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            reason = SystemError(errno);
            return false;
        }
        // A zero result with bytes left would loop forever, so it is reported as a full disk.
        if (written == 0) {
            reason = SystemError(ENOSPC);
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
        position += written;
    }
    return true;
}

bool ReadAll(int fd, qint64 position, char *data, std::size_t size, QString &reason)
{
    while (size > 0) {
        const ssize_t got = ::pread(fd, data, size, static_cast<off_t>(position));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            reason = SystemError(errno);
            return false;
        }
        // Zero bytes means the position reached the end of the file before size bytes were read.
        if (got == 0) {
            reason = QStringLiteral("unexpected end of file");
            return false;
        }
        data += got;
        size -= static_cast<std::size_t>(got);
        position += got;
    }
    return true;
}

void Close(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

} // namespace PositionedFile
