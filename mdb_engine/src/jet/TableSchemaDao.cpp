// The DAO road of a table schema: one DAO field per column and the indexes, in a work database.
//
// Jet column types and DAO field types share their numbers, so a column's type goes to DAO
// unchanged. A column DAO refuses (an unknown type, a bad size) still gets a field, Text(255)
// without values, so the table keeps its shape; a column or index that fails otherwise is
// dropped from the schema, so the row decoder never writes to a field that does not exist.
#include "TableSchema.h"

#include "DaoConstants.h"
#include "DaoException.h"
#include "DaoInfo.h"
#include "DaoTableDef.h"
#include "MdbEngine.h"

#include <algorithm>
#include <new>
#include <vector>

namespace mdb {
namespace {

constexpr const char *kReplicationDefault = "GenGUID()";

CDaoFieldInfo FieldInfoOf(const CJetColumn &column)
{
    CDaoFieldInfo info;
    info.m_strName = column.m_name;
    info.m_nType = DaoFieldTypeOf(column.m_type);
    info.m_lSize = column.m_length;
    if (column.m_type == jettype::kLong && column.m_autonumber) {
        info.m_lAttributes = dbAutoIncrField;
    } else if (column.m_type == jettype::kGuid && column.m_guid) {
        info.m_lAttributes = dbSystemField;
        info.m_strDefaultValue = kReplicationDefault;
    }
    info.m_nOrdinalPosition = 0;
    info.m_bRequired = false;
    info.m_bAllowZeroLength = column.m_type == jettype::kText || column.m_type == jettype::kMemo;
    info.m_lCollatingOrder = 0;
    return info;
}

// Creates the column's field; false when the column has to leave the schema.
bool CreateColumnField(CDaoTableDef &tableDef, CJetColumn &column, CMdbEngine *engine)
{
    try {
        CDaoFieldInfo info = FieldInfoOf(column);
        tableDef.CreateField(info);
        column.m_included = 1;
        if (engine)
            engine->SendText(CB_REPORT_CELL, column.m_name);
        return true;
    } catch (const CDaoException &) {
        // Refused by DAO: a Text field in its place, which the rows leave empty.
    } catch (const std::bad_alloc &) {
        throw; // out of memory ends the run (RunMemory.h)
    } catch (...) {
        return false;
    }
    try {
        tableDef.CreateField(column.m_name, dbText, kDaoMaxTextSize, 0);
        column.m_included = 0;
        return true;
    } catch (const std::bad_alloc &) {
        throw;
    } catch (...) {
        return false;
    }
}

// The index fields of a descriptor: for each used slot, the first column of that number.
std::vector<CDaoIndexFieldInfo> IndexFieldsOf(const CJetIndex &index, const ColumnList &columns)
{
    std::vector<CDaoIndexFieldInfo> fields;
    for (const CJetIndex::ColumnSlot &slot : index.m_slots) {
        if (slot.number == CJetIndex::kUnusedSlot)
            continue;
        const auto column = std::find_if(columns.begin(), columns.end(), [&](const std::unique_ptr<CJetColumn> &c) {
            return c && c->m_number == slot.number;
        });
        if (column != columns.end())
            fields.push_back({(*column)->m_name, slot.order == 0});
    }
    return fields;
}

template <typename List>
void RemovePositions(List &list, const std::vector<std::size_t> &positions)
{
    for (auto it = positions.rbegin(); it != positions.rend(); ++it)
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(*it));
}

} // namespace

int CTableSchema::CreateFields(CDaoTableDef *tableDef, CMdbEngine *engine)
{
    std::vector<std::size_t> failed;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i] && !CreateColumnField(*tableDef, *m_columns[i], engine))
            failed.push_back(i);
    }
    if (engine)
        engine->SendText(CB_REPORT_CELL, "\r\n");
    RemovePositions(m_columns, failed);
    return static_cast<int>(m_columns.size());
}

int CTableSchema::CreateIndexes(CDaoTableDef *tableDef, CMdbEngine * /*engine*/)
{
    int created = 0;
    std::vector<std::size_t> failed;
    for (std::size_t i = 0; i < m_indexes.size(); ++i) {
        const CJetIndex *index = m_indexes[i].get();
        if (!index || index->m_foreignKey)
            continue;
        try {
            CDaoIndexInfo info;
            info.m_strName = index->m_name;
            info.m_fieldInfos = IndexFieldsOf(*index, m_columns);
            info.m_bPrimary = index->m_primary != 0;
            info.m_bUnique = index->m_unique != 0;
            info.m_bIgnoreNulls = index->m_ignoreNulls != 0;
            info.m_bRequired = index->m_required != 0;
            info.m_bClustered = false;
            info.m_bForeign = false;
            info.m_lDistinctCount = 0;
            tableDef->CreateIndex(info);
            ++created;
        } catch (const std::bad_alloc &) {
            throw;
        } catch (...) {
            failed.push_back(i);
        }
    }
    RemovePositions(m_indexes, failed);
    return created;
}

} // namespace mdb
