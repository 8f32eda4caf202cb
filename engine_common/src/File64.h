// CFile64: a file over a POSIX descriptor whose positions, offsets and lengths are 64 bits wide.
//
// Open flags (the engines open their sources with 0x8020: read, deny write, binary):
//
//   bits     value   meaning                     POSIX
//   0-1      0/1/2   read / write / read+write   O_RDONLY / O_WRONLY / O_RDWR (3: O_RDONLY)
//   4-6      0x00    compatibility               exclusive OFD lock
//            0x10    exclusive                   exclusive OFD lock
//            0x20    deny write                  shared OFD lock
//            0x30    deny read                   exclusive OFD lock
//            0x40    deny none                   no lock
//            0x50+   (as compatibility)          exclusive OFD lock
//   0x0080   no inherit                          O_CLOEXEC
//   0x1000   create                              O_CREAT|O_TRUNC (with 0x2000: O_CREAT)
//   0x8000   binary                              ignored
//
// The locks are advisory whole-file OFD locks held while the file is open; a lock refused
// because another process holds a conflicting one is the sharing violation. An exclusive lock
// needs write access, so a read-only open in an exclusive mode takes the shared lock, which
// still keeps writers that lock out.
#pragma once

#include "Exceptions.h"

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

namespace engine {

struct CFileStatus {
    std::time_t m_ctime = 0;   // creation (birth) time, else the change time
    std::time_t m_atime = 0;   // last access
    std::time_t m_mtime = 0;   // last modification
    uint64_t m_size = 0;
    uint8_t m_attribute = 0;   // 0x01 read-only, 0x02 hidden (name begins with '.'), 0x10 folder
    std::string m_szFullName;
};

class CFile64 {
public:
    enum OpenFlags : uint32_t {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };
    static constexpr int hFileNull = -1;

    CFile64() = default;
    // Wraps a descriptor the caller keeps owning: it is not closed by this object.
    explicit CFile64(int fd) : m_hFile(fd) {}
    virtual ~CFile64();

    CFile64(const CFile64 &) = delete;
    CFile64 &operator=(const CFile64 &) = delete;

    virtual uint64_t GetPosition() const;
    virtual std::string GetFileName() const;   // name with extension
    virtual std::string GetFileTitle() const;  // name without extension
    virtual std::string GetFilePath() const;
    virtual void SetFilePath(const std::string &path) { m_strFileName = path; }

    // FALSE when the file cannot be opened; error (if given) then holds cause, errno and name.
    virtual bool Open(const std::string &path, uint32_t flags, CFileException *error = nullptr);
    virtual std::unique_ptr<CFile64> Duplicate() const;
    virtual uint64_t Seek(int64_t offset, int origin);
    virtual void SetLength(uint64_t length);
    virtual uint64_t GetLength() const;
    virtual uint32_t Read(void *buffer, uint32_t count);
    virtual void Write(const void *buffer, uint32_t count);
    virtual void LockRange(uint64_t position, uint64_t count);
    virtual void UnlockRange(uint64_t position, uint64_t count);
    virtual void Abort();
    virtual void Flush();
    virtual void Close();

    // The next region at or after from, below length, that may hold data: [dataStart, dataEnd). The
    // holes of a sparse file (lseek SEEK_DATA/SEEK_HOLE) hold only zeros and are left out, so
    // a test of the bytes need not read them. Where the file system cannot tell, everything
    // from there to length is data. False when no data lies in [from, length). The position
    // of the descriptor is kept.
    bool NextDataRegion(uint64_t from, uint64_t length, uint64_t &dataStart, uint64_t &dataEnd) const;

    bool GetStatus(CFileStatus &status) const;
    int Handle() const { return m_hFile; }
    bool IsOpen() const { return m_hFile != hFileNull; }

protected:
    // One system read at the descriptor's position, through the read fault seam.
    // Returns the bytes read, or -1 with errno set.
    static ssize_t SystemRead(int fd, void *buffer, std::size_t count);

    int m_hFile = hFileNull;
    bool m_bCloseOnDelete = false;
    std::string m_strFileName; // full path, set by Open
};

} // namespace engine
