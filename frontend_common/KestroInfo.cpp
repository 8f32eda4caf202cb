#include "frontend_common/KestroInfo.h"

#include "frontend_common/KestroTypes.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/ShownText.h"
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

// --- Secrets of the environment -------------------------------------------------------------
//
// A saved log carries the environment, and a saved log is sent to others. What it must not
// carry, and how each kind is found:
//  - a variable whose name says that it holds a secret: its whole value;
//  - a key=value pair inside any other value ("Server=db;User Id=sa;Password=x",
//    "jdbc:mysql://h/db?user=u&password=x", a value of several lines) whose key says so: the
//    value part of the pair;
//  - the user information of a URL ("postgres://user:secret@db/x");
//  - a PEM block ("-----BEGIN PRIVATE KEY-----..."): the whole value.
// Each is written "(hidden)". The shell's folders PWD and OLDPWD hold no secret, although their
// names hold PWD, and are written as they are.

// Words that mark a secret when a variable's name or a pair's key holds them (any case):
// passwords (PASS, PWD as in MYSQL_PWD), keys, tokens (JWT), credentials (CRED, which covers
// CREDENTIAL), authorisation data, cookies, session identifiers, signatures, private keys,
// connection strings (CONN, which covers CONNECTION) and data source names (DSN), which carry
// their passwords inside.
bool HoldsSecretWord(QStringView text)
{
    static const QStringList kWords{
        QStringLiteral("PASS"),      QStringLiteral("PWD"),     QStringLiteral("SECRET"), QStringLiteral("TOKEN"),
        QStringLiteral("KEY"),       QStringLiteral("AUTH"),    QStringLiteral("CRED"),   QStringLiteral("COOKIE"),
        QStringLiteral("SESSION"),   QStringLiteral("JWT"),     QStringLiteral("SIGNATURE"),
        QStringLiteral("PRIVATE"),   QStringLiteral("DSN"),     QStringLiteral("CONN")};
    for (const QString &word : kWords) {
        if (text.contains(word, Qt::CaseInsensitive))
            return true;
    }
    // PAT, a personal access token (GITHUB_PAT), except as the start of PATH: PATH, MANPATH,
    // LD_LIBRARY_PATH and their kin list folders, not secrets.
    static const QString kPat = QStringLiteral("PAT");
    for (qsizetype at = text.indexOf(kPat, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(kPat, at + 1, Qt::CaseInsensitive)) {
        const qsizetype after = at + kPat.size();
        if (after == text.size() || text[after].toUpper() != QLatin1Char('H'))
            return true;
    }
    return false;
}

// A pair's key that names a secret: any key that holds one of the words (pwd, pass, password,
// accountkey, sharedaccesskey, signature, apikey and access_token among them), or sig, the
// signature of a shared access URL, which holds none.
bool IsSecretKey(QStringView key)
{
    return key.compare(u"sig", Qt::CaseInsensitive) == 0 || HoldsSecretWord(key);
}

bool IsLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\v') || c == QLatin1Char('\f')
        || c == QChar(0x85) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// What separates the pairs of a value: ';' (connection strings), '&' and '?' (URL queries), a
// blank or a line break.
bool IsPairSeparator(QChar c)
{
    return c == QLatin1Char(';') || c == QLatin1Char('&') || c == QLatin1Char('?') || c.isSpace();
}

// True when the blanks at `at` are followed by another "key=".
bool PairFollows(const QString &text, qsizetype at)
{
    while (at < text.size() && text[at].isSpace() && !IsLineBreak(text[at]))
        ++at;
    const qsizetype keyStart = at;
    while (at < text.size() && !IsPairSeparator(text[at]) && text[at] != QLatin1Char('='))
        ++at;
    return at > keyStart && at < text.size() && text[at] == QLatin1Char('=');
}

// Where the value part that begins at `from` ends: at the next ';', '&', '?' or line break, and
// at a blank only where another pair follows it, so a password that holds a blank is hidden
// whole ("Password=two words;Server=db").
qsizetype ValueEnd(const QString &text, qsizetype from)
{
    for (qsizetype at = from; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c == QLatin1Char(';') || c == QLatin1Char('&') || c == QLatin1Char('?') || IsLineBreak(c))
            return at;
        if (c.isSpace() && PairFollows(text, at))
            return at;
    }
    return text.size();
}

// Every key=value pair of the text whose key names a secret keeps its key and has its value
// written "(hidden)". A key runs from the last separator or '=' before its '=', so the pairs
// inside another pair's value are found too ("opts=password=x").
QString HidePairValues(const QString &text)
{
    QString out;
    qsizetype copied = 0;
    qsizetype keyStart = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        if (IsPairSeparator(c)) {
            keyStart = at + 1;
            continue;
        }
        if (c != QLatin1Char('='))
            continue;
        const QStringView key = QStringView(text).sliced(keyStart, at - keyStart);
        keyStart = at + 1;
        const qsizetype end = ValueEnd(text, at + 1);
        if (!IsSecretKey(key) || end == at + 1)
            continue; // not a secret, or nothing to hide
        out += QStringView(text).sliced(copied, at + 1 - copied);
        out += KestroTypes::SHiddenValue;
        copied = end;
        at = end - 1; // the separator at the end, if any, comes next
    }
    if (copied == 0)
        return text;
    out += QStringView(text).sliced(copied);
    return out;
}

// Every "scheme://user:password@host..." in the text keeps its scheme and what follows the '@',
// and its user information becomes "(hidden)". The user information is taken to run from the
// "://" to the last '@' before the next "://" or line break: a password that holds a '/', a
// '@' or a blank of its own (not written as %2F, %40 or %20) is then hidden whole, and text
// after the URL that holds a '@' is hidden with it, which costs a log less than a password would.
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
            if (IsLineBreak(text[i])) {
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

// The value of a variable as the saved log may carry it (see above).
QString ValueWithoutSecrets(const QString &name, const QString &value)
{
    if (name == QLatin1String("PWD") || name == QLatin1String("OLDPWD"))
        return value;
    if (HoldsSecretWord(name) || value.contains(QLatin1String("-----BEGIN")))
        return KestroTypes::SHiddenValue;
    return HidePairValues(HideUrlUserInfo(value));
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
    lines << Format(KestroTypes::SOperatingSystem,
                    {ShownText::Escaped(version.systemName), version.major, version.minor, version.patch});
}

void AddDirectoryInfo(QStringList &lines)
{
    // The system's own folder is the root; its libraries are in the folder of the C library.
    lines << Format(KestroTypes::SWindowsDirectory, {QStringLiteral("/")});
    int errorCode = 0;
    const std::optional<QString> libraries = SystemQueries::QuerySystemLibraryFolder(errorCode);
    lines << Format(KestroTypes::SSystemDirectory,
                    {libraries ? KestroUtils::DisplayPath(*libraries) : Format(KestroTypes::SCannotGetInformation, {errorCode})});
    lines << Format(KestroTypes::STemporaryDirectory, {KestroUtils::DisplayPath(KestroUtils::GetTempDir())});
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
    // The secrets are looked for in the text as stored (its line breaks separate pairs); the
    // control characters are escaped after.
    const qsizetype equals = entry.indexOf(QLatin1Char('='));
    if (equals < 0)
        return ShownText::Escaped(ValueWithoutSecrets(QString(), entry));
    const QString name = entry.left(equals);
    return ShownText::Escaped(name) + QLatin1Char('=') + ShownText::Escaped(ValueWithoutSecrets(name, entry.mid(equals + 1)));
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
    // A mount point may hold any byte but '/' and NUL: a line break in it must not end the line.
    const QString root = KestroUtils::DisplayPath(drive.root);
    if (drive.type != SystemQueries::DriveType::Fixed)
        return Format(KestroTypes::SDriveLine, {root, DriveTypeText(drive.type)});
    return Format(KestroTypes::SFixedDriveLine, {root, DriveTypeText(drive.type),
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
