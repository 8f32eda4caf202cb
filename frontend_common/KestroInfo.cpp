#include "KestroInfo.h"

#include "KestroTypes.h"
#include "KestroUtils.h"
#include "SystemQueries.h"

#include <QFile>
#include <QFileInfo>

#include <elf.h>

#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>

namespace KestroInfo {

namespace {

using KestroUtils::Format;

// The version record: the descriptor of the note named "SUITE" of type 1 in the section
// .note.suite.version.
//
//   offset  size  field
//   0       2     file version major        (little-endian, as every field)
//   2       2     file version minor
//   4       2     file version release
//   6       2     file version build
//   8       8     product version, the same four parts
//
// The version words of the texts: most significant = major << 16 | minor, least significant =
// release << 16 | build.
struct VersionRecord {
    uint32_t fileMost = 0, fileLeast = 0, productMost = 0, productLeast = 0;
};

constexpr char kVersionSection[] = ".note.suite.version";
constexpr char kNoteName[] = "SUITE";
constexpr uint32_t kNoteType = 1;
constexpr uint32_t kRecordSize = 16;
// The note is a few dozen bytes; a section that claims more than this is not ours.
constexpr uint64_t kMaxNoteSection = 64 * 1024;
constexpr uint64_t kMaxStringTable = 1024 * 1024;

// Reads of the file that never go past its end: every offset and size in an ELF file comes from
// the file itself and may be damaged.
class ElfBytes {
public:
    explicit ElfBytes(QFile &file) : m_file(file), m_size(static_cast<uint64_t>(file.size())) {}

    bool Read(uint64_t offset, void *out, uint64_t length)
    {
        if (offset > m_size || length > m_size - offset)
            return false;
        if (!m_file.seek(static_cast<qint64>(offset)))
            return false;
        return m_file.read(static_cast<char *>(out), static_cast<qint64>(length)) == static_cast<qint64>(length);
    }

    std::optional<QByteArray> ReadBlock(uint64_t offset, uint64_t length)
    {
        if (length > static_cast<uint64_t>(std::numeric_limits<int>::max()))
            return std::nullopt;
        QByteArray block(static_cast<qsizetype>(length), Qt::Uninitialized);
        if (!Read(offset, block.data(), length))
            return std::nullopt;
        return block;
    }

private:
    QFile &m_file;
    uint64_t m_size;
};

uint32_t LoadLE32(const QByteArray &bytes, uint64_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[static_cast<qsizetype>(at) + i]);
    return value;
}

uint16_t LoadLE16(const QByteArray &bytes, uint64_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[static_cast<qsizetype>(at)]) |
                                 static_cast<uint8_t>(bytes[static_cast<qsizetype>(at) + 1]) << 8);
}

uint64_t AlignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// The notes of one SHT_NOTE section: each is namesz, descsz, type (32-bit words), then the name
// and the descriptor, each padded to the section's alignment (4, or 8 for 8-aligned sections).
std::optional<VersionRecord> FindRecordInNotes(const QByteArray &notes, uint64_t alignment)
{
    const uint64_t size = static_cast<uint64_t>(notes.size());
    uint64_t at = 0;
    while (at <= size && size - at >= 12) {
        const uint64_t nameSize = LoadLE32(notes, at);
        const uint64_t descSize = LoadLE32(notes, at + 4);
        const uint32_t type = LoadLE32(notes, at + 8);
        const uint64_t nameAt = at + 12;
        const uint64_t descAt = AlignUp(nameAt + nameSize, alignment);
        const uint64_t next = AlignUp(descAt + descSize, alignment);
        if (descAt > size || descSize > size - descAt)
            return std::nullopt; // a note that runs past its section: nothing after it is sound
        const bool ours = type == kNoteType && nameSize == sizeof kNoteName &&
                          std::memcmp(notes.constData() + nameAt, kNoteName, sizeof kNoteName) == 0;
        if (ours && descSize >= kRecordSize) {
            const auto word = [&](int first) {
                return uint32_t{LoadLE16(notes, descAt + 2 * static_cast<uint64_t>(first))} << 16 |
                       LoadLE16(notes, descAt + 2 * static_cast<uint64_t>(first) + 2);
            };
            return VersionRecord{word(0), word(2), word(4), word(6)};
        }
        at = next;
    }
    return std::nullopt;
}

struct Elf32Layout {
    using Ehdr = Elf32_Ehdr;
    using Shdr = Elf32_Shdr;
};
struct Elf64Layout {
    using Ehdr = Elf64_Ehdr;
    using Shdr = Elf64_Shdr;
};

// The section header table of a little-endian ELF file of either class: the section named
// .note.suite.version of type SHT_NOTE holds the record. The structures of <elf.h> are read
// as they lie in the file, which is right on a little-endian host (checked by the caller).
template <typename Layout>
std::optional<VersionRecord> FindRecord(ElfBytes &bytes)
{
    using Ehdr = typename Layout::Ehdr;
    using Shdr = typename Layout::Shdr;
    Ehdr header{};
    if (!bytes.Read(0, &header, sizeof header))
        return std::nullopt;
    if (header.e_shoff == 0 || header.e_shentsize < sizeof(Shdr))
        return std::nullopt;
    const uint64_t tableAt = header.e_shoff;
    const uint64_t entrySize = header.e_shentsize;
    const auto readSection = [&](uint64_t index, Shdr &section) {
        uint64_t offset = 0;
        if (__builtin_mul_overflow(index, entrySize, &offset) || __builtin_add_overflow(offset, tableAt, &offset))
            return false;
        return bytes.Read(offset, &section, sizeof section);
    };

    // Files with 0xff00 sections or more keep the real count and string-table index in the
    // first section header.
    Shdr first{};
    if (!readSection(0, first))
        return std::nullopt;
    const uint64_t count = header.e_shnum != 0 ? header.e_shnum : first.sh_size;
    const uint64_t namesIndex = header.e_shstrndx == SHN_XINDEX ? first.sh_link : header.e_shstrndx;
    Shdr namesSection{};
    if (namesIndex >= count || !readSection(namesIndex, namesSection) || namesSection.sh_type != SHT_STRTAB ||
        namesSection.sh_size > kMaxStringTable)
        return std::nullopt;
    const std::optional<QByteArray> names = bytes.ReadBlock(namesSection.sh_offset, namesSection.sh_size);
    if (!names)
        return std::nullopt;

    for (uint64_t index = 1; index < count; ++index) {
        Shdr section{};
        if (!readSection(index, section))
            return std::nullopt; // the table runs past the end of the file
        if (section.sh_type != SHT_NOTE || section.sh_name >= static_cast<uint64_t>(names->size()))
            continue;
        const char *name = names->constData() + section.sh_name;
        const size_t room = static_cast<size_t>(names->size()) - section.sh_name;
        if (::strnlen(name, room) == room || std::strcmp(name, kVersionSection) != 0)
            continue;
        if (section.sh_size > kMaxNoteSection)
            return std::nullopt;
        const std::optional<QByteArray> notes = bytes.ReadBlock(section.sh_offset, section.sh_size);
        if (!notes)
            return std::nullopt;
        return FindRecordInNotes(*notes, section.sh_addralign == 8 ? 8 : 4);
    }
    return std::nullopt;
}

std::optional<VersionRecord> ReadVersionRecord(const QString &fileName)
{
    if constexpr (std::endian::native != std::endian::little)
        return std::nullopt; // the structures are read in place; see FindRecord
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    ElfBytes bytes(file);
    std::array<unsigned char, EI_NIDENT> ident{};
    if (!bytes.Read(0, ident.data(), ident.size()))
        return std::nullopt;
    if (std::memcmp(ident.data(), ELFMAG, SELFMAG) != 0 || ident[EI_DATA] != ELFDATA2LSB ||
        ident[EI_VERSION] != EV_CURRENT)
        return std::nullopt;
    if (ident[EI_CLASS] == ELFCLASS64)
        return FindRecord<Elf64Layout>(bytes);
    if (ident[EI_CLASS] == ELFCLASS32)
        return FindRecord<Elf32Layout>(bytes);
    return std::nullopt;
}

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
    const std::optional<VersionRecord> record = ReadVersionRecord(fileName);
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
