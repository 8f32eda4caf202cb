/*
 * Stores a table's cells as length-prefixed records in a report file. Blocks gather in a pending
 * buffer and are appended in one write once about kWriteBytes have built up. In m_blocks, entries
 * from m_firstPending on hold offsets into m_pending, and earlier entries hold file positions.
 * Each write ends with an extra end entry, so a written block's size is the next entry's position
 * minus its own. If a write fails, Fail moves every unwritten cell, and the cell being added, into
 * the memory store passed as overflow.
 */
#include "mdb_repair/FileCells.h"

#include "mdb_repair/CellBudget.h"
#include "mdb_repair/MemoryCells.h"
#include "mdb_repair/ReportFile.h"

#include <algorithm>

using namespace CellRecords;

namespace {

// The pending buffer is written when it could not take another whole block.
constexpr std::size_t kWriteBytes = 128 * 1024;

const QString kDamagedRecord = QStringLiteral("a cell record does not add up");

} // namespace

TFileCells::TFileCells(std::shared_ptr<TReportFile> file) : m_file(std::move(file)) {}

TFileCells::~TFileCells() = default;

bool TFileCells::Add(std::string_view bytes, TMemoryCells &overflow, QString &reason)
{
    const std::size_t record = RecordSize(bytes.size());
    const bool newBlock = m_pendingCells == 0 || record > kBlockBytes || m_lastBlockCells == kBlockCells ||
                          m_lastBlockBytes + record > kBlockBytes;
    // Before a block starts, the pending blocks must leave room for a whole one; a large cell
    // goes to the file at once, after them.
    const bool write =
        m_pendingCells > 0 && newBlock && (record > kBlockBytes || m_pending.size() + kBlockBytes > kWriteBytes);
    // If the write fails, the pending cells and this one go to overflow, so no cell is lost.
    if (write && !WritePending(reason)) {
        Fail(overflow);
        overflow.Add(bytes);
        return false;
    }
    if (record > kBlockBytes)
        return AddLarge(bytes, overflow, reason);
    if (newBlock) {
        // The buffer first: an allocation that fails leaves the table as it was.
        if (m_pending.capacity() < kWriteBytes) {
            // The budget is taken before reserve, so a test can make this allocation fail before
            // any state has changed.
            CellBudget::Take(kWriteBytes);
            m_pending.reserve(kWriteBytes);
        }
        // This position is an offset into m_pending for now; WritePending adds the file position
        // once the block is written.
        m_blocks.push_back({m_count, m_pending.size()});
        m_lastBlockCells = 0;
        m_lastBlockBytes = 0;
    }
    const std::size_t at = m_pending.size();
    m_pending.resize(at + record);
    PutRecord(m_pending.data() + at, bytes.data(), bytes.size());
    m_lastBlockCells += 1;
    m_lastBlockBytes += record;
    m_pendingCells += 1;
    m_count += 1;
    return true;
}

bool TFileCells::Flush(TMemoryCells &overflow, QString &reason)
{
    if (m_pendingCells > 0 && !WritePending(reason)) {
        Fail(overflow);
        return false;
    }
    // Assigning an empty vector gives back the buffer's capacity, which clear would keep.
    m_pending = std::vector<char>();
    return true;
}

bool TFileCells::Read(std::uint64_t cell, QByteArray &out, std::optional<TCellRef> *ref, QString &reason,
                      std::uint64_t maxBytes, std::uint64_t *length) const
{
    const std::size_t b = FindBlock(m_blocks, cell);
    // A pending block ends at the next entry's offset, or at the end of the buffer if it is the
    // last block.
    const bool pending = b >= m_firstPending;
    const char *begin = nullptr;
    const char *end = nullptr;
    const char *text = nullptr;
    std::uint64_t whole = 0;
    qint64 textPosition = 0;
    if (pending) {
        begin = m_pending.data() + m_blocks[b].position;
        end = m_pending.data() + (b + 1 < m_blocks.size() ? m_blocks[b + 1].position : m_pending.size());
    } else {
        // A written block is always followed by an entry: the next block of the same write, or
        // the write's end.
        const auto start = static_cast<qint64>(m_blocks[b].position);
        const auto stop = static_cast<qint64>(m_blocks[b + 1].position);
        const bool oneCell = m_blocks[b + 1].firstCell == m_blocks[b].firstCell + 1;
        // A one-cell block that is larger than maxBytes is read only up to its head. For example,
        // a 10 MB cell with maxBytes 4096 loads at most 4106 bytes.
        if (oneCell && maxBytes < static_cast<std::uint64_t>(stop - start)) {
            if (!ReadHead(b, maxBytes, out, whole, textPosition, reason))
                return false;
            if (length)
                *length = whole;
            if (ref)
                *ref = TCellRef{textPosition, static_cast<qint64>(whole)};
            return true;
        }
        begin = m_file->Load(start, stop, reason);
        if (!begin)
            return false;
        end = begin + (stop - start);
    }
    // Records are counted from the block's first cell, so cell 300 in a block that starts at cell
    // 256 skips 44 records.
    if (!WalkBlock(begin, end, cell - m_blocks[b].firstCell, text, whole)) {
        reason = kDamagedRecord;
        return false;
    }
    // out holds at most maxBytes, while length and ref report the cell's full length.
    out = QByteArray(text, static_cast<qsizetype>(std::min(whole, maxBytes)));
    if (length)
        *length = whole;
    if (!pending) {
        if (ref)
            *ref = TCellRef{static_cast<qint64>(m_blocks[b].position) + (text - begin), static_cast<qint64>(whole)};
        m_file->ReleaseLargeRange();
    }
    return true;
}

bool TFileCells::ReadHead(std::size_t block, std::uint64_t maxBytes, QByteArray &out, std::uint64_t &length,
                          qint64 &textPosition, QString &reason) const
{
    // The record is the block: its prefix, then its bytes up to the block's end.
    const auto start = static_cast<qint64>(m_blocks[block].position);
    const auto stop = static_cast<qint64>(m_blocks[block + 1].position);
    // At most the longest prefix plus maxBytes is loaded, and never anything past the block's end.
    const auto headEnd = static_cast<qint64>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(stop - start), kMaxPrefixBytes + maxBytes));
    const char *begin = m_file->Load(start, start + headEnd, reason);
    if (!begin)
        return false;
    const char *p = begin;
    // The record must fill its block exactly; a length that disagrees with the block's size means
    // the bytes are damaged.
    if (!GetPrefix(p, begin + headEnd, length) || length != static_cast<std::uint64_t>(stop - start - (p - begin))) {
        reason = kDamagedRecord;
        return false;
    }
    out = QByteArray(p, static_cast<qsizetype>(std::min(length, maxBytes)));
    textPosition = start + (p - begin);
    return true;
}

std::size_t TFileCells::MemoryBytes() const { return m_blocks.capacity() * sizeof(TBlock) + m_pending.capacity(); }

bool TFileCells::WritePending(QString &reason)
{
    const qint64 position =
        m_file->Append({std::string_view(m_pending.data(), m_pending.size())}, reason);
    if (position < 0)
        return false;
    // Adding the file position returned by Append turns the buffer offsets of the pending blocks
    // into file positions.
    for (std::size_t b = m_firstPending; b < m_blocks.size(); ++b)
        m_blocks[b].position += static_cast<std::uint64_t>(position);
    CloseWrite(static_cast<std::uint64_t>(position) + m_pending.size());
    m_pending.clear();
    m_pendingCells = 0;
    return true;
}

bool TFileCells::AddLarge(std::string_view bytes, TMemoryCells &overflow, QString &reason)
{
    char prefix[kMaxPrefixBytes];
    // A record over kBlockBytes bypasses the buffer: its prefix and bytes go to the file in one
    // Append, after any pending blocks written by Add.
    const std::size_t prefixSize = PutPrefix(prefix, bytes.size());
    const qint64 position = m_file->Append({std::string_view(prefix, prefixSize), bytes}, reason);
    if (position < 0) {
        Fail(overflow);
        overflow.Add(bytes);
        return false;
    }
    m_blocks.push_back({m_count, static_cast<std::uint64_t>(position)});
    m_count += 1;
    CloseWrite(static_cast<std::uint64_t>(position) + prefixSize + bytes.size());
    return true;
}

void TFileCells::CloseWrite(std::uint64_t end)
{
    m_blocks.push_back({m_count, end});
    m_firstPending = m_blocks.size();
}

void TFileCells::Fail(TMemoryCells &overflow)
{
    m_failed = true;
    const char *p = m_pending.data();
    const char *end = p + m_pending.size();
    for (std::size_t i = 0; i < m_pendingCells; ++i) {
        std::uint64_t length = 0;
        GetPrefix(p, end, length); // written by Add: always whole
        overflow.Add(std::string_view(p, static_cast<std::size_t>(length)));
        p += length;
    }
    // Cutting the index back at m_firstPending and reducing m_count leaves the table holding only
    // the cells already in the file.
    m_blocks.resize(m_firstPending);
    m_count -= m_pendingCells;
    m_pending = std::vector<char>();
    m_pendingCells = 0;
}
