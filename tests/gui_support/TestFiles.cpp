#include "TestFiles.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

namespace guitest {

bool WriteWholeFile(const QString &path, const std::vector<uint8_t> &bytes)
{
    QFile file(path);
    const auto size = static_cast<qint64>(bytes.size());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(reinterpret_cast<const char *>(bytes.data()), size) == size;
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
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

QDateTime Local(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

} // namespace guitest
