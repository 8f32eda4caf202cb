// The SQL text of the work databases: quoted identifiers and the SQLite names of DAO objects.
//
// Every identifier in a statement goes through QuoteIdentifier: it is put between double
// quotes and each double quote inside it is doubled, so that whatever characters a name read
// from a damaged file holds, SQLite reads it as one identifier and nothing else. Values never
// appear in SQL text: they are bound as parameters.
//
// SQLite object names (quoted like every identifier):
//   table of the DAO table N          "T:" N               (SQLite reserves names beginning
//                                                           "sqlite_", which DAO allows)
//   index I of the DAO table N        "I:" N "." I         (index names are database-wide in
//                                                           SQLite, per table in DAO; DAO names
//                                                           hold no ".", so this is unique)
//   field F                           F
//   row order of every table          "dao.row"            (INTEGER PRIMARY KEY; the order in
//                                                           which the rows were added)
//   the layer's own tables            "dao.properties", "dao.tables", "dao.fields",
//                                     "dao.indexes", "dao.index_fields"
// No DAO name holds a ".", so none of them can meet the layer's own names.
#pragma once

#include <string>

namespace mdb {

inline constexpr const char *kDaoRowColumn = "dao.row";

// "identifier" with inner double quotes doubled. A NUL would end the statement's text, so an
// identifier holding one is refused (CDaoException daoInvalidName).
std::string QuoteIdentifier(const std::string &identifier);

std::string SqliteTableName(const std::string &daoTableName);
std::string SqliteIndexName(const std::string &daoTableName, const std::string &daoIndexName);

} // namespace mdb
