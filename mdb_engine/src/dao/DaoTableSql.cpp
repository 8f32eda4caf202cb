/*
 * Builds the SQL text of one DAO table's statements from its definition, each as a string that the
 * caller prepares. Every table name goes through SqliteTableName and then QuoteIdentifier, and
 * every field name through QuoteIdentifier. The SELECT and INSERT field lists follow table.fields
 * in definition order. So in a selected row, column 0 is the row column and column i+1 is field i,
 * and in an insert, parameter ?i is field i-1.
 */
#include "DaoTableSql.h"

#include "DaoConstants.h"
#include "DaoDefinitionRules.h"
#include "DaoFieldTypes.h"
#include "SqlText.h"

namespace mdb {

namespace {

std::string QuotedTable(const DaoTableDefinition &table)
{
    return QuoteIdentifier(SqliteTableName(table.name));
}

// Comma-separated quoted field names in definition order; empty for a table with no fields.
std::string FieldList(const DaoTableDefinition &table)
{
    std::string list;
    for (const CDaoFieldInfo &field : table.fields) {
        if (!list.empty())
            list += ", ";
        list += QuoteIdentifier(field.m_strName);
    }
    return list;
}

bool IsTextType(int16_t type)
{
    return type == dbText || type == dbMemo || type == dbGUID;
}

} // namespace

std::string CreateTableSql(const DaoTableDefinition &table)
{
    // The row column comes first as INTEGER PRIMARY KEY; the insert leaves it out, so SQLite
    // assigns each new row the next number.
    std::string sql = "CREATE TABLE " + QuotedTable(table) + " (" + QuoteIdentifier(kDaoRowColumn) + " INTEGER PRIMARY KEY";
    for (const CDaoFieldInfo &field : table.fields) {
        const DaoTypeEntry *type = FindDaoFieldType(field.m_nType);
        // A type code missing from the type table gets the column type BLOB.
        sql += ", " + QuoteIdentifier(field.m_strName) + " " + (type ? type->sqliteType : "BLOB");
    }
    return sql + ")";
}

std::string CreateIndexSql(const DaoTableDefinition &table, const CDaoIndexInfo &index)
{
    // A primary index is made unique in SQLite even when m_bUnique is false.
    const bool unique = index.m_bUnique || index.m_bPrimary;
    std::string sql = unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
    sql += QuoteIdentifier(SqliteIndexName(table.name, index.m_strName)) + " ON " + QuotedTable(table) + " (";
    for (std::size_t i = 0; i < index.m_fieldInfos.size(); ++i) {
        const CDaoIndexFieldInfo &part = index.m_fieldInfos[i];
        if (i > 0)
            sql += ", ";
        sql += QuoteIdentifier(part.m_strName);
        // A part naming no field of the definition (position -1) gets no collation.
        const int position = FindFieldPosition(table, part.m_strName);
        if (position >= 0 && IsTextType(table.fields[static_cast<std::size_t>(position)].m_nType))
            sql += " COLLATE NOCASE";
        if (part.m_bDescending)
            sql += " DESC";
    }
    return sql + ")";
}

std::string SelectRowAfterSql(const DaoTableDefinition &table)
{
    const std::string row = QuoteIdentifier(kDaoRowColumn);
    return "SELECT " + row + ", " + FieldList(table) + " FROM " + QuotedTable(table) + " WHERE " + row +
           " > ?1 ORDER BY " + row + " LIMIT 1";
}

std::string SelectPreviousRowSql(const DaoTableDefinition &table)
{
    const std::string row = QuoteIdentifier(kDaoRowColumn);
    // With ?1 = 0 the condition holds for every row, giving the last one; with ?1 = 7 it gives the
    // highest row below 7.
    return "SELECT " + row + ", " + FieldList(table) + " FROM " + QuotedTable(table) + " WHERE ?1 = 0 OR " + row +
           " < ?1 ORDER BY " + row + " DESC LIMIT 1";
}

std::string InsertRowSql(const DaoTableDefinition &table)
{
    std::string values;
    // For three fields the values read "?1, ?2, ?3", matching the field list's order.
    for (std::size_t i = 1; i <= table.fields.size(); ++i)
        values += (i > 1 ? ", ?" : "?") + std::to_string(i);
    return "INSERT INTO " + QuotedTable(table) + " (" + FieldList(table) + ") VALUES (" + values + ")";
}

std::string CountRowsSql(const DaoTableDefinition &table)
{
    return "SELECT count(*) FROM " + QuotedTable(table);
}

std::string MaxOfFieldSql(const DaoTableDefinition &table, const CDaoFieldInfo &field)
{
    return "SELECT max(" + QuoteIdentifier(field.m_strName) + ") FROM " + QuotedTable(table);
}

} // namespace mdb
