// Reading, writing, seeking, truncating and closing an open POSIX descriptor, for the DBF
// program's 64-bit streams (Stream64.h); SharedFileOpen.h opens the descriptors. Each call is
// one system call: a read or write that a signal interrupts before any byte moved is made
// again, nothing else is. On failure errno says why.
#pragma once

#include <cstddef>
#include <cstdint>

namespace FileHandle {

// One read of up to count bytes at the current position: the bytes read (0 at the end of the
// file), or -1 on failure.
int64_t ReadSome(int descriptor, void *buffer, std::size_t count);

// One write of up to count bytes at the current position: the bytes written, or -1 on failure.
int64_t WriteSome(int descriptor, const void *buffer, std::size_t count);

// Moves the position to offset from origin: 0 the beginning, 1 the current position, 2 the
// end (lseek's own numbers; any other fails). The new position, or -1 on failure.
int64_t Seek(int descriptor, int64_t offset, int origin);

// Sets the size of the file, cutting it or extending it with zeros; false on failure.
bool Truncate(int descriptor, int64_t size);

// Closes the descriptor.
void Close(int descriptor);

} // namespace FileHandle
