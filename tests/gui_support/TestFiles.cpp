/*
 * Creates test files on disk. WriteWholeFile, MakeNonRegularFile and the removal in NativeTempDir
 * work on the bytes from KestroUtils::NativePath through POSIX and std::filesystem calls, while
 * FillFile and SetFileTimes go through QFile's encoded names.
 */
#include "TestFiles.h"

#include "frontend_common/NativePath.h"

#include <QByteArray>
#include <QFile>

#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace guitest {

bool WriteWholeFile(const QString &path, const std::vector<uint8_t> &bytes)
{
    const int fd = ::open(KestroUtils::NativePath(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        // A failed or empty write stops the loop; the size check below then makes the result
        // false.
        if (count <= 0)
            break;
        written += static_cast<std::size_t>(count);
    }
    // A failed close also counts as failure, even when every byte was written.
    return ::close(fd) == 0 && written == bytes.size();
}

bool FillFile(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(static_cast<qsizetype>(size), 'x')) == size;
}

bool SetFileTimes(const QString &path, const QDateTime &accessed, const QDateTime &modified)
{
    const struct timespec times[2] = {{static_cast<time_t>(accessed.toSecsSinceEpoch()), 0},
                                      {static_cast<time_t>(modified.toSecsSinceEpoch()), 0}};
    // Whole seconds only, nanoseconds zero; AT_SYMLINK_NOFOLLOW sets a link's own times rather
    // than its target's.
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

QDateTime Local(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

NativeTempDir::~NativeTempDir()
{
    if (!isValid())
        return;
    std::error_code error;
    // The error_code overload keeps the destructor from throwing; a failed removal is ignored.
    std::filesystem::remove_all(std::filesystem::path(KestroUtils::NativePath(path()).toStdString()), error);
}

QString MakeNonRegularFile(const NativeTempDir &folder, const QString &kind, const QByteArray &extension)
{
    // Only "latin1 fifo" gets its own name; every other kind is named x.
    const QByteArray name = kind == QLatin1String("latin1 fifo") ? QByteArray("/p\xe9") : QByteArray("/x");
    const QByteArray native = KestroUtils::NativePath(folder.path()) + name + extension;
    int made = 0;
    if (kind == QLatin1String("folder"))
        made = ::mkdir(native.constData(), 0700);
    else if (kind == QLatin1String("dangling link"))
        made = ::symlink("nowhere.dbf", native.constData());
    else if (kind != QLatin1String("missing"))
        made = ::mkfifo(native.constData(), 0600);
    return made == 0 ? KestroUtils::PathFromNative(native) : QString();
}

} // namespace guitest
