// Thin RAII wrappers over the SQLite C interface for the work databases: a prepared statement,
// a savepoint, and the translation of SQLite's result codes into CDaoException.
//
// Statements are prepared only from SQL text that the layer writes itself (SqlText.h); every
// value goes in through a Bind call, which copies it.
#pragma once

#include "DaoException.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace mdb {

// Throws the CDaoException for SQLite result code rc (extended codes understood), or
// std::bad_alloc for SQLITE_NOMEM: SQLite's own allocations failed, and out of memory ends the
// run whoever finds it (RunMemory.h), where a DAO error would end only one work table:
//   unique or primary key constraint   daoDuplicateValues (3022)
//   SQLITE_FULL                        daoDiskFull (3026)
//   SQLITE_READONLY                    daoReadOnly (3027)
//   SQLITE_BUSY, SQLITE_LOCKED         daoFileInUse (3045) naming the file
//   SQLITE_CANTOPEN                    daoInvalidPath (3044) naming the file
//   SQLITE_PERM, SQLITE_AUTH           daoCannotOpenFile (3051) naming the file
//   SQLITE_NOTADB, SQLITE_CORRUPT      daoUnrecognizedFormat (3343) naming the file
//   SQLITE_NOMEM, SQLITE_IOERR_NOMEM   std::bad_alloc
//   SQLITE_IOERR                       daoDiskOrNetworkError (3043)
//   anything else                      daoReservedError (3000) with SQLite's own message
[[noreturn]] void ThrowSqliteError(sqlite3 *db, int rc, const std::string &file);

class CSqliteStatement {
public:
    CSqliteStatement(sqlite3 *db, const std::string &sql, std::string file);
    ~CSqliteStatement();
    CSqliteStatement(const CSqliteStatement &) = delete;
    CSqliteStatement &operator=(const CSqliteStatement &) = delete;

    // Parameters are numbered from 1.
    void BindNull(int index);
    void BindInt64(int index, int64_t value);
    void BindDouble(int index, double value);
    void BindText(int index, const std::string &value);
    void BindBlob(int index, const uint8_t *data, std::size_t size);
    void BindBlob(int index, const std::vector<uint8_t> &value) { BindBlob(index, value.data(), value.size()); }

    // true when a row is ready, false when the statement has finished.
    bool Step();
    // Ready to run again; every parameter back to NULL.
    void Reset();

    // Columns are numbered from 0; only valid after Step returned true.
    int ColumnType(int column) const; // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
    int64_t ColumnInt64(int column) const;
    double ColumnDouble(int column) const;
    std::string ColumnText(int column) const;
    std::vector<uint8_t> ColumnBlob(int column) const;

private:
    void Check(int rc) const;

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
    std::string m_file;
};

// Runs SQL text of the layer's own that takes no parameters and returns no rows needed.
void ExecuteSql(sqlite3 *db, const std::string &sql, const std::string &file);

// A savepoint that rolls back everything done since it was made unless Commit was called:
// a failed Append or Update leaves the database as it was.
class CSqliteSavepoint {
public:
    CSqliteSavepoint(sqlite3 *db, std::string file);
    ~CSqliteSavepoint();
    CSqliteSavepoint(const CSqliteSavepoint &) = delete;
    CSqliteSavepoint &operator=(const CSqliteSavepoint &) = delete;

    void Commit();

private:
    sqlite3 *m_db;
    std::string m_file;
    bool m_done = false;
};

} // namespace mdb
