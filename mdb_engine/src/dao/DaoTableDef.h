// CDaoTableDef: the definition of one table of a work database.
//
// The road of a new table, as DAO has it:
//     CDaoTableDef def(&database);
//     def.Create("Name");                       // not yet in the database
//     def.CreateField(fieldInfo);               // or CreateField("Name", dbText, 255)
//     def.CreateIndex(indexInfo);
//     def.Append();                             // the table exists, with its fields and indexes
//     ... CDaoRecordset(&database).Open(&def) ...
//     def.Close();
// A field or index that DAO refuses (DaoDefinitionRules.h) raises CDaoException and leaves the
// definition as it was, so a caller may go on with another field in its place. Append writes
// the table, its indexes and its description in one transaction: a refused Append leaves
// nothing in the database. After Append the definition no longer changes (CreateField and
// CreateIndex are daoInvalidOperation); Open takes the definition of an existing table.
//
// Every operation of a closed definition, or of one whose database has closed, is
// daoObjectInvalid (3420), except Close and IsOpen.
#pragma once

#include "DaoCatalog.h"
#include "DaoInfo.h"

#include <cstdint>
#include <string>

namespace mdb {

class CDaoDatabase;

class CDaoTableDef {
public:
    explicit CDaoTableDef(CDaoDatabase *database);
    ~CDaoTableDef();
    CDaoTableDef(const CDaoTableDef &) = delete;
    CDaoTableDef &operator=(const CDaoTableDef &) = delete;

    // A new definition. Refusals: an invalid name daoInvalidName; a table of that name
    // daoTableExists; attributes other than dbHiddenObject and dbSystemObject, a source table or
    // a connect string (linked tables) daoInvalidArgument; a read-only database daoReadOnly.
    void Create(const std::string &name, int32_t attributes = 0, const std::string &sourceTable = "",
                const std::string &connect = "");
    // The definition of an existing table (name without regard to case): daoObjectNotFound.
    void Open(const std::string &name);
    void Append();
    void Close() noexcept;

    bool IsOpen() const { return m_state != State::closed; }
    bool IsAppended() const { return m_state == State::appended; }
    bool CanUpdate() const;

    void CreateField(const CDaoFieldInfo &fieldInfo);
    // DAO's short form: required false, zero length not allowed, the rest empty.
    void CreateField(const std::string &name, int16_t type, int32_t size, int32_t attributes = 0);
    void CreateIndex(const CDaoIndexInfo &indexInfo);

    std::string GetName() const;
    int32_t GetAttributes() const;
    int GetFieldCount() const;
    // As stored (DaoDefinitionRules.h); daoItemNotFound for an index or name it does not have.
    void GetFieldInfo(int index, CDaoFieldInfo &fieldInfo) const;
    void GetFieldInfo(const std::string &name, CDaoFieldInfo &fieldInfo) const;
    int GetIndexCount() const;
    void GetIndexInfo(int index, CDaoIndexInfo &indexInfo) const;
    void GetIndexInfo(const std::string &name, CDaoIndexInfo &indexInfo) const;
    // Rows of an appended table.
    int64_t GetRecordCount() const;

private:
    friend class CDaoDatabase;
    friend class CDaoRecordset;

    enum class State { closed, created, appended };

    void RequireOpen() const;
    void RequireNotAppended() const;

    CDaoDatabase *m_database; // null once the database is destroyed
    State m_state = State::closed;
    DaoTableDefinition m_definition;
};

} // namespace mdb
