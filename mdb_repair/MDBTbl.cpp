/*
 * Implements the report tables. Each TMDBTable appends cells to its TFileCells while the file
 * takes writes, and otherwise to TMemoryCells, so the file holds cells [0, FileCellCount()) and
 * memory holds the rest. A read picks its store by comparing the index with FileCellCount(). When
 * a write fails, TFileCells moves the cells it could not write into the memory store in order, and
 * the table records the error. The row and column layout comes only from m_count and the index of
 * the first CR LF cell. TReportTables makes one TReportFile on demand and hands the same pointer
 * to each table of the file store.
 */
#include "mdb_repair/MDBTbl.h"

#include "frontend_common/KestroUtils.h"
#include "frontend_common/ShownCell.h"
#include "mdb_repair/MemoryCells.h"
#include "mdb_repair/SpecConsts.h"

#include <stdexcept>

namespace {

const QString kListIndexError = QStringLiteral("List index out of bounds (%1)");

} // namespace

TMDBTable::TMDBTable(const QString &name, bool useTempFile)
    : m_name(name), m_useTempFile(useTempFile), m_memory(std::make_unique<TMemoryCells>())
{
    if (!useTempFile)
        return;
    QString reason;
    std::shared_ptr<TReportFile> file = TReportFile::Create(reason);
    AttachFile(std::move(file), reason);
}

TMDBTable::TMDBTable(const QString &name, std::shared_ptr<TReportFile> file, const QString &fileReason)
    : m_name(name), m_useTempFile(true), m_memory(std::make_unique<TMemoryCells>())
{
    AttachFile(std::move(file), fileReason);
}

void TMDBTable::AttachFile(std::shared_ptr<TReportFile> file, const QString &fileReason)
{
    if (!file) {
        // m_file stays null, so AddCell sends every cell to memory.
        NoteStoreError(KestroUtils::Format(SpecConsts::SReportFileNotCreated, {ShownName(), fileReason}), fileReason);
        return;
    }
    if (file->Failed()) {
        // The file takes no more writes: every cell of the table goes to memory.
        const QString &reason = file->FailureReason();
        // The count is 0 because this table has written no cell to the file.
        NoteStoreError(KestroUtils::Format(SpecConsts::SReportFileWriteFailed, {ShownName(), reason, 0}), reason);
        return;
    }
    m_tempFileName = file->FileName();
    m_file = std::make_unique<TFileCells>(std::move(file));
}

TMDBTable::~TMDBTable() = default;

bool TMDBTable::HasTempFile() const { return m_file != nullptr; }

qint64 TMDBTable::FileCellCount() const { return m_file ? static_cast<qint64>(m_file->Count()) : 0; }

qint64 TMDBTable::AddCell(const char *utf8) { return AddCell(utf8 ? std::string_view(utf8) : std::string_view()); }

qint64 TMDBTable::AddCell(const QByteArray &utf8)
{
    return AddCell(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

qint64 TMDBTable::AddCell(const QString &text) { return AddCell(text.toUtf8()); }

qint64 TMDBTable::AddCell(std::string_view utf8)
{
    // m_count is taken before the increment below, so this is the index of the CR LF cell. For
    // titles A, B followed by CR LF, it is 2, which becomes ColumnCount.
    if (m_firstLineBreak < 0 && utf8 == "\r\n")
        m_firstLineBreak = m_count;
    if (m_file && !m_file->Failed()) {
        QString reason;
        // On failure, Add has already placed this cell in m_memory as overflow, so it is not added
        // a second time here.
        if (!m_file->Add(utf8, *m_memory, reason))
            MoveToMemory(reason);
    } else {
        m_memory->Add(utf8);
    }
    return m_count++;
}

void TMDBTable::FlushToFile()
{
    if (!m_file || m_file->Failed())
        return;
    QString reason;
    if (!m_file->Flush(*m_memory, reason))
        MoveToMemory(reason);
}

void TMDBTable::MoveToMemory(const QString &reason)
{
    // After the failure, FileCellCount() is the number of cells that stay readable from the file.
    NoteStoreError(KestroUtils::Format(SpecConsts::SReportFileWriteFailed,
                                       {ShownName(), reason, static_cast<qlonglong>(FileCellCount())}),
                   reason);
}

void TMDBTable::NoteStoreError(const QString &text, const QString &reason)
{
    // Sentences accumulate separated by newlines, while m_storeFailure keeps only the reason of
    // the first failure.
    m_storeError = m_storeError.isEmpty() ? text : m_storeError + QLatin1Char('\n') + text;
    if (m_storeFailure.isEmpty())
        m_storeFailure = reason;
}

void TMDBTable::CheckIndex(qint64 index) const
{
    if (index < 0 || index >= m_count)
        throw std::out_of_range(kListIndexError.arg(index).toStdString());
}

bool TMDBTable::ReadAny(qint64 index, QByteArray &utf8, std::optional<TCellRef> *ref, std::uint64_t maxBytes,
                       std::uint64_t *length) const
{
    CheckIndex(index);
    ++m_cellsRead;
    const qint64 inFile = FileCellCount();
    bool read = false;
    QString reason;
    // A cell past the file's cells is found in memory at index - inFile. With 5 file cells, index
    // 7 is memory cell 2.
    if (index >= inFile)
        read = m_memory->Read(static_cast<std::uint64_t>(index - inFile), utf8, maxBytes, length); // records the store wrote itself always add up
    else
        read = m_file->Read(static_cast<std::uint64_t>(index), utf8, ref, reason, maxBytes, length);
    if (!read) {
        utf8.clear();
        // Only failed file reads are reported, and only the first one is kept.
        if (index < inFile && m_readError.isEmpty())
            m_readError = KestroUtils::Format(SpecConsts::SReportFileReadFailed,
                                              {ShownName(), reason, SpecConsts::SCellUnreadable});
        return false;
    }
    // This counts the bytes actually returned, which for a head read may be fewer than the cell's
    // length.
    m_bytesRead += utf8.size();
    return true;
}

bool TMDBTable::ReadCell(qint64 index, QByteArray &utf8) const { return ReadAny(index, utf8, nullptr); }

QString TMDBTable::Cell(qint64 index) const
{
    QByteArray bytes;
    return ReadCell(index, bytes) ? QString::fromUtf8(bytes) : SpecConsts::SCellUnreadable;
}

std::optional<TCellRef> TMDBTable::CellRef(qint64 index) const
{
    QByteArray bytes;
    std::optional<TCellRef> ref;
    // The result is ignored: ref stays empty for a memory cell or a failed read.
    ReadAny(index, bytes, &ref);
    return ref;
}

qint64 TMDBTable::ColumnCount() const { return m_firstLineBreak >= 0 ? m_firstLineBreak : m_count; }

qint64 TMDBTable::RowCount() const
{
    const qint64 columns = ColumnCount();
    if (columns == 0)
        return 0;
    // With c = 2 and cells A, B, CR LF, 1, 2, 3, 4, 5 (8 cells), (8 - 2 - 1) / 2 = 2, and the lone
    // 5 is not counted. Without CR LF and with c = count = 1, the result is -1, which is clamped
    // below.
    const qint64 rows = (m_count - columns - 1) / columns;
    return rows < 0 ? 0 : rows;
}

QString TMDBTable::Title(qint64 column) const
{
    return column >= 0 && column < ColumnCount() ? Cell(column) : QString();
}

qint64 TMDBTable::ValueIndex(qint64 row, qint64 column) const
{
    const qint64 columns = ColumnCount();
    // With c = 2, row 1 and column 0 give 2*1 + 2 + 1 + 0 = 5.
    return columns * row + columns + 1 + column;
}

QString TMDBTable::Value(qint64 row, qint64 column, bool *ok) const { return ReadValue(row, column, ok, false); }

QString TMDBTable::ShownValue(qint64 row, qint64 column, bool *ok) const { return ReadValue(row, column, ok, true); }

QString TMDBTable::ReadValue(qint64 row, qint64 column, bool *ok, bool shown) const
{
    if (ok)
        *ok = true;
    if (row < 0 || column < 0 || column >= ColumnCount())
        return {};
    const qint64 index = ValueIndex(row, column);
    // A value past the last cell is an empty text, and ok stays true.
    if (index >= m_count)
        return {};
    QByteArray bytes;
    std::uint64_t length = 0;
    // A shown read fetches only the head. A whole length larger than the bytes read tells
    // FromUtf8Head that the value was cut.
    if (ReadAny(index, bytes, nullptr, shown ? ShownCell::kHeadBytes : CellRecords::kWholeCell, &length))
        return shown ? ShownCell::FromUtf8Head(bytes, length > static_cast<std::uint64_t>(bytes.size()))
                     : QString::fromUtf8(bytes);
    if (ok)
        *ok = false;
    return SpecConsts::SCellUnreadable;
}

QString TMDBTable::Error() const
{
    if (m_readError.isEmpty())
        return m_storeError;
    if (m_storeError.isEmpty())
        return m_readError;
    // Store errors come before the read error.
    return m_storeError + QLatin1Char('\n') + m_readError;
}

std::size_t TMDBTable::MemoryBytes() const
{
    return m_memory->MemoryBytes() + (m_file ? m_file->MemoryBytes() : 0);
}

// ---------------------------------------------------------------------------------------------

TMDBTable &TReportTables::Add(const QString &name, bool useTempFile)
{
    if (!useTempFile) {
        m_tables.push_back(std::make_unique<TMDBTable>(name, false));
        return *m_tables.back();
    }
    QString reason;
    // If creation fails, m_file stays null, so the next file-store table tries again; the reason
    // goes to the table for its error text.
    if (!m_file)
        m_file = TReportFile::Create(reason);
    m_tables.push_back(std::make_unique<TMDBTable>(name, m_file, reason));
    return *m_tables.back();
}

void TReportTables::Clear()
{
    m_tables.clear();
    // The tables are cleared first, so this releases the last holder and the file is freed.
    m_file.reset();
}

void TReportTables::Delete(std::size_t index)
{
    if (index < m_tables.size())
        m_tables.erase(m_tables.begin() + static_cast<std::ptrdiff_t>(index));
}

void TReportTables::DropWorkTables()
{
    // The walk goes from the back, so each erase shifts only entries already visited.
    for (std::size_t i = m_tables.size(); i-- > 0;)
        if (IsWorkTableName(m_tables[i]->Name()))
            Delete(i);
}

bool TReportTables::IsWorkTableName(const QString &name)
{
    return name == kCatalogWorkTableName || name == kRelationsWorkTableName;
}
