// Tables of every dialect, level 7 among them, with and without memo files, whose first sector
// is lost (the first 512 bytes or the first 4 KiB zeroed: header, descriptors, perhaps the
// terminator and the first records), and with a zeroed sector in the middle of the
// descriptors: the names of the descriptors that survive, the values as the DBF program shows
// them (the memos of lost memo fields, level 7's binary numbers of lost fields), the record
// count and the first record.
#include "DbfWriter.h"
#include "HvnStrings.h"
#include "LostSpanChecks.h"
#include "ProgramReader.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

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
    bool level7;       // dBASE level 7: 48-byte descriptors from offset 68, binary numbers
};

const Dialect kDialects[] = {
    {"dBASE_III", 0x03, std::nullopt, "", false, false},
    {"dBASE_III_memo", 0x83, MemoWriter::DBase3, ".dbt", false, false},
    {"dBASE_IV_memo", 0x8B, MemoWriter::DBase4, ".dbt", false, false},
    {"FoxPro_2_memo", 0xF5, MemoWriter::FoxPro, ".fpt", true, false},
    {"Visual_FoxPro_memo", 0x30, MemoWriter::FoxPro, ".fpt", true, false},
    {"dBASE_7", 0x04, std::nullopt, "", false, true},
    {"dBASE_7_memo", 0x8C, MemoWriter::DBase4, ".dbt", false, true},
};

struct Damage {
    const char *name;
    std::size_t from; // the bytes [from, to) are zeroed
    std::size_t to;
    std::size_t fields; // the table's fields
};

const Damage kDamages[] = {
    {"first_512_bytes", 0, 512, 20},                     // 15 descriptors lost, 5 survive (level 7: 9 and 11)
    {"first_4_KiB", 0, 4096, 140},                       // 127 lost, 13 survive (level 7: 84 and 56)
    {"first_4_KiB_over_the_first_records", 0, 4096, 12}, // every descriptor and the first records
    {"a_sector_inside_the_descriptors", 512, 1024, 40},  // 16 lost, the header whole (level 7: 11)
};

constexpr uint32_t kRecords = 40;

const char *const kNames[] = {"Anna", "Bernhard", "Carla Maria", "Dora", "Emil", "Fritz", "Gustav", "Hanna"};
const char *const kTowns[] = {"Berlin", "el vendrell", "Paris", "Rome", "Wien", "Oslo", "Lisboa"};

std::string RightAligned(const std::string &text, std::size_t width)
{
    return std::string(width - std::min(width, text.size()), ' ') + text;
}

// The columns of the tables, repeating: a name, an amount, a date, a logical value, a town, a
// count and a memo; level 7 adds its integer, double and timestamp.
constexpr char kColumns[] = "nadltcm";
constexpr char kLevel7Columns[] = "nadlitcoms";

struct Column {
    char type;
    uint8_t length;
    uint8_t decimals;
};

Column ColumnOf(char kind, const Dialect &dialect)
{
    switch (kind) {
    case 'n': return {'C', 12, 0};
    case 'a': return {'N', 10, 2};
    case 'd': return {'D', 8, 0};
    case 'l': return {'L', 1, 0};
    case 'c': return {'N', 5, 0};
    case 'i': return {'I', 4, 0};
    case 'o': return {'O', 8, 0};
    case 's': return {'@', 8, 0};
    case 'm':
        if (dialect.memo)
            return {'M', static_cast<uint8_t>(dialect.version == 0x30 ? 4 : 10), 0};
        return {'C', 15, 0};
    default: return {'C', 15, 0};
    }
}

// A table of the dialect with `fields` fields of the repeating columns and kRecords records
// of changing values; the memo file is written beside it.
struct WrittenTable {
    std::vector<uint8_t> bytes;
    std::string path;
    std::size_t descriptorsStart; // where descriptor 0 stands
    std::size_t descriptorSize;
    std::size_t terminator;
};

// What a level-7 table may hold besides: field properties behind the terminator, and the
// name of its last field.
struct Level7Extras {
    uint16_t properties = 0;
    std::string lastName;
};

WrittenTable WriteTable(const Dialect &dialect, std::size_t fields, const testsupport::TempDir &dir,
                        const Level7Extras &extras = {})
{
    const bool visualFoxPro = dialect.version == 0x30;
    DbfWriter writer(dialect.version);
    writer.WithFoxProBlock(visualFoxPro).WithFieldOffsets(dialect.foxProLayout);
    if (dialect.level7)
        writer.WithLevel7Layout(extras.properties);
    const std::string columns = dialect.level7 ? kLevel7Columns : kColumns;
    for (std::size_t i = 0; i < fields; ++i) {
        const Column column = ColumnOf(columns[i % columns.size()], dialect);
        const std::string name = i + 1 == fields && !extras.lastName.empty()
                                     ? extras.lastName
                                     : std::string(1, static_cast<char>('A' + i % 26)) + "F" + std::to_string(i);
        writer.AddField(name, column.type, column.length, column.decimals);
    }
    MemoWriter memo(dialect.memo.value_or(MemoWriter::DBase3), dialect.memo == MemoWriter::FoxPro ? 64 : 512);
    for (uint32_t r = 0; r < kRecords; ++r) {
        std::vector<std::string> values;
        for (std::size_t i = 0; i < fields; ++i) {
            const std::size_t k = r * 3 + i;
            const char kind = columns[i % columns.size()];
            switch (kind) {
            case 'n': values.push_back(kNames[k % 8]); break;
            case 'a': values.push_back(RightAligned(std::to_string(k * 37 % 5000) + "." + std::to_string(10 + k % 90), 10)); break;
            case 'd':
                values.push_back(std::to_string(1950 + k % 60) + (k % 12 < 9 ? "0" : "") + std::to_string(k % 12 + 1) +
                                 (k % 28 < 9 ? "0" : "") + std::to_string(k % 28 + 1));
                break;
            case 'l': values.push_back(k % 3 == 0 ? "F" : "T"); break;
            case 't': values.push_back(kTowns[k % 7]); break;
            case 'c': values.push_back(RightAligned(std::to_string(k % 300), 5)); break;
            case 'i': values.push_back(DbfWriter::Level7Integer(static_cast<int32_t>(k * 7) - 100)); break;
            case 'o': values.push_back(DbfWriter::Level7Double(static_cast<double>(k) * 1.25 - 20.5)); break;
            case 's': values.push_back(DbfWriter::Level7Timestamp(2451545 + static_cast<int64_t>(k), static_cast<uint32_t>(k * 3600000 % 86400000))); break;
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
    WrittenTable table{writer.Bytes(), dir.File(std::string(dialect.name) + ".dbf"), writer.DescriptorAt(0),
                       writer.DescriptorAt(1) - writer.DescriptorAt(0), writer.TerminatorOffset()};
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

// The descriptor places the zeroed bytes [from, to) touch: lost, but for a level-7 place the
// zeros cut in its name, whose type and length lie behind them: it survives under a generated
// name. Without the terminator every place is lost, and how many the table had is not known.
struct LostPlaces {
    std::size_t first = 0;
    std::size_t count = 0;
    std::optional<std::size_t> renamed;
    bool countKnown = true;
};

LostPlaces PlacesLost(const WrittenTable &table, const Damage &damage)
{
    if (table.terminator < damage.to)
        return {0, damage.fields, std::nullopt, false};
    const auto start = [&](std::size_t i) { return table.descriptorsStart + table.descriptorSize * i; };
    LostPlaces lost;
    while (start(lost.first) + table.descriptorSize <= damage.from)
        ++lost.first;
    std::size_t end = lost.first; // one past the last place touched
    while (end < damage.fields && start(end) < damage.to)
        ++end;
    constexpr std::size_t kLevel7TypeOffset = 32;
    if (table.descriptorSize == 48 && start(end - 1) + kLevel7TypeOffset >= damage.to && start(end - 1) < damage.to &&
        start(end - 1) >= damage.from) {
        lost.renamed = end - 1;
        --end;
    }
    lost.count = end - lost.first;
    return lost;
}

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
    const LostPlaces lost = PlacesLost(table, damage);
    const std::size_t generated = ExpectGeneratedFields(fields, lost.first, sound.analysis.descriptors, lost.first,
                                                        lost.count, lost.countKnown);
    Descriptors expected = WithGenerated(sound.analysis.descriptors, lost.first, lost.count, fields, generated);
    if (lost.renamed) {
        // Its name lost, the rest of it kept.
        const std::size_t at = lost.first + generated;
        ASSERT_LT(at, fields.size());
        EXPECT_TRUE(IsGeneratedName(fields[at])) << NameOf(fields[at]);
        std::fill_n(expected[at].begin(), 11, uint8_t{0});
    }
    EXPECT_EQ(WithoutGeneratedNames(fields), WithoutGeneratedNames(expected));

    // The records: behind a surviving terminator where the sound table has them; else on
    // their grid from the one the zeroed bytes cut (or from where the zeros end right on the
    // grid), up to the end as before: a place wholly inside the zeros is no record.
    if (lost.countKnown) {
        EXPECT_EQ(area, soundArea);
    } else {
        const uint64_t cut =
            soundArea.firstRecord + (damage.to > soundArea.firstRecord ? (damage.to - soundArea.firstRecord) / stride * stride : 0);
        EXPECT_EQ(area.firstRecord, cut);
        EXPECT_EQ(area.firstRecord + area.count * stride, soundArea.firstRecord + soundArea.count * stride);
    }

    // Every record the zeros left whole shows what the sound record shows.
    const uint64_t firstWhole = damage.to <= soundArea.firstRecord
                                    ? soundArea.firstRecord
                                    : soundArea.firstRecord + (damage.to - soundArea.firstRecord + stride - 1) / stride * stride;
    ASSERT_GE(firstWhole, area.firstRecord);
    const std::size_t soundSkip = static_cast<std::size_t>((firstWhole - soundArea.firstRecord) / stride);
    const std::size_t damagedSkip = static_cast<std::size_t>((firstWhole - area.firstRecord) / stride);
    ASSERT_LT(soundSkip, sound.records.size());
    const std::vector<ShownRecord> soundWhole(sound.records.begin() + static_cast<std::ptrdiff_t>(soundSkip), sound.records.end());
    const std::vector<ShownRecord> damagedWhole(damaged.records.begin() + static_cast<std::ptrdiff_t>(damagedSkip),
                                                damaged.records.end());
    ExpectSameValuesAround(sound.analysis.descriptors, soundWhole, fields, damagedWhole, lost.first, lost.count, generated);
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

TEST(LostFirstSector, ALevel7TableKeepsItsRecordsBehindItsFieldProperties)
{
    // Level 7 with 512 bytes of field properties behind the terminator, which the lost header
    // length counted: the survivors on the 48-byte grid keep their names (a long one is logged
    // whole), the place the zeros cut in its name keeps its type and length, and the records
    // are found behind the properties.
    testsupport::TempDir dir;
    const std::string longName = "NAME_OF_THE_TOWN_IN_FULL";
    const WrittenTable table = WriteTable(kDialects[5], 14, dir, {512, longName});
    const Shown sound = AnalyzeAndShow(dir, "dBASE_7.dbf", table.bytes);
    std::vector<uint8_t> bytes = table.bytes;
    std::fill_n(bytes.begin(), 512, uint8_t{0});
    const Shown damaged = AnalyzeAndShow(dir, "dBASE_7.dbf", bytes);
    ASSERT_EQ(damaged.analysis.result, 1);
    EXPECT_EQ(damaged.analysis.areas, sound.analysis.areas);
    const Descriptors &soundFields = sound.analysis.descriptors;
    const Descriptors &fields = damaged.analysis.descriptors;
    // Places 0-8 lost, 9 cut in its name, 10-13 whole.
    const std::size_t generated = ExpectGeneratedFields(fields, 0, soundFields, 0, 9);
    ASSERT_EQ(fields.size(), generated + 5);
    EXPECT_TRUE(IsGeneratedName(fields[generated])) << NameOf(fields[generated]);
    EXPECT_TRUE(std::equal(fields[generated].begin() + 11, fields[generated].end(), soundFields[9].begin() + 11));
    for (std::size_t i = 10; i < 14; ++i)
        EXPECT_EQ(fields[generated + i - 9], soundFields[i]) << i;
    const std::string logged = dbf::FormatHvnString(dbf::IDS_LONG_FIELD_NAME, longName);
    EXPECT_TRUE(std::any_of(damaged.analysis.events.begin(), damaged.analysis.events.end(),
                            [&](const testsupport::CallbackEvent &e) { return e.code == CB_LOG_LINE && e.text == logged; }));
    ExpectSameValuesAround(soundFields, sound.records, fields, damaged.records, 0, 9, generated);
}

TEST(LostFirstSector, A0x0DThe48ByteGridMeetsAmong32ByteDescriptorsLeavesThemTheirs)
{
    // In a dBASE III table the 48-byte places from offset 68 read, behind the zeros, the fifth
    // byte of a name (NUL: a lost place) and then a reserved byte of descriptor 17, here 0x0D:
    // a terminator on that grid without a survivor. The 32-byte grid's survivors outweigh it.
    testsupport::TempDir dir;
    const WrittenTable table = WriteTable(kDialects[0], 20, dir);
    const Shown sound = AnalyzeAndShow(dir, "dBASE_III.dbf", table.bytes);
    std::vector<uint8_t> bytes = table.bytes;
    std::fill_n(bytes.begin(), 512, uint8_t{0});
    bytes[68 + 48 * 11] = 0x0D;
    ASSERT_EQ(68 + 48 * 11, 32 + 32 * 17 + 20);
    const Shown damaged = AnalyzeAndShow(dir, "dBASE_III.dbf", bytes);
    ASSERT_EQ(damaged.analysis.result, 1);
    EXPECT_EQ(damaged.analysis.areas, sound.analysis.areas);
    const Descriptors &fields = damaged.analysis.descriptors;
    ASSERT_GE(fields.size(), 5u);
    for (std::size_t i = 15; i < 20; ++i) {
        const std::vector<uint8_t> &field = fields[fields.size() - 20 + i];
        EXPECT_EQ(NameOf(field), NameOf(sound.analysis.descriptors[i])) << i;
        EXPECT_FALSE(HvnIsLevel7Descriptor(field.data())) << i;
    }
}

// Memo references in a lost span are told by the memo file beside the table, when the run reads
// it: without it they stay the block numbers they are.
struct MemoCase {
    const char *what;
    uint32_t options;
    void (*prepare)(const testsupport::TempDir &dir, const std::string &memoName);
    bool shown; // the lost memo fields are memo fields again
};

void ZeroTheMemoFile(const testsupport::TempDir &dir, const std::string &name)
{
    dir.Write(name, std::vector<uint8_t>(testsupport::ReadWholeFile(dir.File(name)).size(), 0));
}

const MemoCase kMemoCases[] = {
    {"read", DBFOPT_DEFAULT, [](const testsupport::TempDir &, const std::string &) {}, true},
    {"not read as the options say", DBFOPT_DEFAULT & ~DBFOPT_READ_MEMO,
     [](const testsupport::TempDir &, const std::string &) {}, false},
    {"missing", DBFOPT_DEFAULT,
     [](const testsupport::TempDir &dir, const std::string &name) { ASSERT_EQ(::unlink(dir.File(name).c_str()), 0); },
     false},
    {"of zeros, ignored", DBFOPT_DEFAULT, ZeroTheMemoFile, false},
    {"of zeros, read", DBFOPT_DEFAULT & ~DBFOPT_IGNORE_ZERO_MEMO, ZeroTheMemoFile, false},
};

class LostMemoFields : public ::testing::TestWithParam<std::tuple<Dialect, MemoCase>> {};

TEST_P(LostMemoFields, AreMemosWhereTheMemoFileShowsThem)
{
    const auto &[dialect, memoCase] = GetParam();
    testsupport::TempDir dir;
    const WrittenTable table = WriteTable(dialect, 20, dir);
    const Analysis sound = AnalyzeFile(dir.Write(std::string(dialect.name) + ".dbf", table.bytes));
    const LostPlaces lost = PlacesLost(table, kDamages[0]);
    const auto isMemo = [](const std::vector<uint8_t> &d) { return d[11] == 'M'; };
    const auto lostMemos = std::count_if(sound.descriptors.begin() + static_cast<std::ptrdiff_t>(lost.first),
                                         sound.descriptors.begin() + static_cast<std::ptrdiff_t>(lost.first + lost.count), isMemo);
    ASSERT_GT(lostMemos, 0);
    std::vector<uint8_t> bytes = table.bytes;
    std::fill(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kDamages[0].to), uint8_t{0});
    const std::string path = dir.Write(std::string(dialect.name) + ".dbf", bytes);
    memoCase.prepare(dir, std::string(dialect.name) + dialect.memoExtension);
    if (HasFatalFailure())
        return;
    const Analysis analysis = AnalyzeFile(path, memoCase.options);
    ASSERT_EQ(analysis.result, 1);
    const auto memos = std::count_if(analysis.descriptors.begin(), analysis.descriptors.end(),
                                     [&](const std::vector<uint8_t> &d) { return IsGeneratedName(d) && isMemo(d); });
    EXPECT_EQ(memos, memoCase.shown ? lostMemos : 0);
}

INSTANTIATE_TEST_SUITE_P(MemoFiles, LostMemoFields,
                         ::testing::Combine(::testing::Values(kDialects[1], kDialects[2], kDialects[3], kDialects[4],
                                                              kDialects[6]),
                                            ::testing::ValuesIn(kMemoCases)),
                         [](const auto &param) {
                             std::string name = std::string(std::get<0>(param.param).name) + "_";
                             for (const char *p = std::get<1>(param.param).what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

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
