/*
 * Adds a read cache to CFile64: two buffers cut from one allocation hold recent stretches of the
 * file, and m_position, not the descriptor's offset, is the file position. Read copies from a
 * buffer holding the position, refills one through FillBuffer, or reads whole buffer multiples
 * straight into the caller's memory. Every read reaches the file through ReadDirect, which reads
 * by sectors and turns unreadable sectors into zeros. Seek only moves m_position; Write,
 * SetLength, Close and Abort empty the buffers.
 */
#include "File64Ex.h"

#include "VolumeSectorSize.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

CFile64Ex::CFile64Ex(uint32_t bufferSize)
{
    InitBuffers(bufferSize);
}

CFile64Ex::CFile64Ex(int fd, uint32_t bufferSize) : CFile64(fd)
{
    InitBuffers(bufferSize);
}

CFile64Ex::~CFile64Ex() = default;

void CFile64Ex::InitBuffers(uint32_t size)
{
    m_position = 0;
    m_bEOF = false;
    m_sectorSize = 512;
    // A size of 0 means 4096; the sector size stays 512 until Open asks the volume.
    m_bufferSize = size == 0 ? 4096 : size;
    m_memory = std::make_unique<uint8_t[]>(2 * static_cast<std::size_t>(m_bufferSize));
    m_a = Buffer{m_memory.get(), m_bufferSize, 0, 0};
    m_b = Buffer{m_memory.get() + m_bufferSize, m_bufferSize, 0, 0};
}

void CFile64Ex::EmptyBuffers()
{
    m_a.validLength = 0;
    m_b.validLength = 0;
}

bool CFile64Ex::Open(const std::string &path, uint32_t flags, CFileException *error)
{
    m_position = 0;
    m_bEOF = false;
    EmptyBuffers();
    if (!CFile64::Open(path, flags, error))
        return false;
    m_sectorSize = VolumeSectorSize(m_hFile);
    return true;
}

std::unique_ptr<CFile64> CFile64Ex::Duplicate() const { throw CNotSupportedException(); }
void CFile64Ex::LockRange(uint64_t, uint64_t) { throw CNotSupportedException(); }
void CFile64Ex::UnlockRange(uint64_t, uint64_t) { throw CNotSupportedException(); }

uint64_t CFile64Ex::Seek(int64_t offset, int origin)
{
    uint64_t target = m_position;
    switch (origin) {
    case begin: target = static_cast<uint64_t>(offset); break;
    // The offset is added unsigned, so a negative one moves back by wraparound: position 100 with
    // -10 gives 90. Nothing is checked, so the target may lie past the end.
    case current: target = m_position + static_cast<uint64_t>(offset); break;
    case end: target = CFile64::Seek(0, end) + static_cast<uint64_t>(offset); break;
    default: break;
    }
    if (target != m_position) {
        m_position = target;
        m_bEOF = false;
    }
    return m_position;
}

uint32_t CFile64Ex::Read(void *buffer, uint32_t count)
{
    if (count == 0)
        return 0;
    uint8_t *destination = static_cast<uint8_t *>(buffer);
    uint32_t remaining = count;
    while (remaining > 0) {
        // Example with 4096-byte buffers, none holding position 0, and a count of 10000: 8192
        // bytes, two whole buffers, are read directly; the other 1808 fill a buffer at 8192 and
        // are copied from it.
        Buffer *holder = m_a.Holds(m_position) ? &m_a : m_b.Holds(m_position) ? &m_b : nullptr;
        if (holder) {
            const uint64_t bufferEnd = holder->filePosition + holder->validLength;
            const uint32_t n = m_position + remaining <= bufferEnd
                                   ? remaining
                                   : static_cast<uint32_t>(bufferEnd - m_position);
            std::memcpy(destination, holder->data + (m_position - holder->filePosition), n);
            destination += n;
            m_position += n;
            remaining -= n;
        } else if (remaining <= m_bufferSize) {
            if (FillBuffer() == 0)
                break;
        } else {
            const uint32_t wanted = remaining - remaining % m_bufferSize;
            const uint32_t got = ReadDirect(destination, wanted);
            destination += got;
            m_position += got;
            remaining -= got;
            if (got < wanted)
                break;
        }
    }
    m_bEOF = remaining > 0;
    return count - remaining;
}

uint32_t CFile64Ex::FillBuffer()
{
    Buffer *chosen;
    // An empty buffer is taken first, else one starting at or after the position, else, with both
    // behind it, the one starting lower.
    if (m_a.IsEmpty())
        chosen = &m_a;
    else if (m_b.IsEmpty())
        chosen = &m_b;
    else if (m_b.filePosition >= m_position)
        chosen = &m_b;
    else if (m_a.filePosition >= m_position)
        chosen = &m_a;
    else
        chosen = m_a.filePosition < m_b.filePosition ? &m_a : &m_b;

    chosen->filePosition = m_position;
    chosen->validLength = 0; // stays empty if the read below throws or delivers nothing
    chosen->validLength = ReadDirect(chosen->data, chosen->size);
    return chosen->validLength;
}

bool CFile64Ex::ReadPiece(uint8_t *destination, uint32_t piece, uint32_t &delivered)
{
    const ssize_t got = SystemRead(m_hFile, destination + delivered, piece);
    if (got < 0) {
        // An unreadable piece reads as zeros; the next piece is read from behind it. Only the
        // part of the piece before the end of the file is delivered: zeros past the end would
        // make the file look longer than it is (a last record that is not there).
        const uint32_t inFile = PieceBeforeEnd(piece);
        // A piece wholly past the end ends the read, like a 0-byte read.
        if (inFile == 0)
            return false;
        std::memset(destination + delivered, 0, inFile);
        delivered += inFile;
        ::lseek(m_hFile, static_cast<off_t>(inFile), SEEK_CUR);
        return true;
    }
    if (got == 0)
        return false;
    delivered += static_cast<uint32_t>(got);
    return true;
}

uint32_t CFile64Ex::PieceBeforeEnd(uint32_t piece) const
{
    // The end is asked of the descriptor (SEEK_END), which also knows the size of a device.
    const off_t at = ::lseek(m_hFile, 0, SEEK_CUR);
    const off_t fileEnd = at < 0 ? -1 : ::lseek(m_hFile, 0, SEEK_END);
    if (at >= 0)
        ::lseek(m_hFile, at, SEEK_SET);
    if (at < 0 || fileEnd < 0)
        return piece; // the end is unknown: the whole piece
    // The offset is put back after the probe. Example: offset 1000, end 1200 and piece 512 give
    // 200.
    if (fileEnd <= at)
        return 0;
    return static_cast<uint32_t>(std::min<uint64_t>(piece, static_cast<uint64_t>(fileEnd - at)));
}

uint32_t CFile64Ex::ReadDirect(uint8_t *destination, uint32_t count)
{
    if (count == 0)
        return 0;
    // A position the descriptor cannot take reads as nothing.
    if (m_position > static_cast<uint64_t>(INT64_MAX) ||
        ::lseek(m_hFile, static_cast<off_t>(m_position), SEEK_SET) < 0)
        return 0;

    const uint32_t sector = m_sectorSize;
    const uint32_t misalignment = static_cast<uint32_t>(m_position % sector);
    // Splits count so the middle read starts on a sector boundary. Example with 512-byte sectors,
    // position 1000, count 4096: misalignment 488, head 24, 7 whole sectors (3584 bytes), tail
    // 488.
    const uint32_t head = misalignment ? std::min(sector - misalignment, count) : 0;
    const uint32_t wholeSectors = (count - head) / sector;
    const uint32_t tail = (count - head) % sector;

    uint32_t delivered = 0;
    if (head > 0 && !ReadPiece(destination, head, delivered))
        return delivered;

    if (wholeSectors > 0) {
        // Whole sectors are asked for in one read; only when that read fails are they read
        // one by one, so that exactly the unreadable sectors become zeros.
        const uint32_t span = wholeSectors * sector;
        const uint64_t spanStart = m_position + delivered;
        const ssize_t got = SystemRead(m_hFile, destination + delivered, span);
        if (got >= 0) {
            delivered += static_cast<uint32_t>(got);
            if (static_cast<uint32_t>(got) < span)
                return delivered; // the end of the file came inside the sectors
        } else {
            ::lseek(m_hFile, static_cast<off_t>(spanStart), SEEK_SET);
            for (uint32_t i = 0; i < wholeSectors; ++i) {
                if (!ReadPiece(destination, sector, delivered))
                    return delivered;
            }
        }
    }

    if (tail > 0)
        ReadPiece(destination, tail, delivered);
    return delivered;
}

void CFile64Ex::Write(const void *buffer, uint32_t count)
{
    if (count == 0)
        return;
    // Bytes written must not be served stale from the cache afterwards.
    EmptyBuffers();
    const uint64_t before = m_position;
    // The descriptor is placed at m_position before writing, and m_position is read back
    // afterwards, also when the write throws, so it counts the bytes actually written.
    CFile64::Seek(static_cast<int64_t>(m_position), begin);
    try {
        CFile64::Write(buffer, count);
    } catch (...) {
        m_position = CFile64::GetPosition();
        throw;
    }
    m_position = CFile64::GetPosition();
    if (m_position != before)
        m_bEOF = false;
}

void CFile64Ex::SetLength(uint64_t length)
{
    EmptyBuffers();
    CFile64::SetLength(length);
    // The base leaves the descriptor at the new length, but the position goes to 0.
    m_position = 0;
    m_bEOF = false;
}

void CFile64Ex::Flush()
{
    CFile64::Seek(static_cast<int64_t>(m_position), begin);
    CFile64::Flush();
}

void CFile64Ex::Close()
{
    EmptyBuffers();
    m_bEOF = false;
    CFile64::Close();
}

void CFile64Ex::Abort()
{
    EmptyBuffers();
    CFile64::Abort();
    m_bEOF = false;
}

} // namespace engine
