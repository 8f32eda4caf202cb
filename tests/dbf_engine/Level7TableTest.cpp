// dBASE level 7 tables: their 48-byte descriptors found behind the 68-byte header and sent in
// the 32-byte form with the level-7 mark, long names logged whole, the record area behind the
// field properties, damaged headers judged as the other dialects' are, the layout chosen by the
// first descriptors when the version byte lies; and the lines that say why a table cannot be
// read.
#include "DbfTestUtil.h"
#include "DbfWriter.h"
#include "HvnStrings.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

using dbftest::Analyze;
using dbftest::DbfRecorder;
using dbftest::NameOf;
using dbftest::RecordArea;
using testsupport::DbfWriter;
using testsupport::PutLE16;
using testsupport::PutLE32;
using testsupport::TempDir;

namespace {

// The 32-byte form of a level-7 descriptor as the engine sends it.
std::vector<uint8_t> Level7Form(const std::string &name, char type, uint8_t length, uint8_t decimals = 0)
{
    std::vector<uint8_t> d = testsupport::MakeDescriptor(name, type, length, decimals);
    std::memcpy(d.data() + HVN_LEVEL7_MARK_OFFSET, HVN_LEVEL7_MARK, HVN_LEVEL7_MARK_SIZE);
    return d;
}

// ID +, COUNT I, RATE O, STAMP @, NAME C 10, BORN D, OK L, AMOUNT N 8.2 and NOTE M: a level-7
// table of every type, with records numbered 1 to count by its autoincrement field.
DbfWriter EveryTypeTable(uint8_t version, uint32_t count)
{
    DbfWriter table(version);
    table.WithLevel7Layout()
        .AddField("ID", '+', 4)
        .AddField("COUNT", 'I', 4)
        .AddField("RATE", 'O', 8)
        .AddField("STAMP", '@', 8)
        .AddField("NAME", 'C', 10)
        .AddField("BORN", 'D', 8)
        .AddField("OK", 'L', 1)
        .AddField("AMOUNT", 'N', 8, 2)
        .AddField("NOTE", 'M', 10);
    for (uint32_t i = 1; i <= count; ++i)
        table.AddRecord({DbfWriter::Level7Integer(static_cast<int32_t>(i)), DbfWriter::Level7Integer(-7),
                         DbfWriter::Level7Double(1.5), DbfWriter::Level7Timestamp(2451545, 0), "Name",
                         "20000101", "T", "   12.50", "          "},
                        i % 7 == 0);
    return table;
}

const std::vector<std::vector<uint8_t>> kEveryTypeForms = {
    Level7Form("ID", '+', 4),    Level7Form("COUNT", 'I', 4), Level7Form("RATE", 'O', 8),
    Level7Form("STAMP", '@', 8), Level7Form("NAME", 'C', 10), Level7Form("BORN", 'D', 8),
    Level7Form("OK", 'L', 1),    Level7Form("AMOUNT", 'N', 8, 2), Level7Form("NOTE", 'M', 10),
};

class Level7TableTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(Level7TableTest, HealthyTablesGiveTheirFieldsAndRecords)
{
    struct Case {
        const char *what;
        uint8_t version;
        uint32_t records;
        uint16_t properties; // bytes of field properties behind the terminator
    };
    const Case cases[] = {
        {"level 7", 0x04, 3, 0},
        {"level 7 with a memo file, 701 records", 0x8C, 701, 0},
        {"level 7 with field properties", 0x04, 20, 512},
    };
    for (const Case &c : cases) {
        DbfWriter table = EveryTypeTable(c.version, c.records);
        table.WithLevel7Layout(c.properties);
        const std::string path = dir.Write("seven.dbf", table.Bytes());
        DbfRecorder recorder;
        EXPECT_EQ(Analyze(path, DBFOPT_DEFAULT & ~DBFOPT_READ_MEMO, &recorder), 1) << c.what;
        EXPECT_EQ(recorder.Descriptors(), kEveryTypeForms) << c.what;
        EXPECT_EQ(recorder.Areas(), (std::vector<RecordArea>{{table.HeaderLength(), c.records}})) << c.what;
        EXPECT_EQ(table.HeaderLength(), 68 + 48 * 9 + 1 + c.properties) << c.what;
        EXPECT_TRUE(recorder.TextsOf(CB_DBF_ERROR).empty()) << c.what;
    }
}

TEST_F(Level7TableTest, NamesLongerThanTheDescriptorHoldsAreLoggedWhole)
{
    DbfWriter table(0x04);
    table.WithLevel7Layout()
        .AddField("CUSTOMER_ADDRESS_LINE_1", 'C', 20)
        .AddField("ELEVENCHARS", 'N', 4)
        .AddField("X234567890123456789012345678901", 'L', 1);
    table.AddRecord({"Main Street 1", "  12", "F"});
    const std::string path = dir.Write("names.dbf", table.Bytes());
    DbfRecorder recorder;
    ASSERT_EQ(Analyze(path, DBFOPT_DEFAULT, &recorder), 1);
    const auto descriptors = recorder.Descriptors();
    ASSERT_EQ(descriptors.size(), 3u);
    // The 32-byte form holds 11 bytes of a name, without a NUL when the name is that long.
    EXPECT_EQ(std::string(descriptors[0].begin(), descriptors[0].begin() + 11), "CUSTOMER_AD");
    EXPECT_EQ(NameOf(descriptors[1]), "ELEVENCHARS");
    EXPECT_EQ(std::string(descriptors[2].begin(), descriptors[2].begin() + 11), "X2345678901");
    const auto line = [](const std::string &name) {
        return dbf::FormatHvnString(dbf::IDS_LONG_FIELD_NAME, name);
    };
    EXPECT_EQ(recorder.TextsOf(CB_LOG_LINE),
              (std::vector<std::string>{"Analyzing the source file ...", "-", line("CUSTOMER_ADDRESS_LINE_1"),
                                        line("X234567890123456789012345678901"), "Add 1 records."}));
    EXPECT_EQ(line("AB"), "The field name AB is longer than 11 characters: the report shows its first 11.");
}

// A level-7 table of 3 records with its header damaged as the case says.
struct Damage {
    const char *what;
    std::function<void(std::vector<uint8_t> &)> apply;
    std::size_t fields;  // fields found
    uint32_t records;    // records counted
};

TEST_F(Level7TableTest, DamagedHeadersAreJudgedAsTheOtherDialectsAre)
{
    const DbfWriter table = EveryTypeTable(0x8C, 3);
    const uint16_t h = table.HeaderLength();
    const Damage cases[] = {
        {"version byte zeroed", [](std::vector<uint8_t> &b) { b[0] = 0x00; }, 9, 3},
        {"version byte of dBASE III", [](std::vector<uint8_t> &b) { b[0] = 0x03; }, 9, 3},
        {"header and record lengths zeroed",
         [](std::vector<uint8_t> &b) {
             PutLE16(b, 8, 0);
             PutLE16(b, 10, 0);
         },
         9, 3},
        {"record count wrong", [](std::vector<uint8_t> &b) { PutLE32(b, 4, 1000); }, 9, 3},
        {"a header length past the records' start", [h](std::vector<uint8_t> &b) { PutLE16(b, 8, h + 48); }, 9,
         3},
        {"the third descriptor's type damaged", [](std::vector<uint8_t> &b) { b[68 + 2 * 48 + 32] = '#'; }, 9, 3},
    };
    for (const Damage &c : cases) {
        std::vector<uint8_t> bytes = table.Bytes();
        c.apply(bytes);
        const std::string path = dir.Write("damaged.dbf", bytes);
        DbfRecorder recorder;
        EXPECT_EQ(Analyze(path, DBFOPT_DEFAULT & ~DBFOPT_READ_MEMO, &recorder), 1) << c.what;
        const auto descriptors = recorder.Descriptors();
        ASSERT_EQ(descriptors.size(), c.fields) << c.what;
        for (const auto &d : descriptors)
            EXPECT_TRUE(HvnIsLevel7Descriptor(d.data())) << c.what;
        ASSERT_EQ(recorder.Areas().size(), 1u) << c.what;
        EXPECT_EQ(recorder.Areas()[0].firstRecord, h) << c.what;
        EXPECT_EQ(recorder.Areas()[0].count, c.records) << c.what;
    }
    // A zeroed descriptor inside the table becomes a field over its bytes, as in the other
    // dialects, while the header's record length agrees with the file: the fields behind it
    // keep their places. Its bytes show level 7's double, and the field carries the mark.
    {
        std::vector<uint8_t> zeroed = table.Bytes();
        std::fill_n(zeroed.begin() + 68 + 2 * 48, 48, uint8_t{0});
        DbfRecorder recorder;
        ASSERT_EQ(Analyze(dir.Write("lost.dbf", zeroed), DBFOPT_DEFAULT & ~DBFOPT_READ_MEMO, &recorder), 1);
        const auto descriptors = recorder.Descriptors();
        ASSERT_EQ(descriptors.size(), 9u);
        EXPECT_EQ(descriptors[2][11], 'O');
        EXPECT_TRUE(HvnIsLevel7Descriptor(descriptors[2].data()));
        EXPECT_EQ(HvnFieldLength(descriptors[2].data()), 8u);
        EXPECT_EQ(descriptors[3], kEveryTypeForms[3]);
        EXPECT_EQ(descriptors[8], kEveryTypeForms[8]);
        EXPECT_EQ(recorder.Areas(), (std::vector<RecordArea>{{h, 3}}));
    }
    // A damaged type becomes 'C', as in the other dialects, and keeps its length.
    std::vector<uint8_t> bytes = table.Bytes();
    bytes[68 + 2 * 48 + 32] = '#';
    DbfRecorder recorder;
    Analyze(dir.Write("type.dbf", bytes), DBFOPT_DEFAULT, &recorder);
    EXPECT_EQ(recorder.Descriptors().at(2), Level7Form("RATE", 'C', 8));
}

TEST_F(Level7TableTest, TheFirstDescriptorsChooseTheLayoutWhereTheVersionByteLies)
{
    // A dBASE III table whose version byte reads as level 7 keeps its 32-byte descriptors, and
    // they carry no mark, also where their own bytes held it.
    DbfWriter plain(0x8C);
    plain.AddField("NAME", 'C', 10).AddField("AGE", 'N', 3);
    plain.AddRecord({"Anna", "31"});
    std::vector<uint8_t> bytes = plain.Bytes();
    std::memcpy(bytes.data() + 32 + HVN_LEVEL7_MARK_OFFSET, HVN_LEVEL7_MARK, HVN_LEVEL7_MARK_SIZE);
    DbfRecorder recorder;
    ASSERT_EQ(Analyze(dir.Write("plain.dbf", bytes), DBFOPT_DEFAULT, &recorder), 1);
    EXPECT_EQ(recorder.Descriptors(), (std::vector<std::vector<uint8_t>>{testsupport::MakeDescriptor("NAME", 'C', 10),
                                                                          testsupport::MakeDescriptor("AGE", 'N', 3)}));
    EXPECT_EQ(recorder.Areas(), (std::vector<RecordArea>{{plain.HeaderLength(), 1}}));

    // A dBASE III table whose first descriptor is damaged: the bytes at offset 68 pass two of
    // the level-7 tests (type 'N' and a length at bytes 100 and 101, inside the third
    // descriptor's name), not all three, so the table keeps its 32-byte layout and the damaged
    // descriptor stands in over its bytes.
    DbfWriter damaged(0x03);
    damaged.AddField("NAME", 'C', 10).AddField("AGE", 'N', 3).AddField("ABCDN5", 'C', 4);
    damaged.AddRecord({"Anna", " 31", "x"}).AddRecord({"Bert", "  4", "y"});
    bytes = damaged.Bytes();
    const std::vector<uint8_t> rejected = testsupport::MakeDescriptor("1\x01", '#', 0);
    std::copy(rejected.begin(), rejected.end(), bytes.begin() + 32);
    DbfRecorder damagedRecorder;
    ASSERT_EQ(Analyze(dir.Write("damaged3.dbf", bytes), DBFOPT_DEFAULT, &damagedRecorder), 1);
    const auto descriptors = damagedRecorder.Descriptors();
    ASSERT_EQ(descriptors.size(), 3u);
    EXPECT_EQ(HvnFieldLength(descriptors[0].data()), 10u);
    EXPECT_EQ(descriptors[1], testsupport::MakeDescriptor("AGE", 'N', 3));
    EXPECT_EQ(descriptors[2], testsupport::MakeDescriptor("ABCDN5", 'C', 4));
    for (const auto &d : descriptors)
        EXPECT_FALSE(HvnIsLevel7Descriptor(d.data()));
    EXPECT_EQ(damagedRecorder.Areas(), (std::vector<RecordArea>{{damaged.HeaderLength(), 2}}));
}

TEST_F(Level7TableTest, HarbourTypesKeepTheirLetters)
{
    DbfWriter table(0x03);
    table.AddField("ID", '+', 4).AddField("STAMP", '@', 8).AddField("CHANGED", '=', 8).AddField("ROWVER", '^', 8);
    table.AddRecord({DbfWriter::LittleEndian32(256), DbfWriter::JulianTimestamp(2451545, 0),
                     DbfWriter::JulianTimestamp(0, 0), DbfWriter::LittleEndian64(-1)});
    DbfRecorder recorder;
    ASSERT_EQ(Analyze(dir.Write("harbour.dbf", table.Bytes()), DBFOPT_DEFAULT, &recorder), 1);
    EXPECT_EQ(recorder.Descriptors(),
              (std::vector<std::vector<uint8_t>>{
                  testsupport::MakeDescriptor("ID", '+', 4), testsupport::MakeDescriptor("STAMP", '@', 8),
                  testsupport::MakeDescriptor("CHANGED", '=', 8), testsupport::MakeDescriptor("ROWVER", '^', 8)}));
    EXPECT_EQ(recorder.Areas(), (std::vector<RecordArea>{{table.HeaderLength(), 1}}));
}

TEST_F(Level7TableTest, ATableThatCannotBeReadSaysWhy)
{
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        std::string error;
    };
    std::vector<uint8_t> noDescriptors = EveryTypeTable(0x04, 2).Bytes();
    std::fill(noDescriptors.begin() + 68, noDescriptors.begin() + 68 + 48, uint8_t{0});
    PutLE32(noDescriptors, 4, 1000); // a header that disagrees with the file measures no lost field
    std::vector<uint8_t> noPlainDescriptors(200, 0);
    noPlainDescriptors[0] = 0x03;
    const Case cases[] = {
        {"an empty file", {}, "The file holds 0 bytes, fewer than a table header: no field descriptors can be read."},
        {"a file of 31 bytes", std::vector<uint8_t>(31, 0x04),
         "The file holds 31 bytes, fewer than a table header: no field descriptors can be read."},
        {"level 7 without an acceptable descriptor", noDescriptors,
         "Field descriptors not found: none that can be read follows the table header at offset 68."},
        {"dBASE III without an acceptable descriptor", noPlainDescriptors,
         "Field descriptors not found: none that can be read follows the table header at offset 32."},
    };
    for (const Case &c : cases) {
        DbfRecorder recorder;
        EXPECT_EQ(Analyze(dir.Write("unreadable.dbf", c.bytes), DBFOPT_DEFAULT, &recorder), 0) << c.what;
        EXPECT_EQ(recorder.TextsOf(CB_DBF_ERROR), std::vector<std::string>{c.error}) << c.what;
        EXPECT_TRUE(recorder.Descriptors().empty()) << c.what;
    }
    // A scan stopped at once found nothing because it was stopped: no reason is given.
    DbfRecorder stopped;
    stopped.stopAt = [](uint64_t) { return -1; };
    EXPECT_EQ(Analyze(dir.Write("stopped.dbf", EveryTypeTable(0x04, 2).Bytes()), DBFOPT_DEFAULT, &stopped), 0);
    EXPECT_TRUE(stopped.TextsOf(CB_DBF_ERROR).empty());
}

} // namespace
