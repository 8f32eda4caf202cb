#include "Catalog.h"

#include "DaoConstants.h"
#include "DaoDatabase.h"
#include "DaoException.h"
#include "DaoRecordset.h"
#include "EngineHelpers.h"
#include "FieldValueText.h"
#include "MdbEngine.h"
#include "MrvStrings.h"
#include "ObjectNames.h"
#include "PageScanner.h"
#include "RecoveryPasses.h"
#include "TableSchema.h"

#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <new>
#include <optional>

namespace mdb {
namespace {

// The catalog columns the work table keeps.
const std::vector<std::string> &CatalogColumns()
{
    static const std::vector<std::string> names{"Id", "Name", "Type"};
    return names;
}

// A value as a 32-bit integer, as the platform's variant conversion would give it: integers
// as they are, numbers rounded to the nearest (a tie to even), numeric texts parsed; Null,
// byte arrays and values out of range have none.
std::optional<int32_t> VariantToInt32(const COleVariant &value)
{
    auto fromDouble = [](double number) -> std::optional<int32_t> {
        if (!std::isfinite(number))
            return std::nullopt;
        const double rounded = std::nearbyint(number);
        if (rounded < std::numeric_limits<int32_t>::min() || rounded > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return static_cast<int32_t>(rounded);
    };
    switch (value.kind()) {
    case COleVariant::Kind::Bool: return value.boolValue() ? -1 : 0;
    case COleVariant::Kind::UI1: return value.ui1();
    case COleVariant::Kind::I2: return value.i2();
    case COleVariant::Kind::I4: return value.i4();
    case COleVariant::Kind::Currency: return fromDouble(static_cast<double>(value.currency()) / 10000.0);
    case COleVariant::Kind::R4: return fromDouble(static_cast<double>(value.r4()));
    case COleVariant::Kind::R8: return fromDouble(value.r8());
    case COleVariant::Kind::Date: return fromDouble(value.date());
    case COleVariant::Kind::String: {
        const std::string &text = value.str();
        char *end = nullptr;
        errno = 0;
        const long long number = std::strtoll(text.c_str(), &end, 10);
        if (text.empty() || errno != 0 || *end != '\0')
            return std::nullopt;
        if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return static_cast<int32_t>(number);
    }
    default: return std::nullopt;
    }
}

// One catalog row; none when its Id or Type cannot be read or converted, or its Name is Null.
std::unique_ptr<CatalogEntry> ReadCatalogRow(CDaoRecordset &recordset)
{
    try {
        const std::optional<int32_t> id = VariantToInt32(recordset.GetFieldValue("Id"));
        std::string name = GetFieldValueText(recordset, "Name");
        const std::optional<int32_t> type = VariantToInt32(recordset.GetFieldValue("Type"));
        if (!id || !type)
            return nullptr;
        auto entry = std::make_unique<CatalogEntry>();
        entry->name = std::move(name);
        entry->type = *type & 0x7F;
        entry->id = *id;
        return entry;
    } catch (const std::bad_alloc &) {
        throw; // out of memory ends the run, not only this row (RunMemory.h)
    } catch (...) {
        return nullptr;
    }
}

// The rows of the catalog's work table; a stop ends the reading, and the entries read stay.
void ReadCatalogRows(CMdbEngine &engine, CDaoDatabase &database, CatalogList &catalog)
{
    CDaoRecordset recordset(&database);
    recordset.Open(dbOpenTable, kCatalogWorkTable, 0);
    if (!recordset.IsOpen())
        return;
    if (!recordset.IsEOF())
        recordset.MoveFirst();
    while (!recordset.IsEOF() && engine.QueryCancel() == 0) {
        if (auto entry = ReadCatalogRow(recordset))
            catalog.push_back(std::move(entry));
        recordset.MoveNext();
    }
    recordset.Close();
}

// The schema of the catalog's work table: the parsed definition's Id, Name and Type, or the
// built-in schema when page 2 does not parse; no indexes either way.
void MakeCatalogSchema(CPageScanner &reader, uint64_t offset, CTableSchema &schema)
{
    if (reader.ParseTableDef(offset, schema))
        KeepColumns(schema, CatalogColumns());
    else
        schema.BuildMSysObjectsSchema();
    schema.m_indexes.clear();
}

// A work database made at path: false when it cannot be made, not even in memory.
bool CreateWorkDatabase(CDaoDatabase &database, const std::string &path)
{
    if (path.empty())
        return false;
    try {
        database.Create(path, dbLangGeneral, 0);
        return true;
    } catch (const CDaoException &) {
        return false;
    }
}

struct WorkTable {
    bool created = false; // the table is in the work database
    uint32_t lost = 0;    // rows it gave that the work database does not hold
};

// The table of a system table in its work database, or on the report road alone when the
// database could not be made or could not take the table: the same titles and cells are
// reported either way, and the rows that did not reach the database are counted.
WorkTable BuildWorkTable(CPageScanner &reader, CTableSchema &schema, const std::string &tableName, uint64_t offset,
                         CDaoDatabase *database)
{
    CPageGroup *group = reader.Pages().FindGroup(offset);
    const uint32_t notStoredBefore = reader.RowsNotStored();
    const int result = reader.CreateTable(schema, tableName, group, database);
    WorkTable table;
    table.created = database && result != 0;
    if (!database) {
        table.lost = result > 0 ? static_cast<uint32_t>(result - 1) : 0;
    } else if (result == 0) {
        // The database could not take the table: its titles are out, and its rows follow on
        // the report road, as they would without a database.
        table.lost = reader.ReadRows(schema, group, nullptr);
    } else {
        table.lost = reader.RowsNotStored() - notStoredBefore;
    }
    return table;
}

} // namespace

void KeepColumns(CTableSchema &schema, const std::vector<std::string> &keep)
{
    std::erase_if(schema.m_columns, [&](const std::unique_ptr<CJetColumn> &column) {
        return column && FindString(column->m_name, keep) < 0;
    });
}

void MarkDefinitionDone(CPageScanner &reader, uint64_t offset)
{
    if (PageEntry *entry = FindDefinition(reader, offset))
        entry->done = true;
    if (CPageGroup *group = reader.Pages().FindGroup(offset))
        group->done = true;
}

int CMdbEngine::ReadCatalog(CPageScanner &reader, CatalogList &catalog)
{
    catalog.clear();
    std::string path;
    uint32_t lost = 0;
    try {
        path = NewWorkDatabasePath();
        CDaoDatabase database;
        const bool made = CreateWorkDatabase(database, path);
        const uint64_t offset = reader.DefinitionOffset(kCatalogPage);
        if (!IsDefinitionDone(reader, offset)) {
            CTableSchema schema;
            MakeCatalogSchema(reader, offset, schema);
            lost = BuildWorkTable(reader, schema, kCatalogWorkTable, offset, made ? &database : nullptr).lost;
        }
        MarkDefinitionDone(reader, offset);
        if (made) {
            ReadCatalogRows(*this, database, catalog);
            NoteMemoryWorkDatabase(database, kCatalogWorkTable);
            database.Close();
        }
    } catch (const std::bad_alloc &) {
        throw; // out of memory does end it; the run removes its work folder
    } catch (...) {
        // A damaged catalog must not end the run: the entries read so far are kept, and the
        // tables are then recovered under generated names.
    }
    if (lost != 0)
        SendLogLine(engine::FormatText(LoadMrvString(IDS_CATALOG_NAMES_LOST), kCatalogWorkTable,
                                       static_cast<unsigned long>(lost)));
    DeleteWorkDatabase(path);
    return static_cast<int>(catalog.size());
}

bool RecoverSystemTable(CPageScanner &reader, const CatalogEntry &entry, uint64_t offset,
                        const std::vector<std::string> &keep, SchemaBuilder builder,
                        std::string &databasePath, std::string &tableName)
{
    tableName = MRV_WORK_TABLE_PREFIX + entry.name;
    CMdbEngine *engine = reader.Engine();
    databasePath = engine ? engine->NewWorkDatabasePath() : std::string();
    bool created = false;
    uint32_t lost = 0;
    // A reader without an engine has no work folder to make a database in.
    if (!databasePath.empty()) {
        try {
            CDaoDatabase database;
            const bool made = CreateWorkDatabase(database, databasePath);
            if (!IsDefinitionDone(reader, offset)) {
                CTableSchema schema;
                if (reader.ParseTableDef(offset, schema))
                    KeepColumns(schema, keep);
                else if (builder)
                    builder(schema);
                const WorkTable table = BuildWorkTable(reader, schema, tableName, offset, made ? &database : nullptr);
                created = table.created;
                lost = table.lost;
            }
            if (created)
                engine->NoteMemoryWorkDatabase(database, tableName);
            database.Close();
        } catch (const std::bad_alloc &) {
            throw; // out of memory ends the run; the run removes its work folder
        } catch (...) {
            // The table is left out; the run goes on.
        }
    }
    MarkDefinitionDone(reader, offset);
    if (lost != 0)
        engine->SendLogLine(engine::FormatText(LoadMrvString(IDS_RELATIONS_LOST), tableName.c_str(),
                                               static_cast<unsigned long>(lost)));
    if (!created) {
        if (engine)
            engine->DeleteWorkDatabase(databasePath);
        databasePath.clear();
    }
    return created;
}

} // namespace mdb
