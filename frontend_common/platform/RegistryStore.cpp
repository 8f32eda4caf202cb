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

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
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

// The whole file, or nullopt when it exists but cannot be read as a plain file. A missing file
// is empty. The file is opened without blocking, so a FIFO put in its place cannot stop us.
std::optional<QByteArray> ReadSectionBytes(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
    std::optional<QByteArray> bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxSectionBytes) {
        QByteArray read;
        char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 || read.size() + got > kMaxSectionBytes)
                break;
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

// The section's lines; nullopt when the file exists but cannot be read.
std::optional<Section> LoadSection(const QString &path)
{
    const std::optional<QByteArray> bytes = ReadSectionBytes(path);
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
bool MakeFolders(const QString &path)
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
        struct stat info {};
        if (errno != EEXIST || ::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            return false;
    }
    return true;
}

bool WriteAll(int fd, const QByteArray &bytes)
{
    const char *at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        at += written;
        left -= written;
    }
    return true;
}

// Replaces the file through a temporary file of mode 0600 in the same folder and a rename,
// so a reader sees the old file or the new one, never a torn one.
bool ReplaceFile(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    QByteArray temporary = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                             QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC); // O_EXCL, mode 0600
    if (fd < 0)
        return false;
    const bool written = ::fchmod(fd, kFileMode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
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
    const std::optional<Section> lines = LoadSection(keyFolder + QLatin1Char('/') + section);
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

void WriteValue(const QString &keyPath, const QString &keyFolder, const QString &section, const QString &name,
                const QString &type, const QString &data, bool keepText)
{
    const QString keyName = keyPath + QLatin1Char('\\') + section;
    const RegistryError failed(KestroUtils::Format(SFailedToCreateKey, {keyName}));
    if (!IsSectionName(section) || name.isEmpty() || !MakeFolders(keyFolder))
        throw failed;
    const QString path = keyFolder + QLatin1Char('/') + section;
    // A file that cannot be read is left alone: replacing it would lose what it holds.
    std::optional<Section> lines = LoadSection(path);
    if (!lines)
        throw failed;
    bool placed = false;
    for (auto line = lines->begin(); line != lines->end();) {
        if (!line->value || line->value->name != name) {
            ++line;
            continue;
        }
        if (placed) {
            line = lines->erase(line); // a repeated line of the value now written
            continue;
        }
        const QString storedType = keepText && line->value->type == kTextType ? kTextType : type;
        line->value = StoredValue{storedType, name, data};
        line->bytes = LineOf(*line->value);
        placed = true;
        ++line;
    }
    if (!placed) {
        if (lines->empty())
            lines->push_back({kHeaderLine, std::nullopt});
        StoredValue value{type, name, data};
        QByteArray bytes = LineOf(value);
        lines->push_back({std::move(bytes), std::move(value)});
    }
    if (!ReplaceFile(path, SerializeSection(*lines)))
        throw failed;
}

} // namespace

void RegistryIniFile::WriteBool(const QString &section, const QString &name, bool value)
{
    WriteValue(m_keyPath, m_keyFolder, section, name, kTextType, value ? QStringLiteral("1") : QStringLiteral("0"), false);
}

void RegistryIniFile::WriteInteger(const QString &section, const QString &name, int32_t value)
{
    // A value that exists as text stays a text, in decimal.
    WriteValue(m_keyPath, m_keyFolder, section, name, kNumberType, QString::number(value), true);
}

void RegistryIniFile::WriteString(const QString &section, const QString &name, const QString &value)
{
    WriteValue(m_keyPath, m_keyFolder, section, name, kTextType, value, false);
}

QString ProgramSettingsKey()
{
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                         : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return QStringLiteral("Software\\") + KestroUtils::RemoveFileExt(KestroUtils::ExtractFileName(program));
}
