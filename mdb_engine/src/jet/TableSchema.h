// The schema of one table being recovered: its columns and indexes.
//
// The column order is the order of the title cells, of each row's value cells and of the DAO
// fields. Either list may hold null entries; every operation skips them.
#pragma once

#include "JetColumn.h"
#include "JetIndex.h"

#include <string>
#include <vector>

namespace mdb {

class CMdbEngine;
class CDaoTableDef;

class CTableSchema {
public:
    CTableSchema() = default;
    CTableSchema(const CTableSchema &) = delete;
    CTableSchema &operator=(const CTableSchema &) = delete;
    virtual ~CTableSchema();

    // Report road: marks every column included, sends its name as a report cell, then "\r\n".
    // Returns the number of entries of the column list, null entries included.
    int ReportColumns(CMdbEngine *engine);
    // DAO road: one field per column (a refused column becomes Text(255) without values),
    // title cells, "\r\n"; returns the columns left.
    int CreateFields(CDaoTableDef *tableDef, CMdbEngine *engine);
    // DAO road: the indexes that are not foreign keys; returns the number created.
    int CreateIndexes(CDaoTableDef *tableDef, CMdbEngine *engine);
    // n Text(255) columns numbered 0..n-1 with generated names.
    void MakeGenericSchema(uint16_t columnCount);
    // The built-in schema of MSysObjects: Id, Name, Type.
    void BuildMSysObjectsSchema();

    void Clear()
    {
        m_indexes.clear();
        m_columns.clear();
    }

    ColumnList m_columns;
    IndexList m_indexes;
};

// The built-in schema of MSysRelationships (six columns).
void BuildMSysRelationshipsSchema(CTableSchema &schema);
// The MSysRelationships columns the temporary relations table keeps, in order.
void GetRelationshipColumns(std::vector<std::string> &names);

} // namespace mdb
