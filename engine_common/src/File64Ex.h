// CFile64Ex: the engines' reader of damaged files.
//
// A read cache of two equal buffers (A and B) over a logical 64-bit position that only Read and
// the positioning operations move. Seek costs no system call, so the page scan's one-byte reads
// and small header reads at every byte offset are memory copies.
//
// Data comes from the disk in sector-aligned pieces: a head up to the next sector boundary,
// whole sectors, a tail. A piece the system cannot read is delivered as zero bytes and skipped,
// so an unreadable sector reads as zeros instead of stopping the analysis.
//
// Read of R bytes at logical position P:
//   - a buffer that holds P serves as much as it has;
//   - else R <= buffer size: refill one buffer at P (FillBuffer) and go on;
//   - else: read R rounded down to whole buffers straight into the caller's memory.
// Buffer replacement (FillBuffer), first rule that applies: A empty; B empty; B starts at or
// after P; A starts at or after P; otherwise the one with the lower position (a tie: B).
#pragma once

#include "File64.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace engine {

class CFile64Ex : public CFile64 {
public:
    explicit CFile64Ex(uint32_t bufferSize = 4096);
    // Wraps a descriptor the caller keeps owning; the sector size stays 512.
    CFile64Ex(int fd, uint32_t bufferSize);
    ~CFile64Ex() override;

    uint64_t GetPosition() const override { return m_position; }
    bool Open(const std::string &path, uint32_t flags, CFileException *error = nullptr) override;
    std::unique_ptr<CFile64> Duplicate() const override;   // throws CNotSupportedException
    uint64_t Seek(int64_t offset, int origin) override;
    void SetLength(uint64_t length) override;
    uint32_t Read(void *buffer, uint32_t count) override;
    void Write(const void *buffer, uint32_t count) override;
    void LockRange(uint64_t position, uint64_t count) override;   // throws CNotSupportedException
    void UnlockRange(uint64_t position, uint64_t count) override; // throws CNotSupportedException
    void Abort() override;
    void Flush() override;
    void Close() override;

    // TRUE when the last Read delivered fewer bytes than asked and the position has not moved since.
    virtual bool IsEOF() const { return m_bEOF; }

    uint32_t SectorSize() const { return m_sectorSize; }
    uint32_t BufferSize() const { return m_bufferSize; }

    // The size of a buffer that reads the bytesLeft bytes up to the end of a file in pieces:
    // one byte more than what is left, so that the first read of a file that did not grow comes
    // back short and shows the end, and never outside [smallest, largest]. Small files then
    // take small buffers instead of one of the largest size for every run.
    static uint32_t ReadSizeFor(uint64_t bytesLeft, uint32_t smallest, uint32_t largest)
    {
        return static_cast<uint32_t>(std::clamp<uint64_t>(bytesLeft + 1, smallest, largest));
    }

private:
    struct Buffer {
        uint8_t *data = nullptr;
        uint32_t size = 0;
        uint64_t filePosition = 0; // file offset of data[0]
        uint32_t validLength = 0;  // bytes of file data held; 0 = empty

        bool IsEmpty() const { return data == nullptr || size == 0 || validLength == 0; }
        bool Holds(uint64_t position) const
        {
            return !IsEmpty() && filePosition <= position && position - filePosition < validLength;
        }
    };

    void InitBuffers(uint32_t size);
    void EmptyBuffers();
    uint32_t FillBuffer();
    uint32_t ReadDirect(uint8_t *destination, uint32_t count);
    // One piece of ReadDirect. Returns false when the system delivered 0 bytes (end of file).
    bool ReadPiece(uint8_t *destination, uint32_t piece, uint32_t &delivered);
    // How much of a piece of that size at the descriptor's offset lies before the end of the file.
    uint32_t PieceBeforeEnd(uint32_t piece) const;

    bool m_bEOF = false;
    std::unique_ptr<uint8_t[]> m_memory; // 2 x buffer size: A's half, then B's
    uint32_t m_bufferSize = 0;
    Buffer m_a;
    Buffer m_b;
    uint64_t m_position = 0;
    uint32_t m_sectorSize = 512;
};

} // namespace engine
