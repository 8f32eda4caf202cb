/*
 * Produces names for recovered tables, fields, indexes and relations. A name read from the file is
 * kept when its trimmed form passes IsUsableName. Otherwise a generated name takes its place,
 * built from a loaded format string and one of four counters, each of which advances only when it
 * supplies a name. SanitizeUserTableName also replaces names that clash with the engine's own
 * tables, and the Find helpers return the first matching position in a list.
 */
#include "ObjectNames.h"

#include "EngineHelpers.h"
#include "MrvStrings.h"
#include "mrv.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace mdb {
namespace {

// Process-wide counters, unguarded: the library serves one call at a time.
uint32_t g_tableCounter = 1;
uint32_t g_fieldCounter = 1;
uint32_t g_indexCounter = 1;
uint32_t g_relationCounter = 1;

// Counted in UTF-8 characters, not bytes: 64 two-byte letters, which take 128 bytes, still pass.
constexpr std::size_t kMaxNameCharacters = 64;

std::string MakeName(uint32_t stringId, uint32_t &counter)
{
    // The counter's value is used before it is incremented, so the first name of each kind carries
    // 1 and the next carries 2.
    const std::string name = engine::FormatText(LoadMrvString(stringId), static_cast<unsigned long>(counter));
    ++counter;
    return name;
}

bool IsNameWhiteSpace(char c)
{
    // Space and the controls tab through carriage return (0x09-0x0D). Only leading ones are
    // trimmed, so trailing spaces stay in the name.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsForbiddenNameCharacter(unsigned char c)
{
    return c == '.' || c == '!' || c == '`' || c == '[' || c == ']' || c == '"' || (c >= 0x01 && c <= 0x1F);
}

// Characters of UTF-8 text: every byte that does not continue a sequence starts one.
std::size_t Utf8Length(const std::string &text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string SanitizeName(const std::string &name, uint32_t stringId, uint32_t &counter)
{
    // Only leading white space goes, so a name made only of white space becomes empty and is then
    // replaced.
    const auto first = std::find_if_not(name.begin(), name.end(), IsNameWhiteSpace);
    std::string trimmed(first, name.end());
    if (IsUsableName(trimmed))
        return trimmed;
    return MakeName(stringId, counter);
}

} // namespace

bool IsUsableName(const std::string &trimmed)
{
    if (trimmed.empty() || Utf8Length(trimmed) > kMaxNameCharacters)
        return false;
    // A NUL cannot be part of a name either: texts end at their first zero.
    return std::none_of(trimmed.begin(), trimmed.end(), [](char c) {
        return c == '\0' || IsForbiddenNameCharacter(static_cast<unsigned char>(c));
    });
}

std::string MakeTableName() { return MakeName(IDS_TABLE_NAME, g_tableCounter); }
std::string MakeFieldName() { return MakeName(IDS_FIELD_NAME, g_fieldCounter); }
std::string MakeIndexName() { return MakeName(IDS_INDEX_NAME, g_indexCounter); }

std::string SanitizeTableName(const std::string &name) { return SanitizeName(name, IDS_TABLE_NAME, g_tableCounter); }
std::string SanitizeFieldName(const std::string &name) { return SanitizeName(name, IDS_FIELD_NAME, g_fieldCounter); }
std::string SanitizeIndexName(const std::string &name) { return SanitizeName(name, IDS_INDEX_NAME, g_indexCounter); }
std::string SanitizeRelationName(const std::string &name)
{
    return SanitizeName(name, IDS_RELATION_NAME, g_relationCounter);
}

bool IsSystemTableName(const std::string &name)
{
    // This check is case-sensitive, unlike IsEngineTableName, so "msysobjects" is not a system
    // name here.
    return name.size() >= 4 && name.compare(0, 4, "MSys") == 0;
}

bool IsEngineTableName(const std::string &name)
{
    // ASCII letters only: the names are ASCII, and SQLite compares names the same way.
    static constexpr std::array<std::string_view, 3> kEngineTables{
        MRV_CATALOG_WORK_TABLE, MRV_RELATIONS_WORK_TABLE, MRV_RELATIONS_REPORT_TABLE};
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::any_of(kEngineTables.begin(), kEngineTables.end(), [&](std::string_view engineName) {
        // The two-range form of std::equal also compares lengths, so a name that merely starts
        // with an engine table name does not match.
        return std::equal(name.begin(), name.end(), engineName.begin(), engineName.end(),
                          [&](char a, char b) { return lower(a) == lower(b); });
    });
}

std::string SanitizeUserTableName(const std::string &name)
{
    // A generated name is never an engine table name, so a replaced name needs no second check.
    // When the kept name is one, MakeTableName advances the table counter once.
    std::string sanitized = SanitizeTableName(name);
    return IsEngineTableName(sanitized) ? MakeTableName() : sanitized;
}

int FindString(const std::string &name, const std::vector<std::string> &list)
{
    const auto it = std::find(list.begin(), list.end(), name);
    // The first match wins when the list holds duplicates.
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

int FindDWord(uint32_t value, const std::vector<uint32_t> &list)
{
    const auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

} // namespace mdb
