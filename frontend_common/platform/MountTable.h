// The mounted file systems of the running system, from /proc/self/mounts: which of them are
// drives and of what type (the system-information block of a saved log, the "local hard
// drives" of the DBF search window), and which are pseudo file systems that hold no user files
// (left out of both, and never walked by the file search).
//
// The mounts file has one line per mount: "<source> <mount point> <type> <options> <dump>
// <pass>". The fields are separated by single blanks; the kernel writes a blank, a tab, a line
// feed and a backslash inside a field as the octal escapes "\040", "\011", "\012" and "\134",
// and every other byte of a path as it is, so a mount point need not be UTF-8.
//
// Choices made for Linux, where drives were once letters:
//   - a "drive" is a mounted file system; the list is in mount-point order, and of several
//     mounts on one point only the last (the one that is visible) counts;
//   - pseudo file systems (proc, sysfs, devpts, every cgroup*, ...) are not drives;
//   - drive types: a file system on a local block device is fixed, or removable when sysfs
//     marks its disk removable; nfs, cifs, smb3 and sshfs are remote network drives; iso9660
//     and udf are CD-ROM drives; tmpfs and ramfs are RAM disks; any other file system (an
//     overlay, a FUSE file system) is of unknown type.
//
// The parsers work on the file's text, so they can be tested on fixed inputs; the Query
// routines read the running system and hand its text to them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace SystemQueries {

struct MountEntry {
    QString source;        // "/dev/sda1", "server:/export", "tmpfs"
    QString mountPoint;    // for display: escapes decoded, bytes that are not UTF-8 shown as U+FFFD
    QString fsType;        // "ext4", "nfs4", "fuse.sshfs"
    QByteArray mountPath;  // the mount point's own bytes, escapes decoded: the path to open
};

// The lines of a mounts file, in file order. Lines with fewer than three fields are skipped.
QList<MountEntry> ParseMounts(const QByteArray &mountsFile);
// The same for a text, taken as its local 8-bit bytes.
QList<MountEntry> ParseMounts(const QString &text);

// Of several mounts on one point the last, which hides the others; in mount-point order.
QList<MountEntry> VisibleMounts(const QList<MountEntry> &mounts);

// Whether a file system type is a kernel pseudo file system that holds no user files.
bool IsPseudoFileSystem(const QString &fsType);

// The drive types, numbered as the drive texts of the system-information block are.
enum class DriveType {
    Unknown = 0,
    InvalidRoot = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

using RemovableProbe = std::function<bool(const QString &source)>;

// The type of one mount, or nullopt for a pseudo file system. isRemovable answers for the
// source of a mount on a local block device; an empty one finds nothing removable.
std::optional<DriveType> ClassifyMount(const MountEntry &mount, const RemovableProbe &isRemovable);

struct Drive {
    QString root;        // the mount point
    DriveType type = DriveType::Unknown;
};

// The drives of a mounts text: pseudo file systems left out, one entry per mount point (the
// last mount on it), in mount-point order.
QList<Drive> DrivesFromMounts(const QString &mountsText, const RemovableProbe &isRemovable);

// The "local hard drives": the roots of the fixed drives, in their order, each followed by
// ';'. A root that holds a ';' cannot stand in such a list and is left out.
QString LocalHardDrives(const QList<Drive> &drives);

// Whether sysfs marks the block device removable. The flag belongs to the whole disk: a disk
// is read from its own "removable" file, a partition (a folder with a "partition" file, inside
// its disk's folder) from its disk's. source is a device path ("/dev/sdb1", symbolic links such
// as /dev/disk/by-uuid/... resolved) or a bare device name ("sdb1"). sysfsRoot is "/sys" but
// for tests. A device sysfs does not know is not removable.
bool IsRemovableBlockDevice(const QString &source, const QString &sysfsRoot = QStringLiteral("/sys"));

// The visible mounts of the running system (/proc/self/mounts); empty when it cannot be read.
QList<MountEntry> QueryMounts();

// The drives of the running system; empty when its mounts cannot be read.
QList<Drive> QueryDrives();

} // namespace SystemQueries
