// Reads and writes at explicit 64-bit positions of an open descriptor (pread, pwrite), which
// never move the descriptor's offset, and the free space of the file system a descriptor lies
// on: what the report store's one shared file needs of the system.
#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>

namespace PositionedFile {

// Writes all size bytes at position; short writes go on where they stopped. False with the
// reason when the system refuses or writes nothing more (a full disk, a file size limit).
bool WriteAll(int fd, qint64 position, const char *data, std::size_t size, QString &reason);

// Reads exactly size bytes at position. False with the reason for an error or a short file
// ("unexpected end of file").
bool ReadAll(int fd, qint64 position, char *data, std::size_t size, QString &reason);

// Half of what the file system of fd has free for this user; -1 (no bound) where the system
// does not say (pseudo file systems report no blocks).
qint64 HalfOfFreeSpace(int fd);

// Closes the descriptor when it is not negative.
void Close(int fd);

} // namespace PositionedFile
