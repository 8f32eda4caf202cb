#include "RecoveryPasses.h"

#include "Catalog.h"
#include "EngineHelpers.h"
#include "MdbEngine.h"
#include "MrvStrings.h"
#include "ObjectNames.h"
#include "PageScanner.h"
#include "TableSchema.h"

#include <algorithm>
#include <span>
#include <utility>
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

// The limits of the orphan matching, and why an honest file never meets them.
//   definitions per group  8: a group fits several definitions when a file holds one table
//                          more than once (copies of a database in a disk image, a table
//                          copied within its database); a real file has a handful of such
//                          alternatives, while in a crafted one every group fits thousands.
//   tables                 8 per page of the file (its length in pages, rounded up): every group
//                          of an honest file holds a page of its own, so at most 8 tables are
//                          made per page; only data pages found inside one another reach it.
//   cells                  8 x 85 per byte of the file: the pages of an honest file do not
//                          overlap, nor do the rows of a page (the page test demands it), and a
//                          row takes at least 3 bytes of its page (its 2-byte offset entry and a
//                          column count) and gives at most 255 cells, so reading every group
//                          once gives at most 85 cells per byte; the matching reads one 8 times.
// A table is begun only while both budgets hold, so the last one may pass them by its own size.
OrphanMatchLimits OrphanMatchLimits::ForFile(uint64_t fileLength, uint32_t pageSize)
{
    constexpr uint32_t kDefinitionsPerGroup = 8;
    constexpr uint64_t kMostCellsPerByte = 255 / 3;
    const uint64_t pages = pageSize == 0 ? fileLength : (fileLength + pageSize - 1) / pageSize;
    return {kDefinitionsPerGroup, kDefinitionsPerGroup * std::max<uint64_t>(pages, 1),
            kDefinitionsPerGroup * kMostCellsPerByte * std::max<uint64_t>(fileLength, 1)};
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

// One orphan matching pass: what it recovered and matched, and where its limits stopped it.
class COrphanMatching {
public:
    using Groups = std::span<const std::pair<uint64_t, CPageGroup *>>;

    COrphanMatching(CMdbEngine &engine, CPageScanner &reader, const OrphanMatchLimits &limits)
        : m_engine(engine), m_reader(reader), m_limits(limits), m_cellsBefore(reader.CellsReported())
    {
    }

    // Recovers the group with the definition its pages name when that parses, else with the
    // free definitions its rows fit, up to the limit of a group. False when a stop or the
    // budget ends the pass.
    bool MatchGroup(uint64_t key, CPageGroup &group)
    {
        if (group.done)
            return true;
        // The group's own owner: a definition the scan missed (a damaged first page header) can
        // still parse at the offset the data pages name.
        if (!IsDefinitionDone(m_reader, key) && m_reader.ParseTableDef(key, m_probe)) {
            Recover(key, group);
            return !m_budgetReached;
        }
        CFoundPages &pages = m_reader.Pages();
        uint32_t fitted = 0;
        for (std::size_t i = 0; i < pages.TableDefCount(); ++i) {
            if (fitted == m_limits.definitionsPerGroup) {
                ++m_groupsAtTheirLimit;
                return true;
            }
            if (m_engine.QueryCancel() != 0)
                return false;
            PageEntry &definition = pages.TableDef(i);
            if (definition.done || !m_reader.GroupFitsTableDef(definition.offset, &group))
                continue;
            if (!Recover(definition.offset, group)) {
                if (m_budgetReached)
                    return false;
                continue;
            }
            ++fitted;
            // Both stay available until the pass ends: the group for further definitions its
            // rows fit, the definition for further groups.
            definition.done = false;
            group.done = false;
            m_matchedDefinitions.push_back(&definition);
            m_matchedGroups.push_back(&group);
        }
        return true;
    }

    // Marks done what matched and says in the log what the limits left out (of the groups left,
    // those the pass did not reach); the recovered objects of the pass.
    uint32_t Finish(Groups left)
    {
        for (PageEntry *definition : m_matchedDefinitions)
            definition->done = true;
        for (CPageGroup *group : m_matchedGroups)
            group->done = true;
        if (m_groupsAtTheirLimit != 0)
            m_engine.SendLogLine(engine::FormatText(LoadMrvString(IDS_ORPHAN_GROUPS_AT_LIMIT), m_groupsAtTheirLimit,
                                                    static_cast<unsigned long>(m_limits.definitionsPerGroup)));
        if (m_budgetReached) {
            const auto unmatched = std::count_if(left.begin(), left.end(), [](const auto &entry) { return !entry.second->done; });
            m_engine.SendLogLine(engine::FormatText(LoadMrvString(IDS_ORPHAN_MATCHING_LIMIT),
                                                    static_cast<unsigned long>(m_limits.tables),
                                                    static_cast<unsigned long>(m_limits.cells),
                                                    static_cast<unsigned long>(unmatched)));
        }
        return m_count;
    }

private:
    // One table of the group when the budgets leave room for it; true when it was reported.
    bool Recover(uint64_t offset, CPageGroup &group)
    {
        if (m_tables >= m_limits.tables || m_reader.CellsReported() - m_cellsBefore >= m_limits.cells) {
            m_budgetReached = true;
            return false;
        }
        const int result = m_reader.RecoverTable(offset, MakeTableName(), &group, nullptr);
        m_count += static_cast<uint32_t>(result);
        if (result <= 0)
            return false;
        ++m_tables;
        return true;
    }

    CMdbEngine &m_engine;
    CPageScanner &m_reader;
    const OrphanMatchLimits &m_limits;
    const uint64_t m_cellsBefore;
    CTableSchema m_probe;
    uint32_t m_count = 0;
    uint64_t m_tables = 0;
    unsigned long m_groupsAtTheirLimit = 0;
    bool m_budgetReached = false;
    std::vector<PageEntry *> m_matchedDefinitions;
    std::vector<CPageGroup *> m_matchedGroups;
};

} // namespace

uint32_t CMdbEngine::RecoverCatalogTables(CPageScanner &reader, const CatalogList &catalog, CTempTableMap &tempTables)
{
    uint32_t count = 0;
    tempTables.RemoveAll();
    for (const auto &entry : catalog) {
        if (QueryCancel() != 0)
            break;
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
        count += static_cast<uint32_t>(reader.RecoverTable(offset, SanitizeUserTableName(entry->name), group, nullptr));
    }
    return count;
}

uint32_t CMdbEngine::RecoverUncataloguedTables(CPageScanner &reader)
{
    uint32_t count = 0;
    CFoundPages &pages = reader.Pages();
    for (std::size_t i = 0; i < pages.TableDefCount() && QueryCancel() == 0; ++i) {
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

uint32_t CMdbEngine::MatchOrphanPages(CPageScanner &reader, const OrphanMatchLimits &limits)
{
    COrphanMatching matching(*this, reader, limits);
    const auto groups = reader.Pages().GroupsInOrder();
    std::size_t next = 0;
    while (next < groups.size() && QueryCancel() == 0 && matching.MatchGroup(groups[next].first, *groups[next].second))
        ++next;
    return matching.Finish(std::span(groups).subspan(next));
}

uint32_t CMdbEngine::RecoverSchemaOnlyTables(CPageScanner &reader)
{
    uint32_t count = 0;
    CFoundPages &pages = reader.Pages();
    // The list as it is when the step starts; a name is drawn for every unused entry, also when
    // its definition then does not parse.
    const std::size_t total = pages.TableDefCount();
    for (std::size_t i = 0; i < total && i < pages.TableDefCount() && QueryCancel() == 0; ++i) {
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
        if (QueryCancel() != 0)
            break;
        if (!group->done && reader.MakeGroupSchema(group, schema))
            count += static_cast<uint32_t>(reader.CreateTable(schema, MakeTableName(), group, nullptr));
    }
    return count;
}

} // namespace mdb
