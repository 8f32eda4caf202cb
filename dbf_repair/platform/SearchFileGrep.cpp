#include "SearchFileGrep.h"

#include "NativePath.h"
#include "Ulvane.h"

#include <QCoreApplication>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace fs = std::filesystem;

namespace {

// --- Masks ---------------------------------------------------------------------------------

// '?' one element, '*' any run; the classic walk that remembers the last '*' and retries from
// one element further when a later part fails. Elements are compared after Fold.
template <typename Char, typename Fold>
bool GlobMatch(const Char *mask, size_t maskLength, const Char *name, size_t nameLength, Fold fold)
{
    size_t m = 0, n = 0;
    size_t starMask = SIZE_MAX, starName = 0;
    while (n < nameLength) {
        if (m < maskLength && mask[m] == Char('*')) {
            starMask = m++;
            starName = n;
        } else if (m < maskLength && (mask[m] == Char('?') || fold(mask[m]) == fold(name[n]))) {
            ++m;
            ++n;
        } else if (starMask != SIZE_MAX) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < maskLength && mask[m] == Char('*'))
        ++m;
    return m == maskLength;
}

char AsciiFold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char16_t UnicodeFold(char16_t c) { return QChar(c).toCaseFolded().unicode(); }

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The masks of one search, prepared once: most names and masks are ASCII, and those are
// compared as bytes without building a QString per directory entry.
class CompiledMasks {
public:
    explicit CompiledMasks(const QString &masks)
    {
        for (QString mask : masks.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            mask = mask.trimmed();
            if (mask.isEmpty())
                continue;
            // On the desktop "*.*" means every file, names without a dot included.
            if (mask == QStringLiteral("*.*"))
                mask = QStringLiteral("*");
            m_unicode.push_back(mask);
            const QByteArray utf8 = mask.toUtf8();
            if (IsAscii(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size()))))
                m_ascii.emplace_back(utf8.constData(), static_cast<size_t>(utf8.size()));
            else
                m_allAscii = false;
        }
        m_matchAll = m_unicode.empty();
    }

    bool Matches(std::string_view name) const
    {
        if (m_matchAll)
            return true;
        if (m_allAscii && IsAscii(name)) {
            for (const std::string &mask : m_ascii)
                if (GlobMatch(mask.data(), mask.size(), name.data(), name.size(), AsciiFold))
                    return true;
            return false;
        }
        return Matches(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }

    bool Matches(const QString &name) const
    {
        if (m_matchAll)
            return true;
        for (const QString &mask : m_unicode)
            if (GlobMatch(mask.utf16(), static_cast<size_t>(mask.size()), name.utf16(),
                          static_cast<size_t>(name.size()), UnicodeFold))
                return true;
        return false;
    }

private:
    std::vector<QString> m_unicode;
    std::vector<std::string> m_ascii;
    bool m_allAscii = true;
    bool m_matchAll = false;
};

// --- Mount table helpers -------------------------------------------------------------------

// /proc/self/mounts writes a blank, a tab, a newline and a backslash of a name as "\ooo".
std::string DecodeMountField(std::string_view field)
{
    std::string decoded;
    decoded.reserve(field.size());
    const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2])
            && isOctal(field[i + 3])) {
            const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            if (value < 256) {
                decoded.push_back(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        decoded.push_back(field[i]);
    }
    return decoded;
}

// The entry on top of each mount point: a later line mounts over an earlier one.
std::map<std::string, TMountEntry> TopMounts(const std::vector<TMountEntry> &mounts)
{
    std::map<std::string, TMountEntry> top;
    for (const TMountEntry &entry : mounts)
        top[entry.mountPoint] = entry;
    return top;
}

std::string ReadWholeFile(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// --- One file's facts ----------------------------------------------------------------------

qint64 SecondsOf(const struct statx_timestamp &time) { return static_cast<qint64>(time.tv_sec); }

QDateTime ToDateTime(const struct statx_timestamp &time)
{
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(time.tv_sec) * 1000 + time.tv_nsec / 1000000, Qt::UTC);
}

const struct statx_timestamp &CreationStamp(const struct statx &info)
{
    return (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime;
}

struct FolderKey {
    dev_t device;
    ino_t inode;
    auto operator<=>(const FolderKey &) const = default;
};

dev_t DeviceOf(const struct statx &info) { return makedev(info.stx_dev_major, info.stx_dev_minor); }

} // namespace

// --- The walk ------------------------------------------------------------------------------

// The state of one Search(): the prepared filters, the folders already walked, the pseudo
// file systems to leave out and the message pump.
class TLMDSearchFileGrep::Walk {
public:
    explicit Walk(TLMDSearchFileGrep &owner)
        : m_owner(owner), m_masks(owner.FileMasks)
    {
        PrepareLimits();
        PreparePseudoFileSystems();
    }

    void Run()
    {
        for (const QString &piece : m_owner.Dirs.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (m_owner.m_cancelRequested)
                return;
            std::error_code error;
            const fs::path root = fs::canonical(fs::path(KestroUtils::NativePath(piece).toStdString()), error);
            if (error) {
                ++m_owner.m_skippedDirs;
                continue;
            }
            WalkTree(root);
        }
    }

private:
    struct Limit {
        bool active = false;
        qint64 seconds = 0;
    };

    static Limit MakeLimit(TLMDCheckDates checks, TLMDCheckDate flag, const QDateTime &value)
    {
        if (!(checks & flag) || !value.isValid())
            return {};
        return {true, value.toSecsSinceEpoch()};
    }

    void PrepareLimits()
    {
        const TLMDCheckDates checks = m_owner.CheckDates;
        m_createdAfter = MakeLimit(checks, scdCreateAfter, m_owner.CreatedAfter);
        m_createdBefore = MakeLimit(checks, scdCreateBefore, m_owner.CreatedBefore);
        m_accessedAfter = MakeLimit(checks, scdAccessedAfter, m_owner.AccessedAfter);
        m_accessedBefore = MakeLimit(checks, scdAccessedBefore, m_owner.AccessedBefore);
        m_modifiedAfter = MakeLimit(checks, scdModifiedAfter, m_owner.ModifiedAfter);
        m_modifiedBefore = MakeLimit(checks, scdModifiedBefore, m_owner.ModifiedBefore);
    }

    void PreparePseudoFileSystems()
    {
        m_pseudoPaths = {"/proc", "/sys", "/dev"};
        for (const auto &[mountPoint, entry] : TopMounts(ParseMounts(ReadWholeFile("/proc/self/mounts"))))
            if (IsPseudoFileSystem(entry.type))
                m_pseudoPaths.insert(mountPoint);
        for (const std::string &path : m_pseudoPaths) {
            struct statx info {};
            // No automount: looking at an autofs point must not mount what it stands for.
            if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &info) == 0
                && S_ISDIR(info.stx_mode))
                m_pseudoDevices.insert(DeviceOf(info));
        }
    }

    bool InLimits(qint64 seconds, const Limit &after, const Limit &before) const
    {
        return (!after.active || seconds >= after.seconds) && (!before.active || seconds <= before.seconds);
    }

    bool Qualifies(const struct statx &info, TLMDFileAttributes attributes) const
    {
        const auto size = static_cast<qint64>(info.stx_size);
        if (m_owner.MinSize > 0 && size < m_owner.MinSize)
            return false;
        if (m_owner.MaxSize > 0 && size > m_owner.MaxSize)
            return false;
        if (!InLimits(SecondsOf(CreationStamp(info)), m_createdAfter, m_createdBefore)
            || !InLimits(SecondsOf(info.stx_atime), m_accessedAfter, m_accessedBefore)
            || !InLimits(SecondsOf(info.stx_mtime), m_modifiedAfter, m_modifiedBefore))
            return false;
        const TLMDFileAttributes wanted = m_owner.Attributes;
        if (wanted & fmAnyfile)
            return true;
        return (attributes & wanted) == wanted;
    }

    TLMDFileAttributes AttributesOf(const fs::path &file, std::string_view name) const
    {
        TLMDFileAttributes attributes = 0;
        const bool writable = m_owner.WritableForTest ? m_owner.WritableForTest(file)
                                                      : ::access(file.c_str(), W_OK) == 0;
        if (!writable)
            attributes |= fmReadOnly;
        if (!name.empty() && name.front() == '.')
            attributes |= fmHidden;
        return attributes;
    }

    // Depth first, each folder's subfolders in the order the folder lists them; an explicit
    // stack, so a deep tree cannot exhaust the call stack.
    void WalkTree(const fs::path &root)
    {
        std::vector<fs::path> pending{root};
        bool isRoot = true;
        while (!pending.empty() && !m_owner.m_cancelRequested) {
            fs::path folder = std::move(pending.back());
            pending.pop_back();
            std::vector<fs::path> subfolders;
            WalkFolder(folder, isRoot, subfolders);
            isRoot = false;
            for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
                pending.push_back(std::move(*it));
        }
    }

    void WalkFolder(const fs::path &folder, bool isRoot, std::vector<fs::path> &subfolders)
    {
        if (m_pseudoPaths.count(folder.native()))
            return;
        struct statx info {};
        if (::statx(AT_FDCWD, folder.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_INO, &info) != 0) {
            ++m_owner.m_skippedDirs; // vanished since its parent listed it
            return;
        }
        if (!S_ISDIR(info.stx_mode)) {
            if (isRoot)
                ++m_owner.m_skippedDirs; // a root that names no folder
            return;
        }
        if (m_pseudoDevices.count(DeviceOf(info)))
            return;
        if (!m_walked.insert(FolderKey{DeviceOf(info), static_cast<ino_t>(info.stx_ino)}).second)
            return;

        std::error_code error;
        fs::directory_iterator entries;
        if (m_owner.FailFolderForTest && m_owner.FailFolderForTest(folder))
            error = std::make_error_code(std::errc::permission_denied);
        else
            entries = fs::directory_iterator(folder, error);
        if (error) {
            ++m_owner.m_skippedDirs;
            return;
        }

        const QString folderText = KestroUtils::PathFromNative(folder.c_str());
        if (m_owner.OnDirChange)
            m_owner.OnDirChange(folderText);

        for (; entries != fs::directory_iterator(); entries.increment(error)) {
            PumpMessages();
            if (m_owner.m_cancelRequested)
                return;
            VisitEntry(*entries, folderText, subfolders);
            if (m_owner.m_cancelRequested)
                return;
        }
        if (error)
            ++m_owner.m_skippedDirs; // the listing broke off
    }

    void VisitEntry(const fs::directory_entry &entry, const QString &folderText, std::vector<fs::path> &subfolders)
    {
        std::error_code error;
        // The entry's type comes from the listing; a link is never entered as a folder.
        const bool isLink = entry.is_symlink(error);
        if (!isLink && entry.is_directory(error)) {
            if (m_owner.RecurseSubDirs)
                subfolders.push_back(entry.path());
            return;
        }
        // The name is the part after the folder; no path object is built for it.
        const std::string &fullPath = entry.path().native();
        const std::string_view nativeName = std::string_view(fullPath).substr(fullPath.rfind('/') + 1);
        if (!m_masks.Matches(nativeName))
            return;
        struct statx info {};
        // A link to a file counts as that file: follow it for its size and times.
        if (::statx(AT_FDCWD, entry.path().c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0
            || !S_ISREG(info.stx_mode))
            return;
        const TLMDFileAttributes attributes = AttributesOf(entry.path(), nativeName);
        if (!Qualifies(info, attributes))
            return;
        if (!m_owner.OnFound)
            return;
        TLMDSPFileRecord record;
        record.Dirname = folderText;
        record.Filename =
            KestroUtils::PathFromNative(QByteArray(nativeName.data(), static_cast<qsizetype>(nativeName.size())));
        record.Attributes = attributes;
        record.Size = static_cast<qint64>(info.stx_size);
        record.CreationTime = ToDateTime(CreationStamp(info));
        record.LastAccessTime = ToDateTime(info.stx_atime);
        record.LastWriteTime = ToDateTime(info.stx_mtime);
        m_owner.OnFound(record);
    }

    void PumpMessages()
    {
        if (QCoreApplication::instance())
            m_pump.Pump();
    }

    TLMDSearchFileGrep &m_owner;
    CompiledMasks m_masks;
    Limit m_createdAfter, m_createdBefore, m_accessedAfter, m_accessedBefore, m_modifiedAfter, m_modifiedBefore;
    std::set<std::string> m_pseudoPaths;
    std::set<dev_t> m_pseudoDevices;
    std::set<FolderKey> m_walked;
    TMessagePump m_pump;
};

// --- TLMDSearchFileGrep --------------------------------------------------------------------

TLMDSearchFileGrep::TLMDSearchFileGrep() = default;
TLMDSearchFileGrep::~TLMDSearchFileGrep() = default;

void TLMDSearchFileGrep::Search()
{
    if (m_searching)
        return;
    m_searching = true;
    m_cancelRequested = false;
    m_cancelled = false;
    m_skippedDirs = 0;
    {
        Walk walk(*this);
        walk.Run();
    }
    m_searching = false;
    m_cancelled = m_cancelRequested;
    m_cancelRequested = false;
    if (m_cancelled) {
        if (OnCancel)
            OnCancel();
    } else if (OnFinished) {
        OnFinished();
    }
    if (OnEnd)
        OnEnd();
}

void TLMDSearchFileGrep::CancelSearch()
{
    if (m_searching)
        m_cancelRequested = true;
}

bool TLMDSearchFileGrep::MatchesMasks(const QString &masks, const QString &name)
{
    return CompiledMasks(masks).Matches(name);
}

// --- Mount table ---------------------------------------------------------------------------

std::vector<TMountEntry> ParseMounts(std::string_view mountsText)
{
    std::vector<TMountEntry> mounts;
    while (!mountsText.empty()) {
        const size_t lineEnd = mountsText.find('\n');
        const std::string_view line = mountsText.substr(0, lineEnd);
        mountsText = lineEnd == std::string_view::npos ? std::string_view() : mountsText.substr(lineEnd + 1);

        std::array<std::string_view, 3> fields;
        size_t count = 0, pos = 0;
        while (count < fields.size()) {
            pos = line.find_first_not_of(" \t", pos);
            if (pos == std::string_view::npos)
                break;
            const size_t end = line.find_first_of(" \t", pos);
            fields[count++] = line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
            pos = end;
        }
        if (count < fields.size())
            continue;
        mounts.push_back({DecodeMountField(fields[0]), DecodeMountField(fields[1]), std::string(fields[2])});
    }
    return mounts;
}

bool IsPseudoFileSystem(std::string_view type)
{
    static constexpr std::array<std::string_view, 15> kPseudoTypes = {
        "proc", "sysfs", "devtmpfs", "debugfs", "tracefs", "securityfs", "pstore", "bpf",
        "configfs", "fusectl", "mqueue", "hugetlbfs", "devpts", "autofs", "binfmt_misc"};
    return type.starts_with("cgroup")
           || std::find(kPseudoTypes.begin(), kPseudoTypes.end(), type) != kPseudoTypes.end();
}

QString LocalHardDrivesFromMounts(std::string_view mountsText, const std::function<bool(const std::string &)> &isRemovable)
{
    std::vector<std::string> roots;
    for (const auto &[mountPoint, entry] : TopMounts(ParseMounts(mountsText))) {
        if (!entry.device.starts_with("/dev/") || IsPseudoFileSystem(entry.type))
            continue;
        if (entry.type == "iso9660" || entry.type == "udf" || entry.type == "swap")
            continue;
        if (mountPoint.empty() || mountPoint.find(';') != std::string::npos)
            continue;
        if (isRemovable && isRemovable(entry.device))
            continue;
        roots.push_back(mountPoint);
    }
    // TopMounts is ordered by mount point already, and holds each once.
    QString drives;
    for (const std::string &root : roots)
        drives += KestroUtils::PathFromNative(root.c_str()) + QLatin1Char(';');
    return drives;
}

bool IsRemovableBlockDevice(const std::string &device)
{
    std::error_code error;
    const fs::path node = fs::canonical(device, error); // /dev/disk/by-uuid/... and /dev/mapper/...
    if (error)
        return false;
    fs::path sysfs = fs::canonical(fs::path("/sys/class/block") / node.filename(), error);
    if (error)
        return false;
    // A partition has no "removable" of its own; its disk is the folder above.
    for (int level = 0; level < 2; ++level, sysfs = sysfs.parent_path()) {
        std::ifstream flag(sysfs / "removable");
        char value = 0;
        if (flag.get(value))
            return value == '1';
    }
    return false;
}

QString GetLocalHardDrives()
{
    return LocalHardDrivesFromMounts(ReadWholeFile("/proc/self/mounts"), IsRemovableBlockDevice);
}
