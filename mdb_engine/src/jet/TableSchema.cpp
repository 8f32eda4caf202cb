// The schema container, its title cells on the report road, and the schemas the engine builds
// without a table definition: generic text columns and the two system tables it rebuilds.
#include "TableSchema.h"

#include "MdbEngine.h"
#include "ObjectNames.h"

namespace mdb {

namespace {

struct BuiltInColumn {
    const char *name;
    uint16_t type;
    uint16_t number;
    uint16_t length;
    bool fixed;
    uint16_t place; // fixed offset of a fixed column, variable-column index of another
};

// MSysObjects as the engine reads it when its definition does not parse.
constexpr BuiltInColumn kMSysObjectsColumns[] = {
    {"Id", jettype::kLong, 0, 4, true, 0},
    {"Name", jettype::kText, 2, 255, false, 0},
    {"Type", jettype::kInteger, 3, 2, true, 8},
};

// MSysRelationships as the engine reads it when its definition does not parse.
constexpr BuiltInColumn kMSysRelationshipsColumns[] = {
    {"szRelationship", jettype::kText, 0, 255, false, 0},
    {"grbit", jettype::kLong, 1, 4, true, 0},
    {"szObject", jettype::kText, 4, 255, false, 1},
    {"szColumn", jettype::kText, 5, 255, false, 2},
    {"szReferencedObject", jettype::kText, 6, 255, false, 3},
    {"szReferencedColumn", jettype::kText, 7, 255, false, 4},
};

template <std::size_t Count>
void FillBuiltIn(CTableSchema &schema, const BuiltInColumn (&columns)[Count])
{
    schema.Clear();
    for (const BuiltInColumn &entry : columns) {
        auto column = std::make_unique<CJetColumn>();
        column->m_name = entry.name;
        column->m_type = entry.type;
        column->m_number = entry.number;
        column->m_length = entry.length;
        column->m_fixed = entry.fixed ? 1 : 0;
        if (entry.fixed)
            column->m_fixedOffset = entry.place;
        else
            column->m_varIndex = entry.place;
        schema.m_columns.push_back(std::move(column));
    }
}

} // namespace

CTableSchema::~CTableSchema() { Clear(); }

int CTableSchema::ReportColumns(CMdbEngine *engine)
{
    for (const std::unique_ptr<CJetColumn> &column : m_columns) {
        if (!column)
            continue;
        column->m_included = 1;
        engine->SendText(CB_REPORT_CELL, column->m_name);
    }
    engine->SendText(CB_REPORT_CELL, "\r\n");
    return static_cast<int>(m_columns.size());
}

void CTableSchema::MakeGenericSchema(uint16_t columnCount)
{
    Clear();
    for (uint32_t k = 0; k < columnCount; ++k) {
        auto column = std::make_unique<CJetColumn>();
        column->m_name = MakeFieldName();
        column->m_type = jettype::kText;
        column->m_number = static_cast<uint16_t>(k);
        column->m_length = 255;
        column->m_fixed = 0;
        column->m_varIndex = static_cast<uint16_t>(k);
        m_columns.push_back(std::move(column));
    }
}

void CTableSchema::BuildMSysObjectsSchema() { FillBuiltIn(*this, kMSysObjectsColumns); }

void BuildMSysRelationshipsSchema(CTableSchema &schema) { FillBuiltIn(schema, kMSysRelationshipsColumns); }

void GetRelationshipColumns(std::vector<std::string> &names)
{
    names.clear();
    for (const BuiltInColumn &entry : kMSysRelationshipsColumns)
        names.emplace_back(entry.name);
}

} // namespace mdb
