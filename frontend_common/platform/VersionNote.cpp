#include "frontend_common/platform/VersionNote.h"

#include <QFile>
#include <QtEndian>

#include <elf.h>

#include <array>
#include <bit>
#include <cstring>
#include <limits>

namespace VersionNote {
namespace {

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

// The little-endian field of type T at `at` of the note, whose bounds the caller has checked.
// Copied out of the QByteArray first: qFromLittleEndian straight over its bytes makes GCC's
// bounds check (in sanitizer builds) take the one-byte array that stands for an empty
// QByteArray for the note, and report a read past its end.
template <typename T>
T LoadLE(const QByteArray &bytes, uint64_t at)
{
    std::array<char, sizeof(T)> field{};
    std::memcpy(field.data(), bytes.constData() + at, field.size());
    return qFromLittleEndian<T>(field.data());
}

uint64_t AlignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// The notes of one SHT_NOTE section: each is namesz, descsz, type (32-bit words), then the name
// and the descriptor, each padded to the section's alignment (4, or 8 for 8-aligned sections).
std::optional<VersionRecord> FindRecordInNotes(const QByteArray &notes, uint64_t alignment)
{
    const uint64_t size = static_cast<uint64_t>(notes.size());
    uint64_t at = 0;
    while (at <= size && size - at >= 12) {
        const uint64_t nameSize = LoadLE<uint32_t>(notes, at);
        const uint64_t descSize = LoadLE<uint32_t>(notes, at + 4);
        const uint32_t type = LoadLE<uint32_t>(notes, at + 8);
        const uint64_t nameAt = at + 12;
        const uint64_t descAt = AlignUp(nameAt + nameSize, alignment);
        const uint64_t next = AlignUp(descAt + descSize, alignment);
        if (descAt > size || descSize > size - descAt)
            return std::nullopt; // a note that runs past its section: nothing after it is sound
        const bool ours = type == kNoteType && nameSize == sizeof kNoteName &&
                          std::memcmp(notes.constData() + nameAt, kNoteName, sizeof kNoteName) == 0;
        if (ours && descSize >= kRecordSize) {
            const auto word = [&](int first) {
                return uint32_t{LoadLE<uint16_t>(notes, descAt + 2 * static_cast<uint64_t>(first))} << 16 |
                       LoadLE<uint16_t>(notes, descAt + 2 * static_cast<uint64_t>(first) + 2);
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

} // namespace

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

} // namespace VersionNote
