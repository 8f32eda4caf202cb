// Decoding one row: the row checks, the null bitmap and Booleans, fixed and variable columns
// cut by the row, the Jet 3 jump bytes, and the layout tests of the orphan-page matching.
#include "RowTestHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace mdb;
using namespace rowtest;

namespace {

using Cells = std::vector<std::string>;

class RowDecode : public testing::TestWithParam<JetVersion> {
protected:
    JetVersion Version() const { return GetParam(); }
    bool Jet4() const { return Version() == JetVersion::kJet4; }
    std::size_t CountSize() const { return Jet4() ? 2 : 1; }

    // Decodes the row; the cells it sent, or nullopt when DecodeRow returned FALSE.
    std::optional<Cells> Decode(CTableSchema &schema, const Bytes &row)
    {
        Harness harness(Version(), {});
        if (!harness.Reader().DecodeRow(schema, row, nullptr)) {
            EXPECT_EQ(harness.Cells(), Cells{}) << "cells of a row that failed";
            return std::nullopt;
        }
        return harness.Cells();
    }
    bool Fits(const CTableSchema &schema, const Bytes &row)
    {
        Harness harness(Version(), {});
        return harness.Reader().RowFitsSchema(schema, row);
    }
    std::pair<bool, uint16_t> VarCount(const Bytes &row)
    {
        Harness harness(Version(), {});
        uint16_t count = 0xBEEF;
        const bool ok = harness.Reader().GetVarColumnCount(row, count);
        return {ok, count};
    }

    // Flag (Boolean 0), Id (Long 1 at fixed offset 0), Name (Text 2, var 0), Note (Text 3, var 1).
    static void MixedSchema(CTableSchema &schema)
    {
        schema.m_columns.push_back(FixedColumn("Flag", jettype::kBoolean, 0, 0, 0));
        schema.m_columns.push_back(FixedColumn("Id", jettype::kLong, 1, 0, 4));
        schema.m_columns.push_back(VarColumn("Name", jettype::kText, 2, 0, 100));
        schema.m_columns.push_back(VarColumn("Note", jettype::kText, 3, 1, 100));
    }
    JetRowWriter MixedRow(uint32_t id, const std::string &name, const std::string &note) const
    {
        JetRowWriter writer(Version(), 4);
        writer.Fixed(0, U32Bytes(id)).Var(StoredText(Version(), name)).Var(StoredText(Version(), note));
        writer.Bit(1).Bit(2).Bit(3);
        return writer;
    }
};

} // namespace

TEST_P(RowDecode, NullBitmapAndBooleans)
{
    CTableSchema schema;
    MixedSchema(schema);
    schema.m_columns.push_back(FixedColumn("Other", jettype::kBoolean, 4, 0, 0));
    struct Case {
        std::vector<uint16_t> setBits;
        Cells expected;
    };
    const Case cases[] = {
        {{0, 1, 2, 3, 4}, {"-1", "7", "ab", "cd", "-1"}},
        {{1, 2, 3}, {"0", "7", "ab", "cd", "0"}},    // Booleans read false, never NULL
        {{0, 3}, {"-1", "", "", "cd", "0"}},         // clear bits: NULL, even with bytes present
        {{}, {"0", "", "", "", "0"}},
    };
    for (const Case &c : cases) {
        JetRowWriter writer(Version(), 5);
        writer.Fixed(0, U32Bytes(7)).Var(StoredText(Version(), "ab")).Var(StoredText(Version(), "cd"));
        for (uint16_t bit : c.setBits)
            writer.Bit(bit);
        EXPECT_EQ(Decode(schema, writer.Build()), c.expected);
    }
}

TEST_P(RowDecode, ColumnsNumberedFromTheRowsCountOnOrNotIncludedAreNull)
{
    CTableSchema schema;
    MixedSchema(schema);
    // A row written when the table had two columns: Name and Note did not exist yet.
    JetRowWriter shortRow(Version(), 2);
    shortRow.Fixed(0, U32Bytes(9)).Bit(0).Bit(1);
    EXPECT_EQ(Decode(schema, shortRow.Build()), (Cells{"-1", "9", "", ""}));

    // A column whose included flag is clear reads NULL, a Boolean too.
    const Bytes row = MixedRow(5, "n", "x").Bit(0).Build();
    schema.m_columns[0]->m_included = 0;
    schema.m_columns[2]->m_included = 0;
    EXPECT_EQ(Decode(schema, row), (Cells{"", "5", "", "x"}));

    // A Boolean numbered past the row's columns is NULL too.
    CTableSchema booleans;
    booleans.m_columns.push_back(FixedColumn("B", jettype::kBoolean, 9, 0, 0));
    EXPECT_EQ(Decode(booleans, row), (Cells{""}));
}

TEST_P(RowDecode, RowChecks)
{
    CTableSchema schema;
    MixedSchema(schema);
    // A row of column count 0: every column is NULL, Booleans included, and it counts.
    const Bytes zeroColumns(CountSize(), 0);
    EXPECT_EQ(Decode(schema, zeroColumns), (Cells{"", "", "", ""}));
    // No bytes; a count that does not fit; a bitmap longer than the row.
    EXPECT_EQ(Decode(schema, {}), std::nullopt);
    if (Jet4()) {
        EXPECT_EQ(Decode(schema, {4}), std::nullopt);
    }
    Bytes bigCount = MixedRow(1, "a", "b").Build();
    bigCount[0] = 0xFF; // 255 [Jet 4: 0x7FFF] columns: a bitmap of 32 bytes does not fit
    if (Jet4())
        bigCount[1] = 0x7F;
    EXPECT_EQ(Decode(schema, bigCount), std::nullopt);
    // A schema without columns still decodes the row, without a cell.
    CTableSchema empty;
    EXPECT_EQ(Decode(empty, MixedRow(1, "a", "b").Build()), Cells{});
}

TEST_P(RowDecode, FixedColumnsCutByTheRow)
{
    CTableSchema schema;
    schema.m_columns.push_back(FixedColumn("Long", jettype::kLong, 0, 0, 4));
    schema.m_columns.push_back(FixedColumn("Past", jettype::kLong, 1, 8, 4));
    // Only two bytes of the Long are in the row: the missing ones read as zero.
    JetRowWriter writer(Version(), 2);
    writer.Fixed(0, {0x34, 0x12}).Bit(0).Bit(1);
    EXPECT_EQ(Decode(schema, writer.Build()), (Cells{"4660", ""}));
    // The Long partly behind the data area: cut to the area.
    JetRowWriter longer(Version(), 2);
    longer.Fixed(0, {1, 0, 0, 0, 0, 0, 0, 0, 0xFF}).Bit(0).Bit(1);
    EXPECT_EQ(Decode(schema, longer.Build()), (Cells{"1", "255"}));
}

TEST_P(RowDecode, VariableColumnsAndTheirDamage)
{
    CTableSchema schema;
    MixedSchema(schema);
    JetRowWriter writer = MixedRow(3, "name", "note");
    const auto parts = writer.Layout();
    const Bytes good = writer.Build();
    EXPECT_EQ(Decode(schema, good), (Cells{"0", "3", "name", "note"}));

    const std::size_t entrySize = Jet4() ? 2 : 1;
    // Table entries: EOD at tableStart, Note's start next, Name's start highest.
    const std::size_t nameStart = parts.tableStart + 2 * entrySize;
    const std::size_t noteStart = parts.tableStart + entrySize;
    auto withEntry = [&](std::size_t at, uint16_t value) {
        Bytes row = good;
        if (Jet4())
            testsupport::PutU16(row, at, value);
        else
            row[at] = static_cast<uint8_t>(value);
        return row;
    };
    const auto noteOffset = static_cast<uint16_t>(writer.VarOffset(1));
    const auto eodOffset = static_cast<uint16_t>(writer.VarOffset(2));

    // Name's start equal to its end: NULL, not an empty text.
    EXPECT_EQ(Decode(schema, withEntry(nameStart, noteOffset)), (Cells{"0", "3", "", "note"}));
    // A start before the fixed area's first byte: NULL.
    EXPECT_EQ(Decode(schema, withEntry(nameStart, 0)), (Cells{"0", "3", "", "note"}));
    // Note's start moved past EOD: Note ends below its start and is NULL, and Name now runs on
    // to the end of the data area.
    EXPECT_EQ(Decode(schema, withEntry(noteStart, static_cast<uint16_t>(eodOffset + 1))),
              (Cells{"0", "3", "namenote", ""}));
    // A start in the middle of Name: the rest of its bytes.
    const auto middle = static_cast<uint16_t>(writer.VarOffset(0) + (Jet4() ? 4 : 2));
    EXPECT_EQ(Decode(schema, withEntry(nameStart, middle)), (Cells{"0", "3", "me", "note"}));
    // vc smaller than the schema's variable columns: Note has no entry and is NULL.
    Bytes fewer = good;
    fewer[parts.varCountAt] = 1;
    const std::optional<Cells> fewerCells = Decode(schema, fewer);
    ASSERT_TRUE(fewerCells.has_value());
    EXPECT_EQ((*fewerCells)[3], "");
    // A vc too large for the row: no variable column has bytes; the fixed columns are read.
    Bytes huge = good;
    huge[parts.varCountAt] = 0xF0;
    EXPECT_EQ(Decode(schema, huge), (Cells{"0", "3", "", ""}));
}

TEST_P(RowDecode, LongTextsAcrossThe256ByteBoundary)
{
    // Jet 3 offsets above 255 need the jump bytes; Jet 4 offsets are 16 bits wide.
    CTableSchema schema;
    schema.m_columns.push_back(FixedColumn("Id", jettype::kLong, 0, 0, 4));
    schema.m_columns.push_back(VarColumn("A", jettype::kText, 1, 0, 1000));
    schema.m_columns.push_back(VarColumn("B", jettype::kText, 2, 1, 1000));
    schema.m_columns.push_back(VarColumn("C", jettype::kText, 3, 2, 1000));
    const std::string a(300, 'a');
    const std::string b(250, 'b');
    JetRowWriter writer(Version(), 4);
    writer.Fixed(0, U32Bytes(42))
        .Var(StoredText(Version(), a))
        .Var(StoredText(Version(), b))
        .Var(StoredText(Version(), "tail"));
    writer.Bit(0).Bit(1).Bit(2).Bit(3);
    if (!Jet4()) {
        EXPECT_EQ(writer.Layout().jumpCount, 2u);
    }
    EXPECT_EQ(Decode(schema, writer.Build()), (Cells{"42", a, b, "tail"}));
}

TEST(RowDecodeJet3, TableThatNeverAddsUpLeavesVariableColumnsNull)
{
    CTableSchema schema;
    schema.m_columns.push_back(FixedColumn("Id", jettype::kLong, 0, 0, 4));
    schema.m_columns.push_back(VarColumn("A", jettype::kText, 1, 0, 1000));
    JetRowWriter writer(JetVersion::kJet3, 2);
    writer.Fixed(0, U32Bytes(42)).Var(Bytes(300, 0x01)).Bit(0).Bit(1);
    Bytes row = writer.Build();
    // Without its jump byte the table does not add up for any jump count.
    row.erase(row.begin() + static_cast<std::ptrdiff_t>(writer.Layout().jumpStart));
    Harness harness(JetVersion::kJet3, {});
    ASSERT_TRUE(harness.Reader().DecodeRow(schema, row, nullptr));
    EXPECT_EQ(harness.Cells(), (Cells{"42", ""}));
    EXPECT_FALSE(harness.Reader().RowFitsSchema(schema, row));
    uint16_t count = 9;
    EXPECT_TRUE(harness.Reader().GetVarColumnCount(row, count));
    EXPECT_EQ(count, 0);
}

TEST(RowDecodeJet4, WrongEodIsDecodedButDoesNotFit)
{
    CTableSchema schema;
    schema.m_columns.push_back(FixedColumn("Id", jettype::kLong, 0, 0, 4));
    schema.m_columns.push_back(VarColumn("A", jettype::kText, 1, 0, 100));
    JetRowWriter writer(JetVersion::kJet4, 2);
    writer.Fixed(0, U32Bytes(8)).Var(Utf16Le(u"xyz")).Bit(0).Bit(1);
    Bytes row = writer.Build();
    const auto parts = writer.Layout();
    testsupport::PutU16(row, parts.tableStart, static_cast<uint16_t>(parts.tableStart + 2));
    Harness harness(JetVersion::kJet4, {});
    ASSERT_TRUE(harness.Reader().DecodeRow(schema, row, nullptr));
    // The last column runs to the table, where the data area ends.
    EXPECT_EQ(harness.Cells(), (Cells{"8", "xyz"}));
    EXPECT_FALSE(harness.Reader().RowFitsSchema(schema, row));
    // No 16-bit value before vc holds its own offset any more: no table is found.
    uint16_t count = 9;
    EXPECT_TRUE(harness.Reader().GetVarColumnCount(row, count));
    EXPECT_EQ(count, 0);
}

TEST_P(RowDecode, RowFitsSchema)
{
    CTableSchema schema;
    MixedSchema(schema);
    const Bytes good = MixedRow(3, "n", "o").Bit(0).Build();
    EXPECT_TRUE(Fits(schema, good));
    EXPECT_TRUE(Fits(schema, {})); // no bytes at all fit any schema

    struct Case {
        const char *what;
        std::function<void(CTableSchema &)> changeSchema;
        bool expected;
    };
    const Case cases[] = {
        {"fixed column past the fixed area", [](CTableSchema &s) { s.m_columns[1]->m_fixedOffset = 4; }, false},
        {"fixed column running past it", [](CTableSchema &s) { s.m_columns[1]->m_length = 5; }, false},
        {"variable index not below vc", [](CTableSchema &s) { s.m_columns[3]->m_varIndex = 2; }, false},
        {"a Boolean is never out of place", [](CTableSchema &s) { s.m_columns[0]->m_fixedOffset = 300; }, true},
        {"columns numbered from N on are not checked",
         [](CTableSchema &s) { s.m_columns.push_back(FixedColumn("X", jettype::kLong, 4, 200, 4)); }, true},
    };
    for (const Case &c : cases) {
        CTableSchema changed;
        MixedSchema(changed);
        c.changeSchema(changed);
        EXPECT_EQ(Fits(changed, good), c.expected) << c.what;
    }

    // A column whose bit is clear is not checked.
    CTableSchema wide;
    MixedSchema(wide);
    wide.m_columns[1]->m_fixedOffset = 100;
    EXPECT_TRUE(Fits(wide, MixedRow(3, "n", "o").Bit(1, false).Build()));

    // vc = 0 or above N with variable columns in the schema.
    const auto parts = MixedRow(3, "n", "o").Layout();
    Bytes zero = good;
    zero[parts.varCountAt] = 0;
    EXPECT_FALSE(Fits(schema, zero));
    // Too short to hold the bitmap.
    Bytes shortRow(CountSize(), 0);
    shortRow[0] = 16;
    EXPECT_FALSE(Fits(schema, shortRow));
}

TEST_P(RowDecode, GetVarColumnCount)
{
    EXPECT_EQ(VarCount(MixedRow(3, "n", "o").Build()), std::make_pair(true, uint16_t{2}));
    JetRowWriter three(Version(), 4);
    three.Var(StoredText(Version(), "a")).Var(StoredText(Version(), "b")).Var(StoredText(Version(), "c"));
    EXPECT_EQ(VarCount(three.Build()), std::make_pair(true, uint16_t{3}));
    // A row with an empty table (vc = 0, EOD right): count 0.
    JetRowWriter none(Version(), 1);
    none.Fixed(0, {0x55, 0x55}).WithVarTable();
    EXPECT_EQ(VarCount(none.Build()), std::make_pair(true, uint16_t{0}));
    // No bytes; a bitmap longer than the row.
    EXPECT_FALSE(VarCount({}).first);
    Bytes big(CountSize() + 1, 0);
    big[0] = 200;
    EXPECT_FALSE(VarCount(big).first);
}

TEST(RowDecodeJet4, VarColumnCountSearchesTheEodEntry)
{
    Harness harness(JetVersion::kJet4, {});
    auto count = [&](const Bytes &row) {
        uint16_t value = 0xBEEF;
        const bool ok = harness.Reader().GetVarColumnCount(row, value);
        return std::make_pair(ok, value);
    };
    // No 16-bit value of the area equals its own offset: count 0 with TRUE.
    const Bytes noTable = JetRowWriter(JetVersion::kJet4, 1).Fixed(0, {0x77, 0x77, 0x77, 0x77}).Build();
    EXPECT_EQ(count(noTable), std::make_pair(true, uint16_t{0}));
    // Area shorter than 2 bytes: count 0 with TRUE.
    EXPECT_EQ(count(Bytes{1, 0, 0x01}), std::make_pair(true, uint16_t{0}));
    // The first value equal to its offset does not add up with the stored vc: that vc, FALSE.
    JetRowWriter writer(JetVersion::kJet4, 2);
    writer.Var(Utf16Le(u"ab")).Var(Utf16Le(u"cd"));
    Bytes row = writer.Build();
    testsupport::PutU16(row, writer.Layout().varCountAt, 5);
    EXPECT_EQ(count(row), std::make_pair(false, uint16_t{5}));
}

INSTANTIATE_TEST_SUITE_P(BothFormats, RowDecode, kBothVersions, VersionName);
