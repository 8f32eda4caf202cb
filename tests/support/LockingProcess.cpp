/*
 * Forks a child that opens the file, takes an OFD write lock over the whole file (zero length
 * means to the end), and reports 'L' or 'F' through one pipe. The child then blocks reading a
 * second pipe until the destructor closes the parent's end, exits to drop the lock, and is reaped
 * by waitpid.
 */
#include "LockingProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

LockingProcess::LockingProcess(const std::string &path)
{
    int ready[2];
    int release[2];
    // If either pipe fails, no child is forked and Locked() stays false.
    if (::pipe(ready) != 0 || ::pipe(release) != 0)
        return;
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        const int fd = ::open(path.c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        char byte = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 'L' : 'F';
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1); // returns when the parent closes its end
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char byte = 0;
    // If the child exits without writing a byte, read returns 0 and the lock counts as not taken.
    m_locked = ::read(ready[0], &byte, 1) == 1 && byte == 'L';
    ::close(ready[0]);
    m_release = release[1];
}

LockingProcess::~LockingProcess()
{
    if (m_release >= 0)
        ::close(m_release);
    if (m_pid > 0)
        ::waitpid(m_pid, nullptr, 0);
}

} // namespace testsupport
