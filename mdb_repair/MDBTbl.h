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
// Storage (one concept per file): CellRecords gives the layout of the cells, a length prefix and
// the bytes, in blocks found through a block index of 16 bytes per block; TMemoryCells keeps
// them in chunks of memory; TFileCells keeps a table's blocks in the run's one report file,
// TReportFile, which every table of a TReportTables list shares (a table made on its own gets
// a file of its own).
//
//  - Memory store: the cells' bytes plus about 1.1 bytes per cell and one partly filled chunk.
//  - File store: the block index, the 128 KiB write buffer of the table being filled (freed by
//    FlushToFile) and one read buffer for the whole file. One descriptor for the whole run,
//    whatever the number of tables, so the engine's work databases, opened during the same
//    run, always find descriptors free. The file takes at most half of the space that was
//    free in its folder, where the engine's work databases lie too.
//
// Failures never fail the engine's callback and never lose a cell silently:
//  - A report file that cannot be made (no descriptor left, no folder): the table keeps its
//    cells in memory; Error() and StoreFailure() say so. The list tries again for its next table.
//  - A write that fails, falls short or would pass the file's share (full disk, file size
//    limit, I/O error): the cells of the blocks that could not be written, and every later
//    cell, are kept in memory; the cells already in the file stay readable from it; Error()
//    and StoreFailure() say so. The file takes no more writes, so the tables made after it
//    keep their cells in memory from the first, and say so too. No cell is lost.
//  - A read that fails or falls short: ReadCell() returns false and Cell() gives
//    SpecConsts::SCellUnreadable, never an empty text; Error() names the reason.
//
// Cells may be read at any time, also while cells are still being added.
// Single-threaded: tables are made, filled and read on the window thread.
#pragma once

#include "frontend_common/ShownText.h"
#include "mdb_repair/FileCells.h"
#include "mdb_repair/ReportFile.h"
#include "mrv.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class TMemoryCells;

class TMDBTable {
public:
    // useTempFile: keep the cells in a report file of the table's own (falls back to memory,
    // with Error() set, when no file can be made).
    TMDBTable(const QString &name, bool useTempFile);
    // A table of the file store whose cells go to file, shared with other tables; file null:
    // it could not be made, for the reason given, and the cells are kept in memory.
    TMDBTable(const QString &name, std::shared_ptr<TReportFile> file, const QString &fileReason);
    ~TMDBTable(); // lets the report file go (the last table that holds it closes and so frees it)
    TMDBTable(const TMDBTable &) = delete;
    TMDBTable &operator=(const TMDBTable &) = delete;

    const QString &Name() const { return m_name; }
    bool UseTempFile() const { return m_useTempFile; } // the store asked for
    bool HasTempFile() const;                          // some cells are held in a report file
    // The name the report file was made under, where it had one (it is unlinked at once); ""
    // for an unnamed file (the usual case) and without a file.
    const QString &TempFileName() const { return m_tempFileName; }

    // Appends one cell and returns its index (0, 1, 2, ...). The text of the engine: the bytes
    // up to the terminating zero (nullptr is an empty cell).
    qint64 AddCell(const char *utf8);
    qint64 AddCell(std::string_view utf8);
    qint64 AddCell(const QByteArray &utf8);
    qint64 AddCell(const QString &text);

    qint64 Count() const { return m_count; }

    // File store: writes the blocks being kept to the file and frees their buffer, so that a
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
    // Where the cell lies in the report file; nothing for a cell kept in memory (also one not
    // yet written) or one that could not be read. Throws like ReadCell.
    std::optional<TCellRef> CellRef(qint64 index) const;

    // The layout (see the top of this file).
    qint64 ColumnCount() const;
    qint64 RowCount() const;
    QString Title(qint64 column) const;                   // "" for a column not below ColumnCount
    qint64 ValueIndex(qint64 row, qint64 column) const;   // c*row + c + 1 + column
    // The value as text: "" when the cell lies past the last one, SCellUnreadable when it could
    // not be read. ok (when given) is false only for a cell that could not be read.
    QString Value(qint64 row, qint64 column, bool *ok = nullptr) const;
    // The value as a cell of the report shows it (ShownCell::FromUtf8Head: escaped, cut to what
    // a cell can show, marked when cut), read no further than its first ShownCell::kHeadBytes:
    // a value of hundreds of megabytes costs no more than a short one. "" and SCellUnreadable
    // (not escaped) and ok as for Value.
    QString ShownValue(qint64 row, qint64 column, bool *ok = nullptr) const;

    // Empty while all is well; otherwise what went wrong with the store, one sentence per
    // failure (file not made, write failed, read failed), separated by '\n'. The sentences name
    // the table with its control characters written visibly (ShownText::Escaped): the name
    // comes from the damaged file.
    QString Error() const;
    // The reason (the system's text, or the file's share passed) the file store could not keep
    // the table's cells: its file was not made or a write failed; "" when neither happened.
    const QString &StoreFailure() const { return m_storeFailure; }
    // Cells kept in the report file (the first FileCellCount() cells); the rest are in memory.
    qint64 FileCellCount() const;

    // Heap bytes the table holds for its cells (chunks, block index, buffers), for the bench
    // and the memory tests.
    std::size_t MemoryBytes() const;
    // Number of cell reads so far (ReadCell, Cell, Value, ShownValue, CellRef), and the bytes of
    // cell text they gave, for tests that check that a window reads only what it shows.
    qint64 CellsRead() const { return m_cellsRead; }
    qint64 BytesRead() const { return m_bytesRead; }

private:
    void CheckIndex(qint64 index) const;
    // Value (the whole cell) or ShownValue (shown: its first bytes as a cell shows them).
    QString ReadValue(qint64 row, qint64 column, bool *ok, bool shown) const;
    // At most maxBytes of the cell's bytes; length (when given) gets its whole length.
    bool ReadAny(qint64 index, QByteArray &utf8, std::optional<TCellRef> *ref,
                 std::uint64_t maxBytes = CellRecords::kWholeCell, std::uint64_t *length = nullptr) const;
    void AttachFile(std::shared_ptr<TReportFile> file, const QString &fileReason);
    void MoveToMemory(const QString &reason);
    void NoteStoreError(const QString &text, const QString &reason);
    // The name as the error sentences write it.
    QString ShownName() const { return ShownText::Escaped(m_name); }

    QString m_name;
    bool m_useTempFile;
    QString m_tempFileName;
    std::unique_ptr<TFileCells> m_file;     // cells [0, fileCells) when present
    std::unique_ptr<TMemoryCells> m_memory; // cells [fileCells, count)
    qint64 m_count = 0;
    qint64 m_firstLineBreak = -1;           // index of the first CR LF cell; -1: none yet
    QString m_storeError;                   // file not made / write failed
    QString m_storeFailure;                 // the reason of the first of them
    mutable QString m_readError;            // first read failure
    mutable qint64 m_cellsRead = 0;
    mutable qint64 m_bytesRead = 0;
};

// The names the engine gives its work tables (the catalog and the relations it rebuilds), which
// a single repair drops, and the name of the recovered relations, shown as "Relationships".
inline const QString kCatalogWorkTableName = QStringLiteral(MRV_CATALOG_WORK_TABLE);
inline const QString kRelationsWorkTableName = QStringLiteral(MRV_RELATIONS_WORK_TABLE);
inline const QString kRelationsTableName = QStringLiteral(MRV_RELATIONS_REPORT_TABLE);

// The main window's list of report tables, in the order the engine announced them. It owns
// them: deleting an entry or clearing the list frees the tables. Its tables of the file store
// share one report file, made with the first of them (again with the next one while it cannot
// be made) and let go when the list is cleared.
class TReportTables {
public:
    using Container = std::vector<std::unique_ptr<TMDBTable>>;

    TReportTables() = default;
    TReportTables(const TReportTables &) = delete;
    TReportTables &operator=(const TReportTables &) = delete;

    // Appends a new empty table and returns it; useTempFile: in the list's report file.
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
    std::shared_ptr<TReportFile> m_file; // the tables' report file; null until one is made
};
