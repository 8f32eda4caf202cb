// Streams with 64-bit positions over POSIX file descriptors: the DBF program reads the source
// table and its memo file through them after an engine run, and hands the memo stream's
// descriptor to ReadMemoText of libHVN.so.
//
//   TStream64         the root: two size setters, Read, Write and two Seek forms
//   THandleStream64   a stream over a descriptor it does not own (Handle < 0: no file)
//   TFileStream64     opens or creates a named file and owns its descriptor
//
// Seek origins (both forms): 0 from the beginning, 1 from the current position, 2 from the
// end. A class must override at least one of the two Seek forms; the base forms pass on to
// each other (the 64-bit one only for offsets in the 32-bit range), and a class that overrides
// neither gets EStreamError "<class>.Seek not implemented" from either call instead of an
// endless recursion.
//
// Open modes of TFileStream64 (16 bits):
//   0xFFFF       create: always creates, truncating an existing file; read and write access,
//                no sharing
//   other        open an existing file:
//                bits 0-1 access: 0 read, 1 write, 2 read and write (3 is not valid)
//                bits 4-7 sharing: 0x00 and 0x10 share nothing, 0x20 others may read, 0x30
//                others may write, 0x40 others may read and write (higher values not valid)
// Sharing becomes an advisory whole-file OFD lock held while the file is open
// (platform/SharedFileOpen.h says which lock each mode takes, and why that differs from the
// engines' CFile64). A lock that another process's conflicting lock refuses fails the open.
// Every descriptor is opened with O_CLOEXEC. The system calls are in platform/SharedFileOpen
// (open and lock) and platform/FileHandle (read, write, seek, truncate, close).
//
// File names are paths as NativePath.h keeps them: the file opened is the one of NativePath's
// bytes (a name that is not UTF-8 included), and the error texts show DisplayPath.
//
// Reads and writes never throw: a failing call counts 0 bytes. A failing seek is not reported
// either: the result is the position the system reports (-1 on failure), so a caller that
// needs an exact position compares it with the one it asked for.
#pragma once

#include "dbf_repair/platform/SharedFileOpen.h"

#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>

// Open modes and sharing flags, combined with '|'.
inline constexpr uint16_t fmCreate = 0xFFFF;
inline constexpr uint16_t fmOpenRead = SharedFileOpen::kAccessRead;
inline constexpr uint16_t fmOpenWrite = SharedFileOpen::kAccessWrite;
inline constexpr uint16_t fmOpenReadWrite = SharedFileOpen::kAccessReadWrite;
inline constexpr uint16_t fmShareCompat = SharedFileOpen::kShareCompat;
inline constexpr uint16_t fmShareExclusive = SharedFileOpen::kShareExclusive;
inline constexpr uint16_t fmShareDenyWrite = SharedFileOpen::kShareDenyWrite;
inline constexpr uint16_t fmShareDenyRead = SharedFileOpen::kShareDenyRead;
inline constexpr uint16_t fmShareDenyNone = SharedFileOpen::kShareDenyNone;

// Seek origins.
enum class TSeekOrigin : uint8_t { soBeginning = 0, soCurrent = 1, soEnd = 2 };
inline constexpr uint16_t soFromBeginning = 0;
inline constexpr uint16_t soFromCurrent = 1;
inline constexpr uint16_t soFromEnd = 2;

// The stream errors; what() is the UTF-8 text.
class ERangeError : public std::runtime_error {
public:
    ERangeError();  // "Range check error"
};

class EStreamError : public std::runtime_error {
public:
    explicit EStreamError(const std::string &text) : std::runtime_error(text) {}
};

class EFCreateError : public EStreamError {
public:
    explicit EFCreateError(const QString &fileName);  // "Cannot create file %s"
};

class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(const QString &fileName);  // "Cannot open file %s"
};

// The end of a file could not be set; code is the errno value.
class EWin32Error : public std::runtime_error {
public:
    explicit EWin32Error(int code);  // "System Error. Code: %d. <system text>"
    int ErrorCode() const { return m_code; }

private:
    int m_code;
};

class TStream64 {
public:
    virtual ~TStream64() = default;
    TStream64() = default;
    TStream64(const TStream64 &) = delete;
    TStream64 &operator=(const TStream64 &) = delete;

    // Does nothing.
    virtual void SetSize(int32_t newSize);
    // ERangeError outside the signed 32-bit range, else the 32-bit form.
    virtual void SetSize(int64_t newSize);
    virtual int32_t Read(void *buffer, int32_t count) = 0;
    virtual int32_t Write(const void *buffer, int32_t count) = 0;
    // The 64-bit form with the offset sign-extended; the low 32 bits of its result.
    virtual int32_t Seek(int32_t offset, uint16_t origin);
    // ERangeError outside the signed 32-bit range, else the 32-bit form, sign-extended.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin);

private:
    // Which base Seek form is running: the other base form entered meanwhile means the class
    // overrides neither.
    enum class BaseSeek : uint8_t { None, Seek32, Seek64 };
    BaseSeek m_baseSeekRunning = BaseSeek::None;
    [[noreturn]] void ThrowSeekNotImplemented() const;
};

class THandleStream64 : public TStream64 {
public:
    // The stream does not own the descriptor.
    explicit THandleStream64(int handle) : Handle(handle) {}

    using TStream64::Seek;
    using TStream64::SetSize;
    // One read call: the bytes read, 0 when it fails.
    int32_t Read(void *buffer, int32_t count) override;
    // One write call: the bytes written, 0 when it fails.
    int32_t Write(const void *buffer, int32_t count) override;
    // lseek with the full 64-bit offset; the position the system reports.
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    // The 64-bit form, sign-extended.
    void SetSize(int32_t newSize) override;
    // Seeks to the size and truncates there; EWin32Error on failure.
    void SetSize(int64_t newSize) override;

    int Handle;  // POSIX descriptor; negative: no open file
};

class TFileStream64 : public THandleStream64 {
public:
    TFileStream64(const QString &fileName, uint16_t mode);
    // rights are accepted and not used (files are created with mode 0666 less the umask).
    TFileStream64(const QString &fileName, uint16_t mode, uint32_t rights);
    // Closes Handle when it is not negative.
    ~TFileStream64() override;
};
