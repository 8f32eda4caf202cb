// The files of the work databases, as SQLite reads and writes them: a SQLite VFS over the
// system's default one that keeps a database in memory when its file cannot be made or written.
//
// A work database is a scratch file of one run. When its folder is on a full disk, when the
// process has no descriptor left or may not write there, the run must still get the same
// result, so the database goes on in memory instead of failing:
//   - a file that cannot be made (Create) or opened while it is still empty starts as an empty
//     memory file under its path;
//   - a file whose write or truncation fails is read back into memory whole, the failed change
//     is made there, and the file on disk is closed and deleted (a half-written work file is of
//     no use, and deleting it gives its space back).
// The connection never sees the failure: its statements and their prepared forms go on over
// the memory file. A memory file keeps its bytes when its database closes, so the database
// opens again under the same path, until ReleaseMemoryWorkFile drops it. It serves one
// connection at a time (a second open is refused as busy), as a run uses its work databases.
// When memory itself fails (or the test limit below is reached) a write fails with SQLITE_FULL
// and the DAO layer raises daoDiskFull.
#pragma once

#include <cstddef>
#include <string>

namespace mdb {

// The VFS every work database is opened with (registered on first use, never the default).
const char *WorkFileVfsName();

// The name SQLite is given for a path: "./" before a relative one, so that a name beginning
// "file:" is never read as a URI. Memory files are held under these names.
std::string SqliteFileName(const std::string &path);

// Holds an empty memory file under path, for a database about to be created there whose file
// cannot be made; reason says why (it is what MemoryWorkFileReason gives).
void HoldMemoryWorkFile(const std::string &path, const std::string &reason);
// A folder name for databases held in memory from the start (no work folder could be made):
// "/ZPK-in-memory-<n>", unique in the process, a folder no file has and none is made in.
std::string NewMemoryWorkFolder();
// Whether a memory file is held under path.
bool IsMemoryWorkFile(const std::string &path);
// Whether the file under path is a memory file that no database has used yet.
bool IsUnusedMemoryWorkFile(const std::string &path);
// Why the database at path is held in memory; "" when it is not.
std::string MemoryWorkFileReason(const std::string &path);
// Drops the memory file under path; false when none is held.
bool ReleaseMemoryWorkFile(const std::string &path);
// Drops every memory file under the folder (given without a trailing '/').
void ReleaseMemoryWorkFilesIn(const std::string &folder);

// Test seam: the memory files together hold at most this many bytes; a write beyond fails as a
// write fails when memory runs out. SIZE_MAX (the default) sets no limit.
void SetMemoryWorkFileLimit(std::size_t bytes);

} // namespace mdb
