// The record area: the gap between the descriptor table and the first record, and the count.
#include "DbfEngine.h"
#include "DbfTestUtil.h"
#include "DbfWriter.h"
#include "File64Ex.h"
#include "NumberedName.h"
#include "ReadFaultSeam.h"
#include "RecordArea.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>

using dbftest::RecordArea;

namespace dbftest {
std::ostream &operator<<(std::ostream &out, const RecordArea &area)
{
    return out << "{" << area.firstRecord << ", " << area.count << "}";
}
} // namespace dbftest
using testsupport::DbfWriter;
using testsupport::MakeDescriptor;
using testsupport::PutLE16;
using testsupport::TempDir;

namespace {

dbf::FieldList Fields(std::size_t count, uint8_t length)
{
    dbf::FieldList fields(count);
    for (auto &f : fields) {
        const auto d = MakeDescriptor("A", 'C', length);
        std::copy(d.begin(), d.end(), f.begin());
    }
    return fields;
}

TEST(FindRecordGap, LooksForRecordsOfTheStrideWhereTheHeaderLengthPoints)
{
    // Two fields of 5: records of 11 bytes. The descriptor table explains 32 + 64 + 1 = 97
    // bytes; p = 97. Behind p stand 400 bytes of junk ('q'), with a deletion flag at every
    // eleventh byte from where the records of a case start.
    constexpr std::size_t kNone = SIZE_MAX;
    struct Case {
        const char *what;
        uint16_t headerLength;
        char atP;
        std::size_t recordsAt; // offset from p of the first record, kNone: no records
        char flag;
        uint32_t gap;
    };
    const Case cases[] = {
        {"H = 97 + 263: the FoxPro block without a look", 97 + 263, ' ', 0, ' ', 263},
        {"H = 97: no gap", 97, ' ', 0, ' ', 0},
        {"H = 97: no gap, whatever stands at p", 97, 'x', kNone, ' ', 0},
        {"a larger H with records behind the gap", 110, 'x', 13, ' ', 13},
        {"a larger H with deleted records behind the gap", 110, '\0', 13, '*', 13},
        {"a larger H, but the records start right at p", 110, '*', 0, ' ', 0},
        {"a larger H with no records behind the gap", 110, 'x', kNone, ' ', 0},
        {"H smaller than the fields explain", 90, 'x', 13, ' ', 0},
        {"H = 0", 0, 'x', 13, ' ', 0},
    };
    for (const Case &c : cases) {
        TempDir dir;
        std::vector<uint8_t> bytes(97 + 400, 'q');
        if (c.recordsAt != kNone) {
            for (std::size_t at = 97 + c.recordsAt; at < bytes.size(); at += 11)
                bytes[at] = static_cast<uint8_t>(c.flag);
        }
        bytes[97] = static_cast<uint8_t>(c.atP);
        const std::string path = dir.Write("t.dbf", bytes);
        engine::CFile64Ex source(4096);
        ASSERT_TRUE(source.Open(path, 0x8020));
        dbf::DbfHeader header{};
        header[8] = static_cast<uint8_t>(c.headerLength);
        header[9] = static_cast<uint8_t>(c.headerLength >> 8);
        source.Seek(97, engine::CFile64::begin);
        EXPECT_EQ(dbf::FindRecordGap(header, Fields(2, 5), source, 97), c.gap) << c.what;
        EXPECT_EQ(source.GetPosition(), 97u) << "position restored: " << c.what;
    }
}

TEST(FindRecordGap, AByteBehindTheEndOfTheFileIsNoDeletionByte)
{
    TempDir dir;
    const std::string path = dir.Write("t.dbf", std::vector<uint8_t>(100, ' '));
    engine::CFile64Ex source(4096);
    ASSERT_TRUE(source.Open(path, 0x8020));
    dbf::DbfHeader header{};
    header[8] = 200; // explains a gap of 103 behind p = 97, past the end of the file
    source.Seek(97, engine::CFile64::begin);
    EXPECT_EQ(dbf::FindRecordGap(header, Fields(2, 5), source, 98), 0u) << "p itself is a blank";
    EXPECT_EQ(dbf::FindRecordGap(header, Fields(2, 5), source, 99), 0u);
    EXPECT_EQ(dbf::FindRecordGap(header, Fields(2, 5), source, 100), 0u) << "p at the end";
    EXPECT_EQ(source.GetPosition(), 97u);
}

TEST(GetRecordLength, SumsTheFieldLengths)
{
    EXPECT_EQ(dbf::GetRecordLength({}), 0u);
    EXPECT_EQ(dbf::GetRecordLength(Fields(3, 7)), 21u);
    EXPECT_EQ(dbf::GetRecordLength(Fields(2046, 255)), 2046u * 255u);
}

// One field C 9 (records of 10 bytes) and the record bytes that follow the header (H = 65).
std::vector<uint8_t> TableWithRecordBytes(std::size_t recordBytes, uint8_t fieldLength = 9)
{
    DbfWriter table;
    table.AddField("TEXT", 'C', fieldLength).WithEndOfFileMark(false);
    std::vector<uint8_t> bytes = table.Bytes();
    for (std::size_t i = 0; i < recordBytes; ++i)
        bytes.push_back(i % (fieldLength + 1u) == 0 ? ' ' : static_cast<uint8_t>('a' + i % 26));
    return bytes;
}

std::vector<uint8_t> EndedBy(std::vector<uint8_t> bytes, std::size_t count, uint8_t b)
{
    bytes.insert(bytes.end(), count, b);
    return bytes;
}

RecordArea AreaOf(const std::vector<uint8_t> &bytes)
{
    TempDir dir;
    const std::string path = dir.Write("t.dbf", bytes);
    dbftest::DbfRecorder recorder;
    EXPECT_EQ(dbftest::Analyze(path, DBFOPT_DEFAULT, &recorder), 1);
    const auto areas = recorder.Areas();
    EXPECT_EQ(areas.size(), 1u);
    const auto logs = recorder.TextsOf(CB_LOG_LINE);
    const RecordArea area = areas.empty() ? RecordArea{} : areas[0];
    EXPECT_EQ(logs.back(), "Add " + std::to_string(area.count) + " records.");
    return area;
}

TEST(CountRecords, CountsARecordAsSoonAsItsFlagAndOneByteArePresent)
{
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        uint32_t count;
    };
    std::vector<uint8_t> withMark = TableWithRecordBytes(30);
    withMark.push_back(0x1A);
    // R = 1 would stop the scan before its first descriptor; 0 disarms that rule.
    std::vector<uint8_t> lengthZero = TableWithRecordBytes(30, 0);
    PutLE16(lengthZero, 10, 0);
    const Case cases[] = {
        {"3 records and the end-of-file mark", withMark, 3},
        {"3 records without the mark", TableWithRecordBytes(30), 3},
        {"the last record cut to 2 bytes", TableWithRecordBytes(22), 3},
        {"the last record cut to its flag", TableWithRecordBytes(21), 2},
        {"no record", TableWithRecordBytes(0), 0},
        {"one byte", TableWithRecordBytes(1), 0},
        {"fields of length 0", lengthZero, 0},
        {"8 records of 152 bytes and 95 bytes of 0x1A", EndedBy(TableWithRecordBytes(8 * 152, 151), 95, 0x1A), 8},
        {"3 records and NUL bytes up to a block's end", EndedBy(TableWithRecordBytes(30), 9, 0x00), 3},
        {"3 records, the mark and NUL bytes", EndedBy(EndedBy(TableWithRecordBytes(30), 1, 0x1A), 4, 0x00), 3},
        {"the last record cut to 5 bytes, then the mark", EndedBy(TableWithRecordBytes(25), 1, 0x1A), 3},
        {"a cut record whose data ends in NUL bytes", EndedBy(TableWithRecordBytes(23), 4, 0x00), 3},
        {"a whole record of 0x1A bytes", EndedBy(TableWithRecordBytes(30), 10, 0x1A), 4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AreaOf(c.bytes), (RecordArea{65, c.count})) << c.what;
}

TEST(CountRecords, FollowsTheFormulaForEveryLength)
{
    // B bytes from the first record to the end, record data length len:
    // 0 when B < 2, else (B - 2) / (len + 1) + 1.
    for (uint8_t length = 1; length <= 4; ++length) {
        for (std::size_t b = 0; b <= 24; ++b) {
            const uint32_t expected = b < 2 ? 0 : static_cast<uint32_t>((b - 2) / (length + 1u) + 1);
            EXPECT_EQ(AreaOf(TableWithRecordBytes(b, length)).count, expected) << "len " << int{length} << " B " << b;
        }
    }
}

TEST(RecordArea, StartsWhereTheHeaderLengthSaysWhenRecordsStandThere)
{
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        RecordArea area;
    };
    // The FoxPro layout: 263 bytes behind the terminator, never looked at.
    DbfWriter fox(0x30);
    fox.AddField("TEXT", 'C', 9).WithFoxProBlock().AddRecord({"abc"}).AddRecord({"def"});
    // A header that claims one more descriptor than the table has: H = 97 with one field,
    // a 32-byte gap before the records.
    std::vector<uint8_t> claimed = TableWithRecordBytes(0);
    claimed.insert(claimed.end(), 32, 'z');
    const std::vector<uint8_t> records = TableWithRecordBytes(20);
    claimed.insert(claimed.end(), records.begin() + 65, records.end());
    PutLE16(claimed, 8, 97);
    // The same, but a blank right behind the terminator: one flag is no record of the stride.
    std::vector<uint8_t> blankAtP = claimed;
    blankAtP[65] = ' ';
    const Case cases[] = {
        {"the 263-byte block", fox.Bytes(), {65 + 263, 2}},
        {"a gap of 32 with a record behind it", claimed, {97, 2}},
        {"a blank at p does not outweigh the records behind the gap", blankAtP, {97, 2}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AreaOf(c.bytes), c.area) << c.what;
}

// A table of one C 20 field whose values are short words, empty or blank-led, so that a blank
// stands at most offsets of its records: one byte at a candidate start cannot tell the
// records' grid from one a blank further on, and the end of the file the header length can.
DbfWriter BlankHeavyTable(bool pad, bool endMark)
{
    static const char *const kWords[] = {"oak", "", "  elm", "ash tree", "", "yew", " fir", "", "pine", "birch"};
    DbfWriter table;
    table.AddField("NAME", 'C', 20).WithPadAfterTerminator(pad).WithEndOfFileMark(endMark);
    for (unsigned i = 0; i < 400; ++i)
        table.AddRecord({kWords[i % 10]}, i % 7 == 3);
    return table;
}

TEST(RecordArea, ALostHeaderLengthIsJudgedByTheFlagsOfEveryRecord)
{
    // The records start at 66 with the pad, 65 without; 1221 = 66 + 55 x 21 points at a
    // later record, 1233 and 1234 into one.
    const uint16_t damages[] = {0, 1, 64, 65, 66, 67, 100, 1221, 1233, 1234, 2000, 0xFFFF};
    for (const bool pad : {true, false}) {
        for (const bool endMark : {true, false}) {
            const DbfWriter table = BlankHeavyTable(pad, endMark);
            const RecordArea healthy{table.HeaderLength(), 400};
            for (const uint16_t headerLength : damages) {
                std::vector<uint8_t> bytes = table.Bytes();
                PutLE16(bytes, 8, headerLength);
                EXPECT_EQ(AreaOf(bytes), healthy)
                    << "pad " << pad << ", end mark " << endMark << ", header length " << headerLength;
            }
        }
    }
}

} // namespace

namespace {

TEST(CountRecords, MakesNoSystemReadPerRecord)
{
    testsupport::DbfWriter table;
    table.AddField("TEXT", 'C', 9);
    for (int i = 0; i < 20000; ++i)
        table.AddRecord({testsupport::Numbered("r", static_cast<unsigned>(i))});
    TempDir dir;
    const std::string path = dir.Write("t.dbf", table.Bytes()); // about 200 KB
    engine::ReadFaultSeam::SetObserver([](uint64_t, std::size_t) {});
    dbftest::DbfRecorder recorder;
    EXPECT_EQ(dbftest::Analyze(path, DBFOPT_DEFAULT, &recorder), 1);
    const uint64_t reads = engine::ReadFaultSeam::ReadCount();
    engine::ReadFaultSeam::Reset();
    EXPECT_EQ(recorder.Areas(), (std::vector<RecordArea>{{65, 20000}}));
    EXPECT_LT(reads, 20u) << "system reads for 20000 records";
}

} // namespace
