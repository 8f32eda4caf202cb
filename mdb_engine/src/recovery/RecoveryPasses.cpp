#include "RecoveryPasses.h"

#include "Catalog.h"
#include "MdbEngine.h"
#include "ObjectNames.h"
#include "PageScanner.h"
#include "TableSchema.h"

#include <vector>

namespace mdb {

PageEntry *FindDefinition(CPageScanner &reader, uint64_t offset)
{
    const int index = reader.Pages().FindPageEntry(offset);
    return index < 0 ? nullptr : &reader.Pages().TableDef(static_cast<std::size_t>(index));
}

bool IsDefinitionDone(CPageScanner &reader, uint64_t offset)
{
    const PageEntry *entry = FindDefinition(reader, offset);
    return entry && entry->done;
}

namespace {

// MSysRelationships: rebuilt in a work database that the relations step reads; listed in the
// map under its name when the work table was created.
void RebuildRelationships(CPageScanner &reader, const CatalogEntry &entry, uint64_t offset, CTempTableMap &tempTables)
{
    std::vector<std::string> keep;
    GetRelationshipColumns(keep);
    std::string path;
    std::string tableName;
    if (RecoverSystemTable(reader, entry, offset, keep, &BuildMSysRelationshipsSchema, path, tableName))
        tempTables.SetAt(entry.name, std::make_unique<CTempTableEntry>(path, tableName));
}

} // namespace

uint32_t CMdbEngine::RecoverCatalogTables(CPageScanner &reader, const CatalogList &catalog, CTempTableMap &tempTables)
{
    uint32_t count = 0;
    tempTables.RemoveAll();
    for (const auto &entry : catalog) {
        if (!entry || entry->type != CatalogEntry::kTableType)
            continue;
        const uint64_t offset = reader.DefinitionOffset(entry->DefinitionPage());
        if (IsSystemTableName(entry->name)) {
            if (entry->name == kRelationshipsTable)
                RebuildRelationships(reader, *entry, offset, tempTables);
            // System tables are never reported, and their pages serve no later pass.
            MarkDefinitionDone(reader, offset);
            continue;
        }
        // A second catalog entry for a definition already used (damaged catalogs repeat Ids).
        if (IsDefinitionDone(reader, offset))
            continue;
        CPageGroup *group = reader.Pages().FindGroup(offset);
        count += static_cast<uint32_t>(reader.RecoverTable(offset, SanitizeTableName(entry->name), group, nullptr));
    }
    return count;
}

uint32_t CMdbEngine::RecoverUncataloguedTables(CPageScanner &reader)
{
    uint32_t count = 0;
    CFoundPages &pages = reader.Pages();
    for (std::size_t i = 0; i < pages.TableDefCount(); ++i) {
        const PageEntry &definition = pages.TableDef(i);
        if (definition.done)
            continue;
        CPageGroup *group = pages.FindGroup(definition.offset);
        // A name is drawn only for a definition that owns unread data pages.
        if (group && !group->done)
            count += static_cast<uint32_t>(reader.RecoverTable(definition.offset, MakeTableName(), group, nullptr));
    }
    return count;
}

uint32_t CMdbEngine::MatchOrphanPages(CPageScanner &reader)
{
    uint32_t count = 0;
    std::vector<PageEntry *> matchedDefinitions;
    std::vector<CPageGroup *> matchedGroups;
    CFoundPages &pages = reader.Pages();
    CTableSchema probe;

    for (const auto &[key, group] : pages.GroupsInOrder()) {
        if (group->done)
            continue;
        // The group's own owner: a definition the scan missed (a damaged first page header) can
        // still parse at the offset the data pages name.
        if (!IsDefinitionDone(reader, key) && reader.ParseTableDef(key, probe)) {
            count += static_cast<uint32_t>(reader.RecoverTable(key, MakeTableName(), group, nullptr));
            continue;
        }
        for (std::size_t i = 0; i < pages.TableDefCount(); ++i) {
            PageEntry &definition = pages.TableDef(i);
            if (definition.done || !reader.GroupFitsTableDef(definition.offset, group))
                continue;
            count += static_cast<uint32_t>(reader.RecoverTable(definition.offset, MakeTableName(), group, nullptr));
            // Both stay available until the pass ends: the group for further definitions its
            // rows fit, the definition for further groups.
            definition.done = false;
            group->done = false;
            matchedDefinitions.push_back(&definition);
            matchedGroups.push_back(group);
        }
    }
    for (PageEntry *definition : matchedDefinitions)
        definition->done = true;
    for (CPageGroup *group : matchedGroups)
        group->done = true;
    return count;
}

uint32_t CMdbEngine::RecoverSchemaOnlyTables(CPageScanner &reader)
{
    uint32_t count = 0;
    CFoundPages &pages = reader.Pages();
    // The list as it is when the step starts; a name is drawn for every unused entry, also when
    // its definition then does not parse.
    const std::size_t total = pages.TableDefCount();
    for (std::size_t i = 0; i < total && i < pages.TableDefCount(); ++i) {
        const PageEntry &definition = pages.TableDef(i);
        if (definition.done)
            continue;
        const uint64_t offset = definition.offset;
        count += static_cast<uint32_t>(reader.RecoverTable(offset, MakeTableName(), nullptr, nullptr));
    }
    return count;
}

uint32_t CMdbEngine::RecoverOrphanGroups(CPageScanner &reader)
{
    uint32_t count = 0;
    CTableSchema schema;
    for (const auto &[key, group] : reader.Pages().GroupsInOrder()) {
        (void)key;
        if (!group->done && reader.MakeGroupSchema(group, schema))
            count += static_cast<uint32_t>(reader.CreateTable(schema, MakeTableName(), group, nullptr));
    }
    return count;
}

} // namespace mdb
