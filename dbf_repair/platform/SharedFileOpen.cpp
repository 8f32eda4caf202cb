#include "dbf_repair/platform/SharedFileOpen.h"

#include <fcntl.h>
#include <unistd.h>

namespace SharedFileOpen {
namespace {

// Takes the advisory whole-file lock that stands for the sharing mode. Returns false when
// another process holds a conflicting lock (the sharing violation) or the lock fails.
bool LockForSharing(int fd, uint16_t access, uint16_t sharing)
{
    struct flock lock {};
    if (sharing == kShareDenyWrite && access != kAccessWrite)
        lock.l_type = F_RDLCK;
    else if ((sharing == kShareCompat || sharing == kShareExclusive || sharing == kShareDenyRead) &&
             access != kAccessRead)
        lock.l_type = F_WRLCK;
    else
        return true;  // sharing everything, or the access allows no lock of that kind
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end, however the file grows
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

int LockedOrClosed(int fd, uint16_t access, uint16_t sharing)
{
    if (fd < 0)
        return -1;
    if (!LockForSharing(fd, access, sharing)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int OpenExisting(const QByteArray &nativeName, uint16_t access, uint16_t sharing)
{
    if (access > kAccessReadWrite || sharing > kShareDenyNone)
        return -1;
    const int flags =
        (access == kAccessRead ? O_RDONLY : access == kAccessWrite ? O_WRONLY : O_RDWR) | O_CLOEXEC;
    return LockedOrClosed(::open(nativeName.constData(), flags), access, sharing);
}

int CreateExclusive(const QByteArray &nativeName)
{
    return LockedOrClosed(::open(nativeName.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666),
                          kAccessReadWrite, kShareExclusive);
}

} // namespace SharedFileOpen
