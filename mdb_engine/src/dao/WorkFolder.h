// CWorkFolder: the private folder that holds one run's work databases.
//
// A unique name in a shared temporary folder is never made by creating a file, deleting it
// and reusing its name: in that gap another user can plant a link under the name, and the
// database would be written through it. Instead each run makes a folder of its own with
// mkdtemp (named as RunFolders.h says: "ZPK", the process id and start time and six random
// characters, mode 0700, in TempFolder()), and its work databases are files inside it,
// created exclusively (CDaoDatabase::Create). No other user can enter the folder, so the
// names in it need only be unique within it. A run killed before it could remove its folder leaves it behind; the programs sweep such
// folders at start (RemoveStaleRunFolders).
//
// The folder and everything in it are removed when the object is destroyed: at the end of a
// run and when an exception ends it, also one that ran out of memory (the names it gave out
// are removed without allocating). Databases still open there keep working until they are
// closed (the files are only unlinked), but a run closes them first (AfxDaoTerm). Folders
// still present at the exit of the program are removed then too. Removal happens only in the
// process that made the folder, never in a child that a fork copied the object into.
#pragma once

#include <sys/types.h>

#include <string>

namespace mdb {

class CWorkFolder {
public:
    // Throws engine::CFileException (cause and errno of mkdtemp, naming the template) when the
    // folder cannot be made; no path is made up in its place.
    CWorkFolder();
    ~CWorkFolder();
    CWorkFolder(const CWorkFolder &) = delete;
    CWorkFolder &operator=(const CWorkFolder &) = delete;

    // The folder, without a trailing '/'.
    const std::string &Path() const { return m_path; }

    // A path in the folder that no file has: "<folder>/ZPK<n>.MDB", n = 1, 2, ...
    std::string NewDatabasePath();

    // Deletes a work database file and the side files SQLite may have made beside it (its
    // "-journal", "-wal" and "-shm"). Only paths inside the folder are touched: false for
    // another path, and when no file was there.
    bool RemoveDatabase(const std::string &path);

    // "$TMPDIR/" when TMPDIR names a folder, else "/tmp/" (always with a trailing '/').
    static std::string TempFolder();

private:
    // Deletes the files of every name NewDatabasePath gave, and their side files, allocating nothing.
    void RemoveGivenNames() const noexcept;

    std::string m_path;
    pid_t m_owner;
    unsigned m_nextNumber = 1;
};

} // namespace mdb
