// The settings store's file format. One section is one text file; each line holds one value:
//
//     <type> <name>=<data>
//
//   type   "text" (a string), "dword" (a 32-bit number in decimal), or any other word of
//          lower-case letters and digits (a value of another type, kept as it stands)
//   name   the value's name
//   data   the value
//
// In name and data a backslash starts an escape: "\\" a backslash, "\n" a line feed, "\r" a
// carriage return, "\t" a tab, "\=" an equals sign (a name's '=' must be escaped; the first
// unescaped '=' ends the name). Empty lines and lines that begin with '#' are comments.
//
// Every line is read on its own, and a line that cannot be read costs only its own value: a
// line of no such form, an unknown escape, a "dword" that is not a 32-bit decimal number or
// bytes that are not valid UTF-8 hold no value, and a name given by two or more lines holds
// none either (which of them was meant is not known); a read of such a value gives its
// default. The file is the user's as much as ours: a write replaces the lines of the value it
// writes (the first in place, a repeated one is dropped) and adds a line for a new value at the
// end; every other line, comments and unreadable lines included, is written back byte for byte.
// A file that exists but cannot be read at all (not a plain file, no permission, larger than any
// section we write) gives the defaults, and a write then fails rather than replace it.
#include "frontend_common/platform/RegistryStore.h"

#include "frontend_common/KestroUtils.h"
#include "frontend_common/platform/WholeWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

const QString kTextType = QStringLiteral("text");
const QString kNumberType = QStringLiteral("dword");

// A section file larger than this was not written by the store; it is not read.
constexpr qint64 kMaxSectionBytes = qint64(1) << 20;

const QByteArray kHeaderLine = QByteArrayLiteral("# Settings of one section: <type> <name>=<data>, one value a line.");

struct StoredValue {
    QString type;
    QString name;
    QString data;
};

// One line of a section file as it was read.
struct SectionLine {
    QByteArray bytes;                 // as in the file, without its line feed
    std::optional<StoredValue> value; // nullopt: a comment, an empty line or a line that cannot be read
};

using Section = std::vector<SectionLine>;

QString Escape(const QString &text, bool isName)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '=':
            if (isName) {
                out += QStringLiteral("\\=");
                break;
            }
            out += c;
            break;
        default: out += c; break;
        }
    }
    return out;
}

// Undoes Escape from `from`; stops at the first unescaped '=' when asked to. Returns the
// position after the text (at the '=' when stopped there), or nullopt for a bad escape.
std::optional<qsizetype> Unescape(const QString &line, qsizetype from, bool stopAtEquals, QString &out)
{
    qsizetype i = from;
    for (; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('=') && stopAtEquals)
            return i;
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (++i >= line.size())
            return std::nullopt;
        switch (line[i].unicode()) {
        case '\\': out += QLatin1Char('\\'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 't': out += QLatin1Char('\t'); break;
        case '=': out += QLatin1Char('='); break;
        default: return std::nullopt;
        }
    }
    return stopAtEquals ? std::nullopt : std::optional<qsizetype>(i);
}

bool IsTypeWord(const QString &word)
{
    if (word.isEmpty())
        return false;
    for (QChar c : word) {
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            return false;
    }
    return true;
}

std::optional<int32_t> ParseInt32(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<StoredValue> ParseLine(const QString &line)
{
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    if (blank <= 0)
        return std::nullopt;
    StoredValue value;
    value.type = line.left(blank);
    if (!IsTypeWord(value.type))
        return std::nullopt;
    const std::optional<qsizetype> equals = Unescape(line, blank + 1, true, value.name);
    if (!equals || value.name.isEmpty())
        return std::nullopt;
    if (!Unescape(line, *equals + 1, false, value.data))
        return std::nullopt;
    if (value.type == kNumberType && !ParseInt32(value.data))
        return std::nullopt;
    return value;
}

// The value one line of the file holds, if any.
std::optional<StoredValue> ValueOfLine(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.startsWith('#'))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString line = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return ParseLine(line);
}

QByteArray LineOf(const StoredValue &value)
{
    return (value.type + QLatin1Char(' ') + Escape(value.name, true) + QLatin1Char('=') + Escape(value.data, false))
        .toUtf8();
}

// The whole file, or nullopt when it exists but cannot be read as a plain file (the reason, an
// errno value, in error). A missing file is empty. The file is opened without blocking, so a
// FIFO put in its place cannot stop us.
std::optional<QByteArray> ReadSectionBytes(const QString &path, int &error)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return error == ENOENT ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
    }
    std::optional<QByteArray> bytes;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    } else if (info.st_size > kMaxSectionBytes) {
        error = EFBIG;
    } else {
        QByteArray read;
        char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 || read.size() + got > kMaxSectionBytes) {
                error = got < 0 ? errno : EFBIG;
                break;
            }
            if (got == 0) {
                bytes = std::move(read);
                break;
            }
            read.append(buffer, got);
        }
    }
    ::close(fd);
    return bytes;
}

// The section's lines; nullopt when the file exists but cannot be read (the reason in error).
std::optional<Section> LoadSection(const QString &path, int &error)
{
    const std::optional<QByteArray> bytes = ReadSectionBytes(path, error);
    if (!bytes)
        return std::nullopt;
    Section section;
    if (bytes->isEmpty())
        return section;
    QList<QByteArray> lines = bytes->split('\n');
    if (bytes->endsWith('\n'))
        lines.removeLast(); // the piece after the last line feed
    section.reserve(static_cast<size_t>(lines.size()));
    for (QByteArray &line : lines) {
        std::optional<StoredValue> value = ValueOfLine(line);
        section.push_back({std::move(line), std::move(value)});
    }
    return section;
}

// The value of that name: the one readable line that gives it, nullopt for none or several.
std::optional<StoredValue> ValueNamed(const Section &section, const QString &name)
{
    std::optional<StoredValue> found;
    for (const SectionLine &line : section) {
        if (!line.value || line.value->name != name)
            continue;
        if (found)
            return std::nullopt;
        found = line.value;
    }
    return found;
}

QByteArray SerializeSection(const Section &section)
{
    QByteArray text;
    for (const SectionLine &line : section) {
        text += line.bytes;
        text += '\n';
    }
    return text;
}

// Makes every missing folder of `path` with mode 0700; folders that exist are left as they are.
// 0, or the errno value of the first folder that could not be made.
int MakeFolders(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString &part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        if (::mkdir(native.constData(), kFolderMode) == 0) {
            ::chmod(native.constData(), kFolderMode); // whatever the umask left
            continue;
        }
        if (errno != EEXIST)
            return errno;
        struct stat info {};
        if (::stat(native.constData(), &info) != 0)
            return errno;
        if (!S_ISDIR(info.st_mode))
            return ENOTDIR;
    }
    return 0;
}

void (*g_afterTemporaryWritten)() = nullptr;

// The temporary files of a section's writes: ".<section>.XXXXXX" beside it.
QByteArray TemporaryPrefix(const QString &section)
{
    return QFile::encodeName(QStringLiteral(".") + section + QLatin1Char('.'));
}
constexpr qsizetype kTemporaryRandomLength = 6;

// Replaces the file through a temporary file of mode 0600 in the same folder and a rename,
// so a reader sees the old file or the new one, never a torn one. The temporary file is
// locked (flock) from its making until after the rename: a load removes only temporary files
// that nobody holds, those of a save that died. 0, or the errno value of the failure.
int ReplaceFile(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    const QByteArray pattern = QFile::encodeName(info.absolutePath()) + '/' + TemporaryPrefix(info.fileName()) +
                               QByteArray(kTemporaryRandomLength, 'X');
    // A load that ran between the making and the lock took the file for a dead save's.
    constexpr int kAttempts = 5;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        QByteArray temporary = pattern;
        const int fd = ::mkostemp(temporary.data(), O_CLOEXEC); // O_EXCL, mode 0600
        if (fd < 0)
            return errno;
        struct stat made {};
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &made) != 0 || made.st_nlink == 0) {
            ::close(fd);
            ::unlink(temporary.constData());
            continue;
        }
        int error = ::fchmod(fd, kFileMode) == 0 ? 0 : errno;
        if (error == 0)
            error = WholeWrite::WriteAll(fd, bytes);
        if (error == 0 && ::fsync(fd) != 0)
            error = errno;
        if (error == 0) {
            if (g_afterTemporaryWritten)
                g_afterTemporaryWritten();
            if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
                error = errno;
        }
        if (error != 0)
            ::unlink(temporary.constData());
        ::close(fd); // after the fsync a close has nothing left to report
        return error;
    }
    return EEXIST;
}

// A section name is one file of the key's folder.
bool IsSectionName(const QString &section)
{
    return !section.isEmpty() && section != QLatin1String(".") && section != QLatin1String("..") &&
           !section.contains(QLatin1Char('/')) && !section.contains(QLatin1Char('\\'));
}

QString KeyFolderOf(const QString &keyPath)
{
    QStringList parts;
    const QStringList given = QString(keyPath).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : given) {
        if (part != QLatin1String(".") && part != QLatin1String(".."))
            parts << part; // a key never leaves the configuration folder
    }
    return RegistryIniFile::ConfigRoot() + QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

QString InvalidType(const QString &name)
{
    return KestroUtils::Format(SInvalidDataType, {name});
}

} // namespace

RegistryIniFile::RegistryIniFile(const QString &keyPath) : m_keyPath(keyPath), m_keyFolder(KeyFolderOf(keyPath))
{
    // A key that cannot be made reads as empty: the settings take their defaults.
    MakeFolders(m_keyFolder);
}

QString RegistryIniFile::KeyFolder() const { return m_keyFolder; }

QString RegistryIniFile::ConfigRoot()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    QString root = xdg.startsWith(QLatin1Char('/')) ? xdg : QDir::homePath() + QStringLiteral("/.config");
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root;
}

namespace {

// The stored value of that name, or nullopt when the section, its file or the value is
// missing, when no line or several give it, or when the file cannot be read.
std::optional<StoredValue> Lookup(const QString &keyFolder, const QString &section, const QString &name)
{
    if (!IsSectionName(section))
        return std::nullopt;
    int unreadable = 0;
    const std::optional<Section> lines = LoadSection(keyFolder + QLatin1Char('/') + section, unreadable);
    if (!lines)
        return std::nullopt;
    return ValueNamed(*lines, name);
}

} // namespace

bool RegistryIniFile::ReadBool(const QString &section, const QString &name, bool defaultValue) const
{
    return ReadInteger(section, name, defaultValue ? 1 : 0) != 0;
}

int32_t RegistryIniFile::ReadInteger(const QString &section, const QString &name, int32_t defaultValue) const
{
    const std::optional<StoredValue> value = Lookup(m_keyFolder, section, name);
    if (!value)
        return defaultValue;
    if (value->type == kNumberType || value->type == kTextType)
        return ParseInt32(value->data).value_or(defaultValue);
    throw RegistryError(InvalidType(name));
}

QString RegistryIniFile::ReadString(const QString &section, const QString &name, const QString &defaultValue) const
{
    const std::optional<StoredValue> value = Lookup(m_keyFolder, section, name);
    if (!value)
        return defaultValue;
    if (value->type == kNumberType)
        return QString::number(*ParseInt32(value->data));
    if (value->type == kTextType)
        return value->data;
    throw RegistryError(InvalidType(name));
}

namespace {

// The failure of a write: the store's text, and on a second line the section file and the
// system's reason.
[[noreturn]] void ThrowWriteFailure(const QString &keyName, const QString &path, int error)
{
    throw RegistryError(KestroUtils::Format(SFailedToCreateKey, {keyName}) + QLatin1Char('\n') +
                        KestroUtils::DisplayPath(path) + QStringLiteral(": ") +
                        QString::fromLocal8Bit(std::strerror(error)));
}

// The value as the file stores it; a number written over a text stays a text.
StoredValue StoredFormOf(const RegistryValue &value, const std::optional<StoredValue> &existing)
{
    if (const bool *boolean = std::get_if<bool>(&value.value))
        return {kTextType, value.name, *boolean ? QStringLiteral("1") : QStringLiteral("0")};
    if (const int32_t *number = std::get_if<int32_t>(&value.value)) {
        const bool keepText = existing && existing->type == kTextType;
        return {keepText ? kTextType : kNumberType, value.name, QString::number(*number)};
    }
    return {kTextType, value.name, std::get<QString>(value.value)};
}

// Puts the value into the lines: its first line replaced in place, its repeated ones dropped,
// a new line at the end when it had none.
void PlaceValue(Section &lines, const RegistryValue &value)
{
    bool placed = false;
    for (auto line = lines.begin(); line != lines.end();) {
        if (!line->value || line->value->name != value.name) {
            ++line;
            continue;
        }
        if (placed) {
            line = lines.erase(line); // a repeated line of the value now written
            continue;
        }
        line->value = StoredFormOf(value, line->value);
        line->bytes = LineOf(*line->value);
        placed = true;
        ++line;
    }
    if (!placed) {
        if (lines.empty())
            lines.push_back({kHeaderLine, std::nullopt});
        StoredValue stored = StoredFormOf(value, std::nullopt);
        QByteArray bytes = LineOf(stored);
        lines.push_back({std::move(bytes), std::move(stored)});
    }
}

} // namespace

void RegistryIniFile::WriteValues(const QString &section, std::span<const RegistryValue> values)
{
    const QString keyName = m_keyPath + QLatin1Char('\\') + section;
    const QString path = m_keyFolder + QLatin1Char('/') + section;
    const bool namesValid =
        std::all_of(values.begin(), values.end(), [](const RegistryValue &value) { return !value.name.isEmpty(); });
    if (!IsSectionName(section) || !namesValid)
        ThrowWriteFailure(keyName, path, EINVAL);
    if (const int error = MakeFolders(m_keyFolder); error != 0)
        ThrowWriteFailure(keyName, path, error);
    // A file that cannot be read is left alone: replacing it would lose what it holds.
    int unreadable = 0;
    std::optional<Section> lines = LoadSection(path, unreadable);
    if (!lines)
        ThrowWriteFailure(keyName, path, unreadable);
    for (const RegistryValue &value : values)
        PlaceValue(*lines, value);
    if (const int error = ReplaceFile(path, SerializeSection(*lines)); error != 0)
        ThrowWriteFailure(keyName, path, error);
}

void RegistryIniFile::WriteBool(const QString &section, const QString &name, bool value)
{
    const RegistryValue one{name, value};
    WriteValues(section, {&one, 1});
}

void RegistryIniFile::WriteInteger(const QString &section, const QString &name, int32_t value)
{
    const RegistryValue one{name, value};
    WriteValues(section, {&one, 1});
}

void RegistryIniFile::WriteString(const QString &section, const QString &name, const QString &value)
{
    const RegistryValue one{name, value};
    WriteValues(section, {&one, 1});
}

void RegistryIniFile::RemoveInterruptedWrites(const QString &section) const
{
    if (!IsSectionName(section))
        return;
    const int folder = ::open(QFile::encodeName(m_keyFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    const int listing = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR *entries = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        ::close(folder);
        return;
    }
    const QByteArray prefix = TemporaryPrefix(section);
    std::vector<QByteArray> strays;
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (name.size() == prefix.size() + kTemporaryRandomLength && name.startsWith(prefix))
            strays.push_back(name);
    }
    ::closedir(entries);
    for (const QByteArray &name : strays) {
        const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A save that is still writing holds its lock; one that died holds none.
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folder, name.constData(), 0);
        ::close(fd);
    }
    ::close(folder);
}

void RegistryStoreTestSeam::SetAfterTemporaryWritten(void (*hook)()) { g_afterTemporaryWritten = hook; }

QString ProgramSettingsKey()
{
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                         : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return QStringLiteral("Software\\") + KestroUtils::RemoveFileExt(KestroUtils::ExtractFileName(program));
}
