#include "frontend_common/KestroInfo.h"

#include "frontend_common/KestroTypes.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/platform/SystemQueries.h"
#include "frontend_common/platform/VersionNote.h"

#include <QFile>
#include <QFileInfo>

#include <limits>
#include <optional>

namespace KestroInfo {

namespace {

using KestroUtils::Format;

void AddSeparator(QStringList &lines) { lines << KestroTypes::SSeparatorLine; }

qint64 ToBytes(uint64_t count)
{
    constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<qint64>::max());
    return static_cast<qint64>(count > kMax ? kMax : count);
}

// A variable whose name holds one of these words (any case) is taken to hold a secret as a
// whole: passwords (PASS, PWD as in MYSQL_PWD), keys, tokens, credentials (CRED, which covers
// CREDENTIAL), authorisation data, cookies and session identifiers.
bool NameSuggestsSecret(const QString &name)
{
    static const QStringList kWords{QStringLiteral("PASS"),   QStringLiteral("PWD"),    QStringLiteral("SECRET"),
                                    QStringLiteral("TOKEN"),  QStringLiteral("KEY"),    QStringLiteral("AUTH"),
                                    QStringLiteral("CRED"),   QStringLiteral("COOKIE"), QStringLiteral("SESSION")};
    for (const QString &word : kWords) {
        if (name.contains(word, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Every "scheme://user:password@host..." in the text keeps its scheme and what follows the '@',
// and its user information becomes "(hidden)". The user information is taken to run from the
// "://" to the last '@' before the next blank or the next "://": a password that holds a '/' or
// a '@' of its own (not written as %2F or %40) is then hidden whole, and a path that holds a '@'
// is hidden with it, which costs a log less than a password would.
QString HideUrlUserInfo(const QString &text)
{
    static const QString kSchemeEnd = QStringLiteral("://");
    QString out;
    qsizetype copied = 0;
    qsizetype separator = text.indexOf(kSchemeEnd);
    while (separator >= 0) {
        const qsizetype start = separator + kSchemeEnd.size();
        const qsizetype next = text.indexOf(kSchemeEnd, start);
        qsizetype end = next >= 0 ? next : text.size();
        for (qsizetype i = start; i < end; ++i) {
            if (text[i].isSpace()) {
                end = i;
                break;
            }
        }
        const qsizetype at = end > start ? text.lastIndexOf(QLatin1Char('@'), end - 1) : -1;
        if (at >= start) {
            out += QStringView(text).sliced(copied, start - copied);
            out += KestroTypes::SHiddenValue;
            copied = at; // from the '@' on
        }
        separator = next;
    }
    if (copied == 0)
        return text;
    out += QStringView(text).sliced(copied);
    return out;
}

// A saved log is read line by line, so a line break inside an entry is written as "\n" or "\r".
// Backslashes are left as they stand, so an entry without a line break is written exactly as
// stored; the escape is not meant to be reversed (a "\n" in the log may also be the entry's own
// backslash and letter n).
QString OnOneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return text;
}

} // namespace

QString VersionPartToStr(uint32_t versionWord)
{
    return QStringLiteral("%1.%2").arg(versionWord >> 16).arg(versionWord & 0xFFFF);
}

QString VersionToStr(uint32_t mostSignificant, uint32_t leastSignificant)
{
    return VersionPartToStr(mostSignificant) + QLatin1Char('.') + VersionPartToStr(leastSignificant);
}

QString GetFileVersionText(const QString &fileName, int kind)
{
    if (kind < 0 || kind > 5)
        return {};
    const std::optional<VersionNote::VersionRecord> record = VersionNote::ReadVersionRecord(fileName);
    if (!record)
        return {};
    const bool product = kind >= 3;
    const uint32_t most = product ? record->productMost : record->fileMost;
    const uint32_t least = product ? record->productLeast : record->fileLeast;
    switch (kind % 3) {
    case 0: return VersionPartToStr(most);
    case 1: return VersionPartToStr(least);
    default: return VersionToStr(most, least);
    }
}

QString ProgramFile()
{
    const QString self = QStringLiteral("/proc/self/exe");
    const QString target = QFileInfo(self).symLinkTarget();
    // A program whose file was replaced while it runs reads "<path> (deleted)"; the link
    // itself still opens the running file.
    if (target.isEmpty() || !QFileInfo::exists(target))
        return self;
    return target;
}

void AddVersionInfo(const QString &fileName, QStringList &lines)
{
    lines << KestroTypes::SVersionInformation;
    lines << Format(KestroTypes::SFileVersion, {GetFileVersionText(fileName, 2)});
    lines << Format(KestroTypes::SProductVersion, {GetFileVersionText(fileName, 5)});
}

void AddOSInfo(QStringList &lines)
{
    // The system name and the kernel's major, minor and patch numbers: "Linux 6.01.0".
    const SystemQueries::OsVersion version = SystemQueries::QueryOsVersion().value_or(SystemQueries::OsVersion{});
    lines << Format(KestroTypes::SOperatingSystem, {version.systemName, version.major, version.minor, version.patch});
}

void AddDirectoryInfo(QStringList &lines)
{
    // The system's own folder is the root; its libraries are in the folder of the C library.
    lines << Format(KestroTypes::SWindowsDirectory, {QStringLiteral("/")});
    int errorCode = 0;
    const std::optional<QString> libraries = SystemQueries::QuerySystemLibraryFolder(errorCode);
    lines << Format(KestroTypes::SSystemDirectory,
                    {libraries ? *libraries : Format(KestroTypes::SCannotGetInformation, {errorCode})});
    lines << Format(KestroTypes::STemporaryDirectory, {KestroUtils::GetTempDir()});
}

void AddMemoryInfo(QStringList &lines)
{
    const SystemQueries::MemoryStatus status = SystemQueries::QueryMemoryStatus();
    // "%.0n" takes the number itself and groups it by the user's locale.
    const auto bytes = [](uint64_t count) { return static_cast<qlonglong>(ToBytes(count)); };
    lines << KestroTypes::SMemoryStatus;
    lines << Format(KestroTypes::SMemoryInUse, {status.loadPercent});
    lines << Format(KestroTypes::STotalPhysicalMemory, {bytes(status.totalPhysical)});
    lines << Format(KestroTypes::SFreePhysicalMemory, {bytes(status.freePhysical)});
    lines << Format(KestroTypes::STotalPageFileMemory, {bytes(status.totalPageFile)});
    lines << Format(KestroTypes::SFreePageFileMemory, {bytes(status.freePageFile)});
    lines << Format(KestroTypes::STotalVirtualMemory, {bytes(status.totalVirtual)});
    lines << Format(KestroTypes::SFreeVirtualMemory, {bytes(status.freeVirtual)});
}

void AddEnvironmentInfo(QStringList &lines)
{
    lines << KestroTypes::SEnvironmentInformation;
    const QStringList entries = SystemQueries::QueryEnvironment();
    for (const QString &entry : entries)
        lines << EnvironmentLine(entry);
}

QString EnvironmentLine(const QString &entry)
{
    const qsizetype equals = entry.indexOf(QLatin1Char('='));
    if (equals < 0)
        return OnOneLine(HideUrlUserInfo(entry));
    const QString name = entry.left(equals);
    if (NameSuggestsSecret(name))
        return OnOneLine(name) + QLatin1Char('=') + KestroTypes::SHiddenValue;
    return OnOneLine(name) + QLatin1Char('=') + OnOneLine(HideUrlUserInfo(entry.mid(equals + 1)));
}

QString DriveTypeText(SystemQueries::DriveType type)
{
    using SystemQueries::DriveType;
    switch (type) {
    case DriveType::Unknown: return KestroTypes::SUnknownDriveType;
    case DriveType::InvalidRoot: return KestroTypes::SInvalidRootPath;
    case DriveType::Removable: return KestroTypes::SRemovableDrive;
    case DriveType::Fixed: return KestroTypes::SFixedDrive;
    case DriveType::Remote: return KestroTypes::SRemoteNetworkDrive;
    case DriveType::CdRom: return KestroTypes::SCdRomDrive;
    case DriveType::RamDisk: return KestroTypes::SRamDisk;
    }
    return KestroTypes::SUnknownDriveType;
}

QString DriveLine(const SystemQueries::Drive &drive, const SystemQueries::DiskSpace &space)
{
    if (drive.type != SystemQueries::DriveType::Fixed)
        return Format(KestroTypes::SDriveLine, {drive.root, DriveTypeText(drive.type)});
    return Format(KestroTypes::SFixedDriveLine, {drive.root, DriveTypeText(drive.type),
                                                 static_cast<qlonglong>(space.total),
                                                 static_cast<qlonglong>(space.freeToCaller)});
}

void AddDriveInfo(QStringList &lines)
{
    lines << KestroTypes::SDriveInformation;
    const QList<SystemQueries::Drive> drives = SystemQueries::QueryDrives();
    for (const SystemQueries::Drive &drive : drives) {
        // Only fixed drives are asked for their space: a removable, network or CD drive may
        // keep the query waiting.
        const SystemQueries::DiskSpace space = drive.type == SystemQueries::DriveType::Fixed
                                                   ? SystemQueries::QueryDiskSpace(drive.root)
                                                   : SystemQueries::DiskSpace{};
        lines << DriveLine(drive, space);
    }
}

void AddSystemInfo(QStringList &lines)
{
    AddVersionInfo(ProgramFile(), lines);
    AddSeparator(lines);
    AddOSInfo(lines);
    AddSeparator(lines);
    AddDirectoryInfo(lines);
    AddSeparator(lines);
    AddMemoryInfo(lines);
    AddSeparator(lines);
    AddEnvironmentInfo(lines);
    AddSeparator(lines);
    AddDriveInfo(lines);
    AddSeparator(lines);
    lines << KestroTypes::SEndOfSystemInformation;
    AddSeparator(lines);
}

} // namespace KestroInfo
