/*
 * Wraps SQLite prepared statements and savepoints, and maps SQLite result codes to DAO errors.
 * Each CSqliteStatement owns one prepared statement from construction to destruction. Its binds
 * and steps throw through ThrowSqliteError, and its column reads return the current row only after
 * Step returned true. CSqliteSavepoint opens a savepoint when constructed and rolls it back when
 * destroyed unless Commit has released it.
 */
#include "SqliteStatement.h"

#include <limits>
#include <new>
#include <utility>

namespace mdb {

void ThrowSqliteError(sqlite3 *db, int rc, const std::string &file)
{
    // Connections are opened with extended result codes; a primary code asks the connection.
    const int extended = (rc > 0xFF || !db) ? rc : sqlite3_extended_errcode(db);
    // Unique and primary-key violations are told apart only by the extended code, their primary
    // code being plain SQLITE_CONSTRAINT.
    if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY)
        throw CDaoException::FromCode(daoDuplicateValues);
    if (extended == SQLITE_IOERR_NOMEM) // a method of the work files had no memory (WorkFiles.cpp)
        throw std::bad_alloc();
    // The primary code is the low byte of an extended code, so SQLITE_IOERR_READ, for instance,
    // still becomes daoDiskOrNetworkError.
    switch (rc & 0xFF) {
    case SQLITE_FULL: throw CDaoException::FromCode(daoDiskFull);
    case SQLITE_READONLY: throw CDaoException::FromCode(daoReadOnly);
    case SQLITE_BUSY:
    case SQLITE_LOCKED: throw CDaoException::FromCode(daoFileInUse, file);
    case SQLITE_CANTOPEN: throw CDaoException::FromCode(daoInvalidPath, file);
    case SQLITE_PERM:
    case SQLITE_AUTH: throw CDaoException::FromCode(daoCannotOpenFile, file);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: throw CDaoException::FromCode(daoUnrecognizedFormat, file);
    case SQLITE_NOMEM: throw std::bad_alloc(); // out of memory ends the run (RunMemory.h)
    case SQLITE_IOERR: throw CDaoException::FromCode(daoDiskOrNetworkError);
    default: break;
    }
    // Codes not mapped above become daoReservedError: its description followed by SQLite's
    // message, taken from the connection when there is one, else from the code alone.
    std::string text = CDaoException::FromCode(daoReservedError).m_description;
    text += " (SQLite: ";
    text += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    text += ')';
    throw CDaoException(daoReservedError, std::move(text));
}

CSqliteStatement::CSqliteStatement(sqlite3 *db, const std::string &sql, std::string file)
    : m_db(db), m_file(std::move(file))
{
    // sqlite3_prepare_v2 takes the length as an int, so a longer text is refused before the cast.
    if (sql.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw CDaoException::FromCode(daoSystemResourceExceeded);
    // Only the first statement in sql is prepared; any text after it is not kept.
    const int rc = sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &m_statement, nullptr);
    if (rc != SQLITE_OK)
        ThrowSqliteError(m_db, rc, m_file);
}

CSqliteStatement::~CSqliteStatement()
{
    sqlite3_finalize(m_statement);
}

void CSqliteStatement::Check(int rc) const
{
    if (rc != SQLITE_OK)
        ThrowSqliteError(m_db, rc, m_file);
}

void CSqliteStatement::BindNull(int index)
{
    Check(sqlite3_bind_null(m_statement, index));
}

void CSqliteStatement::BindInt64(int index, int64_t value)
{
    Check(sqlite3_bind_int64(m_statement, index, value));
}

void CSqliteStatement::BindDouble(int index, double value)
{
    Check(sqlite3_bind_double(m_statement, index, value));
}

// SQLite copies bound texts and blobs (SQLITE_TRANSIENT): the caller's buffers may go at once.
void CSqliteStatement::BindText(int index, const std::string &value)
{
    // data() is never null, so an empty text binds as an empty text, not as NULL.
    Check(sqlite3_bind_text64(m_statement, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void CSqliteStatement::BindBlob(int index, const uint8_t *data, std::size_t size)
{
    // A null pointer would bind NULL: an empty array is a zero-length blob.
    if (size == 0)
        Check(sqlite3_bind_zeroblob(m_statement, index, 0));
    else
        Check(sqlite3_bind_blob64(m_statement, index, data, size, SQLITE_TRANSIENT));
}

bool CSqliteStatement::Step()
{
    const int rc = sqlite3_step(m_statement);
    // SQLITE_ROW makes the row's columns readable and SQLITE_DONE ends the result; any other code
    // throws.
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    ThrowSqliteError(m_db, rc, m_file);
}

void CSqliteStatement::Reset()
{
    // Rewinds for another Step; clearing the bindings sets every parameter back to NULL, so no
    // value from the previous use carries into the next.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

int CSqliteStatement::ColumnType(int column) const
{
    // Column indexes start at 0, while bind indexes start at 1.
    return sqlite3_column_type(m_statement, column);
}

int64_t CSqliteStatement::ColumnInt64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double CSqliteStatement::ColumnDouble(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

std::string CSqliteStatement::ColumnText(int column) const
{
    const unsigned char *text = sqlite3_column_text(m_statement, column);
    // The size is read after the text pointer, as SQLite requires for the size of the converted
    // text.
    const int size = sqlite3_column_bytes(m_statement, column);
    // A NULL column and an empty one both give an empty string.
    if (!text || size <= 0)
        return {};
    return std::string(reinterpret_cast<const char *>(text), static_cast<std::size_t>(size));
}

std::vector<uint8_t> CSqliteStatement::ColumnBlob(int column) const
{
    const auto *data = static_cast<const uint8_t *>(sqlite3_column_blob(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    if (!data || size <= 0)
        return {};
    return std::vector<uint8_t>(data, data + size);
}

void ExecuteSql(sqlite3 *db, const std::string &sql, const std::string &file)
{
    char *message = nullptr;
    // sqlite3_exec runs every statement in sql in turn; its message is freed at once because
    // ThrowSqliteError reads the connection's own message.
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK)
        ThrowSqliteError(db, rc, file);
}

CSqliteSavepoint::CSqliteSavepoint(sqlite3 *db, std::string file) : m_db(db), m_file(std::move(file))
{
    ExecuteSql(m_db, "SAVEPOINT dao_change", m_file);
}

CSqliteSavepoint::~CSqliteSavepoint()
{
    // Without Commit, every change since construction is undone; ROLLBACK TO leaves the savepoint
    // open, so RELEASE follows to remove it.
    if (!m_done) {
        // Errors cannot leave a destructor; a rollback that fails leaves SQLite's own state.
        sqlite3_exec(m_db, "ROLLBACK TO dao_change; RELEASE dao_change", nullptr, nullptr, nullptr);
    }
}

void CSqliteSavepoint::Commit()
{
    ExecuteSql(m_db, "RELEASE dao_change", m_file);
    // m_done is set only after RELEASE succeeds, so if RELEASE throws, the destructor still rolls
    // back.
    m_done = true;
}

} // namespace mdb
