// Tables as FoxPro, Clipper, shapefile and Visual FoxPro 9 writers leave them, sound and with
// the damage that their layout invites: character fields longer than 255 bytes, a pad byte
// behind the terminator, lost descriptors in the middle or at the end, the Visual FoxPro 9 types.
#include "DbfTestUtil.h"
#include "DbfWriter.h"
#include "NumberedName.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

using dbftest::RecordArea;
using testsupport::DbfWriter;
using testsupport::PutLE16;
using testsupport::PutLE32;
using testsupport::TempDir;

namespace dbftest {
std::ostream &operator<<(std::ostream &out, const RecordArea &area);
} // namespace dbftest

namespace {

struct Outcome {
    int result = 0;
    std::vector<std::vector<uint8_t>> descriptors;
    std::vector<RecordArea> areas;
};

Outcome Analyze(const std::vector<uint8_t> &bytes)
{
    TempDir dir;
    const std::string path = dir.Write("t.dbf", bytes);
    dbftest::DbfRecorder recorder;
    Outcome run;
    run.result = dbftest::Analyze(path, DBFOPT_DEFAULT, &recorder);
    run.descriptors = recorder.Descriptors();
    run.areas = recorder.Areas();
    return run;
}

std::vector<std::vector<uint8_t>> DescriptorsOf(const DbfWriter &writer)
{
    std::vector<std::vector<uint8_t>> out;
    for (std::size_t i = 0; i < writer.FieldCount(); ++i)
        out.push_back(writer.Descriptor(i));
    return out;
}

TEST(WideCharacterFields, TheDecimalCountHoldsTheHighByteOfTheLength)
{
    struct Case {
        const char *what;
        uint8_t version;
        uint16_t noteLength;
    };
    const Case cases[] = {
        {"FoxPro NOTE C 44/1 (300 bytes)", 0xF5, 300},
        {"Clipper C 1000", 0x03, 1000},
        {"a longest field", 0x03, 0xFFFF - 20},
        {"a normal C field with decimal count 0", 0xF5, 44},
        {"a C field of 256 bytes: length byte 0", 0x03, 256},
    };
    for (const Case &c : cases) {
        DbfWriter writer(c.version);
        writer.AddField("ID", 'C', 5).AddField("NOTE", 'C', c.noteLength).AddField("AMOUNT", 'N', 6, 2);
        for (int i = 0; i < 5; ++i)
            writer.AddRecord({"id" + std::to_string(i), std::string(c.noteLength, static_cast<char>('a' + i)), "  1.50"});
        const Outcome run = Analyze(writer.Bytes());
        EXPECT_EQ(run.result, 1) << c.what;
        // The descriptors travel with their 32 raw bytes: byte 17 keeps the high byte.
        EXPECT_EQ(run.descriptors, DescriptorsOf(writer)) << c.what;
        EXPECT_EQ(run.areas, (std::vector<RecordArea>{{writer.HeaderLength(), 5}})) << c.what;
        if (!run.descriptors.empty()) {
            EXPECT_EQ(HvnFieldLength(run.descriptors.at(1).data()), c.noteLength) << c.what;
        }
    }
    // A decimal count beside a number stays one.
    const auto number = testsupport::MakeDescriptor("AMOUNT", 'N', 6, 2);
    EXPECT_EQ(HvnFieldLength(number.data()), 6u);
}

TEST(PadAfterTheTerminator, TheRecordsStartBehindThePad)
{
    struct Case {
        const char *what;
        uint8_t version;
        bool foxProBlock;
        void (*damage)(std::vector<uint8_t> &bytes);
    };
    const Case cases[] = {
        {"header length counts the pad", 0x03, false, [](std::vector<uint8_t> &) {}},
        {"header length zeroed", 0x03, false, [](std::vector<uint8_t> &b) { PutLE16(b, 8, 0); }},
        {"header length and record length zeroed", 0x03, false,
         [](std::vector<uint8_t> &b) { PutLE32(b, 8, 0); }},
        {"header zeroed", 0x03, false, [](std::vector<uint8_t> &b) { std::fill_n(b.begin(), 32, uint8_t{0}); }},
        {"header length one short (without the pad)", 0x83, false,
         [](std::vector<uint8_t> &b) { PutLE16(b, 8, static_cast<uint16_t>(b[8] + 256 * b[9] - 1)); }},
        {"Visual FoxPro block behind the pad, header length zeroed", 0x30, true,
         [](std::vector<uint8_t> &b) { PutLE16(b, 8, 0); }},
    };
    for (const Case &c : cases) {
        DbfWriter writer(c.version);
        writer.AddField("NAME", 'C', 12).AddField("CODE", 'N', 4).WithPadAfterTerminator().WithFoxProBlock(c.foxProBlock);
        // The last field full to its end: no blank stands where a one-byte-early record would
        // put its deletion flag.
        for (int i = 0; i < 4; ++i)
            writer.AddRecord({"name" + std::to_string(i), "1234"}, i == 2);
        std::vector<uint8_t> bytes = writer.Bytes();
        c.damage(bytes);
        const Outcome run = Analyze(bytes);
        EXPECT_EQ(run.descriptors, DescriptorsOf(writer)) << c.what;
        EXPECT_EQ(run.areas, (std::vector<RecordArea>{{writer.HeaderLength(), 4}})) << c.what;
    }
}

// Nine fields summing to 307 bytes: records of 308 with the deletion byte.
DbfWriter NineFields(uint32_t records)
{
    static constexpr uint8_t kLengths[9] = {10, 25, 40, 50, 60, 30, 40, 32, 20};
    DbfWriter writer(0x03);
    for (std::size_t i = 0; i < 9; ++i)
        writer.AddField(std::string{'F', static_cast<char>('0' + i)}, i % 3 == 1 ? 'N' : 'C', kLengths[i]);
    for (uint32_t r = 0; r < records; ++r) {
        std::vector<std::string> values;
        for (std::size_t i = 0; i < 9; ++i)
            values.push_back(std::string(kLengths[i], static_cast<char>('0' + (r + i) % 10)));
        writer.AddRecord(values);
    }
    return writer;
}

TEST(LostDescriptor, ACharacterFieldCoversItsBytesWhenTheRecordLengthAgreesWithTheFile)
{
    struct Case {
        const char *what;
        std::size_t first; // the descriptors [first, first + lost) are zeroed
        std::size_t lost;
    };
    const Case cases[] = {
        {"the 4th of 9", 3, 1},
        {"the first", 0, 1},
        {"the last", 8, 1},
        {"two in a row", 4, 2},
    };
    for (const Case &c : cases) {
        const DbfWriter writer = NineFields(40);
        ASSERT_EQ(writer.RecordLength(), 308);
        std::vector<uint8_t> bytes = writer.Bytes();
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(DbfWriter::DescriptorOffset(c.first)), 32 * c.lost,
                    uint8_t{0});
        const Outcome run = Analyze(bytes);
        ASSERT_EQ(run.result, 1) << c.what;
        ASSERT_EQ(run.descriptors.size(), 9 - c.lost + 1) << c.what;
        uint32_t covered = 0;
        for (std::size_t i = c.first; i < c.first + c.lost; ++i)
            covered += writer.Descriptor(i)[16];
        const std::vector<uint8_t> &standIn = run.descriptors[c.first];
        EXPECT_EQ(dbftest::NameOf(standIn).rfind("Field", 0), 0u) << c.what;
        EXPECT_EQ(standIn[11], 'C') << c.what;
        EXPECT_EQ(HvnFieldLength(standIn.data()), covered) << c.what;
        for (std::size_t i = 0; i < 9; ++i) {
            if (i < c.first) {
                EXPECT_EQ(run.descriptors[i], writer.Descriptor(i)) << c.what << " field " << i;
            } else if (i >= c.first + c.lost) {
                EXPECT_EQ(run.descriptors[i - c.lost + 1], writer.Descriptor(i)) << c.what << " field " << i;
            }
        }
        EXPECT_EQ(run.areas, (std::vector<RecordArea>{{writer.HeaderLength(), 40}})) << c.what;
    }
}

// A table of many fields of 4 bytes and a last of 10 whose records hold little but blanks: one
// short word in the first field.
DbfWriter ManyFields(std::size_t fields, uint32_t records)
{
    DbfWriter writer(0x03);
    for (std::size_t i = 0; i + 1 < fields; ++i)
        writer.AddField(testsupport::Numbered("F", static_cast<unsigned>(i)), 'C', 4);
    writer.AddField("LAST", 'C', 10);
    for (uint32_t r = 0; r < records; ++r) {
        std::vector<std::string> values(fields);
        values[0] = testsupport::Numbered("r", r % 100);
        writer.AddRecord(values);
    }
    return writer;
}

TEST(LostDescriptor, AZeroedSectorOverTheLastDescriptorsLeavesTheRecordsOnTheHeadersGrid)
{
    // Sectors of 512 bytes from sector 1 on zeroed: the descriptors from the 16th on, the
    // terminator and the first records are lost. The header's lengths agree with the file, so
    // one character field stands for the lost descriptors and the records start at the header
    // length, the first of them zeroed, not where a blank of the records the fields leave out
    // of the count happens to stand.
    struct Case {
        const char *what;
        std::size_t fields;
        std::size_t zeroedEnd;
    };
    const Case cases[] = {
        {"one sector, 30 descriptors (header length 993)", 30, 1024},
        {"two sectors, 33 descriptors (header length 1089, records of 139)", 33, 1536},
        {"two sectors, 40 descriptors (header length 1313)", 40, 1536},
    };
    for (const Case &c : cases) {
        const DbfWriter writer = ManyFields(c.fields, 60);
        std::vector<uint8_t> bytes = writer.Bytes();
        ASSERT_GT(writer.HeaderLength(), 512u) << c.what;
        ASSERT_LT(writer.HeaderLength(), c.zeroedEnd) << c.what;
        std::fill(bytes.begin() + 512, bytes.begin() + static_cast<std::ptrdiff_t>(c.zeroedEnd), uint8_t{0});
        const Outcome run = Analyze(bytes);
        ASSERT_EQ(run.result, 1) << c.what;
        ASSERT_EQ(run.descriptors.size(), 16u) << c.what;
        for (std::size_t i = 0; i < 15; ++i)
            EXPECT_EQ(run.descriptors[i], writer.Descriptor(i)) << c.what << " field " << i;
        EXPECT_EQ(dbftest::NameOf(run.descriptors[15]).rfind("Field", 0), 0u) << c.what;
        EXPECT_EQ(run.descriptors[15][11], 'C') << c.what;
        EXPECT_EQ(HvnFieldLength(run.descriptors[15].data()), writer.RecordLength() - 1u - 15u * 4u) << c.what;
        EXPECT_EQ(run.areas, (std::vector<RecordArea>{{writer.HeaderLength(), 60}})) << c.what;
    }
}

TEST(LostDescriptor, WithoutARecordLengthThatAgreesTheFieldsEndBeforeIt)
{
    // The header's record count does not fit the file: nothing measures the lost field.
    const DbfWriter writer = NineFields(40);
    std::vector<uint8_t> bytes = writer.Bytes();
    PutLE32(bytes, 4, 7);
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(DbfWriter::DescriptorOffset(3)), 32, uint8_t{0});
    const Outcome run = Analyze(bytes);
    EXPECT_EQ(run.descriptors, (std::vector<std::vector<uint8_t>>{writer.Descriptor(0), writer.Descriptor(1),
                                                                   writer.Descriptor(2)}));
    std::fill_n(bytes.begin() + 32, 32, uint8_t{0});
    EXPECT_EQ(Analyze(bytes).result, 0) << "the first descriptor lost: no field";
}

TEST(LostDescriptor, TheRecordLengthThatAgreesWithTheFileIsTheStride)
{
    // The last length byte damaged to a smaller value: the fields sum to 15 bytes less than
    // the header's record length, which agrees with the file. A character field at the end
    // takes those bytes, so that the count and the record layout keep the stride of 308.
    const DbfWriter writer = NineFields(40);
    std::vector<uint8_t> bytes = writer.Bytes();
    bytes[DbfWriter::DescriptorOffset(8) + 16] = 5;
    const Outcome run = Analyze(bytes);
    ASSERT_EQ(run.descriptors.size(), 10u);
    EXPECT_EQ(run.descriptors[8][16], 5);
    EXPECT_EQ(run.descriptors[9][11], 'C');
    EXPECT_EQ(HvnFieldLength(run.descriptors[9].data()), 15u);
    EXPECT_EQ(run.areas, (std::vector<RecordArea>{{writer.HeaderLength(), 40}}));
    // With a record count that does not fit, the fields' sum is the stride.
    PutLE32(bytes, 4, 1000);
    const uint64_t recordBytes = bytes.size() - writer.HeaderLength();
    const Outcome unmeasured = Analyze(bytes);
    EXPECT_EQ(unmeasured.descriptors.size(), 9u);
    EXPECT_EQ(unmeasured.areas,
              (std::vector<RecordArea>{{writer.HeaderLength(), static_cast<uint32_t>((recordBytes - 2) / 293 + 1)}}));
}

TEST(VisualFoxProTypes, BlobVarcharAndVarbinaryKeepTheirLetters)
{
    struct Case {
        uint8_t version;
        std::string types; // the letters sent for W, V, Q and _NullFlags's '0'
    };
    const Case cases[] = {
        {0x30, "WVQC"},
        {0x31, "WVQC"},
        {0x32, "WVQC"},
        {0xF5, "CVCC"}, // FoxPro 2 knows none of W and Q
        {0x03, "CVCC"},
    };
    for (const Case &c : cases) {
        DbfWriter writer(c.version);
        writer.AddField("PICTURE", 'W', 4).AddField("NAME", 'V', 10).AddField("BYTES", 'Q', 6);
        writer.AddField("_NullFlags", '0', 1).WithFoxProBlock(c.version < 0x40);
        writer.AddRecord({std::string(4, '\0'), "abc", "xyz", std::string(1, '\x06')});
        const Outcome run = Analyze(writer.Bytes());
        ASSERT_EQ(run.descriptors.size(), 4u) << int{c.version};
        std::string types;
        for (const auto &d : run.descriptors)
            types += static_cast<char>(d[11]);
        EXPECT_EQ(types, c.types) << int{c.version};
        EXPECT_EQ(run.areas, (std::vector<RecordArea>{{writer.HeaderLength(), 1}})) << int{c.version};
    }
}

} // namespace
