// CellRecords: the layout both report stores (TMemoryCells, TFileCells) give the cells of a
// table, and the block index that finds a cell in it.
//
//   record = length (unsigned LEB128: 7 bits per byte, low group first, high bit set on every
//            byte but the last; one byte below 128) + the cell's bytes (no terminating zero)
//
// Records lie back to back in blocks of at most kBlockCells cells and kBlockBytes bytes; a cell
// whose record is larger than kBlockBytes is a block of its own. A block is read as a whole and
// walked record by record, so both bounds keep the read of one cell short. The block index
// holds one 16-byte entry per block (its first cell number and where it starts), sorted by the
// first cell, so nothing is kept per cell: a cell is found by a binary search for its block and
// a walk over at most kBlockCells - 1 length prefixes. For cells of a few bytes that is one byte
// of prefix per cell plus 1/16 byte of index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace CellRecords {

constexpr std::size_t kBlockCells = 256;
constexpr std::size_t kBlockBytes = 64 * 1024;
// Longest length prefix: ten 7-bit groups hold 64 bits.
constexpr std::size_t kMaxPrefixBytes = 10;
// A read of a cell's bytes takes at most this many of them unless told fewer: a report cell
// shows only the first few thousand characters of a value, and a value may be hundreds of
// megabytes long.
constexpr std::uint64_t kWholeCell = UINT64_MAX;

// Bytes of the length prefix of a cell of length bytes.
inline std::size_t PrefixSize(std::uint64_t length)
{
    std::size_t size = 1;
    while (length >= 0x80) {
        length >>= 7;
        ++size;
    }
    return size;
}

// Bytes of the whole record of a cell of length bytes.
inline std::size_t RecordSize(std::uint64_t length) { return PrefixSize(length) + static_cast<std::size_t>(length); }

// Writes the prefix at out (room for kMaxPrefixBytes) and returns its size.
inline std::size_t PutPrefix(char *out, std::uint64_t length)
{
    std::size_t size = 0;
    while (length >= 0x80) {
        out[size++] = static_cast<char>(static_cast<unsigned char>((length & 0x7F) | 0x80));
        length >>= 7;
    }
    out[size++] = static_cast<char>(static_cast<unsigned char>(length));
    return size;
}

// Writes the whole record at out (room for RecordSize) and returns its size.
inline std::size_t PutRecord(char *out, const char *bytes, std::size_t length)
{
    const std::size_t prefix = PutPrefix(out, length);
    if (length > 0)
        std::memcpy(out + prefix, bytes, length);
    return prefix + length;
}

// Reads one length prefix at p, which must end before end; p moves past it. False when the
// prefix runs past end or past 64 bits.
inline bool GetPrefix(const char *&p, const char *end, std::uint64_t &length)
{
    length = 0;
    for (unsigned shift = 0; shift < 64 && p < end; shift += 7) {
        const auto byte = static_cast<unsigned char>(*p++);
        length |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;
}

// Walks the records in [begin, end) from the first to the skip-th (0-based) and gives that
// record's text. False when the records do not add up (only damaged bytes do that).
bool WalkBlock(const char *begin, const char *end, std::uint64_t skip, const char *&text, std::uint64_t &length);

// One entry of a block index.
struct TBlock {
    std::uint64_t firstCell;
    std::uint64_t position; // where the block starts; each store says in what
};
static_assert(sizeof(TBlock) == 16);

// The entry of the block that holds cell: the last one whose first cell is not after it (so of
// two entries with the same first cell the later one). The index must not be empty and its
// first entry must start at a cell not after cell.
std::size_t FindBlock(const std::vector<TBlock> &blocks, std::uint64_t cell);

} // namespace CellRecords
