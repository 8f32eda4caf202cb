#include "frontend_common/platform/OwnerOnlyFile.h"

#include "frontend_common/platform/WholeWrite.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnerOnlyFile {

namespace {

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The temporary name beside the target: its folder, then ".<name>.XXXXXX".
QByteArray TemporaryTemplate(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return path.left(slash + 1) + '.' + path.mid(slash + 1) + ".XXXXXX";
}

} // namespace

QString Replace(const QByteArray &path, const QByteArray &bytes)
{
    QByteArray temporary = TemporaryTemplate(path);
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return SystemError(errno);
    // mkostemp asks for 0600, which a umask can only narrow: the owner reads and writes it.
    int error = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 ? 0 : errno;
    if (error == 0)
        error = WholeWrite::WriteAll(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), path.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        return SystemError(error);
    }
    return {};
}

} // namespace OwnerOnlyFile
