// The catalog and the system tables the engine rebuilds in work databases.
//
// The engine learns the table names of the damaged database from its catalog, the system table
// MSysObjects (its definition is on page 2), and its relations from MSysRelationships. It does
// not decode those rows itself: the readers write them into a table of a fresh work database
// (one table per database) through DAO, and the engine reads them back from there.
//
// Catalog row fields used (MSysObjects):
//   FIELD   TYPE     MEANING
//   Id      Long     bits 0-23: page number of the object's table definition
//   Name    Text     the object's name
//   Type    Integer  AND 0x7F: 1 is a table (0x8001 is a linked table flag on type 1)
//
// Work databases live in the run's private folder (see CMdbEngine::NewWorkDatabasePath): the
// catalog's is deleted as soon as it has been read, a system table's when the run ends. One
// whose file cannot be made or written is kept in memory (WorkFiles.h), with the same result,
// and the log says once which and why. Only when even memory fails is its table reported
// without it (the same titles and cells), and the log says how many catalog names or relations
// are lost. What the readers write into them (long values as well) comes from the same reading
// as the cells, so the run's long-value budget bounds them too (LongValueBudget.h).
#pragma once

#include "mrv.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mdb {

class CPageScanner;
class CTableSchema;

// One catalog row as read back from the work database.
struct CatalogEntry {
    std::string name;
    int32_t type = 0;  // the catalog's Type AND 0x7F; 1 is a table
    int32_t id = 0;    // low 24 bits: page number of the table definition

    static constexpr int32_t kTableType = 1;
    static constexpr uint32_t kPageNumberMask = 0x00FFFFFF;
    uint32_t DefinitionPage() const { return static_cast<uint32_t>(id) & kPageNumberMask; }
};

using CatalogList = std::vector<std::unique_ptr<CatalogEntry>>;

// One system table rebuilt in a work database of its own.
class CTempTableEntry {
public:
    CTempTableEntry(std::string databasePath, std::string tableName)
        : m_databasePath(std::move(databasePath)), m_tableName(std::move(tableName)) {}
    virtual ~CTempTableEntry() = default;

    std::string m_databasePath;
    std::string m_tableName;
};

// System-table name (compared case-sensitively) to its work table; owns its entries.
class CTempTableMap {
public:
    // Replaces (and deletes) any entry under the key.
    void SetAt(const std::string &key, std::unique_ptr<CTempTableEntry> entry) { m_entries[key] = std::move(entry); }
    CTempTableEntry *Lookup(const std::string &key) const
    {
        const auto it = m_entries.find(key);
        return it == m_entries.end() ? nullptr : it->second.get();
    }
    void RemoveAll() { m_entries.clear(); }
    bool IsEmpty() const { return m_entries.empty(); }
    const std::map<std::string, std::unique_ptr<CTempTableEntry>> &Entries() const { return m_entries; }

private:
    std::map<std::string, std::unique_ptr<CTempTableEntry>> m_entries;
};

// The only key the map is given.
inline constexpr const char *kRelationshipsTable = "MSysRelationships";
// The work table of the catalog.
inline constexpr const char *kCatalogWorkTable = MRV_CATALOG_WORK_TABLE;
// The catalog's table definition is on page 2.
inline constexpr uint64_t kCatalogPage = 2;

using SchemaBuilder = void (*)(CTableSchema &schema);

// Rebuilds the system table of the catalog entry, whose definition is at offset, in a new work
// database: the parsed definition keeps only the columns named in keep; a definition that does
// not parse takes the schema of builder (when given). Marks the definition and its data pages
// done whatever happens. True when the work table was created; then databasePath and tableName
// ("Temp" + the entry's name) say where it is. On false no file is left behind. The system table
// rebuilt is MSysRelationships: rows lost with a database that cannot be kept are relations.
bool RecoverSystemTable(CPageScanner &reader, const CatalogEntry &entry, uint64_t offset,
                        const std::vector<std::string> &keep, SchemaBuilder builder,
                        std::string &databasePath, std::string &tableName);

// Keeps only the columns whose names are in keep (case-sensitive byte comparison).
void KeepColumns(CTableSchema &schema, const std::vector<std::string> &keep);

// Marks done the found definition at offset and the data-page group it owns (those that exist).
void MarkDefinitionDone(CPageScanner &reader, uint64_t offset);

} // namespace mdb
