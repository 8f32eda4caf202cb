// Tables of every dialect, with and without memo files, whose first sector is lost (the first
// 512 bytes or the first 4 KiB zeroed: header, descriptors, perhaps the terminator and the
// first records), and with a zeroed sector in the middle of the descriptors: the names of the
// descriptors that survive, the values as the DBF program shows them, the record count.
#include "DbfWriter.h"
#include "LostSpanChecks.h"
#include "ProgramReader.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using testsupport::DbfWriter;
using testsupport::MemoWriter;

namespace dbftest {
std::ostream &operator<<(std::ostream &out, const RecordArea &area);
} // namespace dbftest

namespace dbftest {
namespace {

struct Dialect {
    const char *name;
    uint8_t version;
    std::optional<MemoWriter::Kind> memo; // the memo file beside the table, if any
    const char *memoExtension;
    bool foxProLayout; // descriptors hold their offsets; Visual FoxPro: the 263-byte block too
};

const Dialect kDialects[] = {
    {"dBASE_III", 0x03, std::nullopt, "", false},
    {"dBASE_III_memo", 0x83, MemoWriter::DBase3, ".dbt", false},
    {"dBASE_IV_memo", 0x8B, MemoWriter::DBase4, ".dbt", false},
    {"FoxPro_2_memo", 0xF5, MemoWriter::FoxPro, ".fpt", true},
    {"Visual_FoxPro_memo", 0x30, MemoWriter::FoxPro, ".fpt", true},
};

struct Damage {
    const char *name;
    std::size_t from; // the bytes [from, to) are zeroed
    std::size_t to;
    std::size_t fields; // the table's fields
};

const Damage kDamages[] = {
    {"first_512_bytes", 0, 512, 20},                     // 15 descriptors lost, 5 survive
    {"first_4_KiB", 0, 4096, 140},                       // 127 lost, 13 survive
    {"first_4_KiB_over_the_first_records", 0, 4096, 12}, // every descriptor and the first records
    {"a_sector_inside_the_descriptors", 512, 1024, 40},  // 16 lost, the header whole
};

constexpr uint32_t kRecords = 40;

const char *const kNames[] = {"Anna", "Bernhard", "Carla Maria", "Dora", "Emil", "Fritz", "Gustav", "Hanna"};
const char *const kTowns[] = {"Berlin", "el vendrell", "Paris", "Rome", "Wien", "Oslo", "Lisboa"};

std::string RightAligned(const std::string &text, std::size_t width)
{
    return std::string(width - std::min(width, text.size()), ' ') + text;
}

// A table of the dialect with `fields` fields in a repeating pattern of text, number, date,
// logical, text, count and memo, and kRecords records of changing values; the memo file is
// written beside it.
struct WrittenTable {
    std::vector<uint8_t> bytes;
    std::string path;
};

WrittenTable WriteTable(const Dialect &dialect, std::size_t fields, const testsupport::TempDir &dir)
{
    const bool visualFoxPro = dialect.version == 0x30;
    DbfWriter writer(dialect.version);
    writer.WithFoxProBlock(visualFoxPro).WithFieldOffsets(dialect.foxProLayout);
    static constexpr char kPattern[] = "CNDLCNM";
    for (std::size_t i = 0; i < fields; ++i) {
        const char type = kPattern[i % 7] == 'M' && !dialect.memo ? 'C' : kPattern[i % 7];
        const std::string name = std::string(1, static_cast<char>('A' + i % 26)) + "F" + std::to_string(i);
        switch (type) {
        case 'C': writer.AddField(name, 'C', i % 7 == 0 ? 12 : 15); break;
        case 'N': writer.AddField(name, 'N', i % 7 == 1 ? 10 : 5, i % 7 == 1 ? 2 : 0); break;
        case 'D': writer.AddField(name, 'D', 8); break;
        case 'L': writer.AddField(name, 'L', 1); break;
        default: writer.AddField(name, 'M', visualFoxPro ? 4 : 10); break;
        }
    }
    MemoWriter memo(dialect.memo.value_or(MemoWriter::DBase3), dialect.memo == MemoWriter::FoxPro ? 64 : 512);
    for (uint32_t r = 0; r < kRecords; ++r) {
        std::vector<std::string> values;
        for (std::size_t i = 0; i < fields; ++i) {
            const std::size_t k = r * 3 + i;
            switch (kPattern[i % 7]) {
            case 'C':
                values.push_back(i % 7 == 0 ? kNames[k % 8] : kTowns[k % 7]);
                break;
            case 'N':
                values.push_back(i % 7 == 1 ? RightAligned(std::to_string(k * 37 % 5000) + "." + std::to_string(10 + k % 90), 10)
                                            : RightAligned(std::to_string(k % 300), 5));
                break;
            case 'D':
                values.push_back(std::to_string(1950 + k % 60) + (k % 12 < 9 ? "0" : "") + std::to_string(k % 12 + 1) +
                                 (k % 28 < 9 ? "0" : "") + std::to_string(k % 28 + 1));
                break;
            case 'L': values.push_back(k % 3 == 0 ? "F" : "T"); break;
            default: {
                if (!dialect.memo) {
                    values.push_back(kTowns[(k + 3) % 7]);
                    break;
                }
                const uint32_t block = memo.Add("memo of record " + std::to_string(r) + " field " + std::to_string(i));
                values.push_back(visualFoxPro ? MemoWriter::BinaryField(block) : MemoWriter::DecimalField(block, 10));
                break;
            }
            }
        }
        writer.AddRecord(values, r % 11 == 5);
    }
    WrittenTable table{writer.Bytes(), dir.File(std::string(dialect.name) + ".dbf")};
    if (dialect.memo)
        dir.Write(std::string(dialect.name) + dialect.memoExtension, memo.Bytes());
    return table;
}

struct Shown {
    Analysis analysis;
    std::vector<ShownRecord> records;
};

Shown AnalyzeAndShow(const testsupport::TempDir &dir, const std::string &name, const std::vector<uint8_t> &bytes)
{
    const std::string path = dir.Write(name, bytes);
    Shown shown;
    shown.analysis = AnalyzeFile(path);
    shown.records = ReadAsTheProgram(path, shown.analysis);
    return shown;
}

std::size_t TerminatorOffset(std::size_t fields) { return 32 + 32 * fields; }

class LostFirstSector : public ::testing::TestWithParam<std::tuple<Dialect, Damage>> {};

TEST_P(LostFirstSector, SurvivorsValuesAndTheRecordCountComeBack)
{
    const auto &[dialect, damage] = GetParam();
    testsupport::TempDir dir;
    const WrittenTable table = WriteTable(dialect, damage.fields, dir);
    const Shown sound = AnalyzeAndShow(dir, std::string(dialect.name) + ".dbf", table.bytes);
    ASSERT_EQ(sound.analysis.result, 1);
    ASSERT_EQ(sound.analysis.descriptors.size(), damage.fields);
    ASSERT_EQ(sound.analysis.areas.size(), 1u);
    const RecordArea soundArea = sound.analysis.areas[0];
    const uint64_t stride = 1 + LengthOf(sound.analysis.descriptors, 0, damage.fields);

    std::vector<uint8_t> bytes = table.bytes;
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(damage.from),
              bytes.begin() + static_cast<std::ptrdiff_t>(damage.to), uint8_t{0});
    const Shown damaged = AnalyzeAndShow(dir, std::string(dialect.name) + ".dbf", bytes);
    ASSERT_EQ(damaged.analysis.result, 1);
    ASSERT_EQ(damaged.analysis.areas.size(), 1u);
    const RecordArea area = damaged.analysis.areas[0];
    const Descriptors &fields = damaged.analysis.descriptors;

    // The descriptor places the zeroed bytes touch are lost; behind them they survive, when
    // the terminator does.
    const bool terminatorSurvives = TerminatorOffset(damage.fields) >= damage.to;
    const std::size_t firstLost = damage.from <= 32 ? 0 : (damage.from - 32) / 32;
    const std::size_t lost =
        terminatorSurvives ? std::min(damage.fields, (damage.to - 32 + 31) / 32) - firstLost : damage.fields;
    const std::size_t generated =
        ExpectGeneratedFields(fields, firstLost, sound.analysis.descriptors, firstLost, lost, terminatorSurvives);
    EXPECT_EQ(WithoutGeneratedNames(fields),
              WithoutGeneratedNames(WithGenerated(sound.analysis.descriptors, firstLost, lost, fields, generated)));

    // The records: behind a surviving terminator where the sound table has them; else on
    // their grid, the one the zeroed bytes cut counted, up to the end as before.
    if (terminatorSurvives) {
        EXPECT_EQ(area, soundArea);
    } else {
        ASSERT_LE(area.firstRecord, soundArea.firstRecord + (damage.to > soundArea.firstRecord
                                                                 ? (damage.to - soundArea.firstRecord) / stride * stride
                                                                 : 0));
        EXPECT_EQ((soundArea.firstRecord - area.firstRecord) % stride, 0u);
        EXPECT_EQ(area.firstRecord + area.count * stride, soundArea.firstRecord + soundArea.count * stride);
    }

    // Every record the zeros left whole shows what the sound record shows.
    const uint64_t firstWhole = damage.to <= soundArea.firstRecord
                                    ? soundArea.firstRecord
                                    : soundArea.firstRecord + (damage.to - soundArea.firstRecord + stride - 1) / stride * stride;
    const std::size_t soundSkip = static_cast<std::size_t>((firstWhole - soundArea.firstRecord) / stride);
    const std::size_t damagedSkip = static_cast<std::size_t>((firstWhole - area.firstRecord) / stride);
    ASSERT_LT(soundSkip, sound.records.size());
    const std::vector<ShownRecord> soundWhole(sound.records.begin() + static_cast<std::ptrdiff_t>(soundSkip), sound.records.end());
    const std::vector<ShownRecord> damagedWhole(damaged.records.begin() + static_cast<std::ptrdiff_t>(damagedSkip),
                                                damaged.records.end());
    ExpectSameValuesAround(sound.analysis.descriptors, soundWhole, fields, damagedWhole, firstLost, lost, generated);
}

INSTANTIATE_TEST_SUITE_P(Dialects, LostFirstSector,
                         ::testing::Combine(::testing::ValuesIn(kDialects), ::testing::ValuesIn(kDamages)),
                         [](const auto &param) {
                             return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
                         });

TEST(LostFirstSector, TheSurvivorsOffsetsPlaceTwoLostRuns)
{
    // FoxPro: a zeroed first sector and a second zeroed sector further in. The survivors'
    // offsets in the record give each lost run its bytes, so the survivors between the runs
    // keep their names and places.
    testsupport::TempDir dir;
    const Dialect &foxPro = kDialects[3];
    const WrittenTable table = WriteTable(foxPro, 50, dir);
    const Shown sound = AnalyzeAndShow(dir, "FoxPro_2_memo.dbf", table.bytes);
    std::vector<uint8_t> bytes = table.bytes;
    std::fill_n(bytes.begin(), 512, uint8_t{0});
    std::fill_n(bytes.begin() + 1024, 512, uint8_t{0});
    const Shown damaged = AnalyzeAndShow(dir, "FoxPro_2_memo.dbf", bytes);
    ASSERT_EQ(damaged.analysis.result, 1);
    EXPECT_EQ(damaged.analysis.areas, sound.analysis.areas);
    const Descriptors &fields = damaged.analysis.descriptors;
    // Places 0-14 and 31-46 lost, 15-30 and 47-49 survive.
    const std::size_t firstRun = ExpectGeneratedFields(fields, 0, sound.analysis.descriptors, 0, 15);
    for (std::size_t i = 15; i < 31; ++i)
        EXPECT_EQ(fields.at(firstRun + i - 15), sound.analysis.descriptors[i]) << i;
    const std::size_t secondRun = ExpectGeneratedFields(fields, firstRun + 16, sound.analysis.descriptors, 31, 16);
    ASSERT_EQ(fields.size(), firstRun + 16 + secondRun + 3);
    for (std::size_t i = 47; i < 50; ++i)
        EXPECT_EQ(fields[firstRun + 16 + secondRun + i - 47], sound.analysis.descriptors[i]) << i;
}

TEST(LostFirstSector, ATableOfZerosIsNoTable)
{
    testsupport::TempDir dir;
    const WrittenTable table = WriteTable(kDialects[0], 6, dir);
    std::vector<uint8_t> bytes = table.bytes;
    std::fill(bytes.begin(), bytes.end() - 1, uint8_t{0});
    const Shown damaged = AnalyzeAndShow(dir, "zeros.dbf", bytes);
    EXPECT_EQ(damaged.analysis.result, 0);
    EXPECT_TRUE(damaged.analysis.descriptors.empty());
}

} // namespace
} // namespace dbftest
