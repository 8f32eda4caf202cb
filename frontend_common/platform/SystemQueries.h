// The Linux queries behind the system-information block of a saved log: the kernel (uname),
// the memory counts (/proc/meminfo, sysinfo), the mounted file systems (/proc/self/mounts) and
// whether a block device is removable (sysfs), the free space of a mount (statvfs), the
// environment block and the system library folder. KestroInfo formats what these return.
//
// The parsers work on text, so they can be tested on fixed inputs; the Query routines read the
// running system and hand its text to them.
//
// Choices made for Linux, where the block was written for a system of drive letters:
//   - a "drive" is a mounted file system; the list is in mount-point order, and of several
//     mounts on one point only the last (the one that is visible) counts;
//   - pseudo file systems (proc, sysfs, cgroup, devpts, ...) are not drives and are left out;
//   - drive types: a file system on a local block device is fixed, or removable when sysfs
//     marks the device (or the disk of the partition) removable; nfs, cifs, smb3 and sshfs are
//     remote network drives; iso9660 and udf are CD-ROM drives; tmpfs and ramfs are RAM disks;
//     any other file system (an overlay, a FUSE file system) is of unknown type.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace SystemQueries {

// --- Kernel -------------------------------------------------------------------------------

struct OsVersion {
    QString systemName;   // uname's sysname, "Linux"
    int major = 0;        // the kernel release "6.1.0-18-amd64" gives 6, 1, 0
    int minor = 0;
    int patch = 0;
};

// The leading numbers of a kernel release text; missing or unreadable parts are 0.
void ParseKernelRelease(const QString &release, OsVersion &version);
// uname(); nullopt when the call fails.
std::optional<OsVersion> QueryOsVersion();

// --- Memory -------------------------------------------------------------------------------

// All counts in bytes, 64-bit. The page file of the block is the swap space; virtual memory is
// the process's address space: its limit (RLIMIT_AS, or the size of the user address space
// when unlimited) and what of it the process has not mapped yet.
struct MemoryStatus {
    uint32_t loadPercent = 0;     // physical memory in use, 0-100
    uint64_t totalPhysical = 0;
    uint64_t freePhysical = 0;    // MemAvailable: what can be had without swapping
    uint64_t totalPageFile = 0;
    uint64_t freePageFile = 0;
    uint64_t totalVirtual = 0;
    uint64_t freeVirtual = 0;
};

// The fields of a /proc/meminfo text ("MemTotal:  24682084 kB"), as bytes, by name. Lines
// that do not parse are skipped; a count that would overflow 64 bits is skipped too.
struct MemInfo {
    std::optional<uint64_t> memTotal, memFree, memAvailable, swapTotal, swapFree;
};
MemInfo ParseMemInfo(const QString &text);

// The load in percent of used = total - available, rounded down; 0 when total is 0.
uint32_t MemoryLoadPercent(uint64_t total, uint64_t available);

// /proc/meminfo, with sysinfo() for any count meminfo did not give, and the address space.
MemoryStatus QueryMemoryStatus();

// --- Mounted file systems -----------------------------------------------------------------

struct MountEntry {
    QString source;      // "/dev/sda1", "server:/export", "tmpfs"
    QString mountPoint;  // octal escapes of the mounts file (\040 for a blank) decoded
    QString fsType;      // "ext4", "nfs4", "fuse.sshfs"
};

// The lines of a /proc/self/mounts text, in file order. Lines with fewer than three fields
// are skipped.
QList<MountEntry> ParseMounts(const QString &text);

// The drive types, numbered as the block's texts are.
enum class DriveType {
    Unknown = 0,
    InvalidRoot = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

// The type of one mount, or nullopt for a pseudo file system. isRemovable answers for the
// source of a mount on a local block device.
std::optional<DriveType> ClassifyMount(const MountEntry &mount,
                                       const std::function<bool(const QString &source)> &isRemovable);

struct Drive {
    QString root;        // the mount point
    DriveType type = DriveType::Unknown;
};

// The drives of a mounts text: pseudo file systems left out, one entry per mount point (the
// last mount on it), in mount-point order.
QList<Drive> DrivesFromMounts(const QString &mountsText,
                              const std::function<bool(const QString &source)> &isRemovable);

// Whether sysfs marks the block device removable: the device's own "removable" flag, or for a
// partition the flag of its disk. source is a device path ("/dev/sdb1", symbolic links such as
// /dev/disk/by-uuid/... resolved) or a bare device name ("sdb1"). sysfsRoot is "/sys" but for
// tests. A device sysfs does not know is not removable.
bool IsRemovableBlockDevice(const QString &source, const QString &sysfsRoot = QStringLiteral("/sys"));

// The drives of the running system (/proc/self/mounts); empty when it cannot be read.
QList<Drive> QueryDrives();

// Total bytes and the bytes free to the caller of the file system mounted at root; both -1
// when statvfs fails.
struct DiskSpace {
    int64_t total = -1;
    int64_t freeToCaller = -1;
};
DiskSpace QueryDiskSpace(const QString &root);

// --- Environment and folders --------------------------------------------------------------

// The process's environment block, "NAME=value" strings in the block's order.
QStringList QueryEnvironment();

// The folder of the C library the process runs with, "/usr/lib/x86_64-linux-gnu" on Debian;
// on failure nullopt and errorCode set to the errno of the failed step.
std::optional<QString> QuerySystemLibraryFolder(int &errorCode);

} // namespace SystemQueries
