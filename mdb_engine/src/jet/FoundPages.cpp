/*
 * Keeps the pages the scan found: definition entries in a list searched by binary search, and data
 * pages in groups. The groups are held in 17 buckets, with a map from key to group for lookup. The
 * buckets own the groups and the map only points at them, so each step that adds, moves or drops a
 * group updates both. ResolveShiftedOwners rekeys groups against the definition list, which must
 * already be sorted. ForEachGroup and GroupsInOrder then give the groups in the fixed bucket
 * order.
 */
#include "FoundPages.h"

#include "PagePlace.h"

#include <algorithm>

namespace mdb {

void CFoundPages::AddPage(std::unique_ptr<PageEntry> entry, int kind, uint64_t ownerKey)
{
    if (!entry)
        return;
    // Data pages are appended as they arrive, so a group is in ascending offsets only while pages
    // come in scan order.
    if (kind == kDataPage) {
        CPageGroup *group = FindGroup(ownerKey);
        if (!group) {
            auto &bucket = m_buckets[BucketOf(ownerKey)];
            bucket.push_back({ownerKey, std::make_unique<CPageGroup>()});
            group = bucket.back().group.get();
            m_groupOf.emplace(ownerKey, group);
        }
        group->entries.push_back(std::move(entry));
    } else if (kind == kTableDefPage) {
        m_tableDefs.push_back(std::move(entry));
    } else {
        return;
    }
    // Only accepted entries are counted; a null entry or an unknown kind leaves the count alone.
    ++m_pageCount;
}

int CFoundPages::FindPageEntry(uint64_t offset) const
{
    std::size_t low = 0;
    std::size_t high = m_tableDefs.size();
    // Relies on m_tableDefs being sorted by offset; with equal offsets any one of them may be
    // returned.
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        const uint64_t at = m_tableDefs[mid]->offset;
        if (at == offset)
            return static_cast<int>(mid);
        if (at < offset)
            low = mid + 1;
        else
            high = mid;
    }
    return -1;
}

void CFoundPages::RemoveAll()
{
    m_tableDefs.clear();
    for (auto &bucket : m_buckets)
        bucket.clear();
    m_groupOf.clear();
    m_pageCount = 0;
}

void CFoundPages::ResolveShiftedOwners(uint32_t pageSize)
{
    // Moves are collected first and applied after, because moving a group edits the buckets being
    // walked.
    std::vector<std::pair<uint64_t, uint64_t>> moves; // old key, new key
    for (const auto &bucket : m_buckets)
        for (const GroupSlot &slot : bucket)
            if (FindPageEntry(slot.key) < 0)
                if (const uint64_t owner = FoundPageAt(m_tableDefs, slot.key, pageSize); owner != slot.key)
                    moves.emplace_back(slot.key, owner);
    for (const auto &move : moves) {
        const uint64_t from = move.first;
        const uint64_t to = move.second;
        auto &bucket = m_buckets[BucketOf(from)];
        const auto slot = std::find_if(bucket.begin(), bucket.end(), [from](const GroupSlot &s) { return s.key == from; });
        // The group is taken out before its slot is erased, and its map entry goes with it.
        std::unique_ptr<CPageGroup> group = std::move(slot->group);
        bucket.erase(slot);
        m_groupOf.erase(from);
        if (CPageGroup *existing = FindGroup(to)) {
            // Data pages that named the definition's shifted offset already: one group, in
            // ascending offsets as every group is.
            for (auto &entry : group->entries)
                existing->entries.push_back(std::move(entry));
            std::sort(existing->entries.begin(), existing->entries.end(),
                      [](const auto &a, const auto &b) { return a->offset < b->offset; });
            // The merged group counts as done only when both were.
            existing->done = existing->done && group->done;
            continue;
        }
        auto &target = m_buckets[BucketOf(to)];
        // Appended last, so ForEachGroup, which walks each bucket backwards, visits it first in
        // that bucket.
        target.push_back({to, std::move(group)});
        m_groupOf.emplace(to, target.back().group.get());
    }
}

CPageGroup *CFoundPages::FindGroup(uint64_t ownerKey)
{
    const auto found = m_groupOf.find(ownerKey);
    return found == m_groupOf.end() ? nullptr : found->second;
}

void CFoundPages::ForEachGroup(const std::function<void(uint64_t, CPageGroup &)> &visit)
{
    for (auto &bucket : m_buckets)
        for (auto it = bucket.rbegin(); it != bucket.rend(); ++it)
            visit(it->key, *it->group);
}

std::vector<std::pair<uint64_t, CPageGroup *>> CFoundPages::GroupsInOrder()
{
    // The pointers stay valid until a group is moved, merged or removed.
    std::vector<std::pair<uint64_t, CPageGroup *>> order;
    ForEachGroup([&](uint64_t key, CPageGroup &group) { order.emplace_back(key, &group); });
    return order;
}

} // namespace mdb
