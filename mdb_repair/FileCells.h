// TFileCells: the file store of one report table. Its cell records (CellRecords.h) go to the
// run's shared report file (TReportFile), a block at a time; the table keeps only where its
// blocks lie.
//
// Blocks are kept in memory (the pending buffer, laid out as they will lie in the file) until
// kWriteBytes of them are complete, or Flush says the engine is done with the table, and are
// then appended to the file together: one system call per 128 KiB instead of one per block,
// which for cells of a few bytes would cost more than the cells themselves. A cell larger than
// a block goes to the file at once, as a block of its own, without being copied.
//
// The block index: one entry per block, its position in the file, or its offset in the pending
// buffer for the blocks not yet written (those from firstPending on). Since the blocks of other
// tables may follow a write, each write is closed by one more entry that marks where it ended
// (its first cell is the one the next block will start with): every written block ends where
// the next entry starts. Memory is the index (16 bytes per block and per write: 10 million rows
// of four short cells need about 2.5 MB) and the pending buffer of the table being filled.
//
// A write that fails: the cells of the pending buffer (and the one being added) move to the
// overflow store the caller gives, in order, and the table takes no more cells; those already
// written stay readable from the file.
#pragma once

#include "mdb_repair/CellRecords.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class TMemoryCells;
class TReportFile;

// Where the text of one cell lies in the report file.
struct TCellRef {
    qint64 Position = 0; // byte offset in the file of the cell's first byte (after its prefix)
    qint64 Length = 0;   // number of bytes of the cell
};

class TFileCells {
public:
    explicit TFileCells(std::shared_ptr<TReportFile> file);
    ~TFileCells();
    TFileCells(const TFileCells &) = delete;
    TFileCells &operator=(const TFileCells &) = delete;

    const TReportFile &File() const { return *m_file; }
    std::uint64_t Count() const { return m_count; }
    // A write of this table failed: it takes no more cells.
    bool Failed() const { return m_failed; }

    // Appends a cell. False when a write failed: the cells that could not be written (those of
    // the pending buffer, and this one) have then been added to overflow, in order, and reason
    // says why.
    bool Add(std::string_view bytes, TMemoryCells &overflow, QString &reason);
    // Writes the pending buffer and frees it. False when the write failed: its cells have then
    // been added to overflow, in order, and reason says why.
    bool Flush(TMemoryCells &overflow, QString &reason);

    // The bytes of a cell below Count(), at most maxBytes of them, and where the cell lies in
    // the file (nothing for a cell still in the pending buffer); length (when given) gets the
    // cell's whole length. A cell of a block of its own (one larger than a block) is read from
    // the file no further than maxBytes. False with the reason when they cannot be read.
    bool Read(std::uint64_t cell, QByteArray &out, std::optional<TCellRef> *ref, QString &reason,
              std::uint64_t maxBytes = CellRecords::kWholeCell, std::uint64_t *length = nullptr) const;

    // Heap bytes held: block index and pending buffer (the file's read buffer is the file's).
    std::size_t MemoryBytes() const;

private:
    // The first bytes of a written block that holds one cell, read no further than maxBytes.
    bool ReadHead(std::size_t block, std::uint64_t maxBytes, QByteArray &out, std::uint64_t &length,
                  qint64 &textPosition, QString &reason) const;
    bool WritePending(QString &reason);
    bool AddLarge(std::string_view bytes, TMemoryCells &overflow, QString &reason);
    void Fail(TMemoryCells &overflow);
    void CloseWrite(std::uint64_t end);

    std::shared_ptr<TReportFile> m_file;
    std::vector<CellRecords::TBlock> m_blocks;
    std::size_t m_firstPending = 0;   // the first entry of a block in m_pending
    std::vector<char> m_pending;
    std::size_t m_pendingCells = 0;   // cells in m_pending
    std::size_t m_lastBlockCells = 0; // cells and bytes of the block being filled
    std::size_t m_lastBlockBytes = 0;
    std::uint64_t m_count = 0;
    bool m_failed = false;
};
