#include "Relations.h"

#include "Catalog.h"
#include "DaoConstants.h"
#include "DaoDatabase.h"
#include "DaoRecordset.h"
#include "EngineHelpers.h"
#include "FieldValueText.h"
#include "MdbEngine.h"
#include "MrvStrings.h"
#include "ObjectNames.h"

#include <new>
#include <optional>
#include <string>

namespace mdb {
namespace {

struct Relation {
    std::string name;
    std::string primaryTable;
    std::string primaryField;
    std::string foreignTable;
    std::string foreignField;
};

// The relation of the current row, or none when one of its table or field texts is empty.
// A Null field raises (GetFieldValueText); the caller skips the row.
std::optional<Relation> ReadRelation(CDaoRecordset &recordset)
{
    Relation relation;
    relation.name = SanitizeRelationName(GetFieldValueText(recordset, "szRelationship"));
    if ((relation.primaryTable = GetFieldValueText(recordset, "szReferencedObject")).empty())
        return std::nullopt;
    if ((relation.foreignTable = GetFieldValueText(recordset, "szObject")).empty())
        return std::nullopt;
    if ((relation.primaryField = GetFieldValueText(recordset, "szReferencedColumn")).empty())
        return std::nullopt;
    if ((relation.foreignField = GetFieldValueText(recordset, "szColumn")).empty())
        return std::nullopt;
    return relation;
}

void SendRelation(CMdbEngine &engine, const Relation &relation)
{
    for (const std::string *cell : {&relation.name, &relation.primaryTable, &relation.primaryField,
                                    &relation.foreignTable, &relation.foreignField})
        engine.SendText(CB_REPORT_CELL, *cell);
    engine.SendText(CB_LOG_LINE, "-");
    engine.SendText(CB_LOG_LINE, engine::FormatText(LoadMrvString(IDS_CREATE_RELATION), relation.name.c_str()));
}

void SendTitles(CMdbEngine &engine)
{
    engine.SendText(CB_TABLE_BEGIN, kRelationsReportTable);
    for (const char *title : kRelationTitles)
        engine.SendText(CB_REPORT_CELL, title);
    engine.SendText(CB_REPORT_CELL, "\r\n");
}

} // namespace

uint32_t CMdbEngine::RecoverRelations(CTempTableMap &tempTables)
{
    const CTempTableEntry *entry = tempTables.Lookup(kRelationshipsTable);
    if (!entry)
        return 0;
    uint32_t count = 0;
    try {
        CDaoDatabase database;
        database.Open(entry->m_databasePath, true, true, "");
        CDaoRecordset recordset(&database);
        recordset.Open(dbOpenTable, entry->m_tableName, 0);
        SendTitles(*this);
        if (recordset.IsOpen()) {
            if (!recordset.IsEOF())
                recordset.MoveFirst();
            while (!recordset.IsEOF() && QueryCancel() == 0) {
                try {
                    if (const std::optional<Relation> relation = ReadRelation(recordset)) {
                        ++count;
                        SendRelation(*this, *relation);
                    }
                } catch (const std::bad_alloc &) {
                    throw; // out of memory ends the run (RunMemory.h)
                } catch (...) {
                    // A Null field or a failed read: this row gives nothing.
                }
                recordset.MoveNext();
            }
            recordset.Close();
        }
        database.Close();
    } catch (const std::bad_alloc &) {
        throw;
    } catch (...) {
        // The work database or its recordset failed: the relations sent so far stand.
    }
    return count;
}

} // namespace mdb
