/*
 * Implements a table-type recordset over SQLite. Open takes a copy of the table's definition and
 * prepares three statements: the row after a position, the row before a position, and an insert.
 * It then moves to the first row. Navigation is keyed on each row's stored row number: Fetch binds
 * it, steps once, decodes every field and sets the BOF/EOF flags. A new row lives in its own value
 * vector from AddNew to Update, where AutoNumbers are filled, required and index rules checked,
 * and the values bound and inserted. The recordset adds itself to its database's recordset list
 * for its lifetime.
 */
#include "DaoRecordset.h"

#include "DaoDatabase.h"
#include "DaoDefinitionRules.h"
#include "DaoException.h"
#include "DaoTableDef.h"
#include "DaoTableSql.h"
#include "DaoValues.h"
#include "SqliteStatement.h"

#include <algorithm>
#include <limits>

namespace mdb {

CDaoRecordset::CDaoRecordset(CDaoDatabase *database) : m_database(database)
{
    // A null database is accepted, but such a recordset is never listed and every Open throws
    // daoObjectInvalid.
    if (m_database)
        m_database->m_recordsets.push_back(this);
}

CDaoRecordset::~CDaoRecordset()
{
    // Statements are released before the recordset leaves the database's list.
    Close();
    if (m_database) {
        auto &list = m_database->m_recordsets;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void CDaoRecordset::RequireOpen() const
{
    if (!m_open || !m_database || !m_database->IsOpen())
        throw CDaoException::FromCode(daoObjectInvalid);
}

bool CDaoRecordset::CanUpdate() const
{
    return m_open && !m_readOnly && m_database && m_database->CanUpdate();
}

void CDaoRecordset::Open(int32_t openType, const std::string &tableName, int32_t options)
{
    if (!m_database || !m_database->IsOpen())
        throw CDaoException::FromCode(daoObjectInvalid);
    if (m_open)
        throw CDaoException::FromCode(daoInvalidOperation);
    // Only the dbReadOnly bit may appear in options. Any other bit, or any type but dbOpenTable,
    // is refused before the table is looked up.
    if (openType != dbOpenTable || (options & ~dbReadOnly) != 0)
        throw CDaoException::FromCode(daoInvalidArgument);
    auto table = m_database->FindTable(tableName);
    if (!table)
        throw CDaoException::FromCode(daoObjectNotFound, tableName);
    sqlite3 *db = m_database->Handle();
    const std::string &file = m_database->GetName();
    // All three statements are prepared before m_table and m_open change, so a failed preparation
    // leaves m_open false.
    m_selectNext = std::make_unique<CSqliteStatement>(db, SelectRowAfterSql(*table), file);
    m_selectPrevious = std::make_unique<CSqliteStatement>(db, SelectPreviousRowSql(*table), file);
    m_insert = std::make_unique<CSqliteStatement>(db, InsertRowSql(*table), file);
    m_table = std::move(*table);
    // The recordset is read-only when asked to be or when the database cannot be written.
    m_readOnly = (options & dbReadOnly) != 0 || !m_database->CanUpdate();
    m_open = true;
    m_adding = false;
    // MoveFirst runs RequireOpen, so it must come after m_open is set.
    MoveFirst();
}

void CDaoRecordset::Open(CDaoTableDef *tableDef, int32_t openType, int32_t options)
{
    if (!tableDef || !tableDef->IsAppended() || tableDef->m_database != m_database)
        throw CDaoException::FromCode(daoObjectInvalid);
    Open(openType, tableDef->GetName(), options);
}

void CDaoRecordset::Close() noexcept
{
    m_selectNext.reset();
    m_selectPrevious.reset();
    m_insert.reset();
    m_table = DaoTableDefinition{};
    m_open = false;
    m_adding = false;
    m_values.clear();
    m_newValues.clear();
    m_currentRow = 0;
    m_bof = m_eof = true;
}

std::string CDaoRecordset::GetName() const
{
    RequireOpen();
    return m_table.name;
}

// ---- position --------------------------------------------------------------------------------

bool CDaoRecordset::Fetch(CSqliteStatement &statement, int64_t row)
{
    // Parameter 1 is the row number to move from. Position 0 is the start point that MoveFirst and
    // MoveLast use.
    statement.BindInt64(1, row);
    struct ResetOnExit {
        CSqliteStatement &statement;
        ~ResetOnExit() { statement.Reset(); }
    } reset{statement};
    if (!statement.Step())
        return false;
    std::vector<COleVariant> values;
    values.reserve(m_table.fields.size());
    for (std::size_t i = 0; i < m_table.fields.size(); ++i)
        values.push_back(ReadFieldValue(statement, static_cast<int>(i) + 1, m_table.fields[i]));
    // Column 0 holds the row number, which is why field values start at column 1 (i + 1).
    m_currentRow = statement.ColumnInt64(0);
    // The current row and flags change only after every column was read, so a failed read leaves
    // the previous current row intact.
    m_values = std::move(values);
    m_bof = m_eof = false;
    return true;
}

void CDaoRecordset::MoveFirst()
{
    RequireOpen();
    // An empty table sets both flags instead of throwing.
    if (!Fetch(*m_selectNext, 0))
        m_bof = m_eof = true;
}

void CDaoRecordset::MoveLast()
{
    RequireOpen();
    if (!Fetch(*m_selectPrevious, 0))
        m_bof = m_eof = true;
}

void CDaoRecordset::MoveNext()
{
    RequireOpen();
    if (m_eof)
        throw CDaoException::FromCode(daoNoCurrentRecord);
    // From BOF the search starts at 0, giving the first row. Running off the end clears BOF, so
    // MovePrev can step back to the last row.
    if (!Fetch(*m_selectNext, m_bof ? 0 : m_currentRow)) {
        m_eof = true;
        m_bof = false;
    }
}

void CDaoRecordset::MovePrev()
{
    RequireOpen();
    if (m_bof)
        throw CDaoException::FromCode(daoNoCurrentRecord);
    // Before row 0 is the last row: from the end, the last row becomes current.
    if (!Fetch(*m_selectPrevious, m_eof ? 0 : m_currentRow)) {
        // Running off the start clears EOF, so MoveNext can step forward to the first row.
        m_bof = true;
        m_eof = false;
    }
}

bool CDaoRecordset::IsBOF() const
{
    RequireOpen();
    return m_bof;
}

bool CDaoRecordset::IsEOF() const
{
    RequireOpen();
    return m_eof;
}

int64_t CDaoRecordset::GetRecordCount() const
{
    RequireOpen();
    // The count is asked of the database on each call and is not cached.
    return m_database->CountRows(m_table);
}

// ---- fields ----------------------------------------------------------------------------------

std::size_t CDaoRecordset::FieldPosition(int index) const
{
    RequireOpen();
    // Negative and too-large indexes both give daoItemNotFound.
    if (index < 0 || static_cast<std::size_t>(index) >= m_table.fields.size())
        throw CDaoException::FromCode(daoItemNotFound);
    return static_cast<std::size_t>(index);
}

std::size_t CDaoRecordset::FieldPosition(const std::string &name) const
{
    RequireOpen();
    // The position found for the name passes through the same range check as an index.
    return FieldPosition(FindFieldPosition(m_table, name));
}

int CDaoRecordset::GetFieldCount() const
{
    RequireOpen();
    return static_cast<int>(m_table.fields.size());
}

void CDaoRecordset::GetFieldInfo(int index, CDaoFieldInfo &fieldInfo) const
{
    fieldInfo = m_table.fields[FieldPosition(index)];
}

void CDaoRecordset::GetFieldInfo(const std::string &name, CDaoFieldInfo &fieldInfo) const
{
    fieldInfo = m_table.fields[FieldPosition(name)];
}

COleVariant CDaoRecordset::GetFieldValue(int index) const
{
    const std::size_t position = FieldPosition(index);
    // While adding, the pending value is returned even when there is no current row.
    if (m_adding)
        return m_newValues[position];
    if (m_bof || m_eof)
        throw CDaoException::FromCode(daoNoCurrentRecord);
    return m_values[position];
}

COleVariant CDaoRecordset::GetFieldValue(const std::string &name) const
{
    return GetFieldValue(static_cast<int>(FieldPosition(name)));
}

// ---- adding rows -----------------------------------------------------------------------------

void CDaoRecordset::AddNew()
{
    RequireOpen();
    if (!CanUpdate())
        throw CDaoException::FromCode(daoReadOnly);
    // Calling AddNew again drops values set earlier: every field restarts at Null.
    m_newValues.assign(m_table.fields.size(), COleVariant::Null());
    m_adding = true;
}

void CDaoRecordset::SetFieldValue(int index, const COleVariant &value)
{
    const std::size_t position = FieldPosition(index);
    if (!m_adding)
        throw CDaoException::FromCode(daoUpdateWithoutAddNew);
    // The pending row keeps what CoerceToField makes of the value for this field, not the value as
    // given.
    m_newValues[position] = CoerceToField(m_table.fields[position], value);
}

void CDaoRecordset::SetFieldValue(const std::string &name, const COleVariant &value)
{
    SetFieldValue(static_cast<int>(FieldPosition(name)), value);
}

void CDaoRecordset::FillAutoNumbers()
{
    for (std::size_t i = 0; i < m_table.fields.size(); ++i) {
        const CDaoFieldInfo &field = m_table.fields[i];
        // Only AutoNumber fields still Null are numbered; a value the caller gave is kept.
        if ((field.m_lAttributes & dbAutoIncrField) == 0 || !m_newValues[i].isNull())
            continue;
        // Clamped at 0, so a table with no positive number starts at 1. For example, a largest of
        // 41 gives 42.
        const int64_t largest = std::max<int64_t>(m_database->LargestAutoNumber(m_table, i), 0);
        // At the largest int32_t the next number would not fit a Long, so numbering stops with
        // daoNumericOverflow.
        if (largest >= std::numeric_limits<int32_t>::max())
            throw CDaoException::FromCode(daoNumericOverflow);
        m_newValues[i] = COleVariant::FromI4(static_cast<int32_t>(largest + 1));
    }
}

void CDaoRecordset::NoteAutoNumbers()
{
    for (std::size_t i = 0; i < m_table.fields.size(); ++i)
        if ((m_table.fields[i].m_lAttributes & dbAutoIncrField) != 0 && m_newValues[i].kind() == COleVariant::Kind::I4)
            m_database->NoteAutoNumber(m_table, i, m_newValues[i].i4());
}

void CDaoRecordset::CheckRowBeforeInsert()
{
    for (std::size_t i = 0; i < m_table.fields.size(); ++i) {
        const CDaoFieldInfo &field = m_table.fields[i];
        const COleVariant &value = m_newValues[i];
        if (field.m_bRequired && value.isNull())
            throw CDaoException::FromCode(daoRequiredNull, field.m_strName);
        // The zero-length rule covers only Text and Memo; an empty value in any other type passes.
        if (value.kind() == COleVariant::Kind::String && value.str().empty() && !field.m_bAllowZeroLength &&
            (field.m_nType == dbText || field.m_nType == dbMemo))
            throw CDaoException::FromCode(daoZeroLengthString, field.m_strName);
    }
    for (const CDaoIndexInfo &index : m_table.indexes) {
        // Only primary and required indexes forbid Null in their fields; uniqueness is not checked
        // in this loop.
        if (!index.m_bPrimary && !index.m_bRequired)
            continue;
        for (const CDaoIndexFieldInfo &part : index.m_fieldInfos)
            if (m_newValues[FieldPosition(part.m_strName)].isNull())
                throw CDaoException::FromCode(daoIndexNull);
    }
}

void CDaoRecordset::Update()
{
    RequireOpen();
    if (!m_adding)
        throw CDaoException::FromCode(daoUpdateWithoutAddNew);
    std::vector<COleVariant> saved = m_newValues; // a refused Update keeps what was set
    // FillAutoNumbers writes into m_newValues, so the copy is what puts the caller's Nulls back on
    // failure. For example, an AutoNumber filled with 42 returns to Null when the insert is
    // refused.
    try {
        FillAutoNumbers();
        CheckRowBeforeInsert();
        // The reset guard sits inside the try, so the insert statement is reset before the catch
        // restores the values.
        struct ResetOnExit {
            CSqliteStatement &statement;
            ~ResetOnExit() { statement.Reset(); }
        } reset{*m_insert};
        for (std::size_t i = 0; i < m_newValues.size(); ++i)
            BindFieldValue(*m_insert, static_cast<int>(i) + 1, m_newValues[i]);
        m_insert->Step();
    } catch (...) {
        m_newValues = std::move(saved);
        throw;
    }
    // Numbers are reported only after the insert succeeded, so a refused row reports none.
    NoteAutoNumbers();
    m_adding = false;
    m_newValues.clear();
}

void CDaoRecordset::CancelUpdate()
{
    RequireOpen();
    if (!m_adding)
        throw CDaoException::FromCode(daoUpdateWithoutAddNew);
    // Cancelling leaves the current row and the BOF/EOF flags as they were.
    m_adding = false;
    m_newValues.clear();
}

int32_t CDaoRecordset::GetEditMode() const
{
    RequireOpen();
    return m_adding ? dbEditAdd : dbEditNone;
}

} // namespace mdb
