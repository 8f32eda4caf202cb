/*
 * Keeps cell records in chunks together with a block index that lets Read find a cell. Add starts
 * a new block when the current one is full or the record lands in another chunk, and records the
 * block's first cell and its packed position. Read looks up the cell's block and walks its records
 * to reach the cell. NewChunk charges each chunk to CellBudget before allocating it.
 */
#include "mdb_repair/MemoryCells.h"

#include "mdb_repair/CellBudget.h"

#include <algorithm>

using namespace CellRecords;

void TMemoryCells::Add(std::string_view bytes)
{
    const std::size_t record = RecordSize(bytes.size());
    // A record never spans chunks: when it does not fit in the last chunk's free space, a new
    // chunk at least the record's size is made.
    if (m_chunks.empty() || m_chunks.back().size - m_chunks.back().used < record)
        NewChunk(record);
    Chunk &chunk = m_chunks.back();
    // A block is tied to one chunk, so a change of chunk also starts a block, besides the cell and
    // byte limits.
    if (m_blocks.empty() || m_blockCells == kBlockCells || (m_blockBytes > 0 && m_blockBytes + record > kBlockBytes) ||
        m_blockChunk != m_chunks.size() - 1) {
        // The position packs the chunk index in the high 32 bits and the offset in the low ones:
        // chunk 2, offset 100 gives (2 << 32) | 100.
        m_blocks.push_back({m_count, (static_cast<std::uint64_t>(m_chunks.size() - 1) << 32) | chunk.used});
        m_blockChunk = m_chunks.size() - 1;
        m_blockCells = 0;
        m_blockBytes = 0;
    }
    chunk.used += PutRecord(chunk.data.get() + chunk.used, bytes.data(), bytes.size());
    m_blockCells += 1;
    m_blockBytes += record;
    m_count += 1;
}

bool TMemoryCells::Read(std::uint64_t cell, QByteArray &out, std::uint64_t maxBytes, std::uint64_t *length) const
{
    const TBlock &block = m_blocks[FindBlock(m_blocks, cell)];
    const Chunk &chunk = m_chunks[static_cast<std::size_t>(block.position >> 32)];
    const char *begin = chunk.data.get() + (block.position & 0xFFFFFFFFu);
    const char *text = nullptr;
    std::uint64_t whole = 0;
    // WalkBlock skips cell - firstCell records from the block's start and never reads past the
    // chunk's used bytes.
    if (!WalkBlock(begin, chunk.data.get() + chunk.used, cell - block.firstCell, text, whole))
        return false;
    // Only maxBytes are copied, but length still gets the whole size.
    out = QByteArray(text, static_cast<qsizetype>(std::min(whole, maxBytes)));
    if (length)
        *length = whole;
    return true;
}

std::size_t TMemoryCells::MemoryBytes() const
{
    std::size_t bytes = m_blocks.capacity() * sizeof(TBlock) + m_chunks.capacity() * sizeof(Chunk);
    for (const Chunk &chunk : m_chunks)
        bytes += chunk.size;
    return bytes;
}

void TMemoryCells::NewChunk(std::size_t record)
{
    // Block positions keep a chunk offset in 32 bits: a record that would start past 4 GiB in a
    // chunk is impossible, since a chunk larger than kMaxChunkBytes holds one record.
    const std::size_t size = std::max(m_nextChunkBytes, record);
    // The budget is charged before the allocation.
    CellBudget::Take(size);
    m_chunks.push_back({std::make_unique_for_overwrite<char[]>(size), size, 0});
    // Sizes go 4 KiB, 8 KiB and so on up to 1 MiB, then stay there; an oversized chunk does not
    // change this sequence.
    m_nextChunkBytes = std::min(m_nextChunkBytes * 2, kMaxChunkBytes);
}
