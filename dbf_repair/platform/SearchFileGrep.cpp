/*
 * Searches folder trees for files by name masks, size, dates and attributes. Search builds a Walk
 * for the call, which compiles the masks, the date limits and the set of pseudo file systems once.
 * The Walk then goes through each ';'-separated root depth first and hands each qualifying regular
 * file to OnFound. Between directory entries it pumps messages, so CancelSearch, called from an
 * event, can set the flag that stops the walk; Search then calls OnCancel or OnFinished, and then
 * OnEnd.
 */
#include "dbf_repair/platform/SearchFileGrep.h"

#include "frontend_common/MessagePump.h"
#include "frontend_common/NativePath.h"
#include "frontend_common/platform/MountTable.h"

#include <QCoreApplication>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// --- Masks ---------------------------------------------------------------------------------

// '?' one element, '*' any run; the classic walk that remembers the last '*' and retries from
// one element further when a later part fails. Elements are compared after Fold.
template <typename Char, typename Fold>
bool GlobMatch(const Char *mask, size_t maskLength, const Char *name, size_t nameLength, Fold fold)
{
    // Trace of mask "*.dbf" against "a.dbf": the '*' is recorded at 0, then '.' fails against 'a',
    // so the walk retries with the star covering one element, and the rest matches element by
    // element.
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
    // Stars left at the end of the mask match nothing, so "abc*" matches "abc"; any other leftover
    // mask element fails the match.
    while (m < maskLength && mask[m] == Char('*'))
        ++m;
    return m == maskLength;
}

// Folds only A-Z and leaves bytes from 0x80 up alone, which is why this path is used only when
// both the names and the masks are ASCII.
char AsciiFold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char16_t UnicodeFold(char16_t c) { return QChar(c).toCaseFolded().unicode(); }

bool IsAscii(std::string_view text)
{
    // Goes through unsigned char because char may be signed, and a UTF-8 byte would then be
    // negative.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The masks of one search, prepared once: most names and masks are ASCII, and those are
// compared as bytes without building a QString per directory entry.
class CompiledMasks {
public:
    explicit CompiledMasks(const QString &masks)
    {
        // Each part is trimmed and empty parts are dropped, so "*.dbf; ;*.txt" yields two masks.
        for (QString mask : masks.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            mask = mask.trimmed();
            if (mask.isEmpty())
                continue;
            // On the desktop "*.*" means every file, names without a dot included.
            if (mask == QStringLiteral("*.*"))
                mask = QStringLiteral("*");
            // Every mask goes to m_unicode and only the ASCII ones also go to m_ascii; a single
            // non-ASCII mask clears m_allAscii, which turns off byte matching for every name.
            m_unicode.push_back(mask);
            const QByteArray utf8 = mask.toUtf8();
            if (IsAscii(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size()))))
                m_ascii.emplace_back(utf8.constData(), static_cast<size_t>(utf8.size()));
            else
                m_allAscii = false;
        }
        // When no mask is left, as with an empty text, every name matches.
        m_matchAll = m_unicode.empty();
    }

    bool Matches(std::string_view name) const
    {
        if (m_matchAll)
            return true;
        // The byte path needs both the masks and this name to be ASCII; otherwise the name is
        // decoded from UTF-8 and compared in UTF-16.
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

// --- One file's facts ----------------------------------------------------------------------

qint64 SecondsOf(const struct statx_timestamp &time) { return static_cast<qint64>(time.tv_sec); }

QDateTime ToDateTime(const struct statx_timestamp &time)
{
    // Milliseconds since the epoch in UTC; any part below a millisecond is dropped.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(time.tv_sec) * 1000 + time.tv_nsec / 1000000, Qt::UTC);
}

const struct statx_timestamp &CreationStamp(const struct statx &info)
{
    // Birth time is used only when the file system reported it; otherwise the status change time
    // stands in for creation.
    return (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime;
}

// Device and inode identify a folder whatever path reached it, so a folder reached twice is walked
// once.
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
            // canonical resolves links and relative parts and fails for a path that does not
            // exist; such a root is counted as skipped.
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
        // A limit is off when its flag is not in CheckDates or its date is invalid; an active
        // limit holds whole seconds, matching how the file times are compared.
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
        // Three fixed paths plus every mount whose type is a pseudo file system; the device
        // numbers of those that are folders are kept as well, so any folder on one of those
        // devices is left out whatever path reaches it.
        m_pseudoPaths = {"/proc", "/sys", "/dev"};
        for (const SystemQueries::MountEntry &mount : SystemQueries::QueryMounts())
            if (SystemQueries::IsPseudoFileSystem(mount.fsType))
                m_pseudoPaths.insert(mount.mountPath.toStdString());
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
        // Both ends are inclusive: a file modified in exactly the after-limit second passes.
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
        // fmAnyfile accepts any file; otherwise every wanted bit must be set on the file, so a
        // wanted fmReadOnly rejects writable files and a wanted 0 accepts all files.
        if (wanted & fmAnyfile)
            return true;
        return (attributes & wanted) == wanted;
    }

    TLMDFileAttributes AttributesOf(const fs::path &file, std::string_view name) const
    {
        TLMDFileAttributes attributes = 0;
        // access checks against the real user's rights; WritableForTest replaces that check when
        // it is set.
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
            // Pushed in reverse, so the first subfolder listed is popped and walked first.
            for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
                pending.push_back(std::move(*it));
        }
    }

    void WalkFolder(const fs::path &folder, bool isRoot, std::vector<fs::path> &subfolders)
    {
        if (m_pseudoPaths.count(folder.native()))
            return;
        struct statx info {};
        // Links are not followed and nothing is automounted; only the type and the inode are asked
        // for.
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
        // insert reports false for a folder already walked, so roots such as "C;C" walk C once.
        if (!m_walked.insert(FolderKey{DeviceOf(info), static_cast<ino_t>(info.stx_ino)}).second)
            return;

        std::error_code error;
        fs::directory_iterator entries;
        // FailFolderForTest stands in for a folder that refuses to be listed.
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
            // Pumping on each entry keeps events flowing during the walk; the flag is checked
            // before and after each visit because OnFound may cancel.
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
        // A failing type query reads as "not a folder", and the statx further down then decides
        // whether the entry is a file.
        if (!isLink && entry.is_directory(error)) {
            if (m_owner.RecurseSubDirs)
                subfolders.push_back(entry.path());
            return;
        }
        // The name is the part after the folder; no path object is built for it.
        const std::string &fullPath = entry.path().native();
        // rfind finds the '/' that joins folder and name; if there were none, npos + 1 would wrap
        // to 0 and the whole text would be kept.
        const std::string_view nativeName = std::string_view(fullPath).substr(fullPath.rfind('/') + 1);
        // Masks are checked first, so a name that does not match costs no further system call.
        if (!m_masks.Matches(nativeName))
            return;
        // statx with flags 0 follows links; a dangling link fails it, and a link to a folder or a
        // device fails S_ISREG.
        struct statx info {};
        // A link to a file counts as that file: follow it for its size and times.
        if (::statx(AT_FDCWD, entry.path().c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0
            || !S_ISREG(info.stx_mode))
            return;
        const TLMDFileAttributes attributes = AttributesOf(entry.path(), nativeName);
        if (!Qualifies(info, attributes))
            return;
        // Without OnFound, a qualifying file is dropped before any record is built.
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
        // Messages are pumped only when an application object exists, so a search without one
        // still runs.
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
    // A Search started while another runs, for example from an event pumped during the walk,
    // returns at once.
    if (m_searching)
        return;
    m_searching = true;
    m_cancelRequested = false;
    m_cancelled = false;
    m_skippedDirs = 0;
    {
        // The Walk lives only in this block, so its state is gone before the callbacks below run.
        Walk walk(*this);
        walk.Run();
    }
    // m_searching is cleared first so the callbacks may start a new search; exactly one of
    // OnCancel and OnFinished runs, and OnEnd follows either way.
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
    // A request made outside a search is ignored, so it cannot cancel the next search.
    if (m_searching)
        m_cancelRequested = true;
}

bool TLMDSearchFileGrep::MatchesMasks(const QString &masks, const QString &name)
{
    return CompiledMasks(masks).Matches(name);
}

// --- Local hard drives ----------------------------------------------------------------------

QString GetLocalHardDrives()
{
    return SystemQueries::LocalHardDrives(SystemQueries::QueryDrives());
}
