#include "FoundPages.h"

namespace mdb {

void CFoundPages::AddPage(std::unique_ptr<PageEntry> entry, int kind, uint64_t ownerKey)
{
    if (!entry)
        return;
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
    ++m_pageCount;
}

int CFoundPages::FindPageEntry(uint64_t offset) const
{
    std::size_t low = 0;
    std::size_t high = m_tableDefs.size();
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
    std::vector<std::pair<uint64_t, CPageGroup *>> order;
    ForEachGroup([&](uint64_t key, CPageGroup &group) { order.emplace_back(key, &group); });
    return order;
}

} // namespace mdb
