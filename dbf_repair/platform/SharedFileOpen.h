// Opening a file with a sharing mode on Linux: the mode becomes an advisory whole-file OFD lock
// held while the descriptor is open. "Others may read" takes a shared lock; "share nothing" and
// "others may write" take an exclusive lock; each only when the descriptor's access allows
// that kind of lock (a read lock needs read access, a write lock write access), so a read-only
// open under "share nothing" takes none. A conflicting lock of another process fails the open.
// The engines' CFile64 differs: there a read-only open that shares nothing takes a shared lock,
// which keeps writers out of a source while it is scanned; these streams (the program's report
// reader of the table and its memo file) open only files the engine has finished with, so they
// keep the rule above. Every descriptor has O_CLOEXEC.
#pragma once

#include <QByteArray>

#include <cstdint>

namespace SharedFileOpen {

// Access, bits 0-1 of an open mode (3 is not valid).
inline constexpr uint16_t kAccessRead = 0x0000;
inline constexpr uint16_t kAccessWrite = 0x0001;
inline constexpr uint16_t kAccessReadWrite = 0x0002;
// Sharing, bits 4-7 (above 0x40 not valid): 0x00 and 0x10 share nothing.
inline constexpr uint16_t kShareCompat = 0x0000;
inline constexpr uint16_t kShareExclusive = 0x0010;
inline constexpr uint16_t kShareDenyWrite = 0x0020;
inline constexpr uint16_t kShareDenyRead = 0x0030;
inline constexpr uint16_t kShareDenyNone = 0x0040;

// Opens an existing file by its native name; the descriptor, or -1 when the mode is not valid,
// the open fails or the sharing lock is refused.
int OpenExisting(const QByteArray &nativeName, uint16_t access, uint16_t sharing);

// Creates the file (truncating an existing one) for reading and writing, sharing nothing;
// the descriptor or -1.
int CreateExclusive(const QByteArray &nativeName);

} // namespace SharedFileOpen
