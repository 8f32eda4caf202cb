// A reader whose page knowledge is a script: which offsets hold a definition that parses (and
// its schema), which groups fit which definitions, how many generic columns a group gets and
// which rows a group holds. The table operations (RecoverTable, CreateTable, the DAO road) are
// the engine's own, so the passes, the catalog and the relations are tested through them
// without depending on the bytes of real pages.
#pragma once

#include "CallbackRecorder.h"
#include "DaoRecordset.h"
#include "JetReaders.h"
#include "MdbEngine.h"
#include "ObjectNames.h"
#include "TableSchema.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace passtest {

// One column of a scripted schema.
struct ColumnScript {
    std::string name;
    uint16_t type = mdb::jettype::kText;
    uint16_t length = 255;
};

inline void FillSchema(mdb::CTableSchema &schema, const std::vector<ColumnScript> &columns)
{
    schema.Clear();
    uint16_t number = 0;
    for (const ColumnScript &script : columns) {
        auto column = std::make_unique<mdb::CJetColumn>();
        column->m_name = script.name;
        column->m_type = script.type;
        column->m_length = script.length;
        column->m_number = number;
        column->m_varIndex = number;
        column->m_fixed = script.type == mdb::jettype::kText ? 0 : 1;
        ++number;
        schema.m_columns.push_back(std::move(column));
    }
}

using Row = std::vector<mdb::COleVariant>;

class CScriptedReader final : public mdb::CPageScanner {
public:
    explicit CScriptedReader(mdb::CMdbEngine *engine, const mdb::JetFormat &format = mdb::kJet4Format)
        : CPageScanner(engine, nullptr, format)
    {
    }

    // --- The script -------------------------------------------------------------------------
    // A found definition page (the scan's table-definition list; ascending offsets).
    void AddDefinitionPage(uint64_t offset) { m_pages.AddPage(std::make_unique<mdb::PageEntry>(mdb::PageEntry{offset, false}), 2, 0); }
    // A found data page owned by the definition at ownerOffset.
    void AddDataPage(uint64_t offset, uint64_t ownerOffset)
    {
        m_pages.AddPage(std::make_unique<mdb::PageEntry>(mdb::PageEntry{offset, false}), 1, ownerOffset);
    }
    // The definition at offset parses into these columns (found by the scan or not).
    void SetDefinition(uint64_t offset, std::vector<ColumnScript> columns) { definitions[offset] = std::move(columns); }
    // The rows of the group owned by ownerOffset (each row: its values by column number).
    void SetGroupRows(uint64_t ownerOffset, std::vector<Row> rows) { groupRows[ownerOffset] = std::move(rows); }

    std::map<uint64_t, std::vector<ColumnScript>> definitions;
    std::map<uint64_t, std::vector<Row>> groupRows;
    std::set<std::pair<uint64_t, uint64_t>> fits;     // (definition offset, group key)
    std::map<uint64_t, uint16_t> genericColumns;      // group key -> MakeGroupSchema's count
    std::map<uint64_t, uint8_t> tableTypes;           // offset -> IsTableDefPage's answer

    // What was asked, in order.
    std::vector<std::pair<uint64_t, uint64_t>> fitQueries; // (definition offset, group key)
    std::vector<uint64_t> parseQueries;

    // --- The scripted operations --------------------------------------------------------------
    uint8_t IsTableDefPage(uint64_t offset) override
    {
        const auto it = tableTypes.find(offset);
        return it == tableTypes.end() ? 0 : it->second;
    }

    bool ParseTableDef(uint64_t offset, mdb::CTableSchema &schema) override
    {
        parseQueries.push_back(offset);
        const auto it = definitions.find(offset);
        if (it == definitions.end())
            return false;
        FillSchema(schema, it->second);
        return true;
    }

    bool GroupFitsTableDef(uint64_t offset, mdb::CPageGroup *group) override
    {
        const uint64_t key = KeyOf(group);
        fitQueries.emplace_back(offset, key);
        return definitions.count(offset) != 0 && fits.count({offset, key}) != 0;
    }

    bool MakeGroupSchema(mdb::CPageGroup *group, mdb::CTableSchema &schema) override
    {
        const auto it = genericColumns.find(KeyOf(group));
        if (it == genericColumns.end() || it->second == 0)
            return false;
        schema.MakeGenericSchema(it->second);
        return !schema.m_columns.empty();
    }

    // Rows of a group: one report cell per value (the value's text, strings only here), and
    // into the recordset when one is given. Marks the group done.
    uint32_t ReadRows(mdb::CTableSchema &schema, mdb::CPageGroup *group, mdb::CDaoRecordset *recordset) override
    {
        uint32_t count = 0;
        if (group && !group->done) {
            const auto it = groupRows.find(KeyOf(group));
            if (it != groupRows.end()) {
                for (const Row &row : it->second) {
                    if (recordset)
                        recordset->AddNew();
                    // Values are found by column number, as the row decoder finds them.
                    for (std::size_t i = 0; i < schema.m_columns.size(); ++i) {
                        const uint16_t number = schema.m_columns[i]->m_number;
                        const mdb::COleVariant value = number < row.size() ? row[number] : mdb::COleVariant::Null();
                        if (recordset && schema.m_columns[i]->m_included)
                            recordset->SetFieldValue(static_cast<int>(i), value);
                        m_engine->SendText(CB_REPORT_CELL, value.kind() == mdb::COleVariant::Kind::String ? value.str() : "");
                    }
                    if (recordset)
                        recordset->Update();
                    ++count;
                }
            }
            group->done = true;
        }
        m_engine->SendText(CB_LOG_LINE, "Add " + std::to_string(count) + " records.");
        return count;
    }

    std::string ReadName(mdb::CByteReader &) override { return {}; }
    std::string DecodeText(const mdb::ByteArray &, uint32_t) override { return {}; }
    void DecodeBinary(const mdb::ByteArray &, uint32_t, mdb::COleVariant &) override {}
    bool DecodeRow(mdb::CTableSchema &, mdb::RowBytes, mdb::CDaoRecordset *) override { return false; }
    bool RowFits(const mdb::CRowFitColumns &, mdb::RowBytes) override { return false; }
    bool GetVarColumnCount(mdb::RowBytes, uint16_t &) override { return false; }

    // The key of a group (groups are found by pointer).
    uint64_t KeyOf(const mdb::CPageGroup *group)
    {
        for (const auto &[key, candidate] : m_pages.GroupsInOrder())
            if (candidate == group)
                return key;
        return ~uint64_t{0};
    }

    bool DefinitionDone(uint64_t offset)
    {
        const int index = m_pages.FindPageEntry(offset);
        return index >= 0 && m_pages.TableDef(static_cast<std::size_t>(index)).done;
    }
    bool GroupDone(uint64_t key)
    {
        const mdb::CPageGroup *group = m_pages.FindGroup(key);
        return group && group->done;
    }
};

// A table the report received: its name, titles and cells (up to the next table).
struct ReportedTable {
    std::string name;
    std::vector<std::string> titles;
    std::vector<std::string> cells;
};

inline std::vector<ReportedTable> ReportedTables(const testsupport::CallbackRecorder &recorder)
{
    std::vector<ReportedTable> tables;
    bool inTitles = false;
    for (const testsupport::CallbackEvent &event : recorder.events) {
        if (event.code == CB_TABLE_BEGIN) {
            tables.push_back({event.text, {}, {}});
            inTitles = true;
        } else if (event.code == CB_REPORT_CELL && !tables.empty()) {
            if (inTitles && event.text == "\r\n")
                inTitles = false;
            else if (inTitles)
                tables.back().titles.push_back(event.text);
            else
                tables.back().cells.push_back(event.text);
        }
    }
    return tables;
}

inline std::vector<std::string> TableNames(const std::vector<ReportedTable> &tables)
{
    std::vector<std::string> names;
    for (const ReportedTable &table : tables)
        names.push_back(table.name);
    return names;
}

// The number the next generated table name will carry (drawing one uses it up, so the next
// name is that plus one).
inline unsigned long NextTableNumber()
{
    return std::stoul(mdb::MakeTableName().substr(std::string("Recovered_Table").size())) + 1;
}
inline std::string TableName(unsigned long number) { return "Recovered_Table" + std::to_string(number); }

} // namespace passtest
