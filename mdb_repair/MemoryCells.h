// TMemoryCells: the memory store of a report table, and the place where the file store keeps the
// cells it could not write. Cell records (CellRecords.h) lie in chunks of growing size (4 KiB
// doubling to 1 MiB; a larger cell gets a chunk of its size), and a block never spans two
// chunks, so a block index entry gives its chunk and its offset. Memory is the cells' bytes plus
// about 1.1 bytes per cell and one partly filled chunk: within 2 x the bytes of the cells for
// cells of two bytes or more, with no reallocation copies.
#pragma once

#include "mdb_repair/CellRecords.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class TMemoryCells {
public:
    std::uint64_t Count() const { return m_count; }

    // Appends one cell (cell numbers run from 0 in this store).
    void Add(std::string_view bytes);
    // The bytes of a cell below Count(), at most maxBytes of them; length (when given) gets the
    // cell's whole length. False only when its records do not add up, which the store's own
    // records never do.
    bool Read(std::uint64_t cell, QByteArray &out, std::uint64_t maxBytes = CellRecords::kWholeCell,
              std::uint64_t *length = nullptr) const;

    // Heap bytes held: chunks and block index.
    std::size_t MemoryBytes() const;

private:
    struct Chunk {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
        std::size_t used = 0;
    };

    void NewChunk(std::size_t record);

    std::vector<Chunk> m_chunks;
    std::vector<CellRecords::TBlock> m_blocks; // position: chunk << 32 | offset in the chunk
    // Chunks grow from 4 KiB to 1 MiB, so small tables stay small.
    static constexpr std::size_t kFirstChunkBytes = 4 * 1024;
    static constexpr std::size_t kMaxChunkBytes = 1024 * 1024;

    std::size_t m_nextChunkBytes = kFirstChunkBytes;
    std::size_t m_blockChunk = 0; // the chunk of the last block
    std::size_t m_blockCells = 0; // cells and bytes of the last block
    std::size_t m_blockBytes = 0;
    std::uint64_t m_count = 0;
};
