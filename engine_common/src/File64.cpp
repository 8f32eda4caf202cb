/*
 * Implements CFile64 on a POSIX descriptor. Open checks the file's type and takes the whole-file
 * sharing lock; the other members act straight on the descriptor and throw CFileException carrying
 * the errno of the call that failed. Reads pass through SystemRead, so the read fault seam can
 * fail a read at a chosen position. The descriptor's offset is the file position, and
 * m_bCloseOnDelete decides whether the destructor closes the descriptor.
 */
#include "File64.h"

#include "ReadFaultSeam.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {
namespace {

[[noreturn]] void ThrowLastError(const std::string &fileName = {})
{
    throw CFileException::FromErrno(errno, fileName);
}

int OpenFlagsToPosix(uint32_t flags)
{
    int posix = 0;
    // Access value 3 is no defined mode and opens read-only; modeNoTruncate only matters with
    // modeCreate, where it keeps an existing file's bytes.
    switch (flags & 3u) {
    case CFile64::modeWrite: posix = O_WRONLY; break;
    case CFile64::modeReadWrite: posix = O_RDWR; break;
    default: posix = O_RDONLY; break;
    }
    if (flags & CFile64::modeNoInherit)
        posix |= O_CLOEXEC;
    if (flags & CFile64::modeCreate)
        posix |= (flags & CFile64::modeNoTruncate) ? O_CREAT : (O_CREAT | O_TRUNC);
    return posix;
}

// The OFD lock type a sharing mode asks for, or F_UNLCK for none.
short LockTypeForSharing(uint32_t flags)
{
    // Example: 0x8020 asks for a shared lock; 0x12 (read+write, exclusive) a write lock; 0x10 on a
    // read-only open a shared lock, since an exclusive OFD lock needs a descriptor opened for
    // writing.
    const uint32_t sharing = flags & 0x70u;
    if (sharing == CFile64::shareDenyNone)
        return F_UNLCK;
    const bool writable = (flags & 3u) == CFile64::modeWrite || (flags & 3u) == CFile64::modeReadWrite;
    if (sharing == CFile64::shareDenyWrite || !writable)
        return F_RDLCK;
    return F_WRLCK;
}

bool SetOfdLock(int fd, short type, uint64_t start, uint64_t length, bool wait = false)
{
    // A length of 0 reaches to the end of the file however far it grows, so (0, 0) covers the
    // whole file. Without wait, a conflicting lock fails at once with EAGAIN or EACCES.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(start);
    lock.l_len = static_cast<off_t>(length);
    return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0;
}

// What a file of this class may be opened on: a regular file, or a block device (a disk image
// a user points at on purpose). Pipes, character devices and sockets have no length and no
// positions: a scan would wait on them or read them without end.
bool IsReadableFileType(mode_t mode)
{
    return S_ISREG(mode) || S_ISBLK(mode);
}

std::string ExpandFullPath(const std::string &path)
{
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec)
        return path;
    return full.lexically_normal().string();
}

} // namespace

CFile64::~CFile64()
{
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        ::close(m_hFile);
    m_hFile = hFileNull;
    m_bCloseOnDelete = false;
    m_strFileName.clear();
}

ssize_t CFile64::SystemRead(int fd, void *buffer, std::size_t count)
{
    // The position is asked for only when the seam is armed. An injected error fails the read
    // before any byte is read, with errno set as a real failure sets it; EINTR is retried so a
    // signal does not end a read.
    if (ReadFaultSeam::Armed()) {
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        const int injected = ReadFaultSeam::ErrorForRead(fd, at < 0 ? 0 : static_cast<uint64_t>(at), count);
        if (injected != 0) {
            errno = injected;
            return -1;
        }
    }
    ssize_t got;
    do {
        got = ::read(fd, buffer, count);
    } while (got < 0 && errno == EINTR);
    return got;
}

bool CFile64::Open(const std::string &path, uint32_t flags, CFileException *error)
{
    m_bCloseOnDelete = false;
    m_hFile = hFileNull;
    m_strFileName.clear();
    m_strFileName = ExpandFullPath(path);

    // Without O_NONBLOCK the open of a named pipe waits for a writer, for good; a pipe, a
    // terminal or a socket is refused once it is open, so nothing may wait on the way there.
    const int fd = ::open(path.c_str(), OpenFlagsToPosix(flags) | O_NONBLOCK, 0666);
    int failure = fd < 0 ? errno : 0;
    bool sharingViolation = false;
    // ENXIO: a socket, a device without its driver, or a pipe opened for writing without a reader.
    bool notAFile = failure == ENXIO;
    // The checks run in order: fstat, directory, file type, then clearing O_NONBLOCK so later
    // reads block as usual, then the sharing lock. The first failure stops the chain and the
    // descriptor is closed, so a failed Open holds none.
    if (fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            failure = errno;
        } else if (S_ISDIR(st.st_mode)) {
            failure = EISDIR;
        } else if (!IsReadableFileType(st.st_mode)) {
            failure = ENODEV;
            notAFile = true;
        } else if (const int status = ::fcntl(fd, F_GETFL); status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
            failure = errno;
        } else {
            const short lockType = LockTypeForSharing(flags);
            if (lockType != F_UNLCK && !SetOfdLock(fd, lockType, 0, 0)) {
                failure = errno;
                sharingViolation = failure == EAGAIN || failure == EACCES;
            }
        }
        if (failure != 0)
            ::close(fd);
    }
    if (failure != 0) {
        // EISDIR, which CauseFromErrno leaves generic, is reported as accessDenied; a lock refused
        // with EAGAIN or EACCES becomes sharingViolation, and other lock failures keep their
        // errno's cause. The exception names the path as passed, not the full name.
        if (error) {
            // A file of the wrong type is no failure of the system: it has no OS error.
            *error = notAFile ? CFileException(CFileException::accessDenied, 0, path)
                              : CFileException::FromErrno(failure, path);
            if (sharingViolation)
                error->m_cause = CFileException::sharingViolation;
            else if (failure == EISDIR)
                error->m_cause = CFileException::accessDenied;
        }
        return false;
    }
    m_hFile = fd;
    m_bCloseOnDelete = true;
    return true;
}

uint32_t CFile64::Read(void *buffer, uint32_t count)
{
    if (count == 0)
        return 0;
    const ssize_t got = SystemRead(m_hFile, buffer, count);
    // A count below the one asked is the end of the file or a partial read; 0 means nothing is
    // left from the position.
    if (got < 0)
        ThrowLastError();
    return static_cast<uint32_t>(got);
}

void CFile64::Write(const void *buffer, uint32_t count)
{
    if (count == 0)
        return;
    const char *bytes = static_cast<const char *>(buffer);
    uint32_t written = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; a write
    // that takes nothing ends it and is reported as a full disk with no OS error (-1).
    while (written < count) {
        const ssize_t n = ::write(m_hFile, bytes + written, count - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowLastError(m_strFileName);
        }
        if (n == 0)
            break;
        written += static_cast<uint32_t>(n);
    }
    if (written < count)
        throw CFileException(CFileException::diskFull, -1, m_strFileName);
}

uint64_t CFile64::Seek(int64_t offset, int origin)
{
    const int whence = origin == current ? SEEK_CUR : origin == end ? SEEK_END : SEEK_SET;
    const off_t at = ::lseek(m_hFile, static_cast<off_t>(offset), whence);
    if (at < 0)
        ThrowLastError();
    return static_cast<uint64_t>(at);
}

uint64_t CFile64::GetPosition() const
{
    const off_t at = ::lseek(m_hFile, 0, SEEK_CUR);
    if (at < 0)
        ThrowLastError();
    return static_cast<uint64_t>(at);
}

uint64_t CFile64::GetLength() const
{
    struct stat st {};
    if (::fstat(m_hFile, &st) != 0)
        ThrowLastError();
    return static_cast<uint64_t>(st.st_size);
}

void CFile64::SetLength(uint64_t length)
{
    Seek(static_cast<int64_t>(length), begin);
    if (::ftruncate(m_hFile, static_cast<off_t>(length)) != 0)
        ThrowLastError();
}

void CFile64::LockRange(uint64_t position, uint64_t count)
{
    if (!SetOfdLock(m_hFile, F_WRLCK, position, count))
        ThrowLastError();
}

void CFile64::UnlockRange(uint64_t position, uint64_t count)
{
    if (!SetOfdLock(m_hFile, F_UNLCK, position, count))
        ThrowLastError();
}

void CFile64::Flush()
{
    // fsync fails with EINVAL on descriptors that cannot be synced, and that is not treated as a
    // failure; a closed file flushes nothing.
    if (m_hFile != hFileNull && ::fsync(m_hFile) != 0 && errno != EINVAL)
        ThrowLastError();
}

void CFile64::Close()
{
    int failure = 0;
    if (m_hFile != hFileNull && ::close(m_hFile) != 0)
        failure = errno;
    // The object is reset before anything is thrown, so it is closed even when close reports a
    // failure; EINTR is not reported.
    m_hFile = hFileNull;
    m_bCloseOnDelete = false;
    m_strFileName.clear();
    if (failure != 0 && failure != EINTR)
        throw CFileException::FromErrno(failure);
}

void CFile64::Abort()
{
    if (m_hFile != hFileNull) {
        ::close(m_hFile);
        m_hFile = hFileNull;
    }
    m_strFileName.clear();
}

std::unique_ptr<CFile64> CFile64::Duplicate() const
{
    auto copy = std::make_unique<CFile64>();
    // The copy is the lowest free descriptor, marked close-on-exec, and shares the open file
    // description, so its offset and OFD locks are this object's too.
    const int fd = ::fcntl(m_hFile, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        ThrowLastError();
    copy->m_hFile = fd;
    copy->m_bCloseOnDelete = m_bCloseOnDelete;
    return copy;
}

bool CFile64::NextDataRegion(uint64_t from, uint64_t length, uint64_t &dataStart, uint64_t &dataEnd) const
{
    if (from >= length || from > static_cast<uint64_t>(INT64_MAX))
        return false;
    // Example: data in [0, 4096), a hole to the end at 8192, length 8192. From 0, SEEK_DATA gives
    // 0 and SEEK_HOLE 4096, so the region is [0, 4096). From 4096, SEEK_DATA fails with ENXIO and
    // the result is false.
    const off_t kept = ::lseek(m_hFile, 0, SEEK_CUR);
    const off_t data = ::lseek(m_hFile, static_cast<off_t>(from), SEEK_DATA);
    const int dataError = data < 0 ? errno : 0;
    const off_t hole = data < 0 ? -1 : ::lseek(m_hFile, data, SEEK_HOLE);
    if (kept >= 0)
        ::lseek(m_hFile, kept, SEEK_SET);
    if (data < 0) {
        // ENXIO: only a hole lies from there to the end of the file. Any other failure is a
        // file system or a device that does not know its holes.
        if (dataError == ENXIO)
            return false;
        dataStart = from;
        dataEnd = length;
        return true;
    }
    dataStart = static_cast<uint64_t>(data);
    if (dataStart >= length)
        return false;
    dataEnd = hole < 0 ? length : std::min(static_cast<uint64_t>(hole), length);
    return true;
}

bool CFile64::GetStatus(CFileStatus &status) const
{
    status = CFileStatus{};
    // The name, cut to 259 characters, is set before anything can fail, so GetFilePath returns it
    // even for a closed file or a failed statx.
    status.m_szFullName = m_strFileName.substr(0, 259);
    if (m_hFile == hFileNull)
        return true;

    struct statx sx {};
    if (::statx(m_hFile, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    status.m_mtime = static_cast<std::time_t>(sx.stx_mtime.tv_sec);
    status.m_atime = static_cast<std::time_t>(sx.stx_atime.tv_sec);
    // Birth time is used where the file system reports it, else the change time; any time of 0
    // becomes the modification time.
    status.m_ctime = (sx.stx_mask & STATX_BTIME) ? static_cast<std::time_t>(sx.stx_btime.tv_sec)
                                                  : static_cast<std::time_t>(sx.stx_ctime.tv_sec);
    status.m_size = sx.stx_size;
    if (status.m_ctime == 0)
        status.m_ctime = status.m_mtime;
    if (status.m_atime == 0)
        status.m_atime = status.m_mtime;
    if (!m_strFileName.empty()) {
        if (::access(m_strFileName.c_str(), W_OK) != 0)
            status.m_attribute |= 0x01;
        if (std::filesystem::path(m_strFileName).filename().string().starts_with('.'))
            status.m_attribute |= 0x02;
        if (S_ISDIR(sx.stx_mode))
            status.m_attribute |= 0x10;
    }
    return true;
}

std::string CFile64::GetFilePath() const
{
    CFileStatus status;
    GetStatus(status);
    return status.m_szFullName;
}

std::string CFile64::GetFileName() const
{
    return std::filesystem::path(GetFilePath()).filename().string();
}

std::string CFile64::GetFileTitle() const
{
    return std::filesystem::path(GetFilePath()).stem().string();
}

} // namespace engine
