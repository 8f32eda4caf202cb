// The statements of one DAO table, built from its definition. Every identifier is quoted
// (SqlText.h); every value is a parameter (?1, ?2, ...).
//
//   CREATE TABLE "T:<table>" ("dao.row" INTEGER PRIMARY KEY, "<field>" <type>, ...)
//   CREATE [UNIQUE] INDEX "I:<table>.<index>" ON "T:<table>" ("<field>" [COLLATE NOCASE] [DESC], ...)
//       unique for unique and primary indexes; text fields compare without regard to ASCII
//       case, as Jet compares texts
//   SELECT "dao.row", "<field>", ... FROM "T:<table>" WHERE "dao.row" > ?1 ORDER BY "dao.row" LIMIT 1
//       the row after a row (the first row after 0): rows in the order they were added
//   INSERT INTO "T:<table>" ("<field>", ...) VALUES (?1, ...)
#pragma once

#include "DaoCatalog.h"

#include <string>

namespace mdb {

std::string CreateTableSql(const DaoTableDefinition &table);
std::string CreateIndexSql(const DaoTableDefinition &table, const CDaoIndexInfo &index);
std::string SelectRowAfterSql(const DaoTableDefinition &table);
std::string SelectPreviousRowSql(const DaoTableDefinition &table); // the row before ?1; before 0: the last
std::string InsertRowSql(const DaoTableDefinition &table);
std::string CountRowsSql(const DaoTableDefinition &table);
std::string MaxOfFieldSql(const DaoTableDefinition &table, const CDaoFieldInfo &field);

} // namespace mdb
