/*
 * Finds the logical sector size of the device holding an open file. A block device node is asked
 * directly through BLKSSZGET. For any other file, the file system's device number leads to its
 * sysfs entry, trying that device's queue and then its parent disk's queue. Each failed step falls
 * back to 512.
 */
#include "VolumeSectorSize.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <string>

namespace engine {
namespace {

constexpr uint32_t kDefaultSectorSize = 512;

uint32_t ReadSysfsNumber(const std::string &path)
{
    std::ifstream in(path);
    unsigned long value = 0;
    // Only a power of two from 512 to 65536 counts: 4096 passes, while 0, 520 or an unreadable
    // file give 0, which the caller takes as not found.
    if (in >> value && value >= 512 && value <= 65536 && (value & (value - 1)) == 0)
        return static_cast<uint32_t>(value);
    return 0;
}

} // namespace

uint32_t VolumeSectorSize(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return kDefaultSectorSize;
    if (S_ISBLK(st.st_mode)) {
        int size = 0;
        if (::ioctl(fd, BLKSSZGET, &size) == 0 && size > 0)
            return static_cast<uint32_t>(size);
        return kDefaultSectorSize;
    }
    const std::string device = "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" +
                               std::to_string(minor(st.st_dev));
    if (uint32_t size = ReadSysfsNumber(device + "/queue/logical_block_size"))
        return size;
    if (uint32_t size = ReadSysfsNumber(device + "/../queue/logical_block_size"))
        return size;
    return kDefaultSectorSize;
}

} // namespace engine
