// The pages one reader's scan found: table-definition pages in a sorted list, data pages in
// groups keyed by the file offset of their owner's table definition.
//
// Groups are visited in the order of a 17-bucket hash table: bucket by bucket, the bucket of a
// key being (low 32 bits of the key >> 4) mod 17, and within a bucket the group created last
// first. Groups are created in scan order, so this order is the same on every run over the same
// file; it decides the generated names of the tables recovered from orphan groups.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace mdb {

struct PageEntry {
    uint64_t offset = 0; // file offset at which the page test succeeded
    bool done = false;   // set once the page's table has been recovered or set aside
};

// The data pages of one owner, in ascending offset order.
class CPageGroup {
public:
    std::vector<std::unique_ptr<PageEntry>> entries;
    bool done = false; // set once the group's rows were read into a table or it was set aside
};

class CFoundPages {
public:
    enum PageKind { kDataPage = 1, kTableDefPage = 2 };
    static constexpr uint32_t kBucketCount = 17;

    virtual ~CFoundPages() = default;

    // Takes the entry; kind 1 appends it to the group of ownerKey (created when absent), kind 2
    // to the table-definition list. A null entry or another kind changes nothing.
    void AddPage(std::unique_ptr<PageEntry> entry, int kind, uint64_t ownerKey);

    // Index of the table-definition entry at offset, or -1 (binary search; the list is sorted).
    int FindPageEntry(uint64_t offset) const;

    void RemoveAll();

    // Gives each group whose key holds no found definition the key of the definition found
    // less than one page size beyond it (PagePlace.h): after an insertion the owner numbers of
    // data pages name the place a definition stood before it moved. A group that takes a new
    // key joins the end of its new bucket, as if created then; groups whose owner is found at
    // its place, or nowhere near, keep their key.
    void ResolveShiftedOwners(uint32_t pageSize);

    std::size_t TableDefCount() const { return m_tableDefs.size(); }
    const std::vector<std::unique_ptr<PageEntry>> &TableDefs() const { return m_tableDefs; }
    PageEntry &TableDef(std::size_t index) { return *m_tableDefs[index]; }
    const PageEntry &TableDef(std::size_t index) const { return *m_tableDefs[index]; }

    // The group of an owner key, or null.
    CPageGroup *FindGroup(uint64_t ownerKey);
    // Every group with its key, in the fixed visiting order.
    void ForEachGroup(const std::function<void(uint64_t key, CPageGroup &group)> &visit);
    std::vector<std::pair<uint64_t, CPageGroup *>> GroupsInOrder();

    int PageCount() const { return m_pageCount; }

    static uint32_t BucketOf(uint64_t key) { return (static_cast<uint32_t>(key) >> 4) % kBucketCount; }

private:
    struct GroupSlot {
        uint64_t key;
        std::unique_ptr<CPageGroup> group;
    };

    std::vector<std::unique_ptr<PageEntry>> m_tableDefs;
    std::vector<GroupSlot> m_buckets[kBucketCount]; // each bucket in creation order
    // The groups by key, for finding one: a file of many owners has many groups in each of the
    // 17 buckets, and every data page the scan finds looks its group up.
    std::unordered_map<uint64_t, CPageGroup *> m_groupOf;
    int m_pageCount = 0;
};

} // namespace mdb
