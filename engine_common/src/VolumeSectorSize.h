#pragma once

#include <cstdint>

namespace engine {

// The logical block size of the device that holds the open file fd: the block device's
// BLKSSZGET for a device node, else sysfs queue/logical_block_size of the file system's
// device (or of its parent disk for a partition). 512 when it cannot be learned.
uint32_t VolumeSectorSize(int fd);

} // namespace engine
