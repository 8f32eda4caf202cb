#include "MDBTbl.h"

#include "KestroUtils.h"
#include "SpecConsts.h"
#include "platform/PrivateTempFolder.h"

#include <QFile>

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

// Block limits (see the top of MDBTbl.h): a block is read as a whole from the file and walked
// record by record, so both bounds keep one cell read short.
constexpr std::size_t kBlockCells = 256;
constexpr std::size_t kBlockBytes = 64 * 1024;
// The file store writes whole blocks, as many as fit in this many bytes at a time: a table of
// short cells fills a block in a few KiB, and one system call per block would cost more than
// the cells themselves.
constexpr std::size_t kWriteBytes = 128 * 1024;
// Chunks of the memory store grow from 4 KiB to 1 MiB, so small tables stay small.
constexpr std::size_t kFirstChunkBytes = 4 * 1024;
constexpr std::size_t kMaxChunkBytes = 1024 * 1024;
// Longest length prefix: ten 7-bit groups hold 64 bits.
constexpr std::size_t kMaxPrefixBytes = 10;

const QString kListIndexError = QStringLiteral("List index out of bounds (%1)");
const QString kUnexpectedEnd = QStringLiteral("unexpected end of file");
const QString kDamagedRecord = QStringLiteral("a cell record does not add up");

qint64 g_fileStart = 0;
MDBTblTestSeams::FileMaker g_fileMaker;

std::size_t PrefixSize(std::uint64_t length)
{
    std::size_t size = 1;
    while (length >= 0x80) {
        length >>= 7;
        ++size;
    }
    return size;
}

std::size_t PutPrefix(char *out, std::uint64_t length)
{
    std::size_t size = 0;
    while (length >= 0x80) {
        out[size++] = static_cast<char>(static_cast<unsigned char>((length & 0x7F) | 0x80));
        length >>= 7;
    }
    out[size++] = static_cast<char>(static_cast<unsigned char>(length));
    return size;
}

// Reads one length prefix at p, which must end before end; p moves past it.
bool GetPrefix(const char *&p, const char *end, std::uint64_t &length)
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

// Walks the records of one block from its first to its skip-th (0-based) and gives that
// record's text. False when the records do not add up (only a damaged file does that).
bool WalkBlock(const char *begin, const char *end, std::uint64_t skip, const char *&text,
               std::uint64_t &length)
{
    const char *p = begin;
    for (std::uint64_t i = 0;; ++i) {
        if (!GetPrefix(p, end, length) || length > static_cast<std::uint64_t>(end - p))
            return false;
        if (i == skip) {
            text = p;
            return true;
        }
        p += length;
    }
}

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Writes all size bytes at position; short writes go on where they stopped. False with the
// reason when the system refuses or writes nothing more (a full disk, a file size limit).
bool WriteAll(int fd, qint64 position, const char *data, std::size_t size, QString &reason)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size, static_cast<off_t>(position));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            reason = SystemError(errno);
            return false;
        }
        if (written == 0) {
            reason = SystemError(ENOSPC);
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
        position += written;
    }
    return true;
}

// Reads exactly size bytes at position. False with the reason for an error or a short file.
bool ReadAll(int fd, qint64 position, char *data, std::size_t size, QString &reason)
{
    while (size > 0) {
        const ssize_t got = ::pread(fd, data, size, static_cast<off_t>(position));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            reason = SystemError(errno);
            return false;
        }
        if (got == 0) {
            reason = kUnexpectedEnd;
            return false;
        }
        data += got;
        size -= static_cast<std::size_t>(got);
        position += got;
    }
    return true;
}

// One entry of a block index: blocks are sorted by their first cell.
struct TBlock {
    std::uint64_t firstCell;
    std::uint64_t position; // file store: offset in the file; memory store: chunk << 32 | offset
};
static_assert(sizeof(TBlock) == 16);

std::size_t FindBlock(const std::vector<TBlock> &blocks, std::uint64_t cell)
{
    const auto after = std::upper_bound(blocks.begin(), blocks.end(), cell,
                                        [](std::uint64_t c, const TBlock &b) { return c < b.firstCell; });
    return static_cast<std::size_t>(after - blocks.begin()) - 1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Memory store: records in chunks; a block never spans two chunks.

class TMemoryCells {
public:
    std::uint64_t Count() const { return m_count; }

    void Add(std::string_view bytes)
    {
        const std::size_t record = PrefixSize(bytes.size()) + bytes.size();
        if (m_chunks.empty() || m_chunks.back().size - m_chunks.back().used < record)
            NewChunk(record);
        Chunk &chunk = m_chunks.back();
        if (m_blocks.empty() || m_blockCells == kBlockCells ||
            (m_blockBytes > 0 && m_blockBytes + record > kBlockBytes) || m_blockChunk != m_chunks.size() - 1) {
            m_blocks.push_back({m_count, (static_cast<std::uint64_t>(m_chunks.size() - 1) << 32) | chunk.used});
            m_blockChunk = m_chunks.size() - 1;
            m_blockCells = 0;
            m_blockBytes = 0;
        }
        char *out = chunk.data.get() + chunk.used;
        const std::size_t prefix = PutPrefix(out, bytes.size());
        if (!bytes.empty())
            std::memcpy(out + prefix, bytes.data(), bytes.size());
        chunk.used += record;
        m_blockCells += 1;
        m_blockBytes += record;
        m_count += 1;
    }

    bool Read(std::uint64_t cell, QByteArray &out) const
    {
        const TBlock &block = m_blocks[FindBlock(m_blocks, cell)];
        const Chunk &chunk = m_chunks[static_cast<std::size_t>(block.position >> 32)];
        const char *begin = chunk.data.get() + (block.position & 0xFFFFFFFFu);
        const char *text = nullptr;
        std::uint64_t length = 0;
        if (!WalkBlock(begin, chunk.data.get() + chunk.used, cell - block.firstCell, text, length))
            return false;
        out = QByteArray(text, static_cast<qsizetype>(length));
        return true;
    }

    std::size_t MemoryBytes() const
    {
        std::size_t bytes = m_blocks.capacity() * sizeof(TBlock) + m_chunks.capacity() * sizeof(Chunk);
        for (const Chunk &chunk : m_chunks)
            bytes += chunk.size;
        return bytes;
    }

private:
    struct Chunk {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
        std::size_t used = 0;
    };

    void NewChunk(std::size_t record)
    {
        // Block positions keep a chunk offset in 32 bits: a record that would start past 4 GiB
        // in a chunk is impossible, since a chunk larger than kMaxChunkBytes holds one record.
        const std::size_t size = std::max(m_nextChunkBytes, record);
        m_chunks.push_back({std::make_unique_for_overwrite<char[]>(size), size, 0});
        m_nextChunkBytes = std::min(m_nextChunkBytes * 2, kMaxChunkBytes);
    }

    std::vector<Chunk> m_chunks;
    std::vector<TBlock> m_blocks;
    std::size_t m_nextChunkBytes = kFirstChunkBytes;
    std::size_t m_blockChunk = 0; // the chunk of the last block
    std::size_t m_blockCells = 0; // cells and bytes of the last block
    std::size_t m_blockBytes = 0;
    std::uint64_t m_count = 0;
};

// ---------------------------------------------------------------------------------------------
// File store: written blocks in the file at tracked positions; the blocks not yet written (the
// one being filled and the complete ones before it, together at most kWriteBytes) in memory
// (m_pending), laid out as they will be in the file from m_end on; the last block read in
// m_cache.

class TFileCells {
public:
    TFileCells(int fd, qint64 start) : m_fd(fd), m_end(start) {}
    ~TFileCells() { ::close(m_fd); }
    TFileCells(const TFileCells &) = delete;
    TFileCells &operator=(const TFileCells &) = delete;

    std::uint64_t Count() const { return m_count; }
    // A write failed: the store takes no more cells.
    bool Failed() const { return m_failed; }

    // Appends a cell. False when a write failed: the cells that could not be written (those of
    // the block being filled, and this one) have then been added to overflow, in order, and
    // reason says why.
    bool Add(std::string_view bytes, TMemoryCells &overflow, QString &reason)
    {
        const std::size_t record = PrefixSize(bytes.size()) + bytes.size();
        const bool newBlock = m_pendingCells == 0 || record > kBlockBytes || m_lastBlockCells == kBlockCells ||
                              m_lastBlockBytes + record > kBlockBytes;
        // Before a block starts, the blocks kept must leave room for a whole one; a large cell
        // goes to the file at once, after them.
        const bool write = m_pendingCells > 0 && newBlock &&
                           (record > kBlockBytes || m_pending.size() + kBlockBytes > kWriteBytes);
        if (write && !FlushPending(reason)) {
            Fail(overflow);
            overflow.Add(bytes);
            return false;
        }
        if (record > kBlockBytes)
            return AddLarge(bytes, overflow, reason);
        if (newBlock) {
            m_blocks.push_back({m_count, static_cast<std::uint64_t>(m_end) + m_pending.size()});
            m_lastBlockCells = 0;
            m_lastBlockBytes = 0;
            m_pending.reserve(kWriteBytes);
        }
        const std::size_t at = m_pending.size();
        m_pending.resize(at + record);
        const std::size_t prefixSize = PutPrefix(m_pending.data() + at, bytes.size());
        if (!bytes.empty())
            std::memcpy(m_pending.data() + at + prefixSize, bytes.data(), bytes.size());
        m_lastBlockCells += 1;
        m_lastBlockBytes += record;
        m_pendingCells += 1;
        m_count += 1;
        return true;
    }

    // Writes the blocks kept in memory and frees their buffer. False when the write failed: their
    // cells have then been added to overflow, in order, and reason says why.
    bool Flush(TMemoryCells &overflow, QString &reason)
    {
        if (m_pendingCells > 0 && !FlushPending(reason)) {
            Fail(overflow);
            return false;
        }
        m_pending = std::vector<char>();
        return true;
    }

    // The bytes of a cell, and where they lie. False with the reason when they cannot be read.
    bool Read(std::uint64_t cell, QByteArray &out, TCellRef *ref, QString &reason) const
    {
        const std::size_t b = FindBlock(m_blocks, cell);
        const char *begin = nullptr;
        const char *end = nullptr;
        const bool pending = m_pendingCells > 0 && m_blocks[b].position >= static_cast<std::uint64_t>(m_end);
        if (pending) {
            const auto inPending = [this](std::uint64_t position) {
                return m_pending.data() + (position - static_cast<std::uint64_t>(m_end));
            };
            begin = inPending(m_blocks[b].position);
            end = b + 1 < m_blocks.size() ? inPending(m_blocks[b + 1].position) : m_pending.data() + m_pending.size();
        } else {
            if (!LoadBlock(b, reason))
                return false;
            begin = m_cache.data();
            end = begin + m_cache.size();
        }
        const char *text = nullptr;
        std::uint64_t length = 0;
        if (!WalkBlock(begin, end, cell - m_blocks[b].firstCell, text, length)) {
            reason = kDamagedRecord;
            return false;
        }
        out = QByteArray(text, static_cast<qsizetype>(length));
        if (ref)
            *ref = {static_cast<qint64>(m_blocks[b].position) + (text - begin), static_cast<qint64>(length)};
        // A block of one large cell is not kept: the cache stays within two blocks' bytes.
        if (!pending && m_cache.size() > 2 * kBlockBytes) {
            m_cache = std::vector<char>();
            m_cacheBlock = kNoBlock;
        }
        return true;
    }

    std::size_t MemoryBytes() const
    {
        return m_blocks.capacity() * sizeof(TBlock) + m_pending.capacity() + m_cache.capacity();
    }

private:
    static constexpr std::size_t kNoBlock = static_cast<std::size_t>(-1);

    bool FlushPending(QString &reason)
    {
        if (!WriteAll(m_fd, m_end, m_pending.data(), m_pending.size(), reason))
            return false;
        m_end += static_cast<qint64>(m_pending.size());
        m_pending.clear();
        m_pendingCells = 0;
        return true;
    }

    // A cell larger than a block is written at once, as a block of its own.
    bool AddLarge(std::string_view bytes, TMemoryCells &overflow, QString &reason)
    {
        char prefix[kMaxPrefixBytes];
        const std::size_t prefixSize = PutPrefix(prefix, bytes.size());
        if (!WriteAll(m_fd, m_end, prefix, prefixSize, reason) ||
            !WriteAll(m_fd, m_end + static_cast<qint64>(prefixSize), bytes.data(), bytes.size(), reason)) {
            Fail(overflow);
            overflow.Add(bytes);
            return false;
        }
        m_blocks.push_back({m_count, static_cast<std::uint64_t>(m_end)});
        m_end += static_cast<qint64>(prefixSize + bytes.size());
        m_count += 1;
        return true;
    }

    // Moves the cells of the blocks kept in memory to overflow; no more cells are written.
    void Fail(TMemoryCells &overflow)
    {
        m_failed = true;
        if (m_pendingCells == 0)
            return;
        const char *p = m_pending.data();
        const char *end = p + m_pending.size();
        for (std::size_t i = 0; i < m_pendingCells; ++i) {
            std::uint64_t length = 0;
            GetPrefix(p, end, length); // written by Add: always whole
            overflow.Add(std::string_view(p, static_cast<std::size_t>(length)));
            p += length;
        }
        // Every block starts with a cell, so the written ones start before the tracked end.
        while (!m_blocks.empty() && m_blocks.back().position >= static_cast<std::uint64_t>(m_end))
            m_blocks.pop_back();
        m_count -= m_pendingCells;
        m_pending = std::vector<char>();
        m_pendingCells = 0;
    }

    bool LoadBlock(std::size_t b, QString &reason) const
    {
        if (m_cacheBlock == b)
            return true;
        const qint64 start = static_cast<qint64>(m_blocks[b].position);
        const qint64 end = b + 1 < m_blocks.size() ? static_cast<qint64>(m_blocks[b + 1].position) : m_end;
        m_cacheBlock = kNoBlock;
        m_cache.resize(static_cast<std::size_t>(end - start));
        if (!ReadAll(m_fd, start, m_cache.data(), m_cache.size(), reason))
            return false;
        m_cacheBlock = b;
        return true;
    }

    int m_fd;
    qint64 m_end;                     // tracked end: where the next block is written
    std::vector<TBlock> m_blocks;     // those from m_end on are in m_pending
    std::vector<char> m_pending;
    std::size_t m_pendingCells = 0;   // cells in m_pending
    std::size_t m_lastBlockCells = 0; // cells and bytes of the block being filled
    std::size_t m_lastBlockBytes = 0;
    std::uint64_t m_count = 0;
    bool m_failed = false;
    mutable std::vector<char> m_cache;
    mutable std::size_t m_cacheBlock = kNoBlock;
};

// ---------------------------------------------------------------------------------------------

TMDBTable::TMDBTable(const QString &name, bool useTempFile)
    : m_name(name), m_useTempFile(useTempFile), m_memory(std::make_unique<TMemoryCells>())
{
    if (!useTempFile)
        return;
    QString fileName;
    QString reason;
    int fd = -1;
    if (g_fileMaker) {
        fd = g_fileMaker(fileName, reason);
    } else {
        // No name leads to the file: the system frees it when the table closes it, however
        // the program ends.
        fd = PrivateTempFolder::CreateUnnamedTempFile(reason);
    }
    if (fd < 0) {
        m_storeError = KestroUtils::Format(SpecConsts::SReportFileNotCreated, {m_name, reason});
        return;
    }
    m_tempFileName = fileName;
    m_file = std::make_unique<TFileCells>(fd, g_fileStart);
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
    if (m_firstLineBreak < 0 && utf8 == "\r\n")
        m_firstLineBreak = m_count;
    if (m_file && !m_file->Failed()) {
        QString reason;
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
    const QString text = KestroUtils::Format(SpecConsts::SReportFileWriteFailed,
                                             {m_name, reason, static_cast<qlonglong>(FileCellCount())});
    m_storeError = m_storeError.isEmpty() ? text : m_storeError + QLatin1Char('\n') + text;
}

void TMDBTable::CheckIndex(qint64 index) const
{
    if (index < 0 || index >= m_count)
        throw std::out_of_range(kListIndexError.arg(index).toStdString());
}

bool TMDBTable::ReadAny(qint64 index, QByteArray &utf8, std::optional<TCellRef> *ref) const
{
    CheckIndex(index);
    ++m_cellsRead;
    const qint64 inFile = FileCellCount();
    if (index >= inFile) {
        if (m_memory->Read(static_cast<std::uint64_t>(index - inFile), utf8))
            return true;
        utf8.clear();
        return false; // records the store wrote itself always add up
    }
    QString reason;
    TCellRef where;
    if (!m_file->Read(static_cast<std::uint64_t>(index), utf8, &where, reason)) {
        utf8.clear();
        if (m_readError.isEmpty())
            m_readError = KestroUtils::Format(SpecConsts::SReportFileReadFailed,
                                              {m_name, reason, SpecConsts::SCellUnreadable});
        return false;
    }
    if (ref)
        *ref = where;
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
    ReadAny(index, bytes, &ref);
    return ref;
}

qint64 TMDBTable::ColumnCount() const { return m_firstLineBreak >= 0 ? m_firstLineBreak : m_count; }

qint64 TMDBTable::RowCount() const
{
    const qint64 columns = ColumnCount();
    if (columns == 0)
        return 0;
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
    return columns * row + columns + 1 + column;
}

QString TMDBTable::Value(qint64 row, qint64 column, bool *ok) const
{
    if (ok)
        *ok = true;
    if (row < 0 || column < 0 || column >= ColumnCount())
        return {};
    const qint64 index = ValueIndex(row, column);
    if (index >= m_count)
        return {};
    QByteArray bytes;
    if (ReadCell(index, bytes))
        return QString::fromUtf8(bytes);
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
    return m_storeError + QLatin1Char('\n') + m_readError;
}

std::size_t TMDBTable::MemoryBytes() const
{
    return m_memory->MemoryBytes() + (m_file ? m_file->MemoryBytes() : 0);
}

// ---------------------------------------------------------------------------------------------

TMDBTable &TReportTables::Add(const QString &name, bool useTempFile)
{
    m_tables.push_back(std::make_unique<TMDBTable>(name, useTempFile));
    return *m_tables.back();
}

void TReportTables::Clear() { m_tables.clear(); }

void TReportTables::Delete(std::size_t index)
{
    if (index < m_tables.size())
        m_tables.erase(m_tables.begin() + static_cast<std::ptrdiff_t>(index));
}

void TReportTables::DropWorkTables()
{
    for (std::size_t i = m_tables.size(); i-- > 0;)
        if (IsWorkTableName(m_tables[i]->Name()))
            Delete(i);
}

bool TReportTables::IsWorkTableName(const QString &name)
{
    return name == kCatalogWorkTableName || name == kRelationsWorkTableName;
}

namespace MDBTblTestSeams {

void SetFileStart(qint64 position) { g_fileStart = position; }

void SetFileMaker(FileMaker maker) { g_fileMaker = std::move(maker); }

} // namespace MDBTblTestSeams
