// Index records as real files keep them: a logical index names the real index whose number
// stands in its bytes 8-11 [4-7] (its own number is in bytes 4-7 [0-3]); several logical
// indexes may share one real index; and a table may have more indexes than columns, which the
// page test accepts wherever the definition lies.
#include "JetHarness.h"
#include "JetTableDefWriter.h"
#include "TableSchema.h"

#include <gtest/gtest.h>

#include <optional>

using namespace jettest;
using mdb::CJetIndex;
using mdb::CTableSchema;
using testsupport::JetFileImage;
using testsupport::JetRealIndexDef;
using testsupport::JetTableDefWriter;
using testsupport::LayoutOf;
using testsupport::PutU32;

namespace {

// Offset of the real-index number inside a logical-index record.
std::size_t RealNumberOffset(JetVersion version) { return version == JetVersion::kJet4 ? 8 : 4; }

bool IsGenerated(const std::string &name) { return name.rfind("Recovered_Index", 0) == 0; }

struct LogicalRecord {
    uint32_t number; // the logical index's own number
    uint32_t real;   // the real index it describes
    uint8_t kind;    // 1 primary key, 2 foreign key
    std::string name;
};

struct ExpectedIndex {
    std::string name; // "" = a generated name
    uint32_t primary;
    uint32_t foreignKey;
};

JetRealIndexDef RealIndexOn(uint16_t column, uint8_t flags)
{
    JetRealIndexDef index;
    index.slots[0] = {column, 1};
    index.flags = flags;
    return index;
}

class IndexRecords : public testing::TestWithParam<JetVersion> {
protected:
    JetVersion Version() const { return GetParam(); }
    uint32_t PageSize() const { return LayoutOf(Version()).pageSize; }

    // Two columns, Id and Name, and as many real indexes as given.
    JetTableDefWriter TwoColumns(std::size_t realIndexes) const
    {
        JetTableDefWriter writer(Version());
        writer.columns = {{4, 0, 0, 0x01, 0, 4, "Id"},
                          {10, 1, 0, 0x00, 0, static_cast<uint16_t>(Version() == JetVersion::kJet4 ? 100 : 50), "Name"}};
        for (std::size_t i = 0; i < realIndexes; ++i)
            writer.realIndexes.push_back(RealIndexOn(static_cast<uint16_t>(i % 2), 0x01));
        return writer;
    }

    // The writer's definition with each logical record's real-index number set apart from its own.
    std::vector<uint8_t> WithLogicalRecords(JetTableDefWriter writer, const std::vector<LogicalRecord> &records) const
    {
        writer.logicalIndexes.clear();
        for (const LogicalRecord &r : records)
            writer.logicalIndexes.push_back({r.number, r.kind, r.name});
        std::vector<uint8_t> definition = writer.Definition();
        for (std::size_t k = 0; k < records.size(); ++k)
            PutU32(definition, writer.LogicalIndexRecordOffset(k) + RealNumberOffset(Version()), records[k].real);
        return definition;
    }

    // The file: zeros, then the definition's pages from page 2 on (shifted by shift bytes).
    std::vector<uint8_t> File(const std::vector<uint8_t> &definition, std::size_t shift = 0) const
    {
        std::vector<uint32_t> chain;
        const std::size_t body = PageSize() - 8;
        for (uint32_t i = 0; i * body < definition.size(); ++i)
            chain.push_back(2 + i);
        const std::vector<std::vector<uint8_t>> pages = testsupport::SplitDefinition(Version(), definition, chain, 2);
        JetFileImage image(Version());
        for (std::size_t i = 0; i < pages.size(); ++i)
            image.SetPage(chain[i], pages[i]);
        if (shift > 0)
            image.Insert(0, std::vector<uint8_t>(shift, 0));
        return image.Bytes();
    }

    bool Parse(const std::vector<uint8_t> &file, uint64_t offset, CTableSchema &schema)
    {
        ReaderHarness harness(Version(), file);
        harness.Engine().MutableOptions().m_recoverIndexes = 1;
        return harness.Reader().ParseTableDef(offset, schema);
    }
};

TEST_P(IndexRecords, TheRealIndexNumberSaysWhichIndexALogicalIndexNames)
{
    struct Case {
        const char *what;
        std::vector<LogicalRecord> logical;
        std::vector<ExpectedIndex> expected; // per real index, in list order
    };
    const Case cases[] = {
        {"the real-index number, not the logical number, picks the index",
         {{0, 1, 1, "PrimaryKey"}, {1, 0, 0, "ByName"}},
         {{"ByName", 0, 0}, {"PrimaryKey", 1, 0}}},
        {"a foreign key first, then the primary key on the same real index",
         {{0, 0, 2, "Rel"}, {1, 1, 0, "ByName"}, {2, 0, 1, "PrimaryKey"}},
         {{"PrimaryKey", 1, 0}, {"ByName", 0, 0}}},
        {"the primary key first, then a foreign key on the same real index",
         {{0, 0, 1, "PrimaryKey"}, {1, 0, 2, "Rel"}, {2, 1, 0, "ByName"}},
         {{"PrimaryKey", 1, 0}, {"ByName", 0, 0}}},
        {"a foreign key alone on its real index names it",
         {{0, 0, 1, "PrimaryKey"}, {1, 1, 2, "Rel"}},
         {{"PrimaryKey", 1, 0}, {"Rel", 0, 1}}},
        {"two ordinary indexes on one real index: the first names it",
         {{0, 1, 0, "First"}, {1, 1, 0, "Second"}},
         {{"", 0, 0}, {"First", 0, 0}}},
        {"a real-index number outside the list names nothing",
         {{0, 7, 1, "Far"}, {1, 1, 2, "Rel"}},
         {{"", 0, 0}, {"Rel", 0, 1}}},
        {"a repeated logical number ends the logical records",
         {{0, 0, 1, "Pk"}, {0, 1, 2, "Rel"}},
         {{"Pk", 1, 0}, {"", 0, 0}}},
    };
    for (const Case &c : cases) {
        const std::vector<uint8_t> definition = WithLogicalRecords(TwoColumns(2), c.logical);
        CTableSchema schema;
        ASSERT_TRUE(Parse(File(definition), 2ull * PageSize(), schema)) << c.what;
        ASSERT_EQ(schema.m_indexes.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const CJetIndex &index = *schema.m_indexes[i];
            const ExpectedIndex &e = c.expected[i];
            if (e.name.empty())
                EXPECT_TRUE(IsGenerated(index.m_name)) << c.what << ", index " << i << ": " << index.m_name;
            else
                EXPECT_EQ(index.m_name, e.name) << c.what << ", index " << i;
            EXPECT_EQ(index.m_primary, e.primary) << c.what << ", index " << i;
            EXPECT_EQ(index.m_foreignKey, e.foreignKey) << c.what << ", index " << i;
        }
    }
}

// The layouts of the corpus: two columns, three logical indexes (one a foreign key sharing
// the primary key's real index) over two real indexes, or three of each.
TEST_P(IndexRecords, MoreIndexesThanColumnsPassThePageTestOnAndOffTheGrid)
{
    struct Case {
        const char *what;
        std::size_t realIndexes;
        std::vector<LogicalRecord> logical;
    };
    const Case cases[] = {
        {"three logical over two real",
         2,
         {{2, 1, 2, "Rel"}, {0, 0, 0, "Id"}, {1, 1, 1, "PrimaryKey"}}},
        {"three logical over three real", 3, {{0, 0, 0, "Name"}, {1, 1, 0, "NameDesc"}, {2, 2, 1, "PrimaryKey"}}},
    };
    for (const Case &c : cases) {
        const std::vector<uint8_t> definition = WithLogicalRecords(TwoColumns(c.realIndexes), c.logical);
        for (const std::size_t shift : {std::size_t{0}, std::size_t{37}}) {
            const std::vector<uint8_t> file = File(definition, shift);
            const uint64_t at = 2ull * PageSize() + shift;
            ReaderHarness harness(Version(), file);
            EXPECT_EQ(harness.Reader().IsTableDefPage(at), 'N') << c.what << ", shift " << shift;
            harness.Reader().ScanPages(0, 3);
            EXPECT_GE(harness.Reader().Pages().FindPageEntry(at), 0) << c.what << ", shift " << shift;

            CTableSchema schema;
            ASSERT_TRUE(Parse(file, at, schema)) << c.what;
            EXPECT_EQ(schema.m_columns.size(), 2u) << c.what;
            EXPECT_EQ(schema.m_indexes.size(), c.realIndexes) << c.what;
        }
    }
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Formats, IndexRecords, kBothVersions, VersionParamName);
