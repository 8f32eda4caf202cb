// Files a GUI test lays out on disk: written whole, filled to a size, given set times.
#pragma once

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

namespace guitest {

// Writes the bytes as the whole file; false when they could not all be written. The path is
// one that keeps the bytes of a name that is not UTF-8 (KestroUtils::NativePath).
bool WriteWholeFile(const QString &path, const std::vector<uint8_t> &bytes);

// A file of `size` bytes ('x'); false when it could not be written.
bool FillFile(const QString &path, qint64 size);

// Sets the last-access and last-change times of the file itself (a link is not followed), to
// the second.
bool SetFileTimes(const QString &path, const QDateTime &accessed, const QDateTime &modified);

// A local date and time, to the second.
QDateTime Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// A temporary folder that may hold names that are not UTF-8: QTemporaryDir removes its tree
// through Qt's lossy names and leaves such files behind, so this one removes it by its bytes.
class NativeTempDir : public QTemporaryDir {
public:
    using QTemporaryDir::QTemporaryDir;
    ~NativeTempDir();
    NativeTempDir(const NativeTempDir &) = delete;
    NativeTempDir &operator=(const NativeTempDir &) = delete;
};

// Makes, in folder, what a user may name where a table is expected: "folder" a folder,
// "fifo" a named pipe, "latin1 fifo" a named pipe whose name is not UTF-8 (p\xe9), "dangling
// link" a link to nothing, "missing" nothing at all. The name ends with extension (".dbf",
// ".mdb"); returns its path (bytes kept), or empty on failure.
QString MakeNonRegularFile(const NativeTempDir &folder, const QString &kind, const QByteArray &extension);

} // namespace guitest
