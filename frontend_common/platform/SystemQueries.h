// The Linux queries behind the system-information block of a saved log: the kernel (uname),
// the memory counts (/proc/meminfo, sysinfo), the drives (MountTable.h: the mounted file
// systems and their types), the free space of a mount (statvfs), the environment block and the
// system library folder. KestroInfo formats what these return.
//
// The parsers work on text, so they can be tested on fixed inputs; the Query routines read the
// running system and hand its text to them.
#pragma once

#include "frontend_common/platform/MountTable.h"

#include <QString>
#include <QStringList>

#include <cstdint>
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

// --- Free space ---------------------------------------------------------------------------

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
