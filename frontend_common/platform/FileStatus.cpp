#include "FileStatus.h"

#include <sys/stat.h>

namespace FileStatus {

std::optional<FileIdentity> IdentityOf(const QByteArray &nativeName)
{
    struct stat info {};
    if (nativeName.isEmpty() || ::stat(nativeName.constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino)};
}

std::optional<qint64> RegularFileSize(const QByteArray &nativeName)
{
    struct stat info {};
    if (nativeName.isEmpty() || ::stat(nativeName.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<qint64>(info.st_size);
}

bool NameExists(const QByteArray &nativeName)
{
    struct stat info {};
    return !nativeName.isEmpty() && ::lstat(nativeName.constData(), &info) == 0;
}

} // namespace FileStatus
