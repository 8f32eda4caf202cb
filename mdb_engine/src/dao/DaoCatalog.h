// The layer's own tables in a work database: the database's properties and the DAO definition
// of every table (its fields with all their properties, its indexes and their fields).
//
// DAO describes more of a field than SQLite keeps (its DAO type number, size, attributes,
// required flag, ...), so the layer writes each definition here when a table is appended and
// reads it back when a table or recordset is opened. Names and every other text are stored as
// bound values; the tables (names in SqlText.h):
//
//   "dao.properties"    name TEXT, value TEXT: "Format" (kDaoCatalogFormat), "EngineVersion"
//                       ("35" / "36"), "Locale" (as given to Create), "CreateOptions" (decimal)
//   "dao.tables"        id, name, attributes
//   "dao.fields"        table id, position (creation order, from 0), then every member of
//                       CDaoFieldInfo
//   "dao.indexes"       table id, position, then every flag of CDaoIndexInfo
//   "dao.index_fields"  table id, index position, position, field name, descending
//
// What is read back is checked like any other input: a number out of its member's range, or a
// property that is missing, makes the file daoUnrecognizedFormat (3343).
#pragma once

#include "DaoInfo.h"

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mdb {

inline constexpr const char *kDaoCatalogFormat = "DAO work database 1";

struct DaoDatabaseProperties {
    int engineVersion = 0;     // 35 or 36
    std::string locale;
    int32_t createOptions = 0;
};

struct DaoTableDefinition {
    int64_t id = 0;            // row of "dao.tables"; 0 before the table is stored
    std::string name;
    int32_t attributes = 0;
    std::vector<CDaoFieldInfo> fields;   // in creation order
    std::vector<CDaoIndexInfo> indexes;  // in creation order
};

void CreateCatalog(sqlite3 *db, const std::string &file, const DaoDatabaseProperties &properties);

// Throws daoUnrecognizedFormat when the file holds no catalog of this layer.
DaoDatabaseProperties ReadCatalogProperties(sqlite3 *db, const std::string &file);

// Every table, in the order of creation, without fields and indexes.
std::vector<DaoTableDefinition> ListCatalogTables(sqlite3 *db, const std::string &file);

// The table whose name equals name without regard to case, with its fields and indexes.
std::optional<DaoTableDefinition> FindCatalogTable(sqlite3 *db, const std::string &file, const std::string &name);

// Writes the definition's rows and sets its id. The caller holds a savepoint.
void StoreCatalogTable(sqlite3 *db, const std::string &file, DaoTableDefinition &table);

} // namespace mdb
