/*
 * Implements the shared report file: Create opens it from the test maker or as an unnamed private
 * file and fixes its space share. Append writes pieces at the tracked end and marks the file
 * failed at the first error or refusal. Load serves byte ranges through one kept buffer, which
 * ReleaseLargeRange drops once it is large.
 */
#include "mdb_repair/ReportFile.h"

#include "frontend_common/KestroUtils.h"
#include "mdb_repair/CellRecords.h"
#include "mdb_repair/platform/PositionedFile.h"
#include "mdb_repair/platform/PrivateTempFolder.h"
#include "mdb_repair/SpecConsts.h"

namespace {

// Test seam values; Create reads them, so they apply only to files made afterwards.
qint64 g_fileStart = 0;
MDBTblTestSeams::FileMaker g_fileMaker;
qint64 g_fileShare = -1;

} // namespace

std::shared_ptr<TReportFile> TReportFile::Create(QString &reason)
{
    QString fileName;
    // No name leads to the real file: the system frees it when it is closed, however the
    // program ends.
    const int fd = g_fileMaker ? g_fileMaker(fileName, reason) : PrivateTempFolder::CreateUnnamedTempFile(reason);
    if (fd < 0)
        return nullptr;
    // The share is measured once, at creation: half the free space of the file's file system.
    const qint64 share = g_fileShare >= 0 ? g_fileShare : PositionedFile::HalfOfFreeSpace(fd);
    return std::make_shared<TReportFile>(fd, fileName, g_fileStart, share);
}

TReportFile::TReportFile(int fd, QString fileName, qint64 start, qint64 share)
    : m_fd(fd), m_fileName(std::move(fileName)), m_end(start), m_share(share), m_limit(share < 0 ? -1 : start + share)
{
}

TReportFile::~TReportFile() { PositionedFile::Close(m_fd); }

bool TReportFile::Fail(const QString &reason)
{
    m_failed = true;
    m_failureReason = reason;
    return false;
}

qint64 TReportFile::Append(std::initializer_list<std::string_view> pieces, QString &reason)
{
    // A failed file refuses every later append with its first reason, and its end never moves.
    if (m_failed) {
        reason = m_failureReason;
        return -1;
    }
    qint64 total = 0;
    for (const std::string_view piece : pieces)
        total += static_cast<qint64>(piece.size());
    // Checking against the room left, m_limit - m_end, decides before anything is written, so a
    // refused append writes no part of its pieces.
    if (m_limit >= 0 && total > m_limit - m_end) {
        reason = KestroUtils::Format(SpecConsts::SReportFileSpaceShare, {KestroUtils::FormatBytes(m_share)});
        Fail(reason);
        return -1;
    }
    const qint64 start = m_end;
    qint64 at = start;
    for (const std::string_view piece : pieces) {
        if (!PositionedFile::WriteAll(m_fd, at, piece.data(), piece.size(), reason)) {
            Fail(reason);
            return -1;
        }
        at += static_cast<qint64>(piece.size());
    }
    // The end moves only after every piece is written; a failure midway leaves it at start.
    m_end = at;
    return start;
}

const char *TReportFile::Load(qint64 start, qint64 end, QString &reason) const
{
    const auto size = static_cast<std::size_t>(end - start);
    // Ranges of the file never overlap (every table appends its own), so a start names one.
    if (m_rangeStart == start && m_range.size() == size)
        return m_range.data();
    // Cleared before the read, so a failed read cannot leave the buffer named as holding a range
    // it lacks.
    m_rangeStart = -1;
    m_range.resize(size);
    if (!PositionedFile::ReadAll(m_fd, start, m_range.data(), size, reason))
        return nullptr;
    m_rangeStart = start;
    return m_range.data();
}

void TReportFile::ReleaseLargeRange() const
{
    // Buffers of block size stay and are reused; only a large single cell's range is freed.
    if (m_range.size() > 2 * CellRecords::kBlockBytes) {
        m_range = std::vector<char>();
        m_rangeStart = -1;
    }
}

namespace MDBTblTestSeams {

void SetFileStart(qint64 position) { g_fileStart = position; }

void SetFileMaker(FileMaker maker) { g_fileMaker = std::move(maker); }

void SetFileShare(qint64 bytes) { g_fileShare = bytes; }

} // namespace MDBTblTestSeams
