// Version texts from the ELF version note (the built programs and libraries, tiny ELF files
// written here, damaged and foreign files), the parsers behind the system-information block
// (mounts, meminfo, kernel release, sysfs removable flags) and the block itself.
#include "frontend_common/KestroInfo.h"
#include "frontend_common/KestroTypes.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/ShownText.h"
#include "frontend_common/platform/SystemQueries.h"
#include "GuiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <elf.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

using SystemQueries::DriveType;

Q_DECLARE_METATYPE(SystemQueries::DriveType)

namespace {

// --- Tiny ELF files ---------------------------------------------------------------------------
//
// Layout written: the ELF header, the section-name table, the note section, the section header
// table (null, .shstrtab, the note section). Offsets are kept so a case can damage them.

struct TinyElfLayout {
    bool is64 = true;
    unsigned char byteOrder = ELFDATA2LSB;
    QByteArray sectionName = ".note.suite.version";
    QByteArray noteName = QByteArray("SUITE", 6); // with its NUL
    uint32_t noteType = 1;
    uint32_t descSize = 16;
    std::array<uint16_t, 8> parts{2, 5, 3, 4, 7, 8, 9, 10};
    bool gnuNoteFirst = false;   // another note ahead of ours in the same section
    uint64_t alignment = 4;      // the note section's sh_addralign
};

struct TinyElf {
    QByteArray bytes;
    uint64_t sectionTableAt = 0;
    uint64_t noteAt = 0;
    uint64_t namesAt = 0;
};

void AppendLE32(QByteArray &out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>(value >> (8 * i) & 0xFF));
}

void PadTo(QByteArray &out, uint64_t alignment)
{
    while (static_cast<uint64_t>(out.size()) % alignment != 0)
        out.append('\0');
}

QByteArray Note(const QByteArray &name, uint32_t type, const QByteArray &desc, uint32_t descSize, uint64_t alignment)
{
    QByteArray note;
    AppendLE32(note, static_cast<uint32_t>(name.size()));
    AppendLE32(note, descSize);
    AppendLE32(note, type);
    note += name;
    PadTo(note, alignment);
    note += desc;
    PadTo(note, alignment);
    return note;
}

template <typename Ehdr, typename Shdr>
TinyElf BuildElf(const TinyElfLayout &layout, unsigned char elfClass, uint16_t machine)
{
    TinyElf elf;
    QByteArray &out = elf.bytes;
    out.resize(sizeof(Ehdr));

    elf.namesAt = static_cast<uint64_t>(out.size());
    const QByteArray names = QByteArray("\0.shstrtab\0", 11) + layout.sectionName + QByteArray("\0", 1);
    out += names;
    PadTo(out, 8);

    elf.noteAt = static_cast<uint64_t>(out.size());
    QByteArray desc;
    for (uint16_t part : layout.parts) {
        desc.append(static_cast<char>(part & 0xFF));
        desc.append(static_cast<char>(part >> 8));
    }
    desc = desc.left(layout.descSize);
    QByteArray notes;
    if (layout.gnuNoteFirst)
        notes += Note(QByteArray("GNU", 4), 3, QByteArray(20, '\x5a'), 20, layout.alignment);
    notes += Note(layout.noteName, layout.noteType, desc, static_cast<uint32_t>(desc.size()), layout.alignment);
    out += notes;
    PadTo(out, 8);

    elf.sectionTableAt = static_cast<uint64_t>(out.size());
    std::array<Shdr, 3> sections{};
    sections[1].sh_name = 1;
    sections[1].sh_type = SHT_STRTAB;
    sections[1].sh_offset = static_cast<decltype(Shdr::sh_offset)>(elf.namesAt);
    sections[1].sh_size = static_cast<decltype(Shdr::sh_size)>(names.size());
    sections[1].sh_addralign = 1;
    sections[2].sh_name = 11;
    sections[2].sh_type = SHT_NOTE;
    sections[2].sh_flags = SHF_ALLOC;
    sections[2].sh_offset = static_cast<decltype(Shdr::sh_offset)>(elf.noteAt);
    sections[2].sh_size = static_cast<decltype(Shdr::sh_size)>(notes.size());
    sections[2].sh_addralign = static_cast<decltype(Shdr::sh_addralign)>(layout.alignment);
    out.append(reinterpret_cast<const char *>(sections.data()), static_cast<qsizetype>(sizeof sections));

    Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = elfClass;
    header.e_ident[EI_DATA] = layout.byteOrder;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
    header.e_machine = machine;
    header.e_version = EV_CURRENT;
    header.e_shoff = static_cast<decltype(Ehdr::e_shoff)>(elf.sectionTableAt);
    header.e_ehsize = sizeof(Ehdr);
    header.e_shentsize = sizeof(Shdr);
    header.e_shnum = 3;
    header.e_shstrndx = 1;
    std::memcpy(out.data(), &header, sizeof header);
    return elf;
}

TinyElf BuildElf(const TinyElfLayout &layout)
{
    return layout.is64 ? BuildElf<Elf64_Ehdr, Elf64_Shdr>(layout, ELFCLASS64, EM_X86_64)
                     : BuildElf<Elf32_Ehdr, Elf32_Shdr>(layout, ELFCLASS32, EM_386);
}

// Patches a little-endian field of the file.
template <typename T>
void Patch(QByteArray &bytes, uint64_t at, T value)
{
    for (size_t i = 0; i < sizeof value; ++i)
        bytes[static_cast<qsizetype>(at + i)] = static_cast<char>(static_cast<uint64_t>(value) >> (8 * i) & 0xFF);
}

uint64_t LoadLE(const QByteArray &bytes, uint64_t at, size_t width)
{
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value |= uint64_t{static_cast<uint8_t>(bytes.at(static_cast<qsizetype>(at + i)))} << (8 * i);
    return value;
}

enum class Damage {
    None,
    TruncatedHeader,       // 40 bytes: the header stops before its section fields
    TruncatedNote,         // the file ends inside the note
    TableBeyondEnd,        // e_shoff past the end of the file
    TableOffsetOverflow,   // e_shoff near 2^64: offset arithmetic must not wrap
    EntrySizeTooSmall,     // e_shentsize smaller than a section header
    NamesIndexOutOfRange,  // e_shstrndx = 7 of 3 sections
    NameSizeHuge,          // the note's namesz runs far past the section
    DescSizeHuge,          // the note's descsz runs far past the section
    NoteSectionBeyondEnd,  // the note section's sh_size past the end of the file
    NamesNotTerminated,    // the name table's last byte is not NUL
    NoSectionTable,        // e_shoff = 0
};

void ApplyDamage(TinyElf &elf, Damage damage, bool is64)
{
    const uint64_t shoffAt = is64 ? offsetof(Elf64_Ehdr, e_shoff) : offsetof(Elf32_Ehdr, e_shoff);
    const uint64_t shentsizeAt = is64 ? offsetof(Elf64_Ehdr, e_shentsize) : offsetof(Elf32_Ehdr, e_shentsize);
    const uint64_t shstrndxAt = is64 ? offsetof(Elf64_Ehdr, e_shstrndx) : offsetof(Elf32_Ehdr, e_shstrndx);
    const uint64_t entry = is64 ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr);
    const uint64_t noteSizeAt =
        elf.sectionTableAt + 2 * entry + (is64 ? offsetof(Elf64_Shdr, sh_size) : offsetof(Elf32_Shdr, sh_size));
    const uint64_t namesSizeAt =
        elf.sectionTableAt + entry + (is64 ? offsetof(Elf64_Shdr, sh_size) : offsetof(Elf32_Shdr, sh_size));
    const auto patchWord = [&](uint64_t at, uint64_t value) {
        if (is64)
            Patch<uint64_t>(elf.bytes, at, value);
        else
            Patch<uint32_t>(elf.bytes, at, static_cast<uint32_t>(value));
    };
    switch (damage) {
    case Damage::None: break;
    case Damage::TruncatedHeader: elf.bytes.truncate(40); break;
    case Damage::TruncatedNote: elf.bytes.truncate(static_cast<qsizetype>(elf.noteAt + 20)); break;
    case Damage::TableBeyondEnd: patchWord(shoffAt, static_cast<uint64_t>(elf.bytes.size()) + 8); break;
    case Damage::TableOffsetOverflow: patchWord(shoffAt, is64 ? ~uint64_t{0} - 16 : 0xFFFFFFF0u); break;
    case Damage::EntrySizeTooSmall: Patch<uint16_t>(elf.bytes, shentsizeAt, 8); break;
    case Damage::NamesIndexOutOfRange: Patch<uint16_t>(elf.bytes, shstrndxAt, 7); break;
    case Damage::NameSizeHuge: Patch<uint32_t>(elf.bytes, elf.noteAt, 0x7FFFFFF0u); break;
    case Damage::DescSizeHuge: Patch<uint32_t>(elf.bytes, elf.noteAt + 4, 0xFFFFFFF0u); break;
    case Damage::NoteSectionBeyondEnd: patchWord(noteSizeAt, 0x10000); break;
    case Damage::NamesNotTerminated: {
        // The name table ends with ".note.suite.version" without its NUL.
        patchWord(namesSizeAt, LoadLE(elf.bytes, namesSizeAt, is64 ? 8 : 4) - 1);
        break;
    }
    case Damage::NoSectionTable: patchWord(shoffAt, 0); break;
    }
}

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList AllKinds(const QString &file)
{
    QStringList texts;
    for (int kind = 0; kind <= 5; ++kind)
        texts << KestroInfo::GetFileVersionText(file, kind);
    return texts;
}

const QStringList kNoTexts{"", "", "", "", "", ""};

// The lines of one part of the block, by its heading, up to the next separator.
QStringList PartOf(const QStringList &block, const QString &heading)
{
    const qsizetype start = block.indexOf(heading);
    if (start < 0)
        return {};
    QStringList part;
    for (qsizetype i = start; i < block.size() && block[i] != KestroTypes::SSeparatorLine; ++i)
        part << block[i];
    return part;
}

} // namespace

Q_DECLARE_METATYPE(TinyElfLayout)
Q_DECLARE_METATYPE(Damage)

class KestroInfoTest : public QObject {
    Q_OBJECT

    guitest::IsolatedEnvironment m_env;
    QTemporaryDir m_dir;

private slots:
    void versionWordsAsText_data()
    {
        QTest::addColumn<uint32_t>("most");
        QTest::addColumn<uint32_t>("least");
        QTest::addColumn<QString>("mostText");
        QTest::addColumn<QString>("full");
        QTest::newRow("2.5") << 0x00020005u << 0u << "2.5" << "2.5.0.0";
        QTest::newRow("1.2.3.4") << 0x00010002u << 0x00030004u << "1.2" << "1.2.3.4";
        QTest::newRow("zero") << 0u << 0u << "0.0" << "0.0.0.0";
        QTest::newRow("all bits") << 0xFFFFFFFFu << 0xFFFF0000u << "65535.65535" << "65535.65535.65535.0";
        QTest::newRow("high half only") << 0x00070000u << 0x0000000Au << "7.0" << "7.0.0.10";
    }
    void versionWordsAsText()
    {
        QFETCH(uint32_t, most);
        QFETCH(uint32_t, least);
        QFETCH(QString, mostText);
        QFETCH(QString, full);
        QCOMPARE(KestroInfo::VersionPartToStr(most), mostText);
        QCOMPARE(KestroInfo::VersionToStr(most, least), full);
    }

    // Every program and library the build makes carries the project's version record.
    void builtFilesCarryTheProjectVersion_data()
    {
        QTest::addColumn<QString>("relative");
        for (const char *file : {"HVN/libHVN.so", "MRV/libMRV.so", "HVN/HVN", "MRV/MRV", "Sondrake"})
            QTest::newRow(file) << QString::fromLatin1(file);
    }
    void builtFilesCarryTheProjectVersion()
    {
        QFETCH(QString, relative);
        const QString file = guitest::OutputDir() + QLatin1Char('/') + relative;
        QVERIFY2(QFileInfo::exists(file), qPrintable(file + " is not built"));
        QCOMPARE(AllKinds(file), (QStringList{"1.0", "0.0", "1.0.0.0", "1.0", "0.0", "1.0.0.0"}));
    }

    void tinyElfVersionRecord_data()
    {
        QTest::addColumn<bool>("is64");
        QTest::addColumn<bool>("gnuNoteFirst");
        QTest::addColumn<int>("alignment");
        QTest::newRow("ELF64") << true << false << 4;
        QTest::newRow("ELF32") << false << false << 4;
        QTest::newRow("ELF64, another note first") << true << true << 4;
        QTest::newRow("ELF32, another note first") << false << true << 4;
        QTest::newRow("ELF64, 8-aligned notes") << true << true << 8;
    }
    void tinyElfVersionRecord()
    {
        QFETCH(bool, is64);
        QFETCH(bool, gnuNoteFirst);
        QFETCH(int, alignment);
        TinyElfLayout layout;
        layout.is64 = is64;
        layout.gnuNoteFirst = gnuNoteFirst;
        layout.alignment = static_cast<uint64_t>(alignment);
        const QString file = m_dir.filePath(QStringLiteral("tiny-%1").arg(QTest::currentDataTag()));
        QVERIFY(WriteBytes(file, BuildElf(layout).bytes));
        QCOMPARE(AllKinds(file), (QStringList{"2.5", "3.4", "2.5.3.4", "7.8", "9.10", "7.8.9.10"}));
        QCOMPARE(KestroInfo::GetFileVersionText(file, 6), QString());
        QCOMPARE(KestroInfo::GetFileVersionText(file, -1), QString());
    }

    // A record that is not ours, or that is not all there, gives no texts.
    void tinyElfWithoutARecord_data()
    {
        QTest::addColumn<TinyElfLayout>("layout");
        TinyElfLayout layout;
        layout.noteName = QByteArray("SUITX", 6);
        QTest::newRow("other note name") << layout;
        layout = {};
        layout.noteType = 2;
        QTest::newRow("other note type") << layout;
        layout = {};
        layout.descSize = 8;
        QTest::newRow("record of 8 bytes") << layout;
        layout = {};
        layout.sectionName = ".note.other";
        QTest::newRow("other section name") << layout;
        layout = {};
        layout.byteOrder = ELFDATA2MSB;
        QTest::newRow("big-endian file") << layout;
    }
    void tinyElfWithoutARecord()
    {
        QFETCH(TinyElfLayout, layout);
        const QString file = m_dir.filePath(QStringLiteral("norecord-%1").arg(QTest::currentDataTag()));
        QVERIFY(WriteBytes(file, BuildElf(layout).bytes));
        QCOMPARE(AllKinds(file), kNoTexts);
    }

    void damagedElfGivesNoTexts_data()
    {
        QTest::addColumn<bool>("is64");
        QTest::addColumn<Damage>("damage");
        const std::pair<const char *, Damage> damages[] = {
            {"truncated header", Damage::TruncatedHeader},
            {"truncated note", Damage::TruncatedNote},
            {"section table beyond end", Damage::TableBeyondEnd},
            {"section table offset overflow", Damage::TableOffsetOverflow},
            {"entry size too small", Damage::EntrySizeTooSmall},
            {"name table index out of range", Damage::NamesIndexOutOfRange},
            {"note name size huge", Damage::NameSizeHuge},
            {"note descriptor size huge", Damage::DescSizeHuge},
            {"note section beyond end", Damage::NoteSectionBeyondEnd},
            {"name table not terminated", Damage::NamesNotTerminated},
            {"no section table", Damage::NoSectionTable},
        };
        for (bool is64 : {true, false}) {
            for (const auto &[name, damage] : damages)
                QTest::addRow("%s, %s", is64 ? "ELF64" : "ELF32", name) << is64 << damage;
        }
    }
    void damagedElfGivesNoTexts()
    {
        QFETCH(bool, is64);
        QFETCH(Damage, damage);
        TinyElfLayout layout;
        layout.is64 = is64;
        TinyElf elf = BuildElf(layout);
        ApplyDamage(elf, damage, is64);
        const QString file = m_dir.filePath(QStringLiteral("damaged"));
        QVERIFY(WriteBytes(file, elf.bytes));
        QCOMPARE(AllKinds(file), kNoTexts);
    }

    void foreignFilesGiveNoTexts_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text file") << QByteArray("just some text, not a program\n");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("ELF magic only") << QByteArray("\x7f" "ELF", 4);
        QTest::newRow("ELF ident of unknown class") << QByteArray("\x7f" "ELF\x07\x01\x01", 7) + QByteArray(80, '\0');
    }
    void foreignFilesGiveNoTexts()
    {
        QFETCH(QByteArray, content);
        const QString file = m_dir.filePath(QStringLiteral("foreign"));
        QVERIFY(WriteBytes(file, content));
        QCOMPARE(AllKinds(file), kNoTexts);
        QCOMPARE(AllKinds(m_dir.filePath(QStringLiteral("no such file"))), kNoTexts);
        QCOMPARE(AllKinds(m_dir.path()), kNoTexts); // a folder
    }

    // The test program carries no record: its version lines end after their blank.
    void versionLinesOfAFileWithoutRecord()
    {
        QStringList lines;
        KestroInfo::AddVersionInfo(KestroInfo::ProgramFile(), lines);
        QCOMPARE(lines, (QStringList{" Version Information:", "File Version: ", "Product Version: "}));
        QCOMPARE(QFileInfo(KestroInfo::ProgramFile()).canonicalFilePath(),
                 QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());

        lines.clear();
        KestroInfo::AddVersionInfo(guitest::OutputDir() + QStringLiteral("/HVN/libHVN.so"), lines);
        QCOMPARE(lines, (QStringList{" Version Information:", "File Version: 1.0.0.0", "Product Version: 1.0.0.0"}));
    }

    void kernelRelease_data()
    {
        QTest::addColumn<QString>("release");
        QTest::addColumn<QList<int>>("numbers");
        QTest::newRow("Debian") << "6.1.0-18-amd64" << QList<int>{6, 1, 0};
        QTest::newRow("four numbers") << "5.15.153.1-microsoft-standard-WSL2" << QList<int>{5, 15, 153};
        QTest::newRow("two numbers") << "6.8" << QList<int>{6, 8, 0};
        QTest::newRow("release candidate") << "4.19-rc1" << QList<int>{4, 19, 0};
        QTest::newRow("no numbers") << "custom" << QList<int>{0, 0, 0};
        QTest::newRow("empty") << "" << QList<int>{0, 0, 0};
        QTest::newRow("overlong number") << "12345678901234.2.3" << QList<int>{0, 0, 0};
    }
    void kernelRelease()
    {
        QFETCH(QString, release);
        QFETCH(QList<int>, numbers);
        SystemQueries::OsVersion version;
        version.major = version.minor = version.patch = 99;
        SystemQueries::ParseKernelRelease(release, version);
        QCOMPARE((QList<int>{version.major, version.minor, version.patch}), numbers);
    }

    void memInfoText()
    {
        const QString text = QStringLiteral("MemTotal:       24682084 kB\n"
                                            "MemFree:        22699040 kB\n"
                                            "MemAvailable:   23088512 kB\n"
                                            "Buffers:            3180 kB\n"
                                            "SwapTotal:       2097148 kB\n"
                                            "SwapFree: not a number kB\n"
                                            "HugePages_Total:       0\n"
                                            "garbage line\n");
        const SystemQueries::MemInfo info = SystemQueries::ParseMemInfo(text);
        QCOMPARE(info.memTotal, std::optional<uint64_t>(24682084ull * 1024));
        QCOMPARE(info.memFree, std::optional<uint64_t>(22699040ull * 1024));
        QCOMPARE(info.memAvailable, std::optional<uint64_t>(23088512ull * 1024));
        QCOMPARE(info.swapTotal, std::optional<uint64_t>(2097148ull * 1024));
        QVERIFY(!info.swapFree);

        // A count without a unit is bytes; one that overflows 64 bits, or an unknown unit, is
        // not read.
        const SystemQueries::MemInfo odd = SystemQueries::ParseMemInfo(
            QStringLiteral("MemTotal: 4096\nMemFree: 18446744073709551615 kB\nSwapTotal: 5 MB\n"));
        QCOMPARE(odd.memTotal, std::optional<uint64_t>(4096));
        QVERIFY(!odd.memFree);
        QVERIFY(!odd.swapTotal);
        QVERIFY(!odd.memAvailable);
    }

    void memoryLoad_data()
    {
        QTest::addColumn<quint64>("total");
        QTest::addColumn<quint64>("available");
        QTest::addColumn<uint32_t>("percent");
        QTest::newRow("nothing known") << Q_UINT64_C(0) << Q_UINT64_C(0) << 0u;
        QTest::newRow("a quarter free") << Q_UINT64_C(400) << Q_UINT64_C(100) << 75u;
        QTest::newRow("rounded down") << Q_UINT64_C(3) << Q_UINT64_C(1) << 66u;
        QTest::newRow("more available than total") << Q_UINT64_C(100) << Q_UINT64_C(150) << 0u;
        QTest::newRow("all used") << Q_UINT64_C(100) << Q_UINT64_C(0) << 100u;
        QTest::newRow("huge counts") << ~Q_UINT64_C(0) << Q_UINT64_C(0) << 100u;
    }
    void memoryLoad()
    {
        QFETCH(quint64, total);
        QFETCH(quint64, available);
        QFETCH(uint32_t, percent);
        QCOMPARE(SystemQueries::MemoryLoadPercent(total, available), percent);
    }

    void mountsTextFields()
    {
        const QList<SystemQueries::MountEntry> mounts = SystemQueries::ParseMounts(QStringLiteral(
            "/dev/sdb1 /media/My\\040Disk vfat rw 0 0\n"
            "short line\n"
            "\n"
            "server:/export /mnt/back\\134slash nfs4 rw 0 0\n"));
        QCOMPARE(mounts.size(), 2);
        QCOMPARE(mounts[0].source, QStringLiteral("/dev/sdb1"));
        QCOMPARE(mounts[0].mountPoint, QStringLiteral("/media/My Disk"));
        QCOMPARE(mounts[0].fsType, QStringLiteral("vfat"));
        QCOMPARE(mounts[1].mountPoint, QStringLiteral("/mnt/back\\slash"));
    }

    // One mount line each: the drive type, or none for a pseudo file system. The removable
    // probe answers true for sdb1 and sdc alone.
    void driveTyping_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("isDrive");
        QTest::addColumn<DriveType>("type");
        const auto drive = [](const char *name, const char *line, DriveType type) {
            QTest::newRow(name) << QString::fromLatin1(line) << true << type;
        };
        const auto notDrive = [](const char *name, const char *line) {
            QTest::newRow(name) << QString::fromLatin1(line) << false << DriveType::Unknown;
        };
        drive("ext4 on a disk", "/dev/sda1 / ext4 rw 0 0", DriveType::Fixed);
        drive("btrfs on NVMe", "/dev/nvme0n1p2 /home btrfs rw 0 0", DriveType::Fixed);
        drive("LVM volume", "/dev/mapper/vg-data /data xfs rw 0 0", DriveType::Fixed);
        drive("USB stick partition", "/dev/sdb1 /media/usb vfat rw 0 0", DriveType::Removable);
        drive("whole removable disk", "/dev/sdc /media/card exfat rw 0 0", DriveType::Removable);
        drive("NFS", "server:/export /mnt/nfs nfs rw 0 0", DriveType::Remote);
        drive("NFS 4", "server:/export /mnt/nfs4 nfs4 rw 0 0", DriveType::Remote);
        drive("CIFS", "//server/share /mnt/cifs cifs rw 0 0", DriveType::Remote);
        drive("SMB 3", "//server/share /mnt/smb smb3 rw 0 0", DriveType::Remote);
        drive("sshfs", "user@host:/ /mnt/ssh fuse.sshfs rw 0 0", DriveType::Remote);
        drive("CD", "/dev/sr0 /media/cdrom iso9660 ro 0 0", DriveType::CdRom);
        drive("DVD", "/dev/sr0 /media/dvd udf ro 0 0", DriveType::CdRom);
        drive("tmpfs", "tmpfs /tmp tmpfs rw 0 0", DriveType::RamDisk);
        drive("ramfs", "none /mnt/ram ramfs rw 0 0", DriveType::RamDisk);
        drive("overlay", "overlay /var/lib/docker/x overlay rw 0 0", DriveType::Unknown);
        drive("other FUSE", "gvfsd-fuse /run/user/1000/gvfs fuse.gvfsd-fuse rw 0 0", DriveType::Unknown);
        notDrive("proc", "proc /proc proc rw 0 0");
        notDrive("sysfs", "sysfs /sys sysfs rw 0 0");
        notDrive("devtmpfs", "udev /dev devtmpfs rw 0 0");
        notDrive("devpts", "devpts /dev/pts devpts rw 0 0");
        notDrive("cgroup2", "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0");
        notDrive("mqueue", "mqueue /dev/mqueue mqueue rw 0 0");
        notDrive("binfmt_misc", "binfmt_misc /proc/sys/fs/binfmt_misc binfmt_misc rw 0 0");
    }
    void driveTyping()
    {
        QFETCH(QString, line);
        QFETCH(bool, isDrive);
        QFETCH(DriveType, type);
        const auto removable = [](const QString &source) {
            return source == QStringLiteral("/dev/sdb1") || source == QStringLiteral("/dev/sdc");
        };
        const QList<SystemQueries::Drive> drives = SystemQueries::DrivesFromMounts(line, removable);
        QCOMPARE(drives.size(), isDrive ? 1 : 0);
        if (isDrive) {
            QCOMPARE(drives[0].type, type);
            QCOMPARE(drives[0].root, line.split(QLatin1Char(' '))[1]);
        }
    }

    // Drives come in mount-point order; of two mounts on one point the later one is visible.
    void drivesInMountPointOrder()
    {
        const QString text = QStringLiteral("/dev/sda1 / ext4 rw 0 0\n"
                                            "tmpfs /tmp tmpfs rw 0 0\n"
                                            "proc /proc proc rw 0 0\n"
                                            "/dev/sdb1 /media/usb vfat rw 0 0\n"
                                            "/dev/sda2 /boot ext4 rw 0 0\n"
                                            "server:/x /media/usb nfs rw 0 0\n");
        const QList<SystemQueries::Drive> drives = SystemQueries::DrivesFromMounts(text, {});
        QStringList seen;
        for (const SystemQueries::Drive &drive : drives)
            seen << drive.root + QLatin1Char('=') + KestroInfo::DriveTypeText(drive.type);
        QCOMPARE(seen, (QStringList{"/=Fixed Drive", "/boot=Fixed Drive", "/media/usb=Remote Network Drive",
                                    "/tmp=RAM Disk"}));
    }

    // sysfs: a disk has its own removable flag, a partition takes its disk's.
    void removableFlagFromSysfs_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("removable");
        QTest::newRow("removable disk") << "/dev/sdb" << true;
        QTest::newRow("partition of a removable disk") << "/dev/sdb1" << true;
        QTest::newRow("bare name") << "sdb1" << true;
        QTest::newRow("fixed disk") << "/dev/sda" << false;
        QTest::newRow("partition of a fixed disk") << "/dev/sda1" << false;
        QTest::newRow("unknown device") << "/dev/sdz9" << false;
        QTest::newRow("flag unreadable") << "/dev/loop0" << false;
        QTest::newRow("dot dot") << "/dev/.." << false;
    }
    void removableFlagFromSysfs()
    {
        QFETCH(QString, source);
        QFETCH(bool, removable);
        const QString root = m_dir.filePath(QStringLiteral("sys"));
        const auto makeDevice = [&](const QString &devicePath, const char *removableFlag, bool partition) {
            const QString folder = root + QStringLiteral("/devices/pci0000:00/") + devicePath;
            QVERIFY(QDir().mkpath(folder));
            if (removableFlag)
                QVERIFY(WriteBytes(folder + QStringLiteral("/removable"), removableFlag));
            if (partition)
                QVERIFY(WriteBytes(folder + QStringLiteral("/partition"), "1\n"));
            QVERIFY(QDir().mkpath(root + QStringLiteral("/class/block")));
            const QString link = root + QStringLiteral("/class/block/") + QFileInfo(folder).fileName();
            if (!QFileInfo(link).isSymLink())
                QVERIFY(QFile::link(folder, link));
        };
        makeDevice(QStringLiteral("usb/sdb"), "1\n", false);
        makeDevice(QStringLiteral("usb/sdb/sdb1"), nullptr, true);
        makeDevice(QStringLiteral("ata/sda"), "0\n", false);
        makeDevice(QStringLiteral("ata/sda/sda1"), "1\n", true); // a partition's own flag is not read
        makeDevice(QStringLiteral("virtual/loop0"), nullptr, false);
        QCOMPARE(SystemQueries::IsRemovableBlockDevice(source, root), removable);
    }

    void driveLines_data()
    {
        QTest::addColumn<DriveType>("type");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("free");
        QTest::addColumn<QString>("line");
        QTest::newRow("fixed") << DriveType::Fixed << Q_INT64_C(536870912) << Q_INT64_C(1024)
                               << "/data, Fixed Drive, Total Disk Spaces: 536,870,912 bytes, Free Disk Spaces: 1,024 bytes.";
        QTest::newRow("fixed, space unknown") << DriveType::Fixed << Q_INT64_C(-1) << Q_INT64_C(-1)
                                              << "/data, Fixed Drive, Total Disk Spaces: -1 bytes, Free Disk Spaces: -1 bytes.";
        QTest::newRow("fixed, beyond 4 GiB") << DriveType::Fixed << Q_INT64_C(5000000000000) << Q_INT64_C(4294967296)
                                             << "/data, Fixed Drive, Total Disk Spaces: 5,000,000,000,000 bytes, Free Disk Spaces: 4,294,967,296 bytes.";
        QTest::newRow("removable") << DriveType::Removable << Q_INT64_C(100) << Q_INT64_C(1) << "/data, Removable Drive";
        QTest::newRow("remote") << DriveType::Remote << Q_INT64_C(-1) << Q_INT64_C(-1) << "/data, Remote Network Drive";
        QTest::newRow("CD") << DriveType::CdRom << Q_INT64_C(-1) << Q_INT64_C(-1) << "/data, CD-ROM Drive";
        QTest::newRow("RAM") << DriveType::RamDisk << Q_INT64_C(-1) << Q_INT64_C(-1) << "/data, RAM Disk";
        QTest::newRow("unknown") << DriveType::Unknown << Q_INT64_C(-1) << Q_INT64_C(-1) << "/data, Unknown Drive Type";
        QTest::newRow("invalid root") << DriveType::InvalidRoot << Q_INT64_C(-1) << Q_INT64_C(-1) << "/data, Invalid Root Path";
    }
    void driveLines()
    {
        QFETCH(DriveType, type);
        QFETCH(qint64, total);
        QFETCH(qint64, free);
        QFETCH(QString, line);
        QCOMPARE(KestroInfo::DriveLine({QStringLiteral("/data"), type}, {total, free}), line);
    }

    void diskSpaceOfAMissingFolder()
    {
        const SystemQueries::DiskSpace space = SystemQueries::QueryDiskSpace(m_dir.filePath(QStringLiteral("absent")));
        QCOMPARE(space.total, -1);
        QCOMPARE(space.freeToCaller, -1);
        const SystemQueries::DiskSpace here = SystemQueries::QueryDiskSpace(m_dir.path());
        QVERIFY(here.total > 0);
        QVERIFY(here.freeToCaller >= 0 && here.freeToCaller <= here.total);
    }

    // Mount points may hold any byte but '/' and NUL; the mounts file writes a line feed as
    // "\012". A drive line stays one line: a mount point cannot forge "End of System
    // Information", and escapes and bidirectional controls are written visibly.
    void mountPointsStayOnTheirLine_data()
    {
        QTest::addColumn<QString>("mountLine");
        QTest::addColumn<QString>("driveLine");
        const QString fixed = QStringLiteral(", Fixed Drive, Total Disk Spaces: -1 bytes, Free Disk Spaces: -1 bytes.");
        QTest::newRow("line feed and a forged end")
            << "/dev/sda1 /media/a\\012End\\040of\\040System\\040Information ext4 rw 0 0"
            << "/media/a\\nEnd of System Information" + fixed;
        QTest::newRow("tab") << "/dev/sda1 /media/a\\011b ext4 rw 0 0" << "/media/a\\tb" + fixed;
        QTest::newRow("terminal escape") << "/dev/sda1 /media/\\033[2Jx ext4 rw 0 0" << "/media/\\x1b[2Jx" + fixed;
        QTest::newRow("right-to-left override") << "tmpfs /media/rtl\u202Egpj tmpfs rw 0 0" << "/media/rtl\\u202egpj, RAM Disk";
    }
    void mountPointsStayOnTheirLine()
    {
        QFETCH(QString, mountLine);
        QFETCH(QString, driveLine);
        const QList<SystemQueries::Drive> drives = SystemQueries::DrivesFromMounts(mountLine, {});
        QCOMPARE(drives.size(), 1);
        QCOMPARE(KestroInfo::DriveLine(drives[0], {}), driveLine);
    }

    // The environment as the saved log writes it, through the process's own block: every form
    // of secret hidden (whole values by name or by a PEM block, the values of key=value pairs,
    // URL user information with blanks), and what holds none kept, its control characters
    // written visibly.
    void environmentEntriesAsSaved_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArray>("secret"); // "": nothing hidden
        const auto hidden = [](const char *row, const char *name, const char *value, const char *line, const char *secret) {
            QTest::newRow(row) << QByteArray(name) << QByteArray(value) << QString::fromUtf8(line) << QByteArray(secret);
        };
        const auto kept = [](const char *row, const char *name, const char *value, const char *line) {
            QTest::newRow(row) << QByteArray(name) << QByteArray(value) << QString::fromUtf8(line) << QByteArray();
        };
        // Whole values, by the name.
        hidden("connection string", "CONN_STRING", "Server=db;User Id=sa;Password=Hunter2;", "CONN_STRING=(hidden)", "Hunter2");
        hidden("storage connection string", "AZURE_STORAGE_CONNECTION_STRING",
               "DefaultEndpointsProtocol=https;AccountName=acct;AccountKey=AZSECRET999;EndpointSuffix=core.windows.net",
               "AZURE_STORAGE_CONNECTION_STRING=(hidden)", "AZSECRET999");
        hidden("personal access token", "GITHUB_PAT", "ghp_PATSECRET1", "GITHUB_PAT=(hidden)", "PATSECRET1");
        hidden("personal access token, lower case", "azdo_pat", "PATSECRET2", "azdo_pat=(hidden)", "PATSECRET2");
        hidden("JWT", "GH_JWT", "eyJhbGciOi.JWTSECRET.sig", "GH_JWT=(hidden)", "JWTSECRET");
        hidden("signature", "SIGNATURE", "SIGSECRET", "SIGNATURE=(hidden)", "SIGSECRET");
        hidden("private key", "PRIVATE_PEM", "-----BEGIN PRIVATE KEY-----\nPEMSECRET\n-----END PRIVATE KEY-----",
               "PRIVATE_PEM=(hidden)", "PEMSECRET");
        hidden("data source name", "SUITE_DSN", "mysql:host=h;dbname=d", "SUITE_DSN=(hidden)", "dbname");
        hidden("password variable", "MYSQL_PWD", "PWDSECRET", "MYSQL_PWD=(hidden)", "PWDSECRET");
        // Whole values, by a PEM block.
        hidden("PEM block in a value", "SUITE_CERT", "x -----BEGIN CERTIFICATE-----\nCERTSECRET", "SUITE_CERT=(hidden)",
               "CERTSECRET");
        // The values of key=value pairs.
        hidden("password of a connection string", "SUITE_ODBC", "Driver=x;Server=db;User Id=sa;Password=Hunter2;",
               "SUITE_ODBC=Driver=x;Server=db;User Id=sa;Password=(hidden);", "Hunter2");
        hidden("account key", "SUITE_STORAGE", "AccountName=acct;AccountKey=AZSECRET999;EndpointSuffix=core",
               "SUITE_STORAGE=AccountName=acct;AccountKey=(hidden);EndpointSuffix=core", "AZSECRET999");
        hidden("shared access key", "SUITE_BUS", "Endpoint=sb://ns/;SharedAccessKey=SASSECRET",
               "SUITE_BUS=Endpoint=sb://ns/;SharedAccessKey=(hidden)", "SASSECRET");
        hidden("password in a URL query", "JDBC_URL", "jdbc:mysql://dbhost/db?user=admin&password=JDBCSECRET",
               "JDBC_URL=jdbc:mysql://dbhost/db?user=admin&password=(hidden)", "JDBCSECRET");
        hidden("sig of a shared access URL", "SUITE_SAS", "https://acct.blob/c?sv=2020&sig=SIGSECRET42&se=x",
               "SUITE_SAS=https://acct.blob/c?sv=2020&sig=(hidden)&se=x", "SIGSECRET42");
        hidden("api key and access token, any case", "SUITE_CALL", "https://api/x?ApiKey=AKSECRET&ACCESS_TOKEN=ATSECRET",
               "SUITE_CALL=https://api/x?ApiKey=(hidden)&ACCESS_TOKEN=(hidden)", "ATSECRET");
        hidden("pwd and pass between blanks", "SUITE_LOGIN", "host=h pwd=PWSECRET1 pass=PWSECRET2 port=5",
               "SUITE_LOGIN=host=h pwd=(hidden) pass=(hidden) port=5", "PWSECRET");
        hidden("a password that holds a blank", "SUITE_DB", "Password=two SECRETWORDS;Server=db",
               "SUITE_DB=Password=(hidden);Server=db", "SECRETWORDS");
        hidden("a secret on a line of its own", "MULTI", "line1\nPASSWORD=multisecret\nline3",
               "MULTI=line1\\nPASSWORD=(hidden)\\nline3", "multisecret");
        // URL user information, also with a blank.
        hidden("URL user information with a blank", "LFTP", "ftp://joe:pa ss@host/dir", "LFTP=ftp://(hidden)@host/dir",
               "pa ss");
        // Kept: the shell's folders, PATH, pairs and URLs without secrets; control characters
        // written visibly.
        kept("the shell's folder", "PWD", "/home/u/project", "PWD=/home/u/project");
        kept("the shell's last folder", "OLDPWD", "/home/u", "OLDPWD=/home/u");
        kept("PATH holds no token", "PATH", "/usr/local/bin:/usr/bin", "PATH=/usr/local/bin:/usr/bin");
        kept("pairs without secrets", "SUITE_OPTS", "mode=fast;level=3 user=u", "SUITE_OPTS=mode=fast;level=3 user=u");
        kept("a URL without user information", "SUITE_HOME", "https://example.org/x?y=1&z=2",
             "SUITE_HOME=https://example.org/x?y=1&z=2");
        kept("a terminal escape and a line separator", "SUITE_NOTE", "\x1b[31mred\xe2\x80\xa8next",
             "SUITE_NOTE=\\x1b[31mred\\u2028next");
        kept("a right-to-left override", "SUITE_FILE", "rtl\xe2\x80\xaegpj.dbf", "SUITE_FILE=rtl\\u202egpj.dbf");
    }
    void environmentEntriesAsSaved()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        QFETCH(QString, line);
        QFETCH(QByteArray, secret);
        const std::optional<QByteArray> before =
            qEnvironmentVariableIsSet(name.constData()) ? std::optional(qgetenv(name.constData())) : std::nullopt;
        QVERIFY(::setenv(name.constData(), value.constData(), 1) == 0);
        QStringList lines;
        KestroInfo::AddEnvironmentInfo(lines);
        if (before)
            ::setenv(name.constData(), before->constData(), 1);
        else
            ::unsetenv(name.constData());

        QVERIFY2(lines.contains(line), qPrintable(lines.filter(QString::fromUtf8(name + '=')).join(QLatin1Char('|'))));
        for (const QString &written : std::as_const(lines)) {
            if (!secret.isEmpty())
                QVERIFY2(!written.contains(QString::fromUtf8(secret)), qPrintable(written));
            for (const QChar c : written)
                QVERIFY2(!ShownText::IsControl(c.unicode()), qPrintable(written));
        }
    }

    // Secret-looking values stay out; everything else is written exactly as stored.
    void environmentHidesSecrets_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("api key") << QByteArray("MY_API_KEY") << QByteArray("xyz") << true;
        QTest::newRow("password, lower case") << QByteArray("db_password") << QByteArray("hunter2-pw") << true;
        QTest::newRow("token") << QByteArray("GITHUB_Token") << QByteArray("ghp_abcdef") << true;
        QTest::newRow("secret") << QByteArray("AWS_SECRET_ACCESS") << QByteArray("s3cr3t-value") << true;
        QTest::newRow("credentials") << QByteArray("GIT_CREDENTIALS") << QByteArray("cred-value") << true;
        QTest::newRow("auth") << QByteArray("HTTP_AUTHORIZATION") << QByteArray("Basic dXNlcg==") << true;
        QTest::newRow("plain") << QByteArray("SUITE_PLAIN_SETTING") << QByteArray("visible=with=equals") << false;
        QTest::newRow("empty value") << QByteArray("SUITE_EMPTY_SETTING") << QByteArray("") << false;
    }
    void environmentHidesSecrets()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        QFETCH(bool, hidden);
        QVERIFY(::setenv(name.constData(), value.constData(), 1) == 0);
        QStringList lines;
        KestroInfo::AddEnvironmentInfo(lines);
        qsizetype entries = 0;
        for (char **at = environ; *at; ++at)
            ++entries;
        ::unsetenv(name.constData());

        QCOMPARE(lines.value(0), QStringLiteral("Environment Information:"));
        const QString entry = QString::fromUtf8(name + '=' + value);
        if (hidden) {
            QVERIFY(lines.contains(QString::fromUtf8(name) + QStringLiteral("=(hidden)")));
            for (const QString &line : std::as_const(lines))
                QVERIFY2(!line.contains(QString::fromUtf8(value)), qPrintable(line));
        } else {
            QVERIFY(lines.contains(entry));
        }
        // The heading and one line per entry of the block, nothing dropped or added.
        QCOMPARE(lines.size(), entries + 1);
    }

    // One environment entry as the saved log writes it: no secret, one line, all else as stored.
    void environmentLine_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("line");
        // Names that mark the whole value as a secret, in any case.
        QTest::newRow("PWD") << "MYSQL_PWD=secret" << "MYSQL_PWD=(hidden)";
        QTest::newRow("pass, lower case") << "pgpassfile=/home/u/.pgpass" << "pgpassfile=(hidden)";
        QTest::newRow("key, lower case") << "api_key=k1" << "api_key=(hidden)";
        QTest::newRow("credential") << "GOOGLE_APPLICATION_CREDENTIALS=/k.json" << "GOOGLE_APPLICATION_CREDENTIALS=(hidden)";
        QTest::newRow("cred") << "AWS_CRED_FILE=/c" << "AWS_CRED_FILE=(hidden)";
        QTest::newRow("cookie") << "HTTP_Cookie=sid=42" << "HTTP_Cookie=(hidden)";
        QTest::newRow("session") << "XDG_SESSION_ID=c2" << "XDG_SESSION_ID=(hidden)";
        QTest::newRow("auth") << "SSH_AUTH_SOCK=/run/a" << "SSH_AUTH_SOCK=(hidden)";
        QTest::newRow("token with a URL") << "CI_JOB_TOKEN=https://u:p@h" << "CI_JOB_TOKEN=(hidden)";
        QTest::newRow("secret on several lines") << "MY_SECRET=a\nb" << "MY_SECRET=(hidden)";
        // The user information of URLs.
        QTest::newRow("database URL") << "DATABASE_URL=postgres://u:secret@db/x" << "DATABASE_URL=postgres://(hidden)@db/x";
        QTest::newRow("proxy with a port") << "https_proxy=http://user:secret@proxy:3128"
                                           << "https_proxy=http://(hidden)@proxy:3128";
        QTest::newRow("user only (a token as user)") << "REPO=https://ghp_abc@github.com/o/r.git"
                                                     << "REPO=https://(hidden)@github.com/o/r.git";
        QTest::newRow("password with '@' and '/'") << "DB=mysql://u:p@ss/w@db:3306/x" << "DB=mysql://(hidden)@db:3306/x";
        QTest::newRow("two URLs with a blank") << "MIRRORS=http://a:1@h1 ftp://b:2@h2/p"
                                               << "MIRRORS=http://(hidden)@h1 ftp://(hidden)@h2/p";
        QTest::newRow("two URLs with a comma") << "LIST=http://a:1@h1,http://h2,http://b:2@h3"
                                               << "LIST=http://(hidden)@h1,http://h2,http://(hidden)@h3";
        QTest::newRow("URL after text") << "NOTE=at socks5://u:p@s:1080 today" << "NOTE=at socks5://(hidden)@s:1080 today";
        QTest::newRow("URL without user information") << "HOME_PAGE=https://example.org/x?y=1#z"
                                                      << "HOME_PAGE=https://example.org/x?y=1#z";
        QTest::newRow("'@' but no URL") << "PS1=\\u@\\h:\\w\\$ " << "PS1=\\u@\\h:\\w\\$ ";
        QTest::newRow("'://' with nothing after") << "ODD_URL=x://" << "ODD_URL=x://";
        // Line breaks.
        QTest::newRow("line feeds and carriage returns") << "SCRIPT=line 1\nline 2\r\nend"
                                                         << "SCRIPT=line 1\\nline 2\\r\\nend";
        QTest::newRow("a URL on the second line") << "NOTE=see\nhttps://u:pw@h/" << "NOTE=see\\nhttps://(hidden)@h/";
        QTest::newRow("a break in the name") << "BAD\nNAME=1" << "BAD\\nNAME=1";
        QTest::newRow("backslashes stay") << "WIN_PATH=C:\\temp\\new" << "WIN_PATH=C:\\temp\\new";
        // Everything else as stored.
        QTest::newRow("equals signs in the value") << "SUITE_PLAIN=a=b=c" << "SUITE_PLAIN=a=b=c";
        QTest::newRow("empty value") << "SUITE_EMPTY=" << "SUITE_EMPTY=";
        QTest::newRow("entry without '='") << "LONELY" << "LONELY";
        QTest::newRow("entry beginning with '='") << "=C:=C:\\x" << "=C:=C:\\x";
    }
    void environmentLine()
    {
        QFETCH(QString, entry);
        QFETCH(QString, line);
        QCOMPARE(KestroInfo::EnvironmentLine(entry), line);
    }

    // The whole block of the running system: the parts in order between separators.
    void systemInformationBlock()
    {
        QStringList block;
        KestroInfo::AddSystemInfo(block);
        const QString separator = KestroTypes::SSeparatorLine;
        QCOMPARE(block.first(), QStringLiteral(" Version Information:"));
        QCOMPARE(block.last(), separator);
        QCOMPARE(block.value(block.size() - 2), QStringLiteral("End of System Information"));
        QCOMPARE(block.count(separator), 7);

        // Each part starts right after a separator, in this order.
        const QStringList headings{" Version Information:", "Memory Status:", "Environment Information:",
                                   "Drive Information:", "End of System Information"};
        qsizetype previous = -1;
        for (const QString &heading : headings) {
            const qsizetype at = block.indexOf(heading);
            QVERIFY2(at > previous, qPrintable(heading));
            QVERIFY(at == 0 || block[at - 1] == separator);
            previous = at;
        }

        const QStringList os = block.filter(QStringLiteral("Operating System: "));
        QCOMPARE(os.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^Operating System: Linux \\d+\\.\\d\\d+\\.\\d+$")).match(os[0]).hasMatch(),
                 qPrintable(os[0]));

        QVERIFY(block.contains(QStringLiteral("Windows Directory: /")));
        const QStringList system = block.filter(QStringLiteral("System Directory: "));
        QCOMPARE(system.size(), 1);
        const QString libraries = system[0].mid(int(strlen("System Directory: ")));
        QVERIFY2(QFileInfo::exists(libraries + QStringLiteral("/libc.so.6")), qPrintable(libraries));
        QVERIFY(block.contains(QStringLiteral("Temporary Directory: ") + m_env.TempDir() + QLatin1Char('/')));

        const QStringList memory = PartOf(block, QStringLiteral("Memory Status:"));
        QCOMPARE(memory.size(), 8);
        QVERIFY(QRegularExpression(QStringLiteral("^Memory in use: \\d{1,3}%$")).match(memory[1]).hasMatch());
        const QRegularExpression bytes(QStringLiteral("^[A-Z][a-z ]+ memory: \\d{1,3}(,\\d{3})* bytes$"));
        for (qsizetype i = 2; i < memory.size(); ++i)
            QVERIFY2(bytes.match(memory[i]).hasMatch(), qPrintable(memory[i]));
        // The physical total is /proc/meminfo's MemTotal.
        QFile meminfo(QStringLiteral("/proc/meminfo"));
        QVERIFY(meminfo.open(QIODevice::ReadOnly));
        const SystemQueries::MemInfo info = SystemQueries::ParseMemInfo(QString::fromLatin1(meminfo.readAll()));
        QVERIFY(info.memTotal);
        QCOMPARE(memory[2], QStringLiteral("Total physical memory: ") +
                                KestroUtils::FormatBytes(static_cast<qint64>(*info.memTotal)) + QStringLiteral(" bytes"));

        // Every drive line has one of the two forms, and the root is among them.
        const QStringList drives = PartOf(block, QStringLiteral("Drive Information:"));
        QVERIFY(drives.size() >= 2);
        const QRegularExpression fixed(QStringLiteral("^/.*, Fixed Drive, Total Disk Spaces: -?[\\d,]+ bytes, Free Disk Spaces: -?[\\d,]+ bytes\\.$"));
        const QRegularExpression other(QStringLiteral("^/.*, (Removable Drive|Remote Network Drive|CD-ROM Drive|RAM Disk|Unknown Drive Type)$"));
        bool rootSeen = false;
        for (qsizetype i = 1; i < drives.size(); ++i) {
            QVERIFY2(fixed.match(drives[i]).hasMatch() || other.match(drives[i]).hasMatch(), qPrintable(drives[i]));
            rootSeen = rootSeen || drives[i].startsWith(QStringLiteral("/, "));
        }
        QVERIFY(rootSeen);
    }
};

QTEST_MAIN(KestroInfoTest)
#include "KestroInfoTest.moc"
