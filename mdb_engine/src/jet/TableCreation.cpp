// The table-level operations of a reader: announcing a table and reading its rows, recovering
// a table from its definition, and matching groups of orphan data pages to definitions.
#include "DaoDatabase.h"
#include "DaoRecordset.h"
#include "DaoTableDef.h"
#include "EngineHelpers.h"
#include "MdbEngine.h"
#include "MrvStrings.h"
#include "ObjectNames.h"
#include "PageScanner.h"
#include "RowPages.h"
#include "TableSchema.h"

#include <algorithm>
#include <new>

namespace mdb {

namespace {

// The row walk of the group operations: every row of every page of the group, deleted rows
// included, overflow pointer rows left out. A page whose row count is above the format's
// largest ends the walk (false) when tooManyRowsFails, else it is skipped. A cancel and a
// visitRow answering false end the walk with false.
template <typename VisitRow>
bool WalkGroupRows(CPageScanner &reader, CPageGroup &group, bool tooManyRowsFails, VisitRow &&visitRow)
{
    for (const std::unique_ptr<PageEntry> &page : group.entries) {
        if (reader.Engine()->QueryCancel() != 0)
            return false;
        if (!page)
            continue;
        const CDataPage *bytes = reader.GroupPage(group, page->offset);
        if (!bytes)
            continue;
        const uint16_t rowCount = bytes->RowCount();
        if (rowCount == 0)
            continue;
        if (rowCount > reader.Format().maxRowCount) {
            if (tooManyRowsFails)
                return false;
            continue;
        }
        bool goOn = true;
        ForEachRowOfPage(reader, *bytes, [&](RowBytes rowBytes, uint16_t flags) {
            if (IsOverflowPointerRow(flags))
                return true; // a pointer to data elsewhere, not a row of the table
            goOn = visitRow(rowBytes);
            return goOn;
        });
        if (!goOn)
            return false;
    }
    return true;
}

// The DAO road: the table in the work database, its fields (and indexes), its rows.
// result is 1 once the table is appended, then 1 + the rows decoded.
void CreateDaoTable(CPageScanner &reader, CTableSchema &schema, const std::string &name, CPageGroup *group,
                    CDaoDatabase &database, int &result)
{
    CDaoTableDef tableDef(&database);
    tableDef.Create(name, 0, "", "");
    schema.CreateFields(&tableDef, reader.Engine());
    if (reader.Engine()->Options().m_recoverIndexes != 0)
        schema.CreateIndexes(&tableDef, reader.Engine());
    tableDef.Append();
    result = 1;
    try {
        CDaoRecordset recordset(&database);
        recordset.Open(&tableDef, dbOpenTable, 0);
        if (recordset.CanUpdate())
            result = 1 + static_cast<int>(reader.ReadRows(schema, group, &recordset));
        recordset.Close();
    } catch (const engine::CException &) {
        // A recordset that cannot be opened or written leaves the table without rows.
    }
    tableDef.Close();
}

} // namespace

int CPageScanner::CreateTable(CTableSchema &schema, const std::string &name, CPageGroup *group,
                              CDaoDatabase *database)
{
    int result = 0;
    try {
        const std::string tableName = SanitizeTableName(name);
        m_engine->SendText(CB_TABLE_BEGIN, tableName);
        m_engine->SendText(CB_LOG_LINE, "-");
        m_engine->SendText(CB_LOG_LINE, engine::FormatText(LoadMrvString(IDS_CREATE_TABLE), tableName.c_str()));
        if (database) {
            CreateDaoTable(*this, schema, tableName, group, *database, result);
        } else {
            schema.ReportColumns(m_engine);
            result = 1 + static_cast<int>(ReadRows(schema, group, nullptr));
        }
    } catch (const std::bad_alloc &) {
        throw; // out of memory ends the run, not only this table (RunMemory.h)
    } catch (...) {
        // The table ends here; what was reported so far stays, and so does the count.
    }
    if (result > 1) {
        const auto columns = std::count_if(schema.m_columns.begin(), schema.m_columns.end(),
                                           [](const auto &column) { return column != nullptr; });
        m_cellsReported += static_cast<uint64_t>(result - 1) * static_cast<uint64_t>(columns);
    }
    return result;
}

int CPageScanner::RecoverTable(uint64_t offset, const std::string &name, CPageGroup *group, CDaoDatabase *database)
{
    int entry = m_pages.FindPageEntry(offset);
    if (entry >= 0 && m_pages.TableDef(static_cast<std::size_t>(entry)).done)
        return 0;
    CTableSchema schema;
    if (!ParseTableDef(offset, schema))
        return 0; // stays not done: a later pass may try the definition again
    const int result = CreateTable(schema, name, group, database);
    entry = m_pages.FindPageEntry(offset);
    if (entry >= 0)
        m_pages.TableDef(static_cast<std::size_t>(entry)).done = true;
    return result;
}

uint32_t CPageScanner::FitColumns(uint64_t offset)
{
    if (const auto known = m_fitColumnsOf.find(offset); known != m_fitColumnsOf.end())
        return known->second;
    ColumnList parsed;
    if (ParseColumnLayout(offset, parsed) == LayoutRead::kStopped)
        return kNoFitColumns; // not kept: the definition may parse when asked again
    CRowFitColumns columns(parsed);
    uint32_t index = kNoFitColumns;
    if (!columns.Empty()) {
        const std::size_t hash = columns.Hash();
        const auto [first, last] = m_fitColumnsByHash.equal_range(hash);
        for (auto it = first; it != last && index == kNoFitColumns; ++it)
            if (m_fitColumns[it->second] == columns)
                index = it->second;
        if (index == kNoFitColumns) {
            index = static_cast<uint32_t>(m_fitColumns.size());
            m_fitColumns.push_back(std::move(columns));
            m_fitColumnsByHash.emplace(hash, index);
        }
    }
    m_fitColumnsOf.emplace(offset, index);
    return index;
}

bool CPageScanner::RowFitsSchema(const CTableSchema &schema, RowBytes row)
{
    return RowFits(CRowFitColumns(schema.m_columns), row);
}

// The columns of the definition are all the test reads, taken once per definition: the
// matching pass tests every group against every definition.
bool CPageScanner::GroupFitsTableDef(uint64_t offset, CPageGroup *group)
{
    const uint32_t index = FitColumns(offset);
    if (index == kNoFitColumns)
        return false;
    if (!group)
        return true;
    const auto pair = std::make_pair(static_cast<const CPageGroup *>(group), index);
    if (m_groupFits.contains(pair))
        return true;
    const CRowFitColumns &columns = m_fitColumns[index];
    const bool fits = WalkGroupRows(*this, *group, true, [&](RowBytes row) { return RowFits(columns, row); });
    if (fits) // a cancelled walk answers false, and is not kept
        m_groupFits.insert(pair);
    return fits;
}

bool CPageScanner::MakeGroupSchema(CPageGroup *group, CTableSchema &schema)
{
    uint16_t most = 0;
    if (group) {
        const bool walked = WalkGroupRows(*this, *group, false, [&](RowBytes row) {
            uint16_t count = 0;
            if (GetVarColumnCount(row, count) && count >= most)
                most = count;
            return true;
        });
        if (!walked)
            return false; // cancelled: the schema stays as it was
    }
    schema.MakeGenericSchema(most >= 255 ? uint16_t{255} : most);
    return !schema.m_columns.empty();
}

} // namespace mdb
