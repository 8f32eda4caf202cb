// A test seam in the file layer's system reads.
//
// Real bad sectors cannot be made on demand, so tests use this seam to make the reads that
// touch chosen byte ranges of a file fail with EIO, or to make the Nth system read fail, and
// to watch which reads reach the system. The file layer asks the seam before every system read;
// while nothing is armed that costs one relaxed atomic load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class ReadFaultSeam {
public:
    // Every system read of the file at path that overlaps [begin, begin + length) fails.
    // The file is identified by device and inode, so any name or descriptor of it is affected.
    static void AddUnreadableRange(const std::string &path, uint64_t begin, uint64_t length);

    // The nth system read from now on (1 = the next one), of any file, fails once.
    static void FailNthRead(uint64_t n);

    // Called with the file offset and size of every system read before it is made.
    static void SetObserver(std::function<void(uint64_t offset, std::size_t count)> observer);

    // System reads seen since the last Reset, and whether an armed Nth-read fault fired.
    static uint64_t ReadCount();
    static bool NthReadFired();

    // Disarms everything and sets the counters to zero.
    static void Reset();

    // For the file layer: the errno the read of count bytes at offset of fd must fail with, or 0.
    static int ErrorForRead(int fd, uint64_t offset, std::size_t count);

    static bool Armed();
};

} // namespace engine
