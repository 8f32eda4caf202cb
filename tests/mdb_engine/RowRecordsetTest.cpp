// Rows written into a work-database recordset: every column's value by its list position, and
// the failures of single columns and of whole rows.
#include "DaoDatabase.h"
#include "DaoRecordset.h"
#include "DaoTableDef.h"
#include "RowTestHarness.h"

#include <gtest/gtest.h>

using namespace mdb;
using namespace rowtest;

namespace {

using Texts = std::vector<std::string>;

// A work table T: Id (Long, required), Name (Text of 3 characters), Flag (Boolean).
class RowRecordset : public testing::Test {
protected:
    // Field positions in T match the schema's column order: Id 0, Name 1, Flag 2. Flag has no
    // fixed bytes, and its value travels in null-bitmap bit 2.
    void SetUp() override
    {
        database.Create(harness.Dir().File("work.mdb"));
        CDaoTableDef tableDef(&database);
        tableDef.Create("T");
        CDaoFieldInfo id;
        id.m_strName = "Id";
        id.m_nType = dbLong;
        id.m_bRequired = true;
        tableDef.CreateField(id);
        tableDef.CreateField("Name", dbText, 3);
        tableDef.CreateField("Flag", dbBoolean, 1);
        tableDef.Append();
        tableDef.Close();
        recordset.Open(dbOpenTable, "T");

        schema.m_columns.push_back(FixedColumn("Id", jettype::kLong, 0, 0, 4));
        schema.m_columns.push_back(VarColumn("Name", jettype::kText, 1, 0, 50));
        schema.m_columns.push_back(FixedColumn("Flag", jettype::kBoolean, 2, 0, 0));
    }
    void TearDown() override
    {
        // The recordset is closed before the database that it was opened on.
        recordset.Close();
        database.Close();
    }

    // With no id, zero bytes are written and bit 0 is cleared, so Id decodes as NULL and gives an
    // empty cell. The name is widened one char at a time, which suits ASCII text only.
    Bytes Row(std::optional<uint32_t> id, const std::string &name, bool flag) const
    {
        JetRowWriter writer(JetVersion::kJet4, 3);
        writer.Fixed(0, U32Bytes(id.value_or(0))).Var(Utf16Le(std::u16string(name.begin(), name.end())));
        writer.Bit(0, id.has_value()).Bit(1).Bit(2, flag);
        return writer.Build();
    }
    // A second recordset reads T back in field order. A NULL Name shows as the text NULL, so it
    // can be told from an empty string.
    std::vector<Texts> StoredRows()
    {
        CDaoRecordset reader(&database);
        reader.Open(dbOpenTable, "T");
        std::vector<Texts> rows;
        for (; !reader.IsEOF(); reader.MoveNext()) {
            const COleVariant name = reader.GetFieldValue(1);
            rows.push_back({std::to_string(reader.GetFieldValue(0).i4()), name.isNull() ? "NULL" : name.str(),
                            reader.GetFieldValue(2).boolValue() ? "true" : "false"});
        }
        reader.Close();
        return rows;
    }

    // The harness has no file bytes; it only decodes rows and collects the cells sent.
    Harness harness{JetVersion::kJet4, {}};
    CDaoDatabase database;
    CDaoRecordset recordset{&database};
    CTableSchema schema;
};

} // namespace

TEST_F(RowRecordset, ValuesGoToTheFieldsOfTheirListPositions)
{
    EXPECT_TRUE(harness.Reader().DecodeRow(schema, Row(5, "abc", true), &recordset));
    // A true Boolean is sent as the cell -1 and a false one as 0.
    EXPECT_EQ(harness.Cells(), (Texts{"5", "abc", "-1"}));
    EXPECT_EQ(StoredRows(), (std::vector<Texts>{{"5", "abc", "true"}}));
}

TEST_F(RowRecordset, ColumnTheFieldRefusesStaysNullButKeepsItsCell)
{
    // "toolong" does not fit the Text(3) field: the field keeps NULL, the cell the value.
    EXPECT_TRUE(harness.Reader().DecodeRow(schema, Row(6, "toolong", false), &recordset));
    EXPECT_EQ(harness.Cells(), (Texts{"6", "toolong", "0"}));
    EXPECT_EQ(StoredRows(), (std::vector<Texts>{{"6", "NULL", "false"}}));
}

TEST_F(RowRecordset, RowThatUpdateRefusesIsNotCountedAfterItsCells)
{
    // Id is required and NULL in the row: Update fails after every cell was sent.
    EXPECT_FALSE(harness.Reader().DecodeRow(schema, Row(std::nullopt, "ab", true), &recordset));
    // The cells go out before Update is tried, so a refused row still leaves all its cells.
    EXPECT_EQ(harness.Cells(), (Texts{"", "ab", "-1"}));
    EXPECT_EQ(StoredRows(), std::vector<Texts>{});

    // The next row is added normally.
    recordset.CancelUpdate();
    EXPECT_TRUE(harness.Reader().DecodeRow(schema, Row(9, "ok", false), &recordset));
    EXPECT_EQ(StoredRows(), (std::vector<Texts>{{"9", "ok", "false"}}));
}

TEST_F(RowRecordset, RowThatAddNewRefusesSendsNoCell)
{
    // This recordset was never opened, so the row fails before any cell is sent.
    CDaoRecordset closed(&database);
    EXPECT_FALSE(harness.Reader().DecodeRow(schema, Row(1, "a", true), &closed));
    EXPECT_EQ(harness.Cells(), Texts{});
}

TEST_F(RowRecordset, ReadRowsCountsOnlyTheRowsAdded)
{
    JetDataPageWriter page(JetVersion::kJet4, 1);
    page.AddRow(Row(1, "a", true));
    page.AddRow(Row(std::nullopt, "b", true));
    page.AddRow(Row(3, "c", false));
    JetFileImage image(JetVersion::kJet4);
    image.SetPage(1, page.Build());
    Harness file(JetVersion::kJet4, image.Bytes());
    // Offset 4096 is page 1 of the image, one Jet 4 page in.
    CPageGroup group = MakeGroup({4096});
    // The row with a NULL Id fails Update, so both the count and the log line say 2 and not 3.
    EXPECT_EQ(file.Reader().ReadRows(schema, &group, &recordset), 2u);
    EXPECT_EQ(file.LogLines(), (Texts{"Add 2 records."}));
    EXPECT_EQ(StoredRows(), (std::vector<Texts>{{"1", "a", "true"}, {"3", "c", "false"}}));
}
