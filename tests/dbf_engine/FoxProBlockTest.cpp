// Visual FoxPro tables whose header length is wrong or whose header is zeroed: the records start
// after the 263-byte block that follows the descriptor terminator, when a deletion flag stands
// there and the layout is known (the version byte, or the block's own form: a path or nothing,
// then NUL bytes). Other tables never jump 263 bytes on a guess.
#include "DbfTestUtil.h"
#include "DbfWriter.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using dbftest::RecordArea;
using testsupport::DbfWriter;
using testsupport::PutLE16;

namespace {

constexpr uint32_t kOptions = 0xFF0000; // no memo file, no options: only the analysis

// A Visual FoxPro table of three fields and four records, with the 263-byte block.
DbfWriter FoxProTable(uint8_t version = 0x30)
{
    DbfWriter writer(version);
    writer.AddField("NAME", 'C', 12).AddField("QTY", 'N', 5).AddField("CODE", 'C', 3).WithFoxProBlock();
    writer.AddRecord({"apple pie", "12", "AB"})
        .AddRecord({"bread", "7", "CD"}, true)
        .AddRecord({"cheese", "300", "EF"})
        .AddRecord({"dates and figs", "1", "GH"});
    return writer;
}

RecordArea AreaOf(const std::vector<uint8_t> &bytes)
{
    testsupport::TempDir dir;
    const std::string path = dir.Write("t.dbf", bytes);
    dbftest::DbfRecorder recorder;
    EXPECT_EQ(dbftest::Analyze(path, kOptions, &recorder), 1);
    const std::vector<RecordArea> areas = recorder.Areas();
    EXPECT_EQ(areas.size(), 1u);
    return areas.empty() ? RecordArea{} : areas[0];
}

void ZeroHeader(std::vector<uint8_t> &bytes) { std::fill_n(bytes.begin(), 32, uint8_t{0}); }

TEST(FoxProBlock, RecordsStartAfterTheBlockWhateverTheHeaderLengthSays)
{
    const DbfWriter writer = FoxProTable();
    const uint16_t headerLength = writer.HeaderLength();
    const RecordArea healthy{headerLength, 4};
    struct Case {
        const char *what;
        std::function<void(std::vector<uint8_t> &)> damage;
    };
    const Case cases[] = {
        {"a healthy table", [](std::vector<uint8_t> &) {}},
        {"header length zeroed", [](std::vector<uint8_t> &b) { PutLE16(b, 8, 0); }},
        {"header length without the block", [&](std::vector<uint8_t> &b) { PutLE16(b, 8, headerLength - 263); }},
        {"header length too large", [&](std::vector<uint8_t> &b) { PutLE16(b, 8, headerLength + 50); }},
        {"header length pointing into the block", [&](std::vector<uint8_t> &b) { PutLE16(b, 8, headerLength - 100); }},
        {"version 0x31", [](std::vector<uint8_t> &b) { b[0] = 0x31; PutLE16(b, 8, 0); }},
        {"version 0x32", [](std::vector<uint8_t> &b) { b[0] = 0x32; PutLE16(b, 8, 0); }},
        // No version byte is left: the block's form tells the layout.
        {"the whole header zeroed", ZeroHeader},
        {"the whole header zeroed, the block names a database container",
         [](std::vector<uint8_t> &b) {
             ZeroHeader(b);
             const std::string container = "..\\data\\sales.dbc";
             std::copy(container.begin(), container.end(), b.begin() + 32 + 3 * 32 + 1);
         }},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> bytes = writer.Bytes();
        c.damage(bytes);
        EXPECT_EQ(AreaOf(bytes), healthy) << c.what;
    }
}

TEST(FoxProBlock, WithoutTheLayoutTheRecordsAreNotLookedFor263BytesOn)
{
    // A dBASE III table, header zeroed, whose first record's deletion flag is damaged: 263 bytes
    // on stands a blank of an empty text field, but nothing says the table has the block.
    DbfWriter writer(0x03);
    writer.AddField("TEXT", 'C', 60);
    for (int i = 0; i < 10; ++i)
        writer.AddRecord({""});
    std::vector<uint8_t> bytes = writer.Bytes();
    const std::size_t p = writer.TerminatorOffset() + 1;
    ZeroHeader(bytes);
    bytes[p] = '#';
    ASSERT_EQ(bytes[p + 263], ' ');
    EXPECT_EQ(AreaOf(bytes).firstRecord, p);

    // A Visual FoxPro version byte without the block: the records follow the terminator.
    DbfWriter noBlock(0x30);
    noBlock.AddField("TEXT", 'C', 60);
    for (int i = 0; i < 10; ++i)
        noBlock.AddRecord({"some words with blanks between them"});
    std::vector<uint8_t> plain = noBlock.Bytes();
    PutLE16(plain, 8, 0);
    EXPECT_EQ(AreaOf(plain).firstRecord, noBlock.TerminatorOffset() + 1);
}

// The corpus' Visual FoxPro tables: with the header length or the whole header zeroed, the
// record area is the healthy file's.
TEST(FoxProBlock, CorpusTablesKeepTheirRecordArea)
{
    const std::string corpus = testsupport::CorpusDir();
    if (corpus.empty())
        GTEST_SKIP() << "no corpus";
    for (const char *name : {"dbase_30.dbf", "dbase_31.dbf"}) {
        const std::string path = corpus + "/dbf/" + name;
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << path << " is absent";
        const std::vector<uint8_t> healthy = testsupport::ReadWholeFile(path);
        const RecordArea expected = AreaOf(healthy);
        ASSERT_GT(expected.count, 0u) << name;
        std::vector<uint8_t> lengthZeroed = healthy;
        PutLE16(lengthZeroed, 8, 0);
        EXPECT_EQ(AreaOf(lengthZeroed), expected) << name << ": header length zeroed";
        std::vector<uint8_t> headerZeroed = healthy;
        ZeroHeader(headerZeroed);
        EXPECT_EQ(AreaOf(headerZeroed), expected) << name << ": header zeroed";
    }
}

} // namespace
