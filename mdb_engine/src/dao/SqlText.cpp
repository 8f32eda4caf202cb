/*
 * Quotes identifiers for SQL text and forms the prefixed SQLite names of DAO tables and indexes.
 */
#include "SqlText.h"

#include "DaoException.h"

namespace mdb {

std::string QuoteIdentifier(const std::string &identifier)
{
    if (identifier.find('\0') != std::string::npos)
        throw CDaoException::FromCode(daoInvalidName, identifier);
    std::string quoted;
    quoted.reserve(identifier.size() + 2);
    quoted += '"';
    for (const char c : identifier) {
        // Each inner quote is written twice, so a"b becomes "a""b".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string SqliteTableName(const std::string &daoTableName)
{
    return "T:" + daoTableName;
}

std::string SqliteIndexName(const std::string &daoTableName, const std::string &daoIndexName)
{
    // Table Orders with index Key gives I:Orders.Key.
    return "I:" + daoTableName + "." + daoIndexName;
}

} // namespace mdb
