// CDaoRecordset: a table-type recordset, the rows of one table of a work database in the
// order in which they were added.
//
// Writing rows:                              Reading them back:
//     CDaoRecordset rs(&database);               CDaoRecordset rs(&database);
//     rs.Open(&tableDef);                        rs.Open(dbOpenTable, "TempMSysObjects");
//     if (rs.CanUpdate()) {                      for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
//         rs.AddNew();                               COleVariant id = rs.GetFieldValue("Id");
//         rs.SetFieldValue(0, value);                ...
//         rs.Update();                           }
//     }                                          rs.Close();
//
// Field indexes are the fields' places in the order of creation, from 0; field names are
// matched without regard to case. Values are COleVariant: what a field accepts and what it
// gives back is in DaoValues.h and DaoFieldTypes.h. Between AddNew and Update, fields not set
// are Null, and GetFieldValue gives the value set.
//
// DAO's meaning is kept, with its errors:
//   Open of an unknown table daoObjectNotFound (3011); a type other than dbOpenTable or options
//   other than dbReadOnly daoInvalidArgument (3001); Open while open daoInvalidOperation (3219)
//   after Open the first row is current (IsBOF and IsEOF are both true for an empty table)
//   MoveNext at the end, MovePrev at the start, a field read without a current row:
//   daoNoCurrentRecord (3021)
//   AddNew on a read-only database or recordset daoReadOnly (3027); SetFieldValue, Update or
//   CancelUpdate without AddNew daoUpdateWithoutAddNew (3020); a field index or name it does not
//   have daoItemNotFound (3265)
//   Update: a Null in a required field daoRequiredNull (3314); "" where zero length is not
//   allowed daoZeroLengthString (3315); a Null in a field of a primary or required index
//   daoIndexNull (3058); a duplicate in a unique or primary index daoDuplicateValues (3022).
//   A refused Update stores nothing and stays in AddNew, as DAO does.
//   An AutoNumber field left Null gets the next number (one above the largest stored, 1 for
//   the first); one that is given a value keeps it, so rows copied from a damaged file keep
//   their numbers.
//   Every operation of a closed recordset, or of one whose database has closed, is
//   daoObjectInvalid (3420), except Close, IsOpen and CanUpdate.
// One deviation: MoveFirst and MoveLast on an empty table leave IsEOF() true instead of
// raising 3021, so the loop above needs no guard.
#pragma once

#include "DaoCatalog.h"
#include "DaoConstants.h"
#include "DaoInfo.h"
#include "OleVariant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mdb {

class CDaoDatabase;
class CDaoTableDef;
class CSqliteStatement;

class CDaoRecordset {
public:
    explicit CDaoRecordset(CDaoDatabase *database);
    ~CDaoRecordset();
    CDaoRecordset(const CDaoRecordset &) = delete;
    CDaoRecordset &operator=(const CDaoRecordset &) = delete;

    void Open(int32_t openType, const std::string &tableName, int32_t options = 0);
    // On an appended table definition of the same database (else daoObjectInvalid).
    void Open(CDaoTableDef *tableDef, int32_t openType = dbOpenTable, int32_t options = 0);
    void Close() noexcept;

    bool IsOpen() const { return m_open; }
    bool CanUpdate() const;
    std::string GetName() const; // the table's name

    void MoveFirst();
    void MoveNext();
    void MovePrev();
    void MoveLast();
    bool IsBOF() const;
    bool IsEOF() const;
    int64_t GetRecordCount() const;

    int GetFieldCount() const;
    void GetFieldInfo(int index, CDaoFieldInfo &fieldInfo) const;
    void GetFieldInfo(const std::string &name, CDaoFieldInfo &fieldInfo) const;
    COleVariant GetFieldValue(int index) const;
    COleVariant GetFieldValue(const std::string &name) const;
    void GetFieldValue(const std::string &name, COleVariant &value) const { value = GetFieldValue(name); }

    void AddNew();
    void SetFieldValue(int index, const COleVariant &value);
    void SetFieldValue(const std::string &name, const COleVariant &value);
    void Update();
    void CancelUpdate();
    int32_t GetEditMode() const; // dbEditNone or dbEditAdd

private:
    friend class CDaoDatabase;

    void RequireOpen() const;
    std::size_t FieldPosition(int index) const;
    std::size_t FieldPosition(const std::string &name) const;
    // Makes the row that statement finds (after or before row) current; false when none.
    bool Fetch(CSqliteStatement &statement, int64_t row);
    void CheckRowBeforeInsert();
    void FillAutoNumbers();
    void NoteAutoNumbers();

    CDaoDatabase *m_database; // null once the database is destroyed
    bool m_open = false;
    bool m_readOnly = false;
    DaoTableDefinition m_table;
    std::unique_ptr<CSqliteStatement> m_selectNext;
    std::unique_ptr<CSqliteStatement> m_selectPrevious;
    std::unique_ptr<CSqliteStatement> m_insert;

    int64_t m_currentRow = 0;         // "dao.row" of the current row
    bool m_bof = true;
    bool m_eof = true;
    std::vector<COleVariant> m_values; // the current row
    bool m_adding = false;
    std::vector<COleVariant> m_newValues; // the row between AddNew and Update
};

} // namespace mdb
