// The record length of a table whose header is lost, found from its records: each case is a
// table written in code with its first bytes zeroed, and the length and start expected.
#include "DbfWriter.h"
#include "File64Ex.h"
#include "RecordStride.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

using testsupport::DbfWriter;

namespace {

struct StrideCase {
    const char *what;
    DbfWriter (*table)();
    bool endOfFileMark;
    std::size_t trailingNuls; // padding behind the records (and the end mark)
    bool terminatorKnown;     // the clues name the starts behind the terminator
    std::optional<uint32_t> expected;
};

// Names that come back every four records, numbers that change with each.
DbfWriter ValuesThatComeBack()
{
    DbfWriter writer(0x03);
    writer.AddField("NAME", 'C', 12).AddField("COUNT", 'N', 6).AddField("TOWN", 'C', 10);
    const char *const names[] = {"Anna", "Bernhard", "Carla", "Dora"};
    for (int r = 0; r < 60; ++r)
        writer.AddRecord({names[r % 4], std::string(6 - std::to_string(r * 7).size(), ' ') + std::to_string(r * 7),
                          r % 2 ? "Berlin" : "Paris"});
    return writer;
}

// Records that hold little but blanks: a short word in a wide field.
DbfWriter MostlyBlank()
{
    DbfWriter writer(0x03);
    writer.AddField("NOTE", 'C', 200).AddField("CODE", 'C', 3).AddField("MORE", 'C', 150);
    for (int r = 0; r < 50; ++r)
        writer.AddRecord({r % 5 ? "" : "note", "c" + std::to_string(r % 10), ""});
    return writer;
}

DbfWriter TwoRecords()
{
    DbfWriter writer(0x03);
    writer.AddField("NAME", 'C', 8).AddRecord({"Anna"}).AddRecord({"Bob"});
    return writer;
}

DbfWriter OneRecord()
{
    DbfWriter writer(0x03);
    writer.AddField("NAME", 'C', 8).AddRecord({"Anna"});
    return writer;
}

const StrideCase kStrideCases[] = {
    {"values that come back every four records: the records' own length", &ValuesThatComeBack, true, 0, false, 29},
    {"records of blanks", &MostlyBlank, true, 0, false, 354},
    {"no end mark", &ValuesThatComeBack, false, 0, false, 29},
    {"NUL padding behind the end mark", &ValuesThatComeBack, true, 300, false, 29},
    {"a start behind the terminator that the end agrees with", &ValuesThatComeBack, true, 0, true, 29},
    {"two records", &TwoRecords, true, 0, true, 9},
    {"one record tells nothing", &OneRecord, true, 0, false, std::nullopt},
};

class RecordStride : public ::testing::TestWithParam<StrideCase> {};

TEST_P(RecordStride, IsFoundFromTheRecords)
{
    const StrideCase &c = GetParam();
    DbfWriter writer = c.table();
    writer.WithEndOfFileMark(c.endOfFileMark);
    std::vector<uint8_t> bytes = writer.Bytes();
    bytes.resize(bytes.size() + c.trailingNuls, 0);
    // The header and the descriptors zeroed; the terminator too, unless the case knows it.
    const std::size_t terminator = writer.TerminatorOffset();
    std::fill_n(bytes.begin(), terminator + (c.terminatorKnown ? 0 : 1), uint8_t{0});

    testsupport::TempDir dir;
    engine::CFile64Ex source(4096);
    ASSERT_TRUE(source.Open(dir.Write("t.dbf", bytes), 0x8020));
    dbf::StrideClues clues;
    clues.dataFrom = terminator + 1;
    if (c.terminatorKnown)
        clues.starts = {terminator + 1, terminator + 1 + 263};
    source.Seek(17, engine::CFile64::begin);
    const std::optional<dbf::FoundStride> found = dbf::FindRecordStride(source, clues);
    EXPECT_EQ(source.GetPosition(), 17u) << "the position stays";
    ASSERT_EQ(found.has_value(), c.expected.has_value());
    if (!found)
        return;
    EXPECT_EQ(found->length, *c.expected);
    EXPECT_EQ((found->anchor - writer.HeaderLength()) % found->length, 0u) << "on the records' grid";
    if (c.terminatorKnown) {
        EXPECT_EQ(found->firstRecord, std::optional<uint64_t>(writer.HeaderLength()));
    } else {
        EXPECT_FALSE(found->firstRecord.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordStride, ::testing::ValuesIn(kStrideCases), [](const auto &param) {
    std::string name;
    for (const char *p = param.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(RecordStride, AStopEndsTheSearchWithNothing)
{
    DbfWriter writer = ValuesThatComeBack();
    std::vector<uint8_t> bytes = writer.Bytes();
    testsupport::TempDir dir;
    engine::CFile64Ex source(4096);
    ASSERT_TRUE(source.Open(dir.Write("t.dbf", bytes), 0x8020));
    dbf::StrideClues clues;
    clues.dataFrom = writer.HeaderLength();
    EXPECT_FALSE(dbf::FindRecordStride(source, clues, [] { return true; }).has_value());
}

} // namespace
