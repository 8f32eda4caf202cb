// The container of found pages: table definitions in offset order, data pages in groups by
// owner, and the fixed order in which the groups are visited.
#include "FoundPages.h"

#include <gtest/gtest.h>

using mdb::CFoundPages;
using mdb::PageEntry;

namespace {

std::unique_ptr<PageEntry> Entry(uint64_t offset)
{
    return std::make_unique<PageEntry>(PageEntry{offset, false});
}

std::vector<uint64_t> KeysInOrder(CFoundPages &pages)
{
    std::vector<uint64_t> keys;
    for (const auto &[key, group] : pages.GroupsInOrder())
        keys.push_back(key);
    return keys;
}

TEST(FoundPages, AddPageByKind)
{
    CFoundPages pages;
    pages.AddPage(Entry(100), CFoundPages::kDataPage, 8192);
    pages.AddPage(Entry(200), CFoundPages::kDataPage, 8192);
    pages.AddPage(Entry(300), CFoundPages::kDataPage, 4096);
    pages.AddPage(Entry(400), CFoundPages::kTableDefPage, 12345); // the key is not used
    pages.AddPage(nullptr, CFoundPages::kDataPage, 8192);
    pages.AddPage(Entry(500), 3, 8192);
    pages.AddPage(Entry(600), 0, 8192);

    EXPECT_EQ(pages.PageCount(), 4);
    ASSERT_EQ(pages.TableDefCount(), 1u);
    EXPECT_EQ(pages.TableDef(0).offset, 400u);
    EXPECT_FALSE(pages.TableDef(0).done);
    EXPECT_EQ(pages.FindGroup(12345), nullptr);
    ASSERT_NE(pages.FindGroup(8192), nullptr);
    const auto &group = pages.FindGroup(8192)->entries;
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(group[0]->offset, 100u);
    EXPECT_EQ(group[1]->offset, 200u);
    EXPECT_FALSE(pages.FindGroup(8192)->done);
    ASSERT_NE(pages.FindGroup(4096), nullptr);
    EXPECT_EQ(pages.FindGroup(4096)->entries.size(), 1u);
    EXPECT_EQ(pages.GroupsInOrder().size(), 2u);

    pages.RemoveAll();
    EXPECT_EQ(pages.PageCount(), 0);
    EXPECT_EQ(pages.TableDefCount(), 0u);
    EXPECT_EQ(pages.FindGroup(8192), nullptr);
    EXPECT_TRUE(pages.GroupsInOrder().empty());
}

TEST(FoundPages, FindPageEntryIsAnExactBinarySearch)
{
    CFoundPages pages;
    for (const uint64_t offset : {2048u, 6144u, 10240u})
        pages.AddPage(Entry(offset), CFoundPages::kTableDefPage, 0);
    EXPECT_EQ(pages.FindPageEntry(2048), 0);
    EXPECT_EQ(pages.FindPageEntry(6144), 1);
    EXPECT_EQ(pages.FindPageEntry(10240), 2);
    for (const uint64_t missing : {0u, 2047u, 6145u, 10241u})
        EXPECT_EQ(pages.FindPageEntry(missing), -1) << missing;

    // Offsets beyond 4 GiB compare by all 64 bits.
    CFoundPages large;
    const uint64_t offsets[] = {0x0FFFFF000ull, 0x100000000ull, 0x100000800ull, 0x200000000ull, 0x200000800ull};
    for (const uint64_t offset : offsets)
        large.AddPage(Entry(offset), CFoundPages::kTableDefPage, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(large.FindPageEntry(offsets[i]), i);
    EXPECT_EQ(large.FindPageEntry(0x000000800ull), -1);
    EXPECT_EQ(large.FindPageEntry(0x300000000ull), -1);
    CFoundPages empty;
    EXPECT_EQ(empty.FindPageEntry(0), -1);
}

TEST(FoundPages, GroupsAreVisitedByBucketNewestFirst)
{
    // The bucket of a key is (low 32 bits >> 4) mod 17; for a Jet 4 owner offset n x 4096
    // that is n mod 17, as 256 mod 17 = 1.
    ASSERT_EQ(CFoundPages::BucketOf(20 * 4096), 3u);
    ASSERT_EQ(CFoundPages::BucketOf(0x100000000ull + 4096), 1u) << "the high 32 bits take no part";
    ASSERT_EQ(CFoundPages::BucketOf(0x4C41564Cull * 4096), (0x4C41564Cull * 256) % (1ull << 28) % 17);

    CFoundPages pages;
    const uint64_t created[] = {20 * 4096, 3 * 4096, 1 * 4096, 18 * 4096, 5 * 4096, 0x100000000ull + 4096, 0};
    for (const uint64_t key : created)
        pages.AddPage(Entry(key + 1), CFoundPages::kDataPage, key);
    // Bucket 0: key 0. Bucket 1: 0x100001000, then 18, then 1. Bucket 3: 3, then 20. Bucket 5: 5.
    const std::vector<uint64_t> expected = {0, 0x100000000ull + 4096, 18 * 4096, 1 * 4096, 3 * 4096, 20 * 4096, 5 * 4096};
    EXPECT_EQ(KeysInOrder(pages), expected);

    // Adding to an existing group changes nothing in the order.
    pages.AddPage(Entry(99999), CFoundPages::kDataPage, 20 * 4096);
    EXPECT_EQ(KeysInOrder(pages), expected);

    std::vector<uint64_t> visited;
    pages.ForEachGroup([&](uint64_t key, mdb::CPageGroup &group) {
        visited.push_back(key);
        EXPECT_FALSE(group.entries.empty());
    });
    EXPECT_EQ(visited, expected);
}

} // namespace
