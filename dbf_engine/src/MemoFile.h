// CMemoFile: the memo file beside a DBF table, ".DBT" (dBASE) or ".FPT" (FoxPro).
//
// A file whose extension, upper-cased, is ".FPT" is an FPT file; every other file is a DBT file.
//
// File header, block 0 (never read as a memo):
//   kind  OFFSET SIZE DESCRIPTION
//   DBT   0      4    next free block                                   not read
//   DBT   20     2    block size, bytes, LE (dBASE IV; 0 in dBASE III)  default 512
//   FPT   0      4    next free block, BE                               not read
//   FPT   6      2    block size, bytes, BE                             default 64
//
// Block b starts at b x block size. Three block formats:
//   dBASE IV (DBT, first 4 bytes FF FF 08 00):
//     0  4  marker FF FF 08 00
//     4  4  length, bytes, LE, counting these 8 bytes; the data follows
//   dBASE III (DBT, any other start): no head; the text runs up to the first 0x1A
//     (dBASE writes two) or the end of the file.
//   FPT:
//     0  4  block type, BE: 0 picture, 1 text, 2 object
//     4  4  data length, bytes, BE; the data follows
// A stated length larger than what remains of the file is cut to what remains.
#pragma once

#include "File64Ex.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dbf {

inline constexpr uint32_t kDbtDefaultBlockSize = 512;
inline constexpr uint32_t kFptDefaultBlockSize = 64;

enum MemoBlockType : uint32_t { kMemoPicture = 0, kMemoText = 1, kMemoObject = 2 };

// The extension of a path with its dot (".FPT"), or "" when its final name has none.
std::string GetExtension(const std::string &path);

class CMemoFile : public engine::CFile64Ex {
public:
    explicit CMemoFile(uint32_t bufferSize) : CFile64Ex(bufferSize) {}
    // On a descriptor the caller keeps owning: it is not closed when this object goes.
    CMemoFile(int fd, uint32_t bufferSize) : CFile64Ex(fd, bufferSize) {}
    ~CMemoFile() override = default;

    bool Open(const std::string &path, uint32_t flags, engine::CFileException *error = nullptr) override
    {
        return CFile64Ex::Open(path, flags, error);
    }

    // TRUE unless the extension of the file's name, upper-cased, is ".FPT".
    bool IsDbt() const;

    // Sets the block size from the file header (the kind's default when it gives none).
    void ReadMemoHeader();

    // Places the data of block number block into out (at most limit bytes of it, so that a
    // caller who needs only a prefix never holds a whole large memo) and its type into type.
    // Block 0 gives nothing. Returns the number of bytes placed.
    uint32_t ReadMemoBlock(uint32_t block, std::vector<uint8_t> &out, uint32_t &type, std::size_t limit);

    // The blocks the file holds, block 0 (its header) and a last one cut short included.
    uint64_t BlockCount();
    // Whether a memo starts at the block: an FPT head of a known type whose data fits in the
    // file; a dBASE IV head whose length counts more than itself; in a dBASE III file, whose
    // blocks have no head, block 1, or a block behind one that holds the end mark of the memo
    // before it (a block inside a long memo follows one without it). The file position moves.
    bool StartsMemo(uint32_t block);

    uint32_t BlockSize() const { return m_blockSize; }
    void SetBlockSize(uint32_t blockSize) { m_blockSize = blockSize; }

private:
    // dBASE IV and FPT: reads up to stated bytes after the head, cut to the file and to limit.
    void ReadStatedLength(uint64_t stated, std::vector<uint8_t> &out, std::size_t limit);
    // dBASE III: gathers the bytes from the current position up to the first 0x1A.
    void ReadUpToEndMark(std::vector<uint8_t> &out, std::size_t limit);

    uint32_t m_blockSize = kDbtDefaultBlockSize;
};

} // namespace dbf
