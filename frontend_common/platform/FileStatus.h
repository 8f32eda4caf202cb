// What the file system says of a name without opening it (stat and lstat), so a FIFO or a
// device is never opened just to be looked at, and of a file already open (fstat). The names
// are the bytes the kernel takes (NativePath.h makes them from a path).
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace FileStatus {

// The device and inode of a file: two names of one file have the same.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity &) const = default;
};

// The identity of what the name stands for, symbolic links followed; nullopt when nothing
// answers to it.
std::optional<FileIdentity> IdentityOf(const QByteArray &nativeName);

// The size of the regular file the name stands for (links followed); nullopt for a name that
// does not exist or stands for a folder, FIFO, device or socket.
std::optional<qint64> RegularFileSize(const QByteArray &nativeName);

// What a name or an open descriptor stands for. Missing: nothing answers to the name, or the
// descriptor is not open.
enum class FileKind { Missing, RegularFile, BlockDevice, Other };

// The kind of what the name stands for, symbolic links followed (a dangling link is Missing);
// Other is a folder, a FIFO, a character device or a socket.
FileKind KindOf(const QByteArray &nativeName);

// The kind of the file open on the descriptor.
FileKind KindOfOpen(int descriptor);

// Whether the name itself exists, a dangling symbolic link included (links not followed).
bool NameExists(const QByteArray &nativeName);

} // namespace FileStatus
