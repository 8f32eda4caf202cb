// TLMDSearchFileGrep: the file search of the DBF search window, over std::filesystem.
//
// What it offers is what the window sets and handles: file masks, folders, recursion, size
// limits, date limits and attributes as properties, a search that runs inside the call while
// window messages keep running, a cancel, and the events OnFound, OnDirChange, OnFinished,
// OnCancel and OnEnd. Searching inside files and a threaded search are not offered; the window
// chooses files by name, place, size, dates and attributes only and searches synchronously.
//
// Choices of this layer:
//  - FileMasks is a ';'-separated list of masks ("*.dbf;*.DBT"); '?' matches one character and
//    '*' any run of them; letter case does not count. "*.*" matches every name, also one without
//    a dot, as it does on the desktop the window was made for. A list without any mask matches
//    every name.
//  - Paths are kept as NativePath.h keeps them: Dirs is read with NativePath, and the folder
//    and the name of a found file are made with PathFromNative, so a name that is not UTF-8
//    keeps its bytes (a viewer shows DisplayPath of it).
//  - Dirs is a ';'-separated list of folders; empty pieces are ignored. Each folder is resolved
//    to its real absolute path before the walk, so a root that is a symbolic link is entered.
//  - Only regular files are found (a symbolic link to a regular file counts as that file); a
//    FIFO or a device named "x.dbf" would block or harm whoever opens it for a repair.
//  - Walking: symbolic links to folders are not followed. A folder that cannot be opened or read
//    (no permission, vanished during the walk) is skipped and counted in SkippedDirCount; it does
//    not end the search. Every folder is walked at most once per search, known by its device and
//    inode, so nested roots ("/" and "/home") and bind mounts give each file once. Pseudo file
//    systems are never walked: /proc, /sys, /dev, and every visible mount whose type the mount
//    table (MountTable.h) calls a pseudo one; their device numbers too, so a bind mount of one
//    elsewhere is left out as well.
//  - Sizes are 64-bit byte counts; MinSize and MaxSize include their bound; 0 means no bound.
//  - Dates: the creation time is the birth time where the file system records it (statx), else
//    the inode change time. A limit applies when its flag is in CheckDates and it is a valid
//    date-time; "after" and "before" limits include their end points, counted in whole seconds.
//  - Attributes: ReadOnly when the user cannot write the file (access(W_OK) fails), Hidden when
//    the name begins with '.'; System and Archive are never set on Linux. With fmAnyfile in the
//    set every file qualifies; otherwise a file qualifies when it has every attribute of the set,
//    so an empty set asks for nothing and finds every file.
//  - Window messages run between directory entries, through TMessagePump (at most every 30 ms).
//    CancelSearch, from a message handler or from an event, ends the walk at the next entry; no
//    OnFound follows it. The events come in this order: OnFound and OnDirChange during the walk,
//    then OnFinished (normal end) or OnCancel (after a cancel), then OnEnd.
//  - The object must outlive a running Search(): do not destroy it from inside one of its events.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>

// File attributes of a found file and of the Attributes filter.
enum TLMDFileAttribute : unsigned {
    fmReadOnly = 1u << 0,
    fmHidden = 1u << 1,
    fmSystem = 1u << 2,
    fmArchive = 1u << 3,
    fmAnyfile = 1u << 4,
};
using TLMDFileAttributes = unsigned; // a set of TLMDFileAttribute

// Which date limits apply.
enum TLMDCheckDate : unsigned {
    scdCreateAfter = 1u << 0,
    scdCreateBefore = 1u << 1,
    scdAccessedAfter = 1u << 2,
    scdAccessedBefore = 1u << 3,
    scdModifiedAfter = 1u << 4,
    scdModifiedBefore = 1u << 5,
};
using TLMDCheckDates = unsigned; // a set of TLMDCheckDate

// One found file. Times are UTC date-times; a viewer shows them in local time.
struct TLMDSPFileRecord {
    QString Dirname;   // the folder, without a trailing '/' (except the root "/")
    QString Filename;  // the name inside the folder
    TLMDFileAttributes Attributes = 0;
    qint64 Size = 0;   // bytes
    QDateTime CreationTime;
    QDateTime LastAccessTime;
    QDateTime LastWriteTime;
};

class TLMDSearchFileGrep {
public:
    TLMDSearchFileGrep();
    ~TLMDSearchFileGrep();
    TLMDSearchFileGrep(const TLMDSearchFileGrep &) = delete;
    TLMDSearchFileGrep &operator=(const TLMDSearchFileGrep &) = delete;

    // --- Properties, read when Search() starts -------------------------------------------
    QString FileMasks = QStringLiteral("*.*");
    QString Dirs;
    bool RecurseSubDirs = true;
    qint64 MinSize = 0; // 0: no lower bound
    qint64 MaxSize = 0; // 0: no upper bound
    QDateTime CreatedAfter, CreatedBefore;
    QDateTime AccessedAfter, AccessedBefore;
    QDateTime ModifiedAfter, ModifiedBefore;
    TLMDCheckDates CheckDates = 0;
    TLMDFileAttributes Attributes = fmAnyfile;

    // --- Events ------------------------------------------------------------------------
    std::function<void(const TLMDSPFileRecord &file)> OnFound;
    std::function<void(const QString &folder)> OnDirChange; // each folder as it is entered
    std::function<void()> OnFinished;
    std::function<void()> OnCancel;
    std::function<void()> OnEnd;

    // --- Operations -----------------------------------------------------------------------
    // Walks every folder of Dirs and reports what qualifies; returns when the search has
    // finished or was cancelled, after OnEnd. A call while a search runs does nothing.
    void Search();
    // Ends a running search at its next entry; does nothing when none runs.
    void CancelSearch();
    bool Searching() const { return m_searching; }
    bool Cancelled() const { return m_cancelled; }  // the last search was cancelled
    // Folders of the last search that could not be opened or read (roots included).
    int SkippedDirCount() const { return m_skippedDirs; }

    // Whether a name matches one of the ';'-separated masks, without regard to case.
    static bool MatchesMasks(const QString &masks, const QString &name);

    // --- Test seams ---------------------------------------------------------------------
    // Called before each folder is opened; true makes the folder fail as if it could not be
    // read (the way a test run as root meets an unreadable folder).
    std::function<bool(const std::filesystem::path &folder)> FailFolderForTest;
    // Replaces access(path, W_OK) == 0 for the ReadOnly attribute.
    std::function<bool(const std::filesystem::path &file)> WritableForTest;

private:
    class Walk;
    bool m_searching = false;
    bool m_cancelRequested = false;
    bool m_cancelled = false;
    int m_skippedDirs = 0;
};

// The search window's "local hard drives" of this machine (SystemQueries::LocalHardDrives of
// its drives): the fixed drives' roots, each followed by ';'.
QString GetLocalHardDrives();
