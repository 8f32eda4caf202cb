#include "frontend_common/platform/OwnerOnlyFile.h"

#include "frontend_common/platform/WholeWrite.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnerOnlyFile {

namespace {

constexpr int kNameAttempts = 100;       // names already taken before the save gives up
constexpr int kRandomCharacters = 8;     // 36^8: a name taken by chance is rare

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A name for the temporary file: ".log-" and random letters and digits.
QByteArray TemporaryName()
{
    static constexpr char kCharacters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = QByteArrayLiteral(".log-");
    for (int i = 0; i < kRandomCharacters; ++i)
        name += kCharacters[QRandomGenerator::system()->bounded(static_cast<int>(sizeof kCharacters) - 1)];
    return name;
}

// A new file of the owner's alone in folder, under a name that nobody took; -1 with errno.
int CreateTemporary(int folder, QByteArray &name)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = TemporaryName();
        const int fd = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                S_IRUSR | S_IWUSR);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Writes bytes to fd with the owner's mode, syncs and closes it; 0 or the first errno.
int WriteAndClose(int fd, const QByteArray &bytes)
{
    // O_CREAT asks for 0600, which a umask can only narrow: the owner reads and writes it.
    int error = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 ? 0 : errno;
    if (error == 0)
        error = WholeWrite::WriteAll(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

} // namespace

QString Replace(const QByteArray &path, const QByteArray &bytes)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folderPath = slash < 0 ? QByteArrayLiteral(".") : slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
    const QByteArray name = path.mid(slash + 1);
    const int folder = ::open(folderPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return SystemError(errno);
    QByteArray temporary;
    const int fd = CreateTemporary(folder, temporary);
    int error = fd < 0 ? errno : WriteAndClose(fd, bytes);
    if (error == 0 && ::renameat(folder, temporary.constData(), folder, name.constData()) != 0)
        error = errno;
    if (error != 0 && fd >= 0)
        ::unlinkat(folder, temporary.constData(), 0);
    ::close(folder);
    return error == 0 ? QString() : SystemError(error);
}

} // namespace OwnerOnlyFile
