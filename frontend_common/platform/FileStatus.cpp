/*
 * Answers FileStatus questions with stat, fstat or lstat: every name query but NameExists goes
 * through StatusOf, which follows links and turns an empty name or a failed stat into nullopt, and
 * KindOfMode sorts a mode into the kinds other than Missing.
 */
#include "frontend_common/platform/FileStatus.h"

#include <sys/stat.h>

namespace FileStatus {
namespace {

// What stat says of the name (links followed); nullopt for an empty name or one that nothing
// answers to.
std::optional<struct stat> StatusOf(const QByteArray &nativeName)
{
    struct stat info {};
    // An empty name is refused before stat runs, so it reads as nothing answering to it.
    if (nativeName.isEmpty() || ::stat(nativeName.constData(), &info) != 0)
        return std::nullopt;
    return info;
}

FileKind KindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::RegularFile;
    // Folders, FIFOs, character devices and sockets all fall through to Other.
    return S_ISBLK(mode) ? FileKind::BlockDevice : FileKind::Other;
}

} // namespace

std::optional<FileIdentity> IdentityOf(const QByteArray &nativeName)
{
    const std::optional<struct stat> info = StatusOf(nativeName);
    if (!info)
        return std::nullopt;
    return FileIdentity{static_cast<quint64>(info->st_dev), static_cast<quint64>(info->st_ino)};
}

std::optional<qint64> RegularFileSize(const QByteArray &nativeName)
{
    const std::optional<struct stat> info = StatusOf(nativeName);
    if (!info || !S_ISREG(info->st_mode))
        return std::nullopt;
    return static_cast<qint64>(info->st_size);
}

FileKind KindOf(const QByteArray &nativeName)
{
    const std::optional<struct stat> info = StatusOf(nativeName);
    return info ? KindOfMode(info->st_mode) : FileKind::Missing;
}

FileKind KindOfOpen(int descriptor)
{
    struct stat info {};
    // A failed fstat, as on a descriptor that is not open, reads as Missing.
    return ::fstat(descriptor, &info) == 0 ? KindOfMode(info.st_mode) : FileKind::Missing;
}

bool NameExists(const QByteArray &nativeName)
{
    struct stat info {};
    // lstat does not follow the link, so a dangling link still counts as existing.
    return !nativeName.isEmpty() && ::lstat(nativeName.constData(), &info) == 0;
}

} // namespace FileStatus
