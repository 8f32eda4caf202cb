// The descriptor scan: the three tests, the repair of what is accepted, and the stop rules.
#include "DbfEngine.h"
#include "DbfTestUtil.h"
#include "DbfWriter.h"
#include "FieldDescriptor.h"
#include "File64Ex.h"
#include "NumberedName.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

using dbf::DescriptorBytes;
using testsupport::MakeDescriptor;
using testsupport::PutLE16;
using testsupport::TempDir;

namespace {

// Copies the first d.size() bytes, so v must hold at least that many.
DescriptorBytes Bytes(const std::vector<uint8_t> &v)
{
    DescriptorBytes d{};
    std::copy_n(v.begin(), d.size(), d.begin());
    return d;
}

DescriptorBytes Descriptor(const std::string &name, char type, uint8_t length)
{
    return Bytes(MakeDescriptor(name, type, length));
}

TEST(ScoreFieldDescriptor, TwoOfTheThreeTestsAccept)
{
    struct Case {
        std::string name;
        char type;
        uint8_t length;
        bool accepted;
    };
    const Case cases[] = {
        {"NAME", 'C', 10, true},         // all three
        {"NAME", 'C', 0, true},          // name and type
        {"NAME", '#', 10, true},         // name and length
        {"", 'N', 5, true},              // type and length: the empty name is repaired
        {"NAME", 'c', 10, true},         // lower-case type fails, name and length pass
        {"", 'c', 10, false},            // length only
        {"1ST", 'C', 0, false},          // type only
        {"NAME", '\0', 0, false},        // name only
        {"A B", 'x', 10, false},         // a blank inside the name fails it
        {"_NullFlags", '0', 1, true},    // FoxPro's system field: name and length
        {"\xC4RGER", 'C', 0, false},     // bytes of 0x80 and above are no letters
    };
    for (const Case &c : cases)
        EXPECT_EQ(dbf::ScoreFieldDescriptor(Descriptor(c.name, c.type, c.length)), c.accepted)
            << c.name << " " << c.type << " " << int{c.length};

    // Bytes after the first NUL must all be NUL.
    DescriptorBytes d = Descriptor("NAME", '#', 0);
    // The X after the name's NUL fails the name, '#' fails the type, and byte 16 = 1 passes the
    // length. Only one test of three passes, so the descriptor is rejected.
    d[6] = 'X';
    d[16] = 1;
    EXPECT_FALSE(dbf::ScoreFieldDescriptor(d));
}

std::string RepairedName(const std::string &area)
{
    // Zero-filled, so a short area comes back padded with NULs. Anything past 11 bytes is cut off,
    // which is why results are compared with Padded.
    uint8_t name[11] = {};
    std::memcpy(name, area.data(), std::min<std::size_t>(area.size(), 11));
    dbf::RepairFieldName(name, 11);
    return std::string(reinterpret_cast<const char *>(name), 11);
}

// Assumes the name is at most 11 bytes long.
std::string Padded(const std::string &name) { return name + std::string(11 - name.size(), '\0'); }

TEST(RepairFieldName, KeepsTheShapeOfAUsableName)
{
    struct Case {
        std::string area;
        std::string repaired;
    };
    // Each case shows a repair: a leading digit or a non-letter first byte becomes F, a blank or
    // control byte inside the name becomes _, and bytes after the first NUL are cleared.
    const Case cases[] = {
        {"NAME", "NAME"},
        {"1ST", "FST"},
        {"NA ME", "NA_ME"},
        {std::string("NAME\0xy", 7), "NAME"},
        {"#A", "FA"},
        {"\x80_", "F_"},
        {"ABCDEFGHIJK", "ABCDEFGHIJK"},
        {"ABCDE\x01GHIJ\x7F", "ABCDE_GHIJ_"},
        {"_NullFlags", "_NullFlags"},
        {"name9", "name9"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RepairedName(c.area), Padded(c.repaired)) << c.area;
}

TEST(RepairFieldName, AnUnusableNameTakesTheNextGeneratedName)
{
    // The counter is library-wide; read where it stands first.
    const std::string first = dbf::MakeDefaultFieldName();
    ASSERT_EQ(first.rfind("Field", 0), 0u);
    // The number after "Field" goes up by one with each generated name; for example, "Field7"
    // means the next repair gives Field8.
    const unsigned long next = std::stoul(first.substr(5)) + 1;
    EXPECT_EQ(RepairedName(""), Padded("Field" + std::to_string(next)));
    EXPECT_EQ(RepairedName("\x01\x02 "), Padded("Field" + std::to_string(next + 1)));
    EXPECT_EQ(RepairedName(std::string("9\0AB", 4)), Padded("Field" + std::to_string(next + 2)));
    EXPECT_EQ(RepairedName("\xE9\xE8\xE7"), Padded("Field" + std::to_string(next + 3)));
}

TEST(RepairFieldDescriptor, RepairsNameTypeAndFlagAndKeepsTheRest)
{
    std::vector<uint8_t> raw = MakeDescriptor("1ST", 'c', 12, 3);
    // Bytes 12-15 and 18-31 get distinct values. Any byte the repair touches beyond name, type,
    // byte 17 and byte 31 would then show in the comparison.
    for (std::size_t i = 12; i < 16; ++i)
        raw[i] = static_cast<uint8_t>(0xA0 + i);
    for (std::size_t i = 18; i < 32; ++i)
        raw[i] = static_cast<uint8_t>(0x40 + i);
    DescriptorBytes d = Bytes(raw);
    dbf::RepairFieldDescriptor(d);
    std::vector<uint8_t> expected = raw;
    expected[0] = 'F';
    expected[11] = 'C';
    expected[17] = 0; // a character field's byte 17 is the high byte of its length
    expected[31] = 0;
    EXPECT_EQ(std::vector<uint8_t>(d.begin(), d.end()), expected);

    // Each of these type letters passes the repair unchanged.
    for (char type : std::string("BCDFGILMNPTVXY+@=^")) {
        DescriptorBytes valid = Descriptor("A", type, 1);
        dbf::RepairFieldDescriptor(valid);
        EXPECT_EQ(valid[11], static_cast<uint8_t>(type));
    }
    // With version byte 0x03 a 'V' field counts as a memo field, but a lower-case 'm' does not.
    EXPECT_TRUE(dbf::HasMemoFields({Descriptor("A", 'C', 1), Descriptor("B", 'V', 1)}, 0x03));
    EXPECT_FALSE(dbf::HasMemoFields({Descriptor("A", 'C', 1), Descriptor("B", 'm', 1)}, 0x03));
}

// A table of descriptors written raw: header length H and record length R as given, the
// descriptors F0, F1, ... (type C, lengths 1, 2, ...), then tail, then 64 bytes of records.
std::vector<uint8_t> RawTable(uint16_t headerLength, uint16_t recordLength, std::size_t descriptors,
                              const std::vector<uint8_t> &tail = {0x0D})
{
    // The version byte is 0x03, and H and R are stored little-endian at offsets 8 and 10.
    // Descriptor i begins at 32 + 32i, so the default terminator of a table with n descriptors
    // sits at 32 + 32n.
    std::vector<uint8_t> bytes(32, 0);
    bytes[0] = 0x03;
    PutLE16(bytes, 8, headerLength);
    PutLE16(bytes, 10, recordLength);
    for (std::size_t i = 0; i < descriptors; ++i) {
        const auto d = MakeDescriptor(testsupport::Numbered("F", i), 'C', static_cast<uint8_t>(1 + i % 200));
        bytes.insert(bytes.end(), d.begin(), d.end());
    }
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    bytes.resize(bytes.size() + 64, ' ');
    return bytes;
}

// Truncates to size, so a file can end inside a descriptor or right after the header.
std::vector<uint8_t> CutAt(std::vector<uint8_t> bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

struct ScanResult {
    std::size_t fields = 0;
    uint64_t position = 0; // where the scan left the source
    bool operator==(const ScanResult &) const = default;
};

std::ostream &operator<<(std::ostream &out, const ScanResult &r)
{
    return out << r.fields << " fields, at " << r.position;
}

ScanResult Scan(const std::vector<uint8_t> &bytes, dbf::FieldList *out = nullptr, dbftest::DbfRecorder *recorder = nullptr)
{
    TempDir dir;
    const std::string path = dir.Write("t.dbf", bytes);
    // The source is left right after the 32-byte header, where ScanFieldDescriptors begins. The
    // callback is passed only when a recorder is given.
    engine::CFile64Ex source(4096);
    EXPECT_TRUE(source.Open(path, 0x8020));
    dbf::DbfHeader header{};
    source.Read(header.data(), header.size());
    dbf::CDbfEngine engine(recorder ? &testsupport::CallbackRecorder::Callback : nullptr,
                           recorder ? recorder->UserData() : 0);
    dbf::FieldList fields;
    const bool found = engine.ScanFieldDescriptors(source, header, fields);
    // The scan reports success exactly when it kept at least one descriptor.
    EXPECT_EQ(found, !fields.empty());
    if (out)
        *out = fields;
    // The position is read after the scan, so it is where the scan left the source.
    return {fields.size(), source.GetPosition()};
}

TEST(ScanFieldDescriptors, StopRules)
{
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        ScanResult expected;
    };
    // The third descriptor at offset 96 gets both name and type set to '#', which fails two of the
    // three tests.
    std::vector<uint8_t> rejectedThird = RawTable(0, 0, 4);
    std::fill_n(rejectedThird.begin() + 96, 11, uint8_t{'#'}); // name fails
    rejectedThird[96 + 11] = '#';                              // type fails
    // When the scan stops on a descriptor boundary the position is 32 + 32 x fields, and a
    // terminator is not consumed: H = 64 keeps 4 descriptors and stands at 160, where the 0x0D
    // lies. R = 1 + 1 + 2 is the deletion byte plus the lengths of F0 and F1. A cut descriptor
    // leaves the position at the end of the file, for example 96 + 20 = 116.
    const Case cases[] = {
        {"H = 97 expects 2, though a third follows", RawTable(97, 0, 3), {2, 96}},
        {"H = 392 expects 3 (the 263-byte layout)", RawTable(392, 0, 4), {3, 128}},
        {"H = 64 expects nothing: the terminator ends", RawTable(64, 0, 4), {4, 160}},
        {"H = 33 is below 65: no expected count", RawTable(33, 0, 2), {2, 96}},
        {"H = 360 = 32 x 2 + 296 expects 2", RawTable(360, 0, 3), {2, 96}},
        {"R = 1 + 1 + 2 stops after two", RawTable(0, 4, 3), {2, 96}},
        {"R = 1 + 1 + 2 + 3 stops after three", RawTable(0, 7, 5), {3, 128}},
        {"R that no sum meets: the terminator ends", RawTable(0, 5, 3), {3, 128}},
        {"the first rule that holds stops: H before R", RawTable(65, 4, 3), {1, 64}},
        {"a terminator at offset 32", RawTable(0, 0, 0), {0, 32}},
        {"a rejected descriptor: the scan stands at its start", rejectedThird, {2, 96}},
        {"a descriptor cut 20 bytes in is the last", CutAt(RawTable(0, 0, 3), 96 + 20), {3, 116}},
        {"a descriptor cut 12 bytes in keeps name and type", CutAt(RawTable(0, 0, 3), 96 + 12), {3, 108}},
        {"the end of the file right after a descriptor", CutAt(RawTable(0, 0, 2), 96), {2, 96}},
        {"the end of the file right after the header", CutAt(RawTable(0, 0, 2), 32), {0, 32}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Scan(c.bytes), c.expected) << c.what;
}

TEST(ScanFieldDescriptors, ACutDescriptorIsJudgedPaddedWithZeros)
{
    dbf::FieldList fields;
    // Cut 20 bytes in: the length byte (offset 16) is there.
    Scan(CutAt(RawTable(0, 0, 3), 96 + 20), &fields);
    ASSERT_EQ(fields.size(), 3u);
    // F2 was written with length 1 + 2 = 3, and that byte lies inside the 20 bytes that remain.
    EXPECT_EQ(fields[2][16], 3);
    // Cut 12 bytes in: the length is lost, name and type carry it.
    Scan(CutAt(RawTable(0, 0, 3), 96 + 12), &fields);
    ASSERT_EQ(fields.size(), 3u);
    // The length byte was past the cut, so it reads as the padding zero.
    EXPECT_EQ(fields[2][16], 0);
    EXPECT_EQ(dbftest::NameOf({fields[2].begin(), fields[2].end()}), "F2");
    // Cut 5 bytes in: only a piece of the name, rejected.
    EXPECT_EQ(Scan(CutAt(RawTable(0, 0, 3), 96 + 5)), (ScanResult{2, 96}));
}

TEST(ScanFieldDescriptors, AtMost2046Descriptors)
{
    // 2050 descriptors and no terminator: the scan keeps 2046 and stands at 32 + 32 x 2046 =
    // 65504.
    std::vector<uint8_t> bytes = RawTable(0, 0, 2050, {});
    EXPECT_EQ(Scan(bytes), (ScanResult{2046, 32 + 32 * 2046}));
}

TEST(ScanFieldDescriptors, KeepsLengthZeroAndClearsEveryFlagByte)
{
    std::vector<uint8_t> bytes = RawTable(0, 0, 3);
    // F1 starts at 64, so its length byte is at 80. The flag bytes of F0 and F2 are at 63 and 127.
    bytes[64 + 16] = 0;    // F1 length 0: name and type pass
    bytes[32 + 31] = 0x01; // index flags
    bytes[96 + 31] = 0xFF;
    dbf::FieldList fields;
    EXPECT_EQ(Scan(bytes, &fields), (ScanResult{3, 128}));
    EXPECT_EQ(fields[1][16], 0);
    for (const auto &f : fields)
        EXPECT_EQ(f[31], 0);
}

TEST(ScanFieldDescriptors, ACancelKeepsWhatWasAccepted)
{
    // A cancel answered at query k leaves exactly k descriptors accepted and the source at 32 +
    // 32k. For example, stop 1 keeps F0 and stands at 64.
    for (uint64_t stop : {0u, 1u, 2u}) {
        dbftest::DbfRecorder recorder;
        recorder.stopAt = [stop](uint64_t index) { return index == stop ? 1 : 0; };
        EXPECT_EQ(Scan(RawTable(0, 0, 4), nullptr, &recorder), (ScanResult{stop, 32 + 32 * stop}));
    }
}

} // namespace
