/*
 * Turns the text of a mounts file into drives. ParseMounts splits each line on blanks and decodes
 * the escapes of its first three fields, and VisibleMounts keeps the last mount on each point,
 * ordered by the point's bytes. ClassifyMount tests the type sets in a fixed order and asks the
 * probe only about sources under /dev/; IsRemovableBlockDevice finds the device's folder in sysfs
 * and reads its disk's flag. The Query routines send /proc/self/mounts along the same path the
 * fixed-input tests use.
 */
#include "frontend_common/platform/MountTable.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

namespace SystemQueries {

namespace {

// Three octal digits after a backslash stand for one byte; anything else is taken as it is.
QByteArray DecodeMountField(QByteArrayView field)
{
    QByteArray decoded;
    decoded.reserve(field.size());
    // The bounds test comes before the index, so a backslash near the end of a field, as in
    // "ab\04", is copied as it stands with the digits after it.
    const auto isOctal = [&](qsizetype at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
            const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            // Three octal digits reach 511, so "\777" is no byte and stays as four characters;
            // "\040" gives 0*64 + 4*8 + 0 = 32, a blank.
            if (value <= 0xFF) {
                decoded.append(static_cast<char>(value));
                // Together with the loop's ++i this steps past the three digits.
                i += 3;
                continue;
            }
        }
        decoded.append(field[i]);
    }
    return decoded;
}

const QSet<QString> &RemoteFileSystems()
{
    static const QSet<QString> types{
        QStringLiteral("nfs"),   QStringLiteral("nfs4"),  QStringLiteral("cifs"),
        QStringLiteral("smb3"),  QStringLiteral("smbfs"), QStringLiteral("sshfs"),
        QStringLiteral("fuse.sshfs"),
    };
    return types;
}

const QSet<QString> &CdFileSystems()
{
    static const QSet<QString> types{QStringLiteral("iso9660"), QStringLiteral("udf")};
    return types;
}

const QSet<QString> &RamFileSystems()
{
    static const QSet<QString> types{QStringLiteral("tmpfs"), QStringLiteral("ramfs")};
    return types;
}

// Kernel file systems that hold no user files. The cgroup hierarchies (cgroup, cgroup2) are
// matched by their common prefix.
const QSet<QString> &PseudoFileSystems()
{
    static const QSet<QString> types{
        QStringLiteral("proc"),       QStringLiteral("sysfs"),       QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"),     QStringLiteral("securityfs"),  QStringLiteral("debugfs"),
        QStringLiteral("tracefs"),    QStringLiteral("pstore"),      QStringLiteral("bpf"),
        QStringLiteral("mqueue"),     QStringLiteral("hugetlbfs"),   QStringLiteral("configfs"),
        QStringLiteral("fusectl"),    QStringLiteral("autofs"),      QStringLiteral("binfmt_misc"),
        QStringLiteral("efivarfs"),   QStringLiteral("nsfs"),        QStringLiteral("rpc_pipefs"),
        QStringLiteral("selinuxfs"),  QStringLiteral("nfsd"),        QStringLiteral("sockfs"),
        QStringLiteral("pipefs"),
    };
    return types;
}

bool ReadsAsOne(const QString &path)
{
    QFile file(path);
    // trimmed drops the line feed after the flag, so "1\n" counts; a file that cannot be opened
    // reads as not removable.
    return file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == "1";
}

QList<Drive> DrivesOf(const QList<MountEntry> &mounts, const RemovableProbe &isRemovable)
{
    QList<Drive> drives;
    // VisibleMounts runs again here, so each mount point yields at most one drive, in byte order,
    // whatever the caller passed.
    for (const MountEntry &mount : VisibleMounts(mounts)) {
        if (std::optional<DriveType> type = ClassifyMount(mount, isRemovable))
            drives.append({mount.mountPoint, *type});
    }
    return drives;
}

} // namespace

QList<MountEntry> ParseMounts(const QByteArray &mountsFile)
{
    QList<MountEntry> mounts;
    for (const QByteArray &line : mountsFile.split('\n')) {
        QList<QByteArray> fields = line.split(' ');
        // Splitting on single blanks leaves empty pieces for repeated blanks; a blank line, such
        // as the piece after the final line feed, ends with no fields and fails the size test
        // below.
        fields.removeAll(QByteArray()); // blanks in a row
        if (fields.size() < 3)
            continue;
        // Decoded once and kept both as raw bytes for opening and as text for display.
        const QByteArray mountPath = DecodeMountField(fields[1]);
        mounts.append({QString::fromLocal8Bit(DecodeMountField(fields[0])), QString::fromLocal8Bit(mountPath),
                       QString::fromLocal8Bit(DecodeMountField(fields[2])), mountPath});
    }
    return mounts;
}

QList<MountEntry> ParseMounts(const QString &text)
{
    return ParseMounts(text.toLocal8Bit());
}

QList<MountEntry> VisibleMounts(const QList<MountEntry> &mounts)
{
    // A later line mounts over an earlier one; QMap keeps the points sorted by their bytes.
    QMap<QByteArray, MountEntry> visible;
    for (const MountEntry &mount : mounts)
        visible.insert(mount.mountPath, mount);
    // insert replaces an earlier entry of the same key, so of tmpfs and then ext4 on /mnt only
    // ext4 is kept; values() returns the entries in key order.
    return visible.values();
}

bool IsPseudoFileSystem(const QString &fsType)
{
    return fsType.startsWith(QStringLiteral("cgroup")) || PseudoFileSystems().contains(fsType);
}

std::optional<DriveType> ClassifyMount(const MountEntry &mount, const RemovableProbe &isRemovable)
{
    // The order matters: remote, CD and RAM types are named before the pseudo test and the /dev/
    // test, so an nfs mount is Remote whatever its source; an overlay with source "overlay" ends
    // as Unknown.
    if (RemoteFileSystems().contains(mount.fsType))
        return DriveType::Remote;
    if (CdFileSystems().contains(mount.fsType))
        return DriveType::CdRom;
    if (RamFileSystems().contains(mount.fsType))
        return DriveType::RamDisk;
    if (IsPseudoFileSystem(mount.fsType))
        return std::nullopt;
    if (mount.source.startsWith(QStringLiteral("/dev/")))
        return isRemovable && isRemovable(mount.source) ? DriveType::Removable : DriveType::Fixed;
    return DriveType::Unknown;
}

QList<Drive> DrivesFromMounts(const QString &mountsText, const RemovableProbe &isRemovable)
{
    return DrivesOf(ParseMounts(mountsText), isRemovable);
}

QString LocalHardDrives(const QList<Drive> &drives)
{
    QString list;
    for (const Drive &drive : drives) {
        // Drives "/" Fixed, "/home" Fixed and "/tmp" RamDisk give "/;/home;".
        if (drive.type == DriveType::Fixed && !drive.root.isEmpty() && !drive.root.contains(QLatin1Char(';')))
            list += drive.root + QLatin1Char(';');
    }
    return list;
}

bool IsRemovableBlockDevice(const QString &source, const QString &sysfsRoot)
{
    // /dev/disk/by-uuid/... and /dev/mapper/... are links to the device node; its name is the
    // device's name in sysfs.
    QString name = QFileInfo(source).fileName();
    // A bare name such as "sdb1" is used as it is; canonicalFilePath is empty for a path that does
    // not exist, and then the given path's last part is kept.
    if (source.startsWith(QLatin1Char('/'))) {
        const QString node = QFileInfo(source).canonicalFilePath();
        if (!node.isEmpty())
            name = QFileInfo(node).fileName();
    }
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return false;
    // The class/block entry is a link; resolving it gives the device's own folder, which for a
    // partition lies inside its disk's folder, so absolutePath below names the disk.
    const QString entry = QFileInfo(sysfsRoot + QStringLiteral("/class/block/") + name).canonicalFilePath();
    if (entry.isEmpty())
        return false;
    // A partition has no flag of its own; its folder sits inside its disk's folder.
    if (QFileInfo::exists(entry + QStringLiteral("/partition")))
        return ReadsAsOne(QFileInfo(entry).absolutePath() + QStringLiteral("/removable"));
    return ReadsAsOne(entry + QStringLiteral("/removable"));
}

QList<MountEntry> QueryMounts()
{
    // procfs files report a size of 0, so the file is read to its end rather than by size.
    QFile file(QStringLiteral("/proc/self/mounts"));
    // An unreadable mounts file yields no mounts, and so no drives.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return VisibleMounts(ParseMounts(file.readAll()));
}

QList<Drive> QueryDrives()
{
    return DrivesOf(QueryMounts(), [](const QString &source) { return IsRemovableBlockDevice(source); });
}

} // namespace SystemQueries
