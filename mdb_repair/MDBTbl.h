// MDBTbl: the report store of MRV. One TMDBTable per table the engine announces (callback
// CB_TABLE_BEGIN), holding the CB_REPORT_CELL texts that follow in their order of arrival;
// TReportTables is the main window's owning list of them.
//
// Cell sequence of one table, as the engine sends it:
//
//   cells 0 .. c-1     the column titles
//   cell  c            exactly the two bytes CR LF ("\r\n"): ends the title row
//   cells c+1 ...      the values, row by row, c cells per row, no mark between rows
//
// The store adds no structure of its own; the layout is derived from the cells:
//   ColumnCount c = the number of cells before the first cell that equals CR LF, or all cells
//                   when none does (the first CR LF cell is noted as it arrives, so this is O(1));
//   Title(k)      = cell k;
//   Value(r, k)   = cell c*r + c + 1 + k (r, k from 0); an empty text past the last cell;
//   RowCount      = (Count - c - 1) / c with the remainder dropped; 0 when that is negative or
//                   c is 0. A trailing incomplete row is not counted.
//
// Cells are kept as their UTF-8 bytes, exactly as given: any text survives, CR LF cells,
// control characters and bytes that are not valid UTF-8 included (Cell() decodes them for
// display, ReadCell() gives the bytes back).
//
// Storage. Both stores hold cell records back to back:
//
//   record = length (unsigned LEB128: 7 bits per byte, low group first, high bit set on every
//            byte but the last; one byte below 128) + the cell's bytes (no terminating zero)
//
// Records are grouped in blocks of at most 256 cells and 64 KiB; a cell larger than 64 KiB is a
// block of its own. The block index keeps one 16-byte entry per block (its first cell number,
// its position), so no per-cell record is kept in memory: a cell is found by a binary search
// for its block and a walk over at most 255 length prefixes. For cells of a few bytes that is
// one byte of prefix per cell plus 1/16 byte of index.
//
//  - Memory store: the records lie in chunks of growing size (4 KiB doubling to 1 MiB, a larger
//    cell gets a chunk of its size); a block never spans two chunks. Memory is the cells'
//    bytes plus about 1.1 bytes per cell and one partly filled chunk: within 2 x the bytes of
//    the cells for cells of two bytes or more, with no reallocation copies.
//  - File store: a temporary file of its own in the program's private folder
//    (PrivateTempFolder), mode 0600, created without a name (O_TMPFILE; where the file system
//    cannot, with O_EXCL|O_NOFOLLOW and unlinked at once), so that no name ever leads to it
//    and the system frees it when the table closes it, also when the program dies. Blocks are
//    kept in memory until 128 KiB of them are complete (or FlushToFile says the table is done)
//    and then written together with pwrite at the tracked end of the file; the last block read
//    is cached. Memory is the block index (16 bytes per block: 10 million rows of four short
//    cells need about 2.5 MB), the 128 KiB write buffer and a 64 KiB read buffer. Positions
//    are 64-bit: one table's file may pass 2 and 4 GiB.
//
// Failures never fail the engine's callback and never lose a cell silently:
//  - A temporary file that cannot be made: the table keeps its cells in memory; Error() says so.
//  - A write that fails or falls short (full disk, file size limit): the cells of the blocks
//    that could not be written, and every later cell, are kept in memory; the cells already in
//    the file stay readable from it; Error() says so. No cell is lost.
//  - A read that fails or falls short: ReadCell() returns false and Cell() gives
//    SpecConsts::SCellUnreadable, never an empty text; Error() names the reason.
//
// Cells may be read at any time, also while cells are still being added.
// Single-threaded: tables are made, filled and read on the window thread.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// Where the text of one cell lies in its table's temporary file.
struct TCellRef {
    qint64 Position = 0; // byte offset in the file of the cell's first byte (after its prefix)
    qint64 Length = 0;   // number of bytes of the cell
};

class TMemoryCells;
class TFileCells;

class TMDBTable {
public:
    // useTempFile: keep the cells in a temporary file (falls back to memory, with Error() set,
    // when no file can be made).
    TMDBTable(const QString &name, bool useTempFile);
    ~TMDBTable(); // closes (and so frees) the temporary file
    TMDBTable(const TMDBTable &) = delete;
    TMDBTable &operator=(const TMDBTable &) = delete;

    const QString &Name() const { return m_name; }
    bool UseTempFile() const { return m_useTempFile; } // the store asked for
    bool HasTempFile() const;                          // some cells are held in a temporary file
    // The name the temporary file was made under, where it had one (it is unlinked at once); ""
    // for an unnamed file (the usual case) and without a file.
    const QString &TempFileName() const { return m_tempFileName; }

    // Appends one cell and returns its index (0, 1, 2, ...). The text of the engine: the bytes
    // up to the terminating zero (nullptr is an empty cell).
    qint64 AddCell(const char *utf8);
    qint64 AddCell(std::string_view utf8);
    qint64 AddCell(const QByteArray &utf8);
    qint64 AddCell(const QString &text);

    qint64 Count() const { return m_count; }

    // File store: writes the block being filled to the file and frees its buffer, so that a
    // table the engine has finished keeps only its block index in memory (the main window calls
    // it when the engine announces the next table). Cells may still be added afterwards; they
    // start a new block. A write that fails keeps the cells in memory, as AddCell does. Nothing
    // to do for the memory store.
    void FlushToFile();

    // The bytes of cell index. False when they could not be read back (utf8 is then empty and
    // Error() says why). Throws std::out_of_range "List index out of bounds (%d)" for an index
    // below 0 or not below Count().
    bool ReadCell(qint64 index, QByteArray &utf8) const;
    // The cell as text; SpecConsts::SCellUnreadable when it could not be read. Throws like ReadCell.
    QString Cell(qint64 index) const;
    // Where the cell lies in the temporary file; nothing for a cell kept in memory or one that
    // could not be read. Throws like ReadCell.
    std::optional<TCellRef> CellRef(qint64 index) const;

    // The layout (see the top of this file).
    qint64 ColumnCount() const;
    qint64 RowCount() const;
    QString Title(qint64 column) const;                   // "" for a column not below ColumnCount
    qint64 ValueIndex(qint64 row, qint64 column) const;   // c*row + c + 1 + column
    // The value as text: "" when the cell lies past the last one, SCellUnreadable when it could
    // not be read. ok (when given) is false only for a cell that could not be read.
    QString Value(qint64 row, qint64 column, bool *ok = nullptr) const;

    // Empty while all is well; otherwise what went wrong with the store, one sentence per
    // failure (file not made, write failed, read failed), separated by '\n'.
    QString Error() const;
    // Cells kept in the temporary file (the first FileCellCount() cells); the rest are in memory.
    qint64 FileCellCount() const;

    // Heap bytes the table holds for its cells (chunks, block index, buffers), for the bench
    // and the memory tests.
    std::size_t MemoryBytes() const;
    // Number of cell reads so far (ReadCell, Cell, Value, CellRef), for tests that check that a
    // window reads only the cells it shows.
    qint64 CellsRead() const { return m_cellsRead; }

private:
    void CheckIndex(qint64 index) const;
    bool ReadAny(qint64 index, QByteArray &utf8, std::optional<TCellRef> *ref) const;
    void MoveToMemory(const QString &reason);

    QString m_name;
    bool m_useTempFile;
    QString m_tempFileName;
    std::unique_ptr<TFileCells> m_file;     // cells [0, fileCells) when present
    std::unique_ptr<TMemoryCells> m_memory; // cells [fileCells, count)
    qint64 m_count = 0;
    qint64 m_firstLineBreak = -1;           // index of the first CR LF cell; -1: none yet
    QString m_storeError;                   // file not made / write failed
    mutable QString m_readError;            // first read failure
    mutable qint64 m_cellsRead = 0;
};

// The names the engine gives its work tables (the catalog and the relations it rebuilds), which
// a single repair drops, and the name of the recovered relations, shown as "Relationships".
inline const QString kCatalogWorkTableName = QStringLiteral("TempMSysObjects");
inline const QString kRelationsWorkTableName = QStringLiteral("TempMSysRelationships");
inline const QString kRelationsTableName = QStringLiteral("MiravelMSysRelationships");

// The main window's list of report tables, in the order the engine announced them. It owns
// them: deleting an entry or clearing the list frees the tables and their temporary files.
class TReportTables {
public:
    using Container = std::vector<std::unique_ptr<TMDBTable>>;

    TReportTables() = default;
    TReportTables(const TReportTables &) = delete;
    TReportTables &operator=(const TReportTables &) = delete;

    // Appends a new empty table and returns it.
    TMDBTable &Add(const QString &name, bool useTempFile);
    void Clear();
    // Frees the table at index (0-based); an index not below Count() is ignored.
    void Delete(std::size_t index);
    // Deletes every work table (IsWorkTableName), walking from the last entry to the first.
    void DropWorkTables();

    TMDBTable *Last() const { return m_tables.empty() ? nullptr : m_tables.back().get(); }
    std::size_t Count() const { return m_tables.size(); }
    bool IsEmpty() const { return m_tables.empty(); }
    TMDBTable &At(std::size_t index) const { return *m_tables.at(index); }
    const Container &Tables() const { return m_tables; }
    Container::const_iterator begin() const { return m_tables.begin(); }
    Container::const_iterator end() const { return m_tables.end(); }

    // "TempMSysObjects" or "TempMSysRelationships", compared exactly (letter case counts).
    static bool IsWorkTableName(const QString &name);

private:
    Container m_tables;
};

// Test seams of the report store; they apply to the tables made after they are set.
namespace MDBTblTestSeams {
// The first position a new table writes in its file (0 normally): a test starts it past 4 GiB
// to check 64-bit positions without writing gigabytes (the file is sparse below it).
void SetFileStart(qint64 position);
// Makes the temporary file of a new table in place of PrivateTempFolder: returns an open
// read-write descriptor (the table closes it) or -1 with error set. An empty function restores
// the real one.
using FileMaker = std::function<int(QString &fileName, QString &error)>;
void SetFileMaker(FileMaker maker);
} // namespace MDBTblTestSeams
