/*
 * Implements a table definition with three states: closed, created (a new table being built in
 * memory) and appended (one stored in the database). Create checks the name, attributes and
 * writability and starts an empty definition. CreateField and CreateIndex add checked entries only
 * before appending. Append passes a copy to the database and switches to appended, while Open
 * loads an existing table straight into that state. The object is in its database's
 * table-definition list for its lifetime, and every read needs both it and its database open.
 */
#include "DaoTableDef.h"

#include "DaoDatabase.h"
#include "DaoDefinitionRules.h"
#include "DaoException.h"
#include "DaoNames.h"

#include <algorithm>

namespace mdb {

CDaoTableDef::CDaoTableDef(CDaoDatabase *database) : m_database(database)
{
    if (m_database)
        m_database->m_tableDefs.push_back(this);
}

CDaoTableDef::~CDaoTableDef()
{
    Close();
    if (m_database) {
        auto &list = m_database->m_tableDefs;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void CDaoTableDef::RequireOpen() const
{
    // The object is usable only while it is open and its database exists and is open.
    if (m_state == State::closed || !m_database || !m_database->IsOpen())
        throw CDaoException::FromCode(daoObjectInvalid);
}

void CDaoTableDef::RequireNotAppended() const
{
    RequireOpen();
    // After appending, fields and indexes can no longer be added.
    if (m_state == State::appended)
        throw CDaoException::FromCode(daoInvalidOperation);
}

bool CDaoTableDef::CanUpdate() const
{
    return IsOpen() && m_database && m_database->CanUpdate();
}

void CDaoTableDef::Create(const std::string &name, int32_t attributes, const std::string &sourceTable,
                          const std::string &connect)
{
    if (!m_database || !m_database->IsOpen())
        throw CDaoException::FromCode(daoObjectInvalid);
    if (IsOpen())
        throw CDaoException::FromCode(daoInvalidOperation);
    CheckDaoName(name);
    // Any source table or connect string is refused with daoInvalidArgument.
    if (!sourceTable.empty() || !connect.empty())
        throw CDaoException::FromCode(daoInvalidArgument);
    CheckTableAttributes(attributes);
    if (!m_database->CanUpdate())
        throw CDaoException::FromCode(daoReadOnly);
    // A name already used by a table is refused before any state changes.
    if (m_database->FindTable(name))
        throw CDaoException::FromCode(daoTableExists, name);
    // Starting from an empty definition drops whatever an earlier use of this object held.
    m_definition = DaoTableDefinition{};
    m_definition.name = name;
    m_definition.attributes = attributes;
    m_state = State::created;
}

void CDaoTableDef::Open(const std::string &name)
{
    if (!m_database || !m_database->IsOpen())
        throw CDaoException::FromCode(daoObjectInvalid);
    if (IsOpen())
        throw CDaoException::FromCode(daoInvalidOperation);
    auto table = m_database->FindTable(name);
    if (!table)
        throw CDaoException::FromCode(daoObjectNotFound, name);
    m_definition = std::move(*table);
    m_state = State::appended;
}

void CDaoTableDef::Append()
{
    RequireNotAppended();
    // The database works on a copy. If AppendTable throws, m_definition and the created state stay
    // as they were, and on success the copy, as AppendTable left it, becomes the definition.
    DaoTableDefinition table = m_definition;
    m_database->AppendTable(table);
    m_definition = std::move(table);
    m_state = State::appended;
}

void CDaoTableDef::Close() noexcept
{
    m_state = State::closed;
    m_definition = DaoTableDefinition{};
}

void CDaoTableDef::CreateField(const CDaoFieldInfo &fieldInfo)
{
    RequireNotAppended();
    // The definition keeps what CheckNewField returns, not the caller's info as passed.
    CDaoFieldInfo stored = CheckNewField(m_definition, fieldInfo);
    m_definition.fields.push_back(std::move(stored));
}

void CDaoTableDef::CreateField(const std::string &name, int16_t type, int32_t size, int32_t attributes)
{
    CDaoFieldInfo fieldInfo;
    fieldInfo.m_strName = name;
    fieldInfo.m_nType = type;
    fieldInfo.m_lSize = size;
    fieldInfo.m_lAttributes = attributes;
    CreateField(fieldInfo);
}

void CDaoTableDef::CreateIndex(const CDaoIndexInfo &indexInfo)
{
    RequireNotAppended();
    CDaoIndexInfo stored = CheckNewIndex(m_definition, indexInfo);
    m_definition.indexes.push_back(std::move(stored));
}

std::string CDaoTableDef::GetName() const
{
    RequireOpen();
    return m_definition.name;
}

int32_t CDaoTableDef::GetAttributes() const
{
    RequireOpen();
    return m_definition.attributes;
}

int CDaoTableDef::GetFieldCount() const
{
    RequireOpen();
    return static_cast<int>(m_definition.fields.size());
}

void CDaoTableDef::GetFieldInfo(int index, CDaoFieldInfo &fieldInfo) const
{
    RequireOpen();
    if (index < 0 || static_cast<std::size_t>(index) >= m_definition.fields.size())
        throw CDaoException::FromCode(daoItemNotFound);
    fieldInfo = m_definition.fields[static_cast<std::size_t>(index)];
}

void CDaoTableDef::GetFieldInfo(const std::string &name, CDaoFieldInfo &fieldInfo) const
{
    RequireOpen();
    // The name's position passes through the index overload's range check.
    GetFieldInfo(FindFieldPosition(m_definition, name), fieldInfo);
}

int CDaoTableDef::GetIndexCount() const
{
    RequireOpen();
    return static_cast<int>(m_definition.indexes.size());
}

void CDaoTableDef::GetIndexInfo(int index, CDaoIndexInfo &indexInfo) const
{
    RequireOpen();
    if (index < 0 || static_cast<std::size_t>(index) >= m_definition.indexes.size())
        throw CDaoException::FromCode(daoItemNotFound);
    indexInfo = m_definition.indexes[static_cast<std::size_t>(index)];
}

void CDaoTableDef::GetIndexInfo(const std::string &name, CDaoIndexInfo &indexInfo) const
{
    RequireOpen();
    for (const CDaoIndexInfo &index : m_definition.indexes) {
        // Names match without regard to case, and the first matching index wins.
        if (DaoNamesEqual(index.m_strName, name)) {
            indexInfo = index;
            return;
        }
    }
    throw CDaoException::FromCode(daoItemNotFound);
}

int64_t CDaoTableDef::GetRecordCount() const
{
    RequireOpen();
    // A table that is only created has no stored rows, so counting it is daoInvalidOperation.
    if (m_state != State::appended)
        throw CDaoException::FromCode(daoInvalidOperation);
    return m_database->CountRows(m_definition);
}

} // namespace mdb
