/*
 * Creates and opens the SQLite files behind CDaoDatabase. Create and Open check their arguments,
 * settle the file (made exclusively, or examined with lstat), then open the workspace and
 * connection, configure it and write or read the catalog. If any step throws, the connection is
 * closed again; only after success does Register add the database to its workspace and the
 * process-wide list. Close undoes this, and the destructor detaches table definitions and
 * recordsets that outlive it. Table metadata is read from the catalog on each call, while the
 * largest AutoNumber per field is cached per connection.
 */
#include "DaoDatabase.h"

#include "DaoDefinitionRules.h"
#include "DaoEngineState.h"
#include "DaoException.h"
#include "DaoRecordset.h"
#include "DaoTableDef.h"
#include "DaoTableSql.h"
#include "DaoWorkspace.h"
#include "SqliteStatement.h"
#include "WorkFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstring>

namespace mdb {

namespace {

// ";LANGID=0x<4 hex digits>;CP=<digits>;COUNTRY=<digits>", DAO's form of a locale.
bool IsDaoLocale(const std::string &locale)
{
    // Consumes at most maximum digits and succeeds when it took at least minimum. A six-digit CP
    // therefore stops after five digits, and the next literal check fails on the sixth.
    auto digitsAt = [&](std::size_t &at, bool hex, std::size_t minimum, std::size_t maximum) {
        std::size_t count = 0;
        while (at < locale.size() && count < maximum &&
               (hex ? std::isxdigit(static_cast<unsigned char>(locale[at])) : std::isdigit(static_cast<unsigned char>(locale[at])))) {
            ++at;
            ++count;
        }
        return count >= minimum;
    };
    auto literalAt = [&](std::size_t &at, const std::string &text) {
        if (locale.compare(at, text.size(), text) != 0)
            return false;
        at += text.size();
        return true;
    };
    std::size_t at = 0;
    // The literals are case-sensitive, and at == size forbids trailing text. dbLangGeneral passes
    // with four hex digits, a four-digit CP and a one-digit COUNTRY.
    return literalAt(at, ";LANGID=0x") && digitsAt(at, true, 4, 4) && literalAt(at, ";CP=") &&
           digitsAt(at, false, 1, 5) && literalAt(at, ";COUNTRY=") && digitsAt(at, false, 1, 5) &&
           at == locale.size();
}

CDaoException CreateError(int error, const std::string &path)
{
    switch (error) {
    case EEXIST: return CDaoException::FromCode(daoDatabaseExists);
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return CDaoException::FromCode(daoInvalidPath, path);
    case EACCES:
    case EPERM:
    case EROFS: return CDaoException::FromCode(daoCannotOpenFile, path);
    case ENOSPC:
    case EDQUOT: return CDaoException::FromCode(daoDiskFull);
    default: return CDaoException::FromCode(daoDiskOrNetworkError);
    }
}

// Failures of making a work file that leave the database in memory: the disk or the process
// lacks a resource (space, descriptors, memory) or the folder may not be written. A path that
// is taken or does not lead to a folder is refused, as DAO refuses it.
bool IsResourceError(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EMFILE:
    case ENFILE:
    case ENOMEM:
    case EACCES:
    case EPERM:
    case EROFS:
    case EIO: return true;
    default: return false;
    }
}

// The file, made here and nowhere else: whatever is at the path already (a file, a link another
// user planted) is refused, never followed or truncated. A file that cannot be made for want of
// a resource is held in memory instead (WorkFiles.h).
void CreateFileExclusively(const std::string &path)
{
    if (IsMemoryWorkFile(path)) {
        // A memory path that is already held and in use counts as an existing database, matching
        // EEXIST for a real file.
        if (!IsUnusedMemoryWorkFile(path))
            throw CDaoException::FromCode(daoDatabaseExists);
        return;
    }
    // With O_EXCL and O_NOFOLLOW, anything at the path, including a dangling link, fails with
    // EEXIST, which CreateError turns into daoDatabaseExists. The empty file is closed at once,
    // and SQLite opens it afterwards.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    const int error = errno;
    if (!IsResourceError(error))
        throw CreateError(error, path);
    HoldMemoryWorkFile(path, std::string("its file could not be made (") + std::strerror(error) + ")");
}

void CheckExistingFile(const std::string &path)
{
    if (IsMemoryWorkFile(path))
        return;
    struct stat status {};
    // lstat, not stat, is used so that a link at the path is seen as a link and refused, not
    // followed.
    if (::lstat(path.c_str(), &status) != 0) {
        if (errno == ENOENT)
            throw CDaoException::FromCode(daoFileNotFound, path);
        throw CreateError(errno, path);
    }
    if (S_ISLNK(status.st_mode))
        throw CDaoException::FromCode(daoInvalidPath, path);
    if (!S_ISREG(status.st_mode))
        throw CDaoException::FromCode(daoUnrecognizedFormat, path);
}

template <typename T>
void EraseItem(std::vector<T *> &list, T *item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

CDaoDatabase::CDaoDatabase(CDaoWorkspace *workspace) : m_workspace(workspace) {}

CDaoDatabase::~CDaoDatabase()
{
    // Close runs first and leaves both lists filled, so the loops below still reach every
    // surviving child and null its pointer back to this database.
    Close();
    for (CDaoTableDef *tableDef : m_tableDefs)
        tableDef->m_database = nullptr;
    for (CDaoRecordset *recordset : m_recordsets)
        recordset->m_database = nullptr;
}

void CDaoDatabase::RequireOpen() const
{
    if (!IsOpen())
        throw CDaoException::FromCode(daoObjectInvalid);
}

void CDaoDatabase::OpenWorkspace()
{
    // Without a workspace from the caller, the database makes and owns one. A later reopen reuses
    // it, because m_workspace keeps pointing at it.
    if (!m_workspace) {
        m_ownWorkspace = std::make_unique<CDaoWorkspace>();
        m_workspace = m_ownWorkspace.get();
    }
    m_workspace->Open();
}

void CDaoDatabase::OpenConnection(const std::string &path, int flags)
{
    sqlite3 *db = nullptr;
    // SQLITE_OPEN_NOFOLLOW refuses a path that is a symbolic link. SQLITE_OPEN_EXRESCODE makes the
    // returned code an extended one for ThrowSqliteError.
    const int rc = sqlite3_open_v2(SqliteFileName(path).c_str(), &db, flags | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_EXRESCODE,
                                   WorkFileVfsName());
    if (rc != SQLITE_OK) {
        try {
            // sqlite3_open_v2 can hand back a connection even when it fails. That connection is
            // closed before the error propagates, and m_db is left untouched.
            ThrowSqliteError(db, rc, path);
        } catch (...) {
            sqlite3_close_v2(db);
            throw;
        }
    }
    m_db = db;
    m_path = path;
}

void CDaoDatabase::Configure(bool exclusive)
{
    // A work file is read only by this layer: schema text runs no functions, and SQLite's
    // defensive mode refuses writes to its own schema.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // Under EXCLUSIVE locking, the first lock taken is kept until the connection closes.
    ExecuteSql(m_db, exclusive ? "PRAGMA locking_mode = EXCLUSIVE" : "PRAGMA locking_mode = NORMAL", m_path);
    // Sorting and other scratch space stay in memory: nothing of a run lands outside its folder.
    ExecuteSql(m_db, "PRAGMA temp_store = MEMORY", m_path);
    // A read-only connection writes nothing, so only a writable one gets the in-memory journal and
    // unsynchronised writes.
    if (!m_readOnly)
        ExecuteSql(m_db, "PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF", m_path);
}

void CDaoDatabase::Register()
{
    m_workspace->m_databases.push_back(this);
    dao_state::AddDatabase(this);
}

void CDaoDatabase::Create(const std::string &path, const std::string &locale, int32_t options)
{
    if (IsOpen())
        throw CDaoException::FromCode(daoInvalidOperation);
    // Options with any bit outside kDaoKnownDatabaseOptions, such as 0x80, are refused. These
    // checks run before the file is made, so a refused call leaves nothing at the path.
    if (!IsDaoLocale(locale) || (options & ~kDaoKnownDatabaseOptions) != 0)
        throw CDaoException::FromCode(daoInvalidArgument);
    if (path.empty())
        throw CDaoException::FromCode(daoInvalidPath, path);
    OpenWorkspace();
    // The file is made before the connection opens, so a path already taken fails here with
    // daoDatabaseExists.
    CreateFileExclusively(path);
    try {
        m_readOnly = false;
        OpenConnection(path, SQLITE_OPEN_READWRITE);
        Configure(true);
        m_properties = {m_workspace->GetEngineVersion(), locale, options};
        CSqliteSavepoint change(m_db, m_path);
        CreateCatalog(m_db, m_path, m_properties);
        change.Commit();
    } catch (...) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        // The file is ours: made above (on disk or in memory).
        if (!ReleaseMemoryWorkFile(path))
            ::unlink(path.c_str());
        throw;
    }
    Register();
}

void CDaoDatabase::Open(const std::string &path, bool exclusive, bool readOnly, const std::string &connect)
{
    if (IsOpen())
        throw CDaoException::FromCode(daoInvalidOperation);
    if (!connect.empty())
        throw CDaoException::FromCode(daoInvalidArgument);
    if (path.empty())
        throw CDaoException::FromCode(daoInvalidPath, path);
    CheckExistingFile(path);
    OpenWorkspace();
    try {
        m_readOnly = readOnly;
        OpenConnection(path, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
        Configure(exclusive);
        m_properties = ReadCatalogProperties(m_db, m_path);
        if (m_properties.engineVersion != kDaoEngineVersion35 && m_properties.engineVersion != kDaoEngineVersion36)
            throw CDaoException::FromCode(daoUnrecognizedFormat, path);
        if (exclusive && !readOnly)
            ExecuteSql(m_db, "BEGIN EXCLUSIVE; COMMIT", m_path); // takes the write lock and keeps it
    } catch (...) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw;
    }
    Register();
}

void CDaoDatabase::Close() noexcept
{
    if (!IsOpen())
        return;
    // Closing a recordset or a table definition leaves the lists as they are (each leaves them
    // when it is destroyed); no copy of them is made, as a close must need no memory.
    for (std::size_t i = 0; i < m_recordsets.size(); ++i)
        m_recordsets[i]->Close();
    for (std::size_t i = 0; i < m_tableDefs.size(); ++i)
        m_tableDefs[i]->Close();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    // The cached AutoNumber maxima belong to this connection, so they are dropped with it.
    m_largestAutoNumbers.clear();
    EraseItem(m_workspace->m_databases, this);
    dao_state::RemoveDatabase(this);
    if (m_ownWorkspace)
        m_ownWorkspace->Close();
}

std::string CDaoDatabase::MemoryReason() const { return IsOpen() ? MemoryWorkFileReason(m_path) : std::string(); }

int CDaoDatabase::GetEngineVersion() const
{
    RequireOpen();
    return m_properties.engineVersion;
}

std::string CDaoDatabase::GetVersion() const
{
    // Open accepts only 35 and 36, so any value other than 36 is 35 and reads as "3.0". Because
    // GetEngineVersion calls RequireOpen, this also throws on a closed database.
    return GetEngineVersion() == kDaoEngineVersion36 ? "4.0" : "3.0";
}

std::string CDaoDatabase::GetLocale() const
{
    RequireOpen();
    return m_properties.locale;
}

int32_t CDaoDatabase::GetCreateOptions() const
{
    RequireOpen();
    return m_properties.createOptions;
}

int CDaoDatabase::GetTableDefCount() const
{
    RequireOpen();
    return static_cast<int>(ListCatalogTables(m_db, m_path).size());
}

void CDaoDatabase::GetTableDefInfo(int index, CDaoTableDefInfo &info) const
{
    RequireOpen();
    const std::vector<DaoTableDefinition> tables = ListCatalogTables(m_db, m_path);
    if (index < 0 || static_cast<std::size_t>(index) >= tables.size())
        throw CDaoException::FromCode(daoItemNotFound);
    // The position follows the id order of ListCatalogTables. The definition is then loaded by
    // name, and since AppendTable refuses a name that is already present, the lookup reaches this
    // same table. With three tables, index 3 gives daoItemNotFound.
    const auto table = FindTable(tables[static_cast<std::size_t>(index)].name);
    if (!table)
        throw CDaoException::FromCode(daoItemNotFound);
    info.m_strName = table->name;
    info.m_lAttributes = table->attributes;
    info.m_lRecordCount = CountRows(*table);
}

std::optional<DaoTableDefinition> CDaoDatabase::FindTable(const std::string &name) const
{
    RequireOpen();
    auto table = FindCatalogTable(m_db, m_path, name);
    // A stored definition passes CheckStoredDefinition before any caller sees it, so tables and
    // recordsets are built only from checked definitions.
    if (table)
        CheckStoredDefinition(*table, m_path);
    return table;
}

void CDaoDatabase::AppendTable(DaoTableDefinition &table)
{
    RequireOpen();
    // The checks run in this order: read-only, no fields, then an existing name. All of them come
    // before any change.
    if (m_readOnly)
        throw CDaoException::FromCode(daoReadOnly);
    if (table.fields.empty())
        throw CDaoException::FromCode(daoNoFieldDefined);
    if (FindCatalogTable(m_db, m_path, table.name))
        throw CDaoException::FromCode(daoTableExists, table.name);
    // The table, its indexes and its catalog rows form one change, and Commit is reached only when
    // all of them succeeded.
    CSqliteSavepoint change(m_db, m_path);
    ExecuteSql(m_db, CreateTableSql(table), m_path);
    for (const CDaoIndexInfo &index : table.indexes)
        ExecuteSql(m_db, CreateIndexSql(table, index), m_path);
    StoreCatalogTable(m_db, m_path, table);
    change.Commit();
}

int64_t CDaoDatabase::CountRows(const DaoTableDefinition &table) const
{
    CSqliteStatement count(m_db, CountRowsSql(table), m_path);
    return count.Step() ? count.ColumnInt64(0) : 0;
}

int64_t CDaoDatabase::LargestAutoNumber(const DaoTableDefinition &table, std::size_t field)
{
    // The cache is keyed by table id and field position. field must be a valid index into
    // table.fields, because it is used below without a check.
    const auto key = std::make_pair(table.id, field);
    if (const auto known = m_largestAutoNumbers.find(key); known != m_largestAutoNumbers.end())
        return known->second;
    CSqliteStatement largest(m_db, MaxOfFieldSql(table, table.fields[field]), m_path);
    // An empty table's MAX is NULL, so it reads as 0. After that, the value comes from the cache
    // until Close clears it.
    const int64_t stored = (largest.Step() && largest.ColumnType(0) == SQLITE_INTEGER) ? largest.ColumnInt64(0) : 0;
    m_largestAutoNumbers[key] = stored;
    return stored;
}

void CDaoDatabase::NoteAutoNumber(const DaoTableDefinition &table, std::size_t field, int64_t value)
{
    const auto known = m_largestAutoNumbers.find(std::make_pair(table.id, field));
    // Only a value already cached is raised: with 7 cached, noting 9 stores 9 and noting 5 keeps
    // 7. With nothing cached, the next LargestAutoNumber reads the table instead.
    if (known != m_largestAutoNumbers.end() && value > known->second)
        known->second = value;
}

} // namespace mdb
