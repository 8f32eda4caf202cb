/*
 * Reads the running Linux system for a log's system block: the kernel version from uname, memory
 * and swap counts, the process's address space, a mount's free space, the environment and the
 * folder of the loaded C library. Parsing is kept apart from reading: ParseKernelRelease and
 * ParseMemInfo take plain text, and the Query routines fetch the system's text and pass it to
 * them. For memory, each /proc/meminfo field that is missing falls back on its own to the matching
 * sysinfo count. No state is shared between calls, so they can run in any order.
 */
#include "frontend_common/platform/SystemQueries.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <link.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cerrno>
#include <limits>

extern char **environ;

namespace SystemQueries {

namespace {

// procfs files report a size of 0, so they are read to their end rather than by size.
std::optional<QString> ReadProcText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromLocal8Bit(file.readAll());
}

// a * b, or nullopt when it does not fit in 64 bits.
std::optional<uint64_t> Multiply(uint64_t a, uint64_t b)
{
    uint64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return std::nullopt;
    return product;
}

int64_t ToSigned(uint64_t value)
{
    // Clamps to INT64_MAX, so a huge unsigned size can never turn negative and look like
    // DiskSpace's -1 failure value.
    constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    return static_cast<int64_t>(value > kMax ? kMax : value);
}

// Offered to dl_iterate_phdr: keeps the path of the C library among the loaded objects.
int FindCLibrary(dl_phdr_info *info, size_t, void *data)
{
    // The main program's entry has an empty name, so it is skipped.
    if (!info->dlpi_name || !*info->dlpi_name)
        return 0;
    const QString path = QString::fromLocal8Bit(info->dlpi_name);
    // Matches by prefix, so "libc.so.6" is found.
    if (!QFileInfo(path).fileName().startsWith(QStringLiteral("libc.so")))
        return 0;
    *static_cast<QString *>(data) = path;
    // Returning 1 stops the walk, and dl_iterate_phdr then returns 1, which
    // QuerySystemLibraryFolder reads as found.
    return 1;
}

} // namespace

void ParseKernelRelease(const QString &release, OsVersion &version)
{
    // "6.1.0-18-amd64", "5.15.153.1-microsoft-standard-WSL2", "6.8": the first three numbers.
    int *parts[] = {&version.major, &version.minor, &version.patch};
    // All three parts are cleared first, so an early return leaves the parts not yet reached at 0.
    for (int *part : parts)
        *part = 0;
    qsizetype at = 0;
    for (int *part : parts) {
        const qsizetype start = at;
        while (at < release.size() && release[at].isDigit())
            ++at;
        // Nine digits at most keeps toInt inside int range. "6.8" gives 6 and 8, then stops at the
        // end of the text, leaving patch 0.
        if (at == start || at - start > 9)
            return; // no number, or one too long for a version part: this part and the rest are 0
        *part = release.mid(start, at - start).toInt();
        if (at >= release.size() || release[at] != QLatin1Char('.'))
            return;
        ++at;
    }
}

std::optional<OsVersion> QueryOsVersion()
{
    utsname names{};
    if (::uname(&names) != 0)
        return std::nullopt;
    OsVersion version;
    version.systemName = QString::fromLocal8Bit(names.sysname);
    ParseKernelRelease(QString::fromLocal8Bit(names.release), version);
    return version;
}

MemInfo ParseMemInfo(const QString &text)
{
    MemInfo info;
    // Each name points at its MemInfo field. If a name appears twice, the later line overwrites
    // the earlier one.
    const QHash<QString, std::optional<uint64_t> *> fields{
        {QStringLiteral("MemTotal"), &info.memTotal},   {QStringLiteral("MemFree"), &info.memFree},
        {QStringLiteral("MemAvailable"), &info.memAvailable},
        {QStringLiteral("SwapTotal"), &info.swapTotal}, {QStringLiteral("SwapFree"), &info.swapFree},
    };
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // "MemTotal:       24682084 kB"; a count without a unit is a plain number.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        const auto field = fields.constFind(line.left(colon).trimmed());
        if (field == fields.constEnd())
            continue;
        const QStringList words = line.mid(colon + 1).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty() || words.size() > 2)
            continue;
        bool ok = false;
        const qulonglong count = words[0].toULongLong(&ok);
        if (!ok)
            continue;
        uint64_t unit = 1;
        if (words.size() == 2) {
            if (words[1] != QStringLiteral("kB"))
                continue;
            // meminfo's kB means 1024 bytes: 24682084 kB becomes 25274454016. On overflow,
            // Multiply gives nullopt and the field is left empty.
            unit = 1024;
        }
        **field = Multiply(count, unit);
    }
    return info;
}

uint32_t MemoryLoadPercent(uint64_t total, uint64_t available)
{
    if (total == 0)
        return 0;
    // If available exceeds total, used is clamped to 0 instead of wrapping. Total 1000 with 250
    // available gives 750 used, which is 75 percent.
    const uint64_t used = available >= total ? 0 : total - available;
    // used * 100 may overflow for counts above 2^57 bytes; divide first there.
    const uint64_t percent = used <= std::numeric_limits<uint64_t>::max() / 100 ? used * 100 / total
                                                                                 : used / (total / 100);
    // Dividing first rounds total/100 down, which can push the result past 100, hence the cap.
    return static_cast<uint32_t>(percent > 100 ? 100 : percent);
}

MemoryStatus QueryMemoryStatus()
{
    MemInfo info;
    // When meminfo cannot be read, every field stays empty and every count falls back to sysinfo.
    if (std::optional<QString> text = ReadProcText(QStringLiteral("/proc/meminfo")))
        info = ParseMemInfo(*text);

    struct sysinfo system{};
    const bool haveSysinfo = ::sysinfo(&system) == 0;
    const auto fromSysinfo = [&](unsigned long count) -> uint64_t {
        // If sysinfo failed or the product overflows, the fallback count is 0.
        return haveSysinfo ? Multiply(count, system.mem_unit).value_or(0) : 0;
    };

    MemoryStatus status;
    status.totalPhysical = info.memTotal.value_or(fromSysinfo(system.totalram));
    // Without MemAvailable (kernels before 3.14) free memory plus buffers is the nearest count.
    status.freePhysical = info.memAvailable.value_or(
        info.memFree.value_or(fromSysinfo(system.freeram) + fromSysinfo(system.bufferram)));
    status.totalPageFile = info.swapTotal.value_or(fromSysinfo(system.totalswap));
    status.freePageFile = info.swapFree.value_or(fromSysinfo(system.freeswap));
    // The load is based on freePhysical, which is MemAvailable when present.
    status.loadPercent = MemoryLoadPercent(status.totalPhysical, status.freePhysical);

    // The address space: the process's limit, or the user half of a 47-bit (64-bit build) or
    // the 3 GiB (32-bit build) address space when there is none.
    uint64_t addressSpace = sizeof(void *) == 8 ? (uint64_t{1} << 47) : (uint64_t{3} << 30);
    rlimit limit{};
    // An unlimited RLIMIT_AS keeps the built-in default size.
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        addressSpace = limit.rlim_cur;
    status.totalVirtual = addressSpace;
    uint64_t mapped = 0;
    if (std::optional<QString> text = ReadProcText(QStringLiteral("/proc/self/status"))) {
        for (const QString &line : text->split(QLatin1Char('\n'))) {
            if (!line.startsWith(QStringLiteral("VmSize:")))
                continue;
            // "VmSize:" is seven characters long, and the number after it is in kB.
            const QStringList words = line.mid(7).simplified().split(QLatin1Char(' '));
            bool ok = false;
            const qulonglong kib = words.value(0).toULongLong(&ok);
            // If the byte count overflows, the whole address space counts as mapped, so free
            // becomes 0.
            if (ok)
                mapped = Multiply(kib, 1024).value_or(addressSpace);
        }
    }
    // A mapped size at or above the limit gives 0 instead of an unsigned wrap.
    status.freeVirtual = mapped >= addressSpace ? 0 : addressSpace - mapped;
    return status;
}

DiskSpace QueryDiskSpace(const QString &root)
{
    struct statvfs space{};
    // Returning {} leaves both fields at -1.
    if (::statvfs(QFile::encodeName(root).constData(), &space) != 0)
        return {};
    const std::optional<uint64_t> total = Multiply(space.f_blocks, space.f_frsize);
    // f_bavail counts the blocks available to an unprivileged caller, in units of f_frsize.
    const std::optional<uint64_t> free = Multiply(space.f_bavail, space.f_frsize);
    if (!total || !free)
        return {};
    return {ToSigned(*total), ToSigned(*free)};
}

QStringList QueryEnvironment()
{
    QStringList entries;
    // Also copes with a null environ.
    for (char **entry = environ; entry && *entry; ++entry)
        entries << QString::fromLocal8Bit(*entry);
    return entries;
}

std::optional<QString> QuerySystemLibraryFolder(int &errorCode)
{
    QString library;
    if (::dl_iterate_phdr(FindCLibrary, &library) == 0 || library.isEmpty()) {
        errorCode = ENOENT;
        return std::nullopt;
    }
    // Resolves symlinks such as libc.so.6 to the real file, and gives an empty path when the file
    // cannot be resolved.
    const QString canonical = QFileInfo(library).canonicalFilePath();
    if (canonical.isEmpty()) {
        // Uses ENOENT when errno holds no error.
        errorCode = errno ? errno : ENOENT;
        return std::nullopt;
    }
    return QFileInfo(canonical).absolutePath();
}

} // namespace SystemQueries
