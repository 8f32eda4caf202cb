// The schema container: the title cells of the report road, the generic schema and the
// built-in schemas of the two system tables the engine rebuilds.
#include "ObjectNames.h"
#include "RowTestHarness.h"

#include <gtest/gtest.h>

using namespace mdb;
using namespace rowtest;

namespace {

using Names = std::vector<std::string>;

// Just the column fields the built-in schemas fix, so whole schemas can be compared with one
// EXPECT_EQ.
struct ColumnFacts {
    std::string name;
    uint16_t type;
    uint16_t number;
    uint16_t length;
    bool fixed;
    // Holds m_fixedOffset for a fixed column and m_varIndex for a variable one.
    uint16_t place; // fixed offset or variable index

    bool operator==(const ColumnFacts &) const = default;
};

std::vector<ColumnFacts> FactsOf(const CTableSchema &schema)
{
    std::vector<ColumnFacts> facts;
    for (const auto &column : schema.m_columns) {
        // Every column of a freshly built schema must be unincluded and have neither autonumber
        // nor GUID; FactsOf checks this as it collects.
        EXPECT_EQ(column->m_included, 0u) << column->m_name;
        EXPECT_EQ(column->m_autonumber, 0u);
        EXPECT_EQ(column->m_guid, 0u);
        facts.push_back({column->m_name, column->m_type, column->m_number, column->m_length, column->IsFixed(),
                         column->IsFixed() ? column->m_fixedOffset : column->m_varIndex});
    }
    return facts;
}

// The number of the field name MakeFieldName draws next.
unsigned long NextFieldNumber()
{
    // The call itself draws a name, so the next name gets the number after it. If it draws
    // "Recovered_Field7", this returns 8.
    return std::stoul(MakeFieldName().substr(std::string("Recovered_Field").size())) + 1;
}

} // namespace

TEST(TableSchema, ReportColumnsSendsTheNamesThenCrLfAndMarksThemIncluded)
{
    Harness harness(JetVersion::kJet4, {});
    CTableSchema schema;
    schema.m_columns.push_back(FixedColumn("Id", jettype::kLong, 0, 0, 4));
    // A null entry among the columns gets no cell, but it still counts in the returned total.
    schema.m_columns.push_back(nullptr);
    schema.m_columns.push_back(VarColumn("Name", jettype::kText, 1, 0, 50));
    schema.m_columns.push_back(VarColumn("", jettype::kText, 2, 1, 50));
    // Included is cleared first, so the checks below show that ReportColumns sets it.
    for (auto &column : schema.m_columns)
        if (column)
            column->m_included = 0;
    // Four entries, the null one among them. The empty name is still sent as an empty cell, and
    // the row ends with "\r\n".
    EXPECT_EQ(schema.ReportColumns(&harness.Engine()), 4); // null entries count
    EXPECT_EQ(harness.Cells(), (Names{"Id", "Name", "", "\r\n"}));
    for (auto &column : schema.m_columns) {
        if (column) {
            EXPECT_EQ(column->m_included, 1u);
        }
    }

    harness.Clear();
    CTableSchema empty;
    // An empty schema returns 0 and sends only the line end.
    EXPECT_EQ(empty.ReportColumns(&harness.Engine()), 0);
    EXPECT_EQ(harness.Cells(), (Names{"\r\n"}));
}

TEST(TableSchema, GenericSchemaOfTextColumns)
{
    CTableSchema schema;
    schema.m_columns.push_back(FixedColumn("Old", jettype::kLong, 0, 0, 4));
    schema.m_indexes.push_back(std::make_unique<CJetIndex>());
    // A count of 0 clears both the old columns and the indexes, and adds nothing.
    schema.MakeGenericSchema(0);
    EXPECT_TRUE(schema.m_columns.empty());
    EXPECT_TRUE(schema.m_indexes.empty());

    // Read before the next call, because MakeGenericSchema draws the generated names from the same
    // sequence.
    const unsigned long first = NextFieldNumber();
    schema.MakeGenericSchema(2);
    const std::vector<ColumnFacts> expected = {
        {"Recovered_Field" + std::to_string(first), jettype::kText, 0, 255, false, 0},
        {"Recovered_Field" + std::to_string(first + 1), jettype::kText, 1, 255, false, 1},
    };
    EXPECT_EQ(FactsOf(schema), expected);
    EXPECT_TRUE(schema.m_indexes.empty());
}

TEST(TableSchema, BuiltInSchemasOfTheSystemTables)
{
    CTableSchema objects;
    objects.m_columns.push_back(FixedColumn("Old", jettype::kLong, 0, 0, 4));
    // Replaces the "Old" column. Id and Type are fixed at offsets 0 and 8, Name is variable 0, and
    // the column numbers are 0, 2 and 3.
    objects.BuildMSysObjectsSchema();
    EXPECT_EQ(FactsOf(objects), (std::vector<ColumnFacts>{
                                    {"Id", jettype::kLong, 0, 4, true, 0},
                                    {"Name", jettype::kText, 2, 255, false, 0},
                                    {"Type", jettype::kInteger, 3, 2, true, 8},
                                }));
    EXPECT_TRUE(objects.m_indexes.empty());

    CTableSchema relationships;
    BuildMSysRelationshipsSchema(relationships);
    // grbit is the only fixed column. The five text columns take variable indexes 0 to 4, and
    // their numbers skip 2 and 3.
    EXPECT_EQ(FactsOf(relationships), (std::vector<ColumnFacts>{
                                          {"szRelationship", jettype::kText, 0, 255, false, 0},
                                          {"grbit", jettype::kLong, 1, 4, true, 0},
                                          {"szObject", jettype::kText, 4, 255, false, 1},
                                          {"szColumn", jettype::kText, 5, 255, false, 2},
                                          {"szReferencedObject", jettype::kText, 6, 255, false, 3},
                                          {"szReferencedColumn", jettype::kText, 7, 255, false, 4},
                                      }));

    // "stale" must be replaced, not kept ahead of the six names.
    Names names = {"stale"};
    GetRelationshipColumns(names);
    EXPECT_EQ(names, (Names{"szRelationship", "grbit", "szObject", "szColumn", "szReferencedObject",
                            "szReferencedColumn"}));
}

TEST(TableSchema, BuiltInMSysObjectsReadsARowOfItsLayout)
{
    // A catalog row as Jet 4 writes it: Id at fixed offset 0, Type at 8, Name variable 0.
    CTableSchema schema;
    schema.BuildMSysObjectsSchema();
    Harness harness(JetVersion::kJet4, {});
    // Sends the header cells first, so the decoded values follow "\r\n" in the same list.
    schema.ReportColumns(&harness.Engine());
    JetRowWriter row(JetVersion::kJet4, 4);
    // 0x06000000 | 42 is 100663296 + 42, which reads back as 100663338.
    row.Fixed(0, U32Bytes(0x06000000 | 42)).Fixed(8, U16Bytes(1)).Var(Utf16Le(u"Orders"));
    // Bits 0, 2 and 3 match the column numbers of Id, Name and Type.
    row.Bit(0).Bit(2).Bit(3);
    ASSERT_TRUE(harness.Reader().DecodeRow(schema, row.Build(), nullptr));
    EXPECT_EQ(harness.Cells(), (Names{"Id", "Name", "Type", "\r\n", "100663338", "Orders", "1"}));
}
