// CDaoDatabase: one work database, a SQLite file at the path the caller gives (its ".MDB"
// name), holding the tables that the engine rebuilds and reads back.
//
// Create makes a new database and never touches an existing file: the file is created with
// O_CREAT|O_EXCL|O_NOFOLLOW (mode 0600), so a file or a link already at the path is refused with
// daoDatabaseExists (3204), and SQLite then opens the file it was given (SQLITE_OPEN_NOFOLLOW).
// The locale (DAO's form ";LANGID=0x<4 hex digits>;CP=<code page>;COUNTRY=<number>", such as
// dbLangGeneral), the creation options and the engine version DAO runs with are recorded in
// the database (DaoCatalog.h) and read back by Open. A new database is held exclusively until
// it is closed.
//
// Open opens a database that Create made; any other file is daoUnrecognizedFormat (3343), a
// missing one daoFileNotFound (3024), a link daoInvalidPath (3044). Exclusive takes SQLite's
// exclusive locking mode: a read-write open holds the write lock, a read-only one the shared
// lock, which keeps writers out (as a read-only open in an exclusive sharing mode does in the
// engine's file layer). A database another connection holds is daoFileInUse (3045). Only the
// empty connect string is accepted (no linked tables, no passwords).
//
// A database whose file cannot be made or written for want of a resource (a full disk, no
// descriptor left, no permission) goes on in memory under its path, with the same content and
// no error (WorkFiles.h); MemoryReason says so.
//
// Work databases are scratch files: SQLite keeps its journal and its temporary storage in
// memory and does not sync, so a crash loses the file, never data of the user's, and SQLite
// writes no file beside it. Closing a database closes the table
// definitions and recordsets made on it; destroying it leaves them closed and detached.
#pragma once

#include "DaoCatalog.h"
#include "DaoConstants.h"
#include "DaoInfo.h"

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mdb {

class CDaoRecordset;
class CDaoTableDef;
class CDaoWorkspace;

class CDaoDatabase {
public:
    // Without a workspace the database opens one of its own when it is created or opened.
    explicit CDaoDatabase(CDaoWorkspace *workspace = nullptr);
    ~CDaoDatabase();
    CDaoDatabase(const CDaoDatabase &) = delete;
    CDaoDatabase &operator=(const CDaoDatabase &) = delete;

    // options: DaoDatabaseOption bits (recorded). Refusals: an open object daoInvalidOperation;
    // a locale or options DAO does not know daoInvalidArgument; an existing file or link
    // daoDatabaseExists; a missing folder daoInvalidPath. A file that cannot be made for want
    // of a resource or permission is held in memory instead.
    void Create(const std::string &path, const std::string &locale = dbLangGeneral, int32_t options = 0);
    void Open(const std::string &path, bool exclusive = false, bool readOnly = false, const std::string &connect = "");
    // Closes the table definitions and recordsets made on it, then the file. Never throws.
    void Close() noexcept;

    bool IsOpen() const { return m_db != nullptr; }
    bool CanUpdate() const { return IsOpen() && !m_readOnly; }
    const std::string &GetName() const { return m_path; }     // the path given
    // Why the open database is held in memory instead of its file; "" while it is on disk.
    std::string MemoryReason() const;
    CDaoWorkspace *GetWorkspace() const { return m_workspace; }

    // Recorded at creation (the open database must be open, else daoObjectInvalid).
    int GetEngineVersion() const;           // 35 or 36
    std::string GetVersion() const;         // DAO's format text: "3.0" (DAO 3.5) or "4.0" (DAO 3.6)
    std::string GetLocale() const;
    int32_t GetCreateOptions() const;

    // The appended tables, in the order of creation.
    int GetTableDefCount() const;
    // daoItemNotFound for an index outside 0 .. count - 1.
    void GetTableDefInfo(int index, CDaoTableDefInfo &info) const;

private:
    friend class CDaoRecordset;
    friend class CDaoTableDef;

    void RequireOpen() const;
    void OpenWorkspace();
    void OpenConnection(const std::string &path, int flags);
    void Configure(bool exclusive);
    void Register();

    // For the table definitions and recordsets made on it.
    sqlite3 *Handle() const { return m_db; }
    std::optional<DaoTableDefinition> FindTable(const std::string &name) const;
    void AppendTable(DaoTableDefinition &table);
    int64_t CountRows(const DaoTableDefinition &table) const;
    // AutoNumber: the largest value of a field, read from the table once and then kept up to
    // date by NoteAutoNumber after every row stored through this database.
    int64_t LargestAutoNumber(const DaoTableDefinition &table, std::size_t field);
    void NoteAutoNumber(const DaoTableDefinition &table, std::size_t field, int64_t value);

    CDaoWorkspace *m_workspace;
    std::unique_ptr<CDaoWorkspace> m_ownWorkspace; // when made without one
    sqlite3 *m_db = nullptr;
    std::string m_path;
    bool m_readOnly = false;
    DaoDatabaseProperties m_properties;
    std::vector<CDaoTableDef *> m_tableDefs;   // made on this database, open or not
    std::vector<CDaoRecordset *> m_recordsets;
    std::map<std::pair<int64_t, std::size_t>, int64_t> m_largestAutoNumbers; // (table id, field)
};

} // namespace mdb
