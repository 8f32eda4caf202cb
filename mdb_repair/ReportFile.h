// TReportFile: the one temporary file that holds the file store's cells of every table of a
// run (TFileCells keeps, per table, where its blocks lie in it).
//
// One file for all tables, not one per table: a repair announces thousands of tables, and a
// descriptor per table used up what the process may open (1024 is a usual desktop soft limit);
// the engine, which opens its work databases during the same run, then failed. Files opened on
// demand from a small pool would bound the descriptors too, but would need reopening, a
// policy for which file to close and one file per table on disk; a shared file needs one
// descriptor and one read buffer whatever the number of tables, and each table already keeps
// the positions of its blocks.
//
// The file is made in the program's private folder (PrivateTempFolder) without a name
// (O_TMPFILE; where the file system cannot, with O_EXCL|O_NOFOLLOW and unlinked at once), mode
// 0600, so that no name ever leads to it; the system frees it when the last table that holds
// it lets it go, also when the program dies. It only grows: bytes are appended at its tracked
// end, with pwrite, and never moved. Positions are 64-bit, so it may pass 2 and 4 GiB. The
// blocks of the tables that are freed before the others (the engine's work tables) stay in it
// until the list of the run lets it go.
//
// Space: the file takes at most half of the space that was free on its file system when it was
// made. The engine's work databases lie in the same temporary folder, and a report that filled
// the disk would make them fail (a relation pass that cannot write loses the relations); a
// write past that share is refused the way a failed write is.
//
// Failure: the first append that fails, falls short or is refused marks the file failed with
// its reason, and every later append is refused with that reason (a disk that is full stays
// full for the tables that follow, and trying again would only take space the engine needs).
// What was written stays readable.
//
// Reading: the last range read, of any table, is kept, so the store holds one read buffer per
// run; a range larger than two blocks (a single large cell) is not kept.
// Single-threaded: the window thread makes, fills and reads the tables.
#pragma once

#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

class TReportFile {
public:
    // A new, empty file: from the test maker when one is set, else an unnamed file in
    // PrivateTempFolder. Null, with the reason, when it cannot be made.
    static std::shared_ptr<TReportFile> Create(QString &reason);

    // fd: open for reading and writing, closed by the destructor; fileName: the name it was
    // made under ("" for an unnamed file); start: the first position written; share: the most
    // bytes the file may take from start on (-1: no bound).
    TReportFile(int fd, QString fileName, qint64 start, qint64 share);
    ~TReportFile();
    TReportFile(const TReportFile &) = delete;
    TReportFile &operator=(const TReportFile &) = delete;

    const QString &FileName() const { return m_fileName; }
    qint64 End() const { return m_end; }
    bool Failed() const { return m_failed; }
    // The reason the file failed; "" while it has not.
    const QString &FailureReason() const { return m_failureReason; }

    // Writes the pieces one after the other at the end and returns the position of the first;
    // -1 with the reason when the write fails, falls short or is refused (the file is failed
    // from then on and its end stays where it was).
    qint64 Append(std::initializer_list<std::string_view> pieces, QString &reason);

    // The bytes [start, end), which must have been written: from the kept range or read now.
    // Valid until the next Load or ReleaseLargeRange. nullptr with the reason when they cannot
    // be read (an error of the system or a file shorter than its tracked end).
    const char *Load(qint64 start, qint64 end, QString &reason) const;
    // Lets the kept range go when it is larger than two blocks.
    void ReleaseLargeRange() const;

    // Heap bytes held: the kept range.
    std::size_t MemoryBytes() const { return m_range.capacity(); }

private:
    bool Fail(const QString &reason);

    int m_fd;
    QString m_fileName;
    qint64 m_end;
    qint64 m_share;                 // bytes the file may take; -1: no bound
    qint64 m_limit;                 // the end may not pass it; -1: no bound
    bool m_failed = false;
    QString m_failureReason;
    mutable std::vector<char> m_range;
    mutable qint64 m_rangeStart = -1; // -1: no range kept
};

// Test seams of the report store; they apply to the report files made after they are set.
namespace MDBTblTestSeams {
// The first position a new file writes (0 normally): a test starts it past 4 GiB to check
// 64-bit positions without writing gigabytes (the file is sparse below it).
void SetFileStart(qint64 position);
// Makes a new report file in place of PrivateTempFolder: returns an open read-write descriptor
// (the file closes it) or -1 with error set. An empty function restores the real one.
using FileMaker = std::function<int(QString &fileName, QString &error)>;
void SetFileMaker(FileMaker maker);
// The share of a new file in bytes, in place of half the free space of its file system; a
// negative value restores the measured one.
void SetFileShare(qint64 bytes);
} // namespace MDBTblTestSeams
