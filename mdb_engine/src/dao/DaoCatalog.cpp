/*
 * Keeps the layer's catalog inside a SQLite work database. CreateCatalog makes the five
 * bookkeeping tables and the property rows, and StoreCatalogTable writes one table definition with
 * its fields, indexes and index fields. ReadCatalogProperties, ListCatalogTables and
 * FindCatalogTable read them back. Every value read goes through CatalogInteger, CatalogFlag or
 * CatalogText, which throw daoUnrecognizedFormat when a column has the wrong storage class or does
 * not fit its member. Positions written from 0 in vector order are what let the readers rebuild
 * the vectors with ORDER BY.
 */
#include "DaoCatalog.h"

#include "DaoException.h"
#include "DaoNames.h"
#include "SqliteStatement.h"

#include <charconv>
#include <limits>

namespace mdb {

namespace {

// The composite primary keys on (table_id, position) make SQLite refuse two rows for the same
// slot. The id of dao.tables is INTEGER PRIMARY KEY, an alias of the rowid, so an insert without
// an id takes a fresh one, which StoreCatalogTable reads back.
constexpr const char *kCreateCatalogSql =
    "CREATE TABLE \"dao.properties\"(name TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE \"dao.tables\"(id INTEGER PRIMARY KEY, name TEXT NOT NULL, attributes INTEGER NOT NULL);"
    "CREATE TABLE \"dao.fields\"(table_id INTEGER NOT NULL, position INTEGER NOT NULL,"
    " name TEXT NOT NULL, type INTEGER NOT NULL, size INTEGER NOT NULL, attributes INTEGER NOT NULL,"
    " ordinal_position INTEGER NOT NULL, required INTEGER NOT NULL, allow_zero_length INTEGER NOT NULL,"
    " collating_order INTEGER NOT NULL, foreign_name TEXT NOT NULL, source_field TEXT NOT NULL,"
    " source_table TEXT NOT NULL, validation_rule TEXT NOT NULL, validation_text TEXT NOT NULL,"
    " default_value TEXT NOT NULL, PRIMARY KEY(table_id, position));"
    "CREATE TABLE \"dao.indexes\"(table_id INTEGER NOT NULL, position INTEGER NOT NULL,"
    " name TEXT NOT NULL, is_primary INTEGER NOT NULL, is_unique INTEGER NOT NULL,"
    " is_clustered INTEGER NOT NULL, ignore_nulls INTEGER NOT NULL, is_required INTEGER NOT NULL,"
    " is_foreign INTEGER NOT NULL, distinct_count INTEGER NOT NULL, PRIMARY KEY(table_id, position));"
    "CREATE TABLE \"dao.index_fields\"(table_id INTEGER NOT NULL, index_position INTEGER NOT NULL,"
    " position INTEGER NOT NULL, name TEXT NOT NULL, descending INTEGER NOT NULL,"
    " PRIMARY KEY(table_id, index_position, position));";

// Marked noreturn so the checking helpers can fall through to their return after calling it.
[[noreturn]] void ThrowFormat(const std::string &file)
{
    throw CDaoException::FromCode(daoUnrecognizedFormat, file);
}

// An integer column of a catalog row, checked against the range of the member it fills.
template <typename Int>
Int CatalogInteger(const CSqliteStatement &row, int column, const std::string &file)
{
    // The storage class must be INTEGER: a REAL 5.0, a TEXT "5" or a NULL is refused rather than
    // converted.
    if (row.ColumnType(column) != SQLITE_INTEGER)
        ThrowFormat(file);
    const int64_t value = row.ColumnInt64(column);
    // For example, a type of 40000 read into the int16_t m_nType throws instead of wrapping to a
    // negative number.
    if (value < std::numeric_limits<Int>::min() || value > std::numeric_limits<Int>::max())
        ThrowFormat(file);
    return static_cast<Int>(value);
}

bool CatalogFlag(const CSqliteStatement &row, int column, const std::string &file)
{
    // Any nonzero integer reads as true, so a stored 2 is true; StoreField and StoreIndex write
    // only 0 and 1.
    return CatalogInteger<int64_t>(row, column, file) != 0;
}

std::string CatalogText(const CSqliteStatement &row, int column, const std::string &file)
{
    // Only TEXT is accepted: a BLOB or NULL in a text column makes the file unrecognized.
    if (row.ColumnType(column) != SQLITE_TEXT)
        ThrowFormat(file);
    return row.ColumnText(column);
}

void PutProperty(sqlite3 *db, const std::string &file, const std::string &name, const std::string &value)
{
    // name is the table's primary key, so each property can be inserted only once per database.
    CSqliteStatement insert(db, "INSERT INTO \"dao.properties\"(name, value) VALUES (?1, ?2)", file);
    insert.BindText(1, name);
    insert.BindText(2, value);
    insert.Step();
}

std::optional<std::string> GetProperty(sqlite3 *db, const std::string &file, const std::string &name)
{
    CSqliteStatement select(db, "SELECT value FROM \"dao.properties\" WHERE name = ?1", file);
    select.BindText(1, name);
    // No row means the property was never written, and the caller decides whether that is an
    // error.
    if (!select.Step())
        return std::nullopt;
    return CatalogText(select, 0, file);
}

int32_t ParseInt32(const std::string &text, const std::string &file)
{
    int32_t value = 0;
    const char *end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    // The whole text must be one decimal number that fits in int32_t. "36" gives 36, while "", "
    // 36", "+36", "36x" or a value beyond 2147483647 all throw.
    if (error != std::errc() || next != end)
        ThrowFormat(file);
    return value;
}

bool HasCatalog(sqlite3 *db, const std::string &file)
{
    CSqliteStatement select(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name IN "
                                "('dao.properties', 'dao.tables', 'dao.fields', 'dao.indexes', 'dao.index_fields')", file);
    // All five names must be present as tables; a file with only some of them counts as having no
    // catalog.
    return select.Step() && select.ColumnInt64(0) == 5;
}

void LoadFields(sqlite3 *db, const std::string &file, DaoTableDefinition &table)
{
    CSqliteStatement select(db,
        "SELECT name, type, size, attributes, ordinal_position, required, allow_zero_length, collating_order,"
        " foreign_name, source_field, source_table, validation_rule, validation_text, default_value"
        " FROM \"dao.fields\" WHERE table_id = ?1 ORDER BY position", file);
    // Rows come back in position order, which StoreField wrote as the vector index, so fields
    // keeps its creation order.
    select.BindInt64(1, table.id);
    while (select.Step()) {
        CDaoFieldInfo field;
        field.m_strName = CatalogText(select, 0, file);
        // Column numbers follow the SELECT list above, not the table's column order, so the two
        // must change together.
        field.m_nType = CatalogInteger<int16_t>(select, 1, file);
        field.m_lSize = CatalogInteger<int32_t>(select, 2, file);
        field.m_lAttributes = CatalogInteger<int32_t>(select, 3, file);
        field.m_nOrdinalPosition = CatalogInteger<int16_t>(select, 4, file);
        field.m_bRequired = CatalogFlag(select, 5, file);
        field.m_bAllowZeroLength = CatalogFlag(select, 6, file);
        field.m_lCollatingOrder = CatalogInteger<int32_t>(select, 7, file);
        field.m_strForeignName = CatalogText(select, 8, file);
        field.m_strSourceField = CatalogText(select, 9, file);
        field.m_strSourceTable = CatalogText(select, 10, file);
        field.m_strValidationRule = CatalogText(select, 11, file);
        field.m_strValidationText = CatalogText(select, 12, file);
        field.m_strDefaultValue = CatalogText(select, 13, file);
        table.fields.push_back(std::move(field));
    }
}

void LoadIndexes(sqlite3 *db, const std::string &file, DaoTableDefinition &table)
{
    CSqliteStatement select(db,
        "SELECT name, is_primary, is_unique, is_clustered, ignore_nulls, is_required, is_foreign, distinct_count"
        " FROM \"dao.indexes\" WHERE table_id = ?1 ORDER BY position", file);
    select.BindInt64(1, table.id);
    // Indexes are loaded first and in position order. StoreIndex writes positions 0..n-1, so each
    // vector slot equals the stored position that the second query refers to.
    while (select.Step()) {
        CDaoIndexInfo index;
        index.m_strName = CatalogText(select, 0, file);
        index.m_bPrimary = CatalogFlag(select, 1, file);
        index.m_bUnique = CatalogFlag(select, 2, file);
        index.m_bClustered = CatalogFlag(select, 3, file);
        index.m_bIgnoreNulls = CatalogFlag(select, 4, file);
        index.m_bRequired = CatalogFlag(select, 5, file);
        index.m_bForeign = CatalogFlag(select, 6, file);
        index.m_lDistinctCount = CatalogInteger<int32_t>(select, 7, file);
        table.indexes.push_back(std::move(index));
    }
    CSqliteStatement fields(db,
        "SELECT index_position, name, descending FROM \"dao.index_fields\" WHERE table_id = ?1"
        " ORDER BY index_position, position", file);
    fields.BindInt64(1, table.id);
    while (fields.Step()) {
        const auto position = CatalogInteger<int64_t>(fields, 0, file);
        // An index field that points past the loaded indexes throws: with two indexes, an
        // index_position of 2 is refused.
        if (position < 0 || static_cast<uint64_t>(position) >= table.indexes.size())
            ThrowFormat(file);
        CDaoIndexFieldInfo field{CatalogText(fields, 1, file), CatalogFlag(fields, 2, file)};
        table.indexes[static_cast<std::size_t>(position)].m_fieldInfos.push_back(std::move(field));
    }
}

void StoreField(sqlite3 *db, const std::string &file, int64_t tableId, std::size_t position, const CDaoFieldInfo &field)
{
    CSqliteStatement insert(db,
        "INSERT INTO \"dao.fields\"(table_id, position, name, type, size, attributes, ordinal_position, required,"
        " allow_zero_length, collating_order, foreign_name, source_field, source_table, validation_rule,"
        " validation_text, default_value) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)",
        file);
    insert.BindInt64(1, tableId);
    insert.BindInt64(2, static_cast<int64_t>(position));
    insert.BindText(3, field.m_strName);
    insert.BindInt64(4, field.m_nType);
    insert.BindInt64(5, field.m_lSize);
    insert.BindInt64(6, field.m_lAttributes);
    insert.BindInt64(7, field.m_nOrdinalPosition);
    insert.BindInt64(8, field.m_bRequired ? 1 : 0);
    insert.BindInt64(9, field.m_bAllowZeroLength ? 1 : 0);
    insert.BindInt64(10, field.m_lCollatingOrder);
    insert.BindText(11, field.m_strForeignName);
    insert.BindText(12, field.m_strSourceField);
    insert.BindText(13, field.m_strSourceTable);
    insert.BindText(14, field.m_strValidationRule);
    insert.BindText(15, field.m_strValidationText);
    insert.BindText(16, field.m_strDefaultValue);
    insert.Step();
}

void StoreIndex(sqlite3 *db, const std::string &file, int64_t tableId, std::size_t position, const CDaoIndexInfo &index)
{
    CSqliteStatement insert(db,
        "INSERT INTO \"dao.indexes\"(table_id, position, name, is_primary, is_unique, is_clustered, ignore_nulls,"
        " is_required, is_foreign, distinct_count) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)", file);
    insert.BindInt64(1, tableId);
    insert.BindInt64(2, static_cast<int64_t>(position));
    insert.BindText(3, index.m_strName);
    insert.BindInt64(4, index.m_bPrimary ? 1 : 0);
    insert.BindInt64(5, index.m_bUnique ? 1 : 0);
    insert.BindInt64(6, index.m_bClustered ? 1 : 0);
    insert.BindInt64(7, index.m_bIgnoreNulls ? 1 : 0);
    insert.BindInt64(8, index.m_bRequired ? 1 : 0);
    insert.BindInt64(9, index.m_bForeign ? 1 : 0);
    insert.BindInt64(10, index.m_lDistinctCount);
    insert.Step();

    CSqliteStatement field(db,
        "INSERT INTO \"dao.index_fields\"(table_id, index_position, position, name, descending)"
        " VALUES (?1, ?2, ?3, ?4, ?5)", file);
    // One prepared statement serves every index field. All five parameters are bound again for
    // each row, and Reset rewinds the statement before the next Step.
    for (std::size_t k = 0; k < index.m_fieldInfos.size(); ++k) {
        field.BindInt64(1, tableId);
        field.BindInt64(2, static_cast<int64_t>(position));
        field.BindInt64(3, static_cast<int64_t>(k));
        field.BindText(4, index.m_fieldInfos[k].m_strName);
        field.BindInt64(5, index.m_fieldInfos[k].m_bDescending ? 1 : 0);
        field.Step();
        field.Reset();
    }
}

} // namespace

void CreateCatalog(sqlite3 *db, const std::string &file, const DaoDatabaseProperties &properties)
{
    // CDaoDatabase::Create calls this inside a savepoint, so the catalog tables and their property
    // rows are committed together.
    ExecuteSql(db, kCreateCatalogSql, file);
    // ReadCatalogProperties compares this Format marker with kDaoCatalogFormat to tell this
    // layer's files from other SQLite files.
    PutProperty(db, file, "Format", kDaoCatalogFormat);
    // Numbers are stored as decimal text and parsed back by ParseInt32.
    PutProperty(db, file, "EngineVersion", std::to_string(properties.engineVersion));
    PutProperty(db, file, "Locale", properties.locale);
    PutProperty(db, file, "CreateOptions", std::to_string(properties.createOptions));
}

DaoDatabaseProperties ReadCatalogProperties(sqlite3 *db, const std::string &file)
{
    // A missing Format row compares unequal to the marker, so it fails the same way as a wrong
    // one.
    if (!HasCatalog(db, file) || GetProperty(db, file, "Format") != std::string(kDaoCatalogFormat))
        ThrowFormat(file);
    const auto version = GetProperty(db, file, "EngineVersion");
    const auto locale = GetProperty(db, file, "Locale");
    const auto options = GetProperty(db, file, "CreateOptions");
    if (!version || !locale || !options)
        ThrowFormat(file);
    DaoDatabaseProperties properties;
    properties.engineVersion = ParseInt32(*version, file);
    properties.locale = *locale;
    // engineVersion is only parsed here; CDaoDatabase::Open checks that it is 35 or 36.
    properties.createOptions = ParseInt32(*options, file);
    return properties;
}

std::vector<DaoTableDefinition> ListCatalogTables(sqlite3 *db, const std::string &file)
{
    std::vector<DaoTableDefinition> tables;
    // Rows come in ascending id order. Fields and indexes are not loaded, which keeps a listing or
    // a count to one query.
    CSqliteStatement select(db, "SELECT id, name, attributes FROM \"dao.tables\" ORDER BY id", file);
    while (select.Step()) {
        DaoTableDefinition table;
        table.id = CatalogInteger<int64_t>(select, 0, file);
        table.name = CatalogText(select, 1, file);
        table.attributes = CatalogInteger<int32_t>(select, 2, file);
        tables.push_back(std::move(table));
    }
    return tables;
}

std::optional<DaoTableDefinition> FindCatalogTable(sqlite3 *db, const std::string &file, const std::string &name)
{
    // Every lookup reads the whole table list and compares names with DaoNamesEqual. Only the
    // first match has its fields and indexes loaded, each through a query of its own.
    for (DaoTableDefinition &table : ListCatalogTables(db, file)) {
        if (!DaoNamesEqual(table.name, name))
            continue;
        LoadFields(db, file, table);
        LoadIndexes(db, file, table);
        return std::move(table);
    }
    return std::nullopt;
}

void StoreCatalogTable(sqlite3 *db, const std::string &file, DaoTableDefinition &table)
{
    CSqliteStatement insert(db, "INSERT INTO \"dao.tables\"(name, attributes) VALUES (?1, ?2)", file);
    insert.BindText(1, table.name);
    insert.BindInt64(2, table.attributes);
    insert.Step();
    // The new id must be read right after this insert, because the later field and index inserts
    // change the last inserted rowid. Every following row carries this id as table_id.
    table.id = sqlite3_last_insert_rowid(db);
    // Fields and indexes are written with their vector index as position, which is the order
    // LoadFields and LoadIndexes restore.
    for (std::size_t i = 0; i < table.fields.size(); ++i)
        StoreField(db, file, table.id, i, table.fields[i]);
    for (std::size_t i = 0; i < table.indexes.size(); ++i)
        StoreIndex(db, file, table.id, i, table.indexes[i]);
}

} // namespace mdb
