// Names of recovered objects: generated names from process-wide counters, and the cleaning
// rule for names read from the damaged file.
//
// The counters (table, field, index, relation) start at 1 when the library is loaded and are
// never reset, so a second run in the same process goes on numbering where the first stopped.
//
// A name read from the file is kept when, after its leading white space is removed, it is not
// empty, has at most 64 characters and holds none of the characters Jet refuses in names
// (. ! ` [ ] " and the controls 0x01-0x1F); otherwise the next generated name replaces it.
// A user table's name is also replaced when it is one the engine gives tables of its own (its
// work tables and the recovered relations, mrv.h), in any letter case: a caller recognises those
// tables by their names, and would drop such a table or show it as the relations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mdb {

std::string MakeTableName();  // "Recovered_Table%lu"
std::string MakeFieldName();  // "Recovered_Field%lu"
std::string MakeIndexName();  // "Recovered_Index%lu"

std::string SanitizeTableName(const std::string &name);
// The name of a catalogued user table: SanitizeTableName's, or a generated name in place of one
// of the engine's own table names.
std::string SanitizeUserTableName(const std::string &name);
std::string SanitizeFieldName(const std::string &name);
std::string SanitizeIndexName(const std::string &name);
std::string SanitizeRelationName(const std::string &name); // "Recovered_Relation%lu"

// True when the name starts with exactly "MSys".
bool IsSystemTableName(const std::string &name);
// True when the name is one the engine reports its own tables under (TempMSysObjects,
// TempMSysRelationships, MiravelMSysRelationships), compared without letter case.
bool IsEngineTableName(const std::string &name);

// Position of the first entry equal to the name (case-sensitive), or -1.
int FindString(const std::string &name, const std::vector<std::string> &list);
// Position of the first equal value, or -1.
int FindDWord(uint32_t value, const std::vector<uint32_t> &list);

// Usable as a name as it stands (after leading white space is removed).
bool IsUsableName(const std::string &trimmed);

} // namespace mdb
