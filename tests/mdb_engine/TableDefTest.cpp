// ParseTableDef: a definition assembled from its chain of pages into columns and indexes.
#include "JetCraftedFiles.h"
#include "JetHarness.h"
#include "JetTableDefWriter.h"
#include "ObjectNames.h"
#include "TableSchema.h"
#include "TestRandom.h"

#include <gtest/gtest.h>

using namespace jettest;
using mdb::CJetColumn;
using mdb::CJetIndex;
using mdb::CTableSchema;
using testsupport::GetU16;
using testsupport::JetColumnDef;
using testsupport::JetFileImage;
using testsupport::JetLogicalIndexDef;
using testsupport::JetRealIndexDef;
using testsupport::JetTableDefWriter;
using testsupport::LayoutOf;
using testsupport::PutU16;
using testsupport::PutU32;
using testsupport::SplitDefinition;

namespace {

// Holds only for a name that begins with prefix and is followed by one or more digits and nothing
// else: "Recovered_Field12" passes, while "Recovered_Field" (nothing after the prefix) and
// "Recovered_Field1a" fail.
bool IsGenerated(const std::string &name, const std::string &prefix)
{
    return name.rfind(prefix, 0) == 0 && name.size() > prefix.size() &&
           name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

// Slot i gets columns[i] with order byte 1, except slot 1, which gets 0: {2, 1} gives slots {2, 1}
// and {1, 0}. The caller must not pass more columns than index.slots holds.
JetRealIndexDef RealIndex(std::vector<uint16_t> columns, uint8_t flags)
{
    JetRealIndexDef index;
    for (std::size_t i = 0; i < columns.size(); ++i)
        index.slots[i] = {columns[i], static_cast<uint8_t>(i == 1 ? 0 : 1)};
    index.flags = flags;
    return index;
}

// Each test runs once per Jet version; the helpers derive page size and layout from that
// parameter, so one test body checks both formats.
class TableDef : public testing::TestWithParam<JetVersion> {
protected:
    JetVersion Version() const { return GetParam(); }
    uint32_t PageSize() const { return LayoutOf(GetParam()).pageSize; }
    bool Jet4() const { return GetParam() == JetVersion::kJet4; }

    // Parses the definition at offset of the file; indexes as the option says.
    bool Parse(const std::vector<uint8_t> &file, uint64_t offset, CTableSchema &schema, bool indexes = true)
    {
        ReaderHarness harness(Version(), file);
        // The index option decides whether ParseTableDef fills m_indexes; the tests below rely on
        // false leaving it empty.
        harness.Engine().MutableOptions().m_recoverIndexes = indexes ? 1 : 0;
        return harness.Reader().ParseTableDef(offset, schema);
    }

    // Writes the definition onto consecutive pages starting at page 2 and parses from page 2's
    // byte offset, 2 × PageSize().
    bool ParseWriter(const JetTableDefWriter &writer, CTableSchema &schema, bool indexes = true)
    {
        JetFileImage image(Version());
        std::vector<uint32_t> chain;
        for (uint32_t i = 0; i < writer.PagesNeeded(); ++i)
            chain.push_back(2 + i);
        writer.PlaceIn(image, chain);
        return Parse(image.Bytes(), 2ull * PageSize(), schema, indexes);
    }

    // Orders(1), with a fixed Long, a fixed Double and a Text of 50 characters, a primary key
    // on Id and an index on Name.
    JetTableDefWriter Orders() const
    {
        JetTableDefWriter writer(Version());
        // Flag 0x01 marks a fixed column and 0x04 an autonumber, as the expectations in
        // ColumnsNamesAndIndexes show. Name's stored length is 100 bytes under Jet 4 and 50
        // otherwise, and both must read back as 50 characters.
        writer.columns = {
            {4, 0, 0, 0x01 | 0x04, 0, 4, "Id"},
            {7, 1, 0, 0x01, 4, 8, "Amount"},
            {10, 2, 0, 0x00, 0, static_cast<uint16_t>(Jet4() ? 100 : 50), "Name"},
        };
        // Index 0 has flags 0x01 | 0x08, read back as m_unique 0x01 and m_required 0x08. Index 1
        // has flags 0x02, read back as m_ignoreNulls, over columns 2 then 1.
        writer.realIndexes = {RealIndex({0}, 0x01 | 0x08), RealIndex({2, 1}, 0x02)};
        // The first value picks the real index and the second its kind: 1 is a primary key, 2 a
        // foreign key, as LogicalIndexRules shows.
        writer.logicalIndexes = {{0, 1, "PrimaryKey"}, {1, 0, "ByName"}};
        return writer;
    }
};

TEST_P(TableDef, ColumnsNamesAndIndexes)
{
    CTableSchema schema;
    ASSERT_TRUE(ParseWriter(Orders(), schema));
    ASSERT_EQ(schema.m_columns.size(), 3u);
    struct Expected {
        uint16_t type, number, length;
        const char *name;
        uint32_t fixed, autonumber;
        uint16_t fixedOffset, varIndex;
    };
    // Name expects length 50 in both versions, so the Jet 4 byte count of 100 has been halved.
    const Expected columns[] = {{4, 0, 4, "Id", 1, 4, 0, 0}, {7, 1, 8, "Amount", 1, 0, 4, 0}, {10, 2, 50, "Name", 0, 0, 0, 0}};
    for (std::size_t i = 0; i < 3; ++i) {
        const CJetColumn &c = *schema.m_columns[i];
        EXPECT_EQ(c.m_type, columns[i].type) << i;
        EXPECT_EQ(c.m_number, columns[i].number) << i;
        EXPECT_EQ(c.m_length, columns[i].length) << i;
        EXPECT_EQ(c.m_name, columns[i].name) << i;
        EXPECT_EQ(c.m_fixed, columns[i].fixed) << i;
        EXPECT_EQ(c.m_autonumber, columns[i].autonumber) << i;
        // No column may come out of the parse marked as a GUID column or as included.
        EXPECT_EQ(c.m_guid, 0u) << i;
        EXPECT_EQ(c.m_included, 0u) << i;
        // Only a fixed column's offset and only a variable column's index mean anything, so each
        // column is checked on its own kind.
        if (c.m_fixed)
            EXPECT_EQ(c.m_fixedOffset, columns[i].fixedOffset) << i;
        else
            EXPECT_EQ(c.m_varIndex, columns[i].varIndex) << i;
    }

    ASSERT_EQ(schema.m_indexes.size(), 2u);
    const CJetIndex &primary = *schema.m_indexes[0];
    EXPECT_EQ(primary.m_name, "PrimaryKey");
    EXPECT_EQ(primary.m_primary, 1u);
    EXPECT_EQ(primary.m_foreignKey, 0u);
    EXPECT_EQ(primary.m_unique, 0x01u);
    EXPECT_EQ(primary.m_required, 0x08u);
    EXPECT_EQ(primary.m_ignoreNulls, 0u);
    EXPECT_EQ(primary.m_slots[0].number, 0);
    // The primary key covers one column, so its second slot reads as the unused number 0xFFFF.
    EXPECT_EQ(primary.m_slots[1].number, 0xFFFF);
    const CJetIndex &byName = *schema.m_indexes[1];
    EXPECT_EQ(byName.m_name, "ByName");
    EXPECT_EQ(byName.m_primary, 0u);
    EXPECT_EQ(byName.m_ignoreNulls, 0x02u);
    EXPECT_EQ(byName.m_slots[0].number, 2);
    // The order bytes are the ones RealIndex wrote: 1 for slot 0 and 0 for slot 1.
    EXPECT_EQ(byName.m_slots[0].order, 1);
    EXPECT_EQ(byName.m_slots[1].number, 1);
    EXPECT_EQ(byName.m_slots[1].order, 0);
}

TEST_P(TableDef, WithoutTheIndexOptionTheIndexListIsEmpty)
{
    CTableSchema schema;
    // This entry is there beforehand, so an empty list afterwards shows the parse clears m_indexes
    // rather than leaving it as it was.
    schema.m_indexes.push_back(std::make_unique<CJetIndex>());
    ASSERT_TRUE(ParseWriter(Orders(), schema, false));
    EXPECT_EQ(schema.m_columns.size(), 3u);
    EXPECT_TRUE(schema.m_indexes.empty());
}

TEST_P(TableDef, ChainOverSeveralPagesInAnyOrder)
{
    JetTableDefWriter writer(Version());
    for (uint16_t i = 0; i < 200; ++i)
        writer.columns.push_back({4, i, 0, 0x01, static_cast<uint16_t>(4 * i), 4, "Column number " + std::to_string(i)});
    // 200 columns with long names are needed to reach at least three pages.
    ASSERT_GE(writer.PagesNeeded(), 3u);
    std::vector<uint32_t> chain = {6, 2, 9, 4, 11};
    // Keeps the first PagesNeeded() numbers of the out-of-order list, so the chain jumps backwards
    // and forwards through the file.
    chain.resize(writer.PagesNeeded());
    JetFileImage image(Version());
    auto pages = writer.Pages(chain);
    for (std::size_t i = 1; i < pages.size(); ++i)
        pages[i][0] = 0x07; // continuation pages need not say they are definition pages
    for (std::size_t i = 0; i < pages.size(); ++i)
        image.SetPage(chain[i], pages[i]);
    // Page 12 is all 0xFF, so any read of it would spoil the parse; the test expects it to be left
    // alone.
    image.SetPage(12, std::vector<uint8_t>(PageSize(), 0xFF)); // not part of the chain

    CTableSchema schema;
    // The parse starts at the chain's first page, 6, and not at page 2.
    ASSERT_TRUE(Parse(image.Bytes(), uint64_t{chain[0]} * PageSize(), schema));
    ASSERT_EQ(schema.m_columns.size(), 200u);
    for (uint16_t i = 0; i < 200; ++i) {
        EXPECT_EQ(schema.m_columns[i]->m_number, i);
        EXPECT_EQ(schema.m_columns[i]->m_name, "Column number " + std::to_string(i));
    }
}

TEST_P(TableDef, ChainsThatLoopOrLeaveTheFile)
{
    JetTableDefWriter writer(Version());
    for (uint16_t i = 0; i < 200; ++i)
        writer.columns.push_back({4, i, 0, 0x01, static_cast<uint16_t>(4 * i), 4, "Column number " + std::to_string(i)});
    const std::size_t needed = writer.PagesNeeded();
    std::vector<uint32_t> chain;
    for (uint32_t i = 0; i < needed; ++i)
        chain.push_back(1 + i);

    // The chain is linked back to its first, last and second page in turn. Each pass must still
    // end and yield all 200 columns, so a page that comes round again stops the read.
    for (const uint32_t loopTo : {chain.front(), chain.back(), chain[1]}) {
        JetFileImage image(Version());
        writer.PlaceIn(image, chain, loopTo);
        CTableSchema schema;
        ASSERT_TRUE(Parse(image.Bytes(), PageSize(), schema)) << loopTo;
        ASSERT_EQ(schema.m_columns.size(), 200u) << loopTo;
        EXPECT_EQ(schema.m_columns[199]->m_name, "Column number 199") << loopTo;
    }

    // The second page lies beyond the end of the file: the definition is the first body.
    JetFileImage image(Version());
    // Only the first page is written, and its next link points far beyond the file.
    image.SetPage(1, writer.Pages({1, 0x7FFFFFF0})[0]);
    CTableSchema schema;
    ASSERT_TRUE(Parse(image.Bytes(), PageSize(), schema));
    // The test takes 8 bytes of each page as page header, which leaves PageSize() - 8 bytes of
    // definition per page.
    const std::size_t body = PageSize() - 8;
    // The count of column records that fit whole after the first record's offset in that one body;
    // a record cut off at the body's end is not kept.
    const std::size_t whole = (body - writer.ColumnRecordOffset(0)) / LayoutOf(Version()).columnRecordSize;
    EXPECT_EQ(schema.m_columns.size(), whole) << "the records that lie whole in the first body";
    for (const auto &column : schema.m_columns)
        EXPECT_TRUE(IsGenerated(column->m_name, "Recovered_Field")) << "names lie beyond the first body";
}

TEST_P(TableDef, LengthCorrectionsAndFlagsKeptOnce)
{
    JetTableDefWriter writer(Version());
    // Jet 4 stores text lengths in bytes, two per character, so 255 characters are 510 bytes.
    const uint16_t textBytes = static_cast<uint16_t>(Jet4() ? 510 : 255);
    writer.columns = {
        {10, 0, 0, 0x00, 0, textBytes, "Text255"},
        {10, 1, 1, 0x00, 0, 0, "TextZero"},
        {9, 2, 2, 0x00, 0, 256, "Binary"},
        {12, 3, 3, 0x00, 0, 510, "Memo"},
        {4, 4, 0, 0x01 | 0x04, 0, 4, "Auto1"},
        {4, 5, 0, 0x01 | 0x04, 4, 4, "Auto2"},
        {15, 6, 0, 0x01 | 0x40, 8, 16, "Guid1"},
        {15, 7, 0, 0x01 | 0x40 | 0x04, 24, 16, "Guid2"},
        {4, 8, 0, 0x01, 40, 60000, "Long"},
    };
    CTableSchema schema;
    ASSERT_TRUE(ParseWriter(writer, schema));
    ASSERT_EQ(schema.m_columns.size(), 9u);
    // Text255 becomes 255 in both versions. TextZero (0) and Binary (256) are also read as 255,
    // while Memo keeps 510 and the fixed Long keeps 60000.
    const uint16_t lengths[] = {255, 255, 255, 510, 4, 4, 16, 16, 60000};
    // Auto1 and Auto2 both carry 0x04, but only the first column with it keeps the autonumber
    // flag.
    const uint32_t autonumber[] = {0, 0, 0, 0, 4, 0, 0, 0, 0};
    // Guid2 carries 0x40 as well, but only Guid1, the first, keeps it. Guid2's 0x04 is also
    // dropped, because Auto1 already has the autonumber.
    const uint32_t guid[] = {0, 0, 0, 0, 0, 0, 0x40, 0, 0};
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(schema.m_columns[i]->m_length, lengths[i]) << i;
        EXPECT_EQ(schema.m_columns[i]->m_autonumber, autonumber[i]) << i;
        EXPECT_EQ(schema.m_columns[i]->m_guid, guid[i]) << i;
    }
}

TEST_P(TableDef, ColumnsAreSortedByNumberAfterNaming)
{
    JetTableDefWriter writer(Version());
    // The records are out of order and one has number 0xFFFF. Each name must stay with its own
    // record through the sort, and 0xFFFF sorts last.
    writer.columns = {{4, 3, 0, 0x01, 0, 4, "Third"}, {4, 1, 0, 0x01, 4, 4, "First"},
                      {4, 2, 0, 0x01, 8, 4, "Second"}, {4, 0xFFFF, 0, 0x01, 12, 4, "Last"}};
    CTableSchema schema;
    ASSERT_TRUE(ParseWriter(writer, schema));
    std::vector<std::pair<uint16_t, std::string>> order;
    for (const auto &c : schema.m_columns)
        order.emplace_back(c->m_number, c->m_name);
    EXPECT_EQ(order, (std::vector<std::pair<uint16_t, std::string>>{
                         {1, "First"}, {2, "Second"}, {3, "Third"}, {0xFFFF, "Last"}}));
}

TEST_P(TableDef, ARepeatedColumnNumberEndsTheColumns)
{
    JetTableDefWriter writer(Version());
    // The third record repeats number 0, so the column list ends after "A" and "Bb".
    writer.columns = {{4, 0, 0, 0x01, 0, 4, "A"}, {4, 1, 0, 0x01, 4, 4, "Bb"}, {4, 0, 0, 0x01, 8, 4, "Ccc"},
                      {4, 3, 0, 0x01, 12, 4, "Dddd"}, {4, 4, 0, 0x01, 16, 4, "Eeeee"}};
    writer.realIndexes = {RealIndex({3}, 0x01)};
    CTableSchema schema;
    ASSERT_TRUE(ParseWriter(writer, schema));
    ASSERT_EQ(schema.m_columns.size(), 2u);
    EXPECT_EQ(schema.m_columns[0]->m_name, "A");
    EXPECT_EQ(schema.m_columns[1]->m_name, "Bb");
    // The real-index record is read where the second name ended: inside the third name.
    const std::vector<uint8_t> definition = writer.Definition();
    // Under Jet 4 the record's slots start 4 bytes in. Each slot takes 3 bytes, so slot 1's number
    // lies 3 bytes after slot 0's.
    const std::size_t at = writer.ColumnNameOffset(2) + (Jet4() ? 4 : 0);
    ASSERT_EQ(schema.m_indexes.size(), 1u);
    EXPECT_EQ(schema.m_indexes[0]->m_slots[0].number, GetU16(definition, at));
    EXPECT_EQ(schema.m_indexes[0]->m_slots[1].number, GetU16(definition, at + 3));
}

TEST_P(TableDef, ARejectedFirstColumnGivesFalseAndIndexesStillRun)
{
    JetTableDefWriter writer = Orders();
    // Type 13 is rejected on the first column. The parse returns false and clears the columns, yet
    // both indexes are still read.
    writer.columns[0].type = 13;
    CTableSchema schema;
    // A column here beforehand shows that the rejected parse clears m_columns instead of appending
    // to it.
    schema.m_columns.push_back(std::make_unique<CJetColumn>());
    EXPECT_FALSE(ParseWriter(writer, schema));
    EXPECT_TRUE(schema.m_columns.empty());
    EXPECT_EQ(schema.m_indexes.size(), 2u);
}

TEST_P(TableDef, BadHeadersLeaveTheSchemaUntouched)
{
    struct Case {
        const char *what;
        std::function<void(JetTableDefWriter &)> damage;
    };
    // A column count of 0 or 256 and a real index count of 256 or 0xFFFFFFFF each make the header
    // fail before anything is changed.
    const Case cases[] = {
        {"column count 0", [](JetTableDefWriter &w) { w.columnCount = 0; }},
        {"column count 256", [](JetTableDefWriter &w) { w.columnCount = 256; }},
        {"real index count 256", [](JetTableDefWriter &w) { w.realIndexCount = 256; }},
        {"real index count 2^32-1", [](JetTableDefWriter &w) { w.realIndexCount = 0xFFFFFFFF; }},
    };
    for (const Case &c : cases) {
        JetTableDefWriter writer = Orders();
        c.damage(writer);
        CTableSchema schema;
        // The schema is filled with a "kept" column and one index beforehand, so the test can see
        // it come back unchanged.
        schema.m_columns.push_back(std::make_unique<CJetColumn>());
        schema.m_columns[0]->m_name = "kept";
        schema.m_indexes.push_back(std::make_unique<CJetIndex>());
        EXPECT_FALSE(ParseWriter(writer, schema)) << c.what;
        ASSERT_EQ(schema.m_columns.size(), 1u) << c.what;
        EXPECT_EQ(schema.m_columns[0]->m_name, "kept") << c.what;
        EXPECT_EQ(schema.m_indexes.size(), 1u) << c.what;
    }

    // A first page whose header lies beyond the end of the file, or is cut short.
    JetFileImage image(Version());
    Orders().PlaceIn(image, {1});
    // Page 1 starts at byte PageSize(). Keeping 0 bytes leaves no header, 7 bytes cuts short the
    // 8-byte page header, and 18 bytes leaves the header plus 10 bytes of body.
    for (const std::size_t kept : {std::size_t{0}, std::size_t{7}, std::size_t{8} + 10}) {
        std::vector<uint8_t> file(image.Bytes().begin(), image.Bytes().begin() + PageSize() + static_cast<std::ptrdiff_t>(kept));
        CTableSchema schema;
        schema.m_indexes.push_back(std::make_unique<CJetIndex>());
        EXPECT_FALSE(Parse(file, PageSize(), schema)) << kept;
        EXPECT_EQ(schema.m_indexes.size(), 1u) << kept;
    }
}

TEST_P(TableDef, LogicalIndexRules)
{
    struct Case {
        const char *what;
        std::vector<JetLogicalIndexDef> logical;
        // An empty string means the real index must come out with a generated "Recovered_Index"
        // name.
        std::vector<std::string> names; // of the real indexes; "" = generated
        std::vector<uint32_t> primary;
        std::vector<uint32_t> foreign;
    };
    const Case cases[] = {
        {"a repeated number ends the loop; one name is read",
         {{0, 1, "Pk"}, {0, 2, "Fk"}, {1, 0, "Other"}}, {"Pk", ""}, {1, 0}, {0, 0}},
        {"only the first primary key stays one", {{0, 1, "P0"}, {1, 1, "P1"}}, {"P0", "P1"}, {1, 0}, {0, 0}},
        {"a number outside the list: name read and dropped", {{5, 1, "Far"}, {1, 2, "Fk"}}, {"", "Fk"}, {0, 0}, {0, 1}},
        {"a foreign key", {{1, 2, "Rel"}, {0, 0, "Ordinary"}}, {"Ordinary", "Rel"}, {0, 0}, {0, 1}},
        {"a bad name is replaced", {{0, 0, "a.b"}, {1, 0, ""}}, {"", ""}, {0, 0}, {0, 0}},
    };
    for (const Case &c : cases) {
        JetTableDefWriter writer = Orders();
        writer.logicalIndexes = c.logical;
        CTableSchema schema;
        ASSERT_TRUE(ParseWriter(writer, schema)) << c.what;
        ASSERT_EQ(schema.m_indexes.size(), 2u) << c.what;
        for (std::size_t i = 0; i < 2; ++i) {
            const CJetIndex &index = *schema.m_indexes[i];
            if (c.names[i].empty())
                EXPECT_TRUE(IsGenerated(index.m_name, "Recovered_Index")) << c.what << ": " << index.m_name;
            else
                EXPECT_EQ(index.m_name, c.names[i]) << c.what;
            EXPECT_EQ(index.m_primary, c.primary[i]) << c.what << " " << i;
            EXPECT_EQ(index.m_foreignKey, c.foreign[i]) << c.what << " " << i;
        }
    }
}

TEST_P(TableDef, AHugeLogicalIndexCountEndsAtTheDefinitionsEnd)
{
    // L = 100000000, and the definition's body after the two real logical records filled with
    // records of ever new numbers: the loop stops only where the definition ends.
    JetTableDefWriter writer = Orders();
    // Orders() writes only two logical records, yet the header now claims a hundred million.
    writer.logicalIndexCount = 100000000;
    std::vector<uint8_t> definition = writer.Definition();
    const std::size_t body = PageSize() - 8;
    const std::size_t recordSize = LayoutOf(Version()).logicalIndexRecordSize;
    const std::size_t numberAt = Jet4() ? 4 : 0;
    std::size_t at = writer.LogicalIndexRecordOffset(2);
    // Pads the definition to exactly one page body.
    definition.resize(body, 0);
    // Each record from the third on gets a fresh number from 1000 up. No repeat can end the loop,
    // so only the end of the definition stops it.
    for (uint32_t number = 1000; at + recordSize <= body; ++number, at += recordSize)
        PutU32(definition, at + numberAt, number);
    JetFileImage image(Version());
    const auto pages = SplitDefinition(Version(), definition, {1}, 2);
    image.SetPage(1, pages[0]);

    CTableSchema schema;
    ASSERT_TRUE(Parse(image.Bytes(), PageSize(), schema));
    EXPECT_EQ(schema.m_columns.size(), 3u);
    ASSERT_EQ(schema.m_indexes.size(), 2u);
    // The names lie 28 x 10^8 bytes on, far beyond the definition: the indexes keep generated names.
    EXPECT_TRUE(IsGenerated(schema.m_indexes[0]->m_name, "Recovered_Index"));
    EXPECT_TRUE(IsGenerated(schema.m_indexes[1]->m_name, "Recovered_Index"));
    EXPECT_EQ(schema.m_indexes[0]->m_primary, 1u);
}

TEST_P(TableDef, NamesInTheFormatsEncoding)
{
    JetTableDefWriter writer(Version());
    // Jet 4 takes the text as given, while the other format gets its single-byte form. Both must
    // read back as the same UTF-8.
    const std::string stored = Jet4() ? "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC" : "Gr\xF6\xDF" "e \x80";
    writer.columns = {{4, 0, 0, 0x01, 0, 4, stored}, {4, 1, 0, 0x01, 4, 4, ""}, {4, 2, 0, 0x01, 8, 4, "  Padded"}};
    CTableSchema schema;
    ASSERT_TRUE(ParseWriter(writer, schema));
    EXPECT_EQ(schema.m_columns[0]->m_name, "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC"); // UTF-8 "Größe €"
    // An empty name is replaced with a generated one, and leading spaces are trimmed from "
    // Padded".
    EXPECT_TRUE(IsGenerated(schema.m_columns[1]->m_name, "Recovered_Field"));
    EXPECT_EQ(schema.m_columns[2]->m_name, "Padded");
}

TEST_P(TableDef, DamagedDefinitionsStayWithinTheirBytes)
{
    // Random damage to a definition of three pages, its chain fields included: every parse
    // ends, within the definition's bytes (the sanitizers watch), with at most 255 columns and
    // names Jet accepts.
    JetTableDefWriter writer(Version());
    // Types 1 to 12, alternating fixed flags and small lengths give a three-page definition with a
    // wide mix of column kinds.
    for (uint16_t i = 0; i < 150; ++i)
        writer.columns.push_back({static_cast<uint8_t>(1 + i % 12), i, i, static_cast<uint8_t>(i % 2), static_cast<uint16_t>(i),
                                  static_cast<uint16_t>(i % 7), "Name" + std::to_string(i)});
    writer.realIndexes = {RealIndex({1, 2}, 1), RealIndex({3}, 2)};
    writer.logicalIndexes = {{0, 1, "Pk"}, {1, 0, "Other"}};
    JetFileImage clean(Version());
    std::vector<uint32_t> chain;
    for (uint32_t i = 0; i < writer.PagesNeeded(); ++i)
        chain.push_back(1 + i);
    writer.PlaceIn(clean, chain);
    const std::size_t size = clean.Bytes().size();
    // Seed 99 makes every round the same on each run, so a failing round can be found again.
    testsupport::TestRandom random(99);
    auto next = [&random] { return random.Next(); };
    for (int round = 0; round < 150; ++round) {
        std::vector<uint8_t> bytes = clean.Bytes();
        // Each round changes 1 to 8 bytes of a fresh copy of the intact file.
        const uint32_t changes = 1 + next() % 8;
        for (uint32_t c = 0; c < changes; ++c) {
            // Mostly the header and the chain fields, sometimes anywhere.
            const std::size_t page = PageSize() * (1 + next() % chain.size());
            // One time in three the byte may be anywhere in the file; otherwise it lies in the
            // first 64 bytes of a chain page, where the header and the link to the next page sit.
            const std::size_t at = next() % 3 == 0 ? next() % size : page + next() % 64;
            bytes[at] = static_cast<uint8_t>(next());
        }
        ReaderHarness damaged(Version(), bytes);
        CTableSchema schema;
        // The return value is ignored: damage may make the parse fail, and only the bounds and the
        // names checked next matter.
        damaged.Reader().ParseTableDef(PageSize(), schema);
        ASSERT_LE(schema.m_columns.size(), 255u);
        ASSERT_LE(schema.m_indexes.size(), 255u);
        for (const auto &column : schema.m_columns)
            ASSERT_TRUE(mdb::IsUsableName(column->m_name)) << column->m_name;
        for (const auto &index : schema.m_indexes)
            ASSERT_TRUE(mdb::IsUsableName(index->m_name)) << index->m_name;
    }
}

// The largest definition Jet writes (255 columns, 255 real and 255 logical indexes, names of 64
// characters) is read whole: the chain is read no further than 256 KiB, which it stays within.
TEST_P(TableDef, TheLargestDefinitionIsReadWhole)
{
    JetTableDefWriter writer(Version());
    // One letter, 60 x's and a number from 100 to 354 make every name exactly 64 characters long.
    auto name = [](char kind, std::size_t i) { return std::string(1, kind) + std::string(60, 'x') + std::to_string(100 + i); };
    for (uint16_t i = 0; i < 255; ++i)
        writer.columns.push_back({4, i, 0, 0x01, static_cast<uint16_t>(4 * i), 4, name('c', i)});
    for (uint32_t i = 0; i < 255; ++i) {
        writer.realIndexes.push_back(RealIndex({static_cast<uint16_t>(i)}, 0));
        writer.logicalIndexes.push_back({i, 0, name('i', i)});
    }
    // More than ten pages, so the chain runs well past a single page.
    ASSERT_GT(writer.PagesNeeded(), 10u);
    CTableSchema schema;
    ASSERT_TRUE(ParseWriter(writer, schema));
    ASSERT_EQ(schema.m_columns.size(), 255u);
    ASSERT_EQ(schema.m_indexes.size(), 255u);
    EXPECT_EQ(schema.m_columns.back()->m_name, name('c', 254));
    EXPECT_EQ(schema.m_indexes.back()->m_name, name('i', 254));
}

// A chain whose every page is also a first page: each of them would be assembled with the whole
// rest of the chain. A definition is read up to 256 KiB (65 [129] pages), and the stop query is
// asked before each page, so the pages asked for are the pages read.
TEST_P(TableDef, AChainIsReadNoFurtherThanTheLargestDefinitionAndAsksBeforeEachPage)
{
    // Each page gives PageSize() - 8 bytes of body, so mostPages is 256 KiB divided by that body,
    // rounded up.
    const uint32_t body = PageSize() - 8;
    const uint32_t mostPages = (256 * 1024 + body - 1) / body;
    EXPECT_EQ(mostPages, Jet4() ? 65u : 129u);
    // The lengths test chains of one page, of three, and just under, at, just over and twice the
    // read limit.
    for (const uint32_t chainLength : {1u, 3u, mostPages - 1, mostPages, mostPages + 1, 2 * mostPages}) {
        JetFileImage image(Version());
        testsupport::ChainOfFirstPages(image, 2, chainLength);
        ReaderHarness harness(Version(), image.Bytes());
        // Starting at the middle page as well as the first shows that only the pages from the
        // start onward count.
        for (uint32_t first : {0u, chainLength / 2}) {
            harness.callback.cancelQueries = 0;
            CTableSchema schema;
            ASSERT_TRUE(harness.Reader().ParseTableDef(uint64_t{2 + first} * PageSize(), schema)) << chainLength;
            ASSERT_EQ(schema.m_columns.size(), 1u);
            EXPECT_EQ(schema.m_columns[0]->m_name, "A");
            // Each page read asks the stop query once. Length 3 from page 1 gives 2 queries; twice
            // mostPages from the middle is capped at mostPages.
            EXPECT_EQ(harness.callback.cancelQueries, std::min(chainLength - first, mostPages))
                << chainLength << " from " << first;
        }
    }
}

TEST_P(TableDef, AStopWhileTheChainIsReadGivesNoDefinition)
{
    JetFileImage image(Version());
    testsupport::ChainOfFirstPages(image, 2, 5);
    for (uint64_t stop = 0; stop < 5; ++stop) {
        ReaderHarness harness(Version(), image.Bytes());
        // The answer turns to stop at query number stop, so stop 0 ends the read at the very first
        // query.
        harness.callback.cancelAnswer = [stop](uint64_t index) { return index >= stop ? 1 : 0; };
        CTableSchema schema;
        EXPECT_FALSE(harness.Reader().ParseTableDef(2ull * PageSize(), schema)) << stop;
        EXPECT_TRUE(schema.m_columns.empty());
        // The stopping query is itself counted: the queries asked are stop + 1.
        EXPECT_EQ(harness.callback.cancelQueries, stop + 1);
    }
}

// Every TableDef test runs for both Jet versions, named by VersionParamName.
INSTANTIATE_TEST_SUITE_P(Formats, TableDef, kBothVersions, VersionParamName);

} // namespace
