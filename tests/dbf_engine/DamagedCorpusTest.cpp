// Damaged copies of the corpus tables: what the engine still finds, and that it finds it
// without crashing, hanging, writing or leaving a file open.
#include "DbfHeader.h"
#include "DbfOracle.h"
#include "DbfWriter.h"
#include "LostSpanChecks.h"
#include "OracleMatch.h"
#include "ProgramReader.h"
#include "ReadFaultSeam.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

namespace dbftest {
namespace {

namespace fs = std::filesystem;

struct CorpusCopy {
    std::string name;   // e.g. "dbase_03"
    std::string table;  // path of the copy
    std::string memo;   // path of the memo copy, or ""
};

// The table and its memo file copied into the folder, under their own names.
CorpusCopy CopyTable(const std::string &corpusDbf, const testsupport::TempDir &dir, const std::string &stem)
{
    CorpusCopy copy{stem, dir.File(stem + ".dbf"), ""};
    fs::copy_file(corpusDbf + "/" + stem + ".dbf", copy.table);
    for (const auto &entry : fs::directory_iterator(corpusDbf)) {
        const std::string file = entry.path().filename().string();
        if (entry.path().stem() == stem && file != stem + ".dbf") {
            copy.memo = dir.File(file);
            fs::copy_file(entry.path(), copy.memo);
        }
    }
    fs::permissions(copy.table, fs::perms::owner_read | fs::perms::owner_write);
    return copy;
}

const char *const kStems[] = {"dbase_03", "dbase_30", "dbase_31", "dbase_83", "dbase_8b", "dbase_f5", "memotest"};

uint16_t HeaderLengthOf(const std::vector<uint8_t> &bytes) { return static_cast<uint16_t>(bytes[8] | bytes[9] << 8); }

bool IsFlag(const std::vector<uint8_t> &bytes, uint64_t at) { return at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '*'); }

uint32_t CountFor(uint64_t size, uint64_t first, uint64_t recordLength)
{
    const uint64_t b = size > first ? size - first : 0;
    return b < 2 || recordLength <= 1 ? 0 : static_cast<uint32_t>((b - 2) / recordLength + 1);
}

uint64_t RecordLength(const std::vector<std::vector<uint8_t>> &descriptors, std::size_t fields)
{
    uint64_t length = 1;
    for (std::size_t i = 0; i < fields; ++i)
        length += descriptors[i][16];
    return length;
}

// The record area of a table whose scan accepted k descriptors and stopped at the start of
// descriptor k (or at its terminator): the records start one byte further on, or where the
// header length points when a deletion byte stands there and none one byte on.
RecordArea AreaAfterStopAt(const std::vector<uint8_t> &bytes, const Analysis &sound, std::size_t k)
{
    const uint64_t p = 32 + 32 * k + 1;
    const uint64_t h = HeaderLengthOf(bytes);
    const uint64_t g = h >= p ? h - p : 0;
    uint64_t first = p;
    if (g == 263 || (!IsFlag(bytes, p) && IsFlag(bytes, p + g)))
        first = p + g;
    return {first, CountFor(bytes.size(), first, RecordLength(sound.descriptors, k))};
}

struct Outcome {
    Analysis analysis;
    std::vector<ShownRecord> records;
};

class DamagedCorpus : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_corpus = testsupport::CorpusDir();
        if (m_corpus.empty())
            GTEST_SKIP() << "no corpus";
        m_corpus += "/dbf";
    }
    void TearDown() override { engine::ReadFaultSeam::Reset(); }

    // Runs the analysis of each table after damage, with the sound run of the same table.
    void ForEachTable(const std::function<void(std::vector<uint8_t> &bytes, const CorpusCopy &copy)> &damage,
                      const std::function<void(const CorpusCopy &copy, const std::vector<uint8_t> &bytes,
                                               const Outcome &sound, const Outcome &damaged)> &check)
    {
        for (const char *stem : kStems) {
            SCOPED_TRACE(stem);
            testsupport::TempDir dir;
            const CorpusCopy copy = CopyTable(m_corpus, dir, stem);
            // The sound run of a table is the same for every damage: made once per test.
            if (!m_sound.contains(stem)) {
                Outcome fresh;
                fresh.analysis = AnalyzeFile(copy.table);
                fresh.records = ReadAsTheProgram(copy.table, fresh.analysis);
                m_sound.emplace(stem, std::move(fresh));
            }
            const Outcome &sound = m_sound.at(stem);
            ASSERT_EQ(sound.analysis.result, 1);

            std::vector<uint8_t> bytes = testsupport::ReadWholeFile(copy.table);
            damage(bytes, copy);
            dir.Write(stem + std::string(".dbf"), bytes);
            const std::size_t openBefore = OpenDescriptorCount();
            Outcome damaged;
            damaged.analysis = AnalyzeFile(copy.table);
            damaged.records = ReadAsTheProgram(copy.table, damaged.analysis);
            EXPECT_EQ(OpenDescriptorCount(), openBefore);
            EXPECT_EQ(testsupport::ReadWholeFile(copy.table), bytes) << "the source is never written";
            check(copy, bytes, sound, damaged);
        }
    }

    std::string m_corpus;
    std::map<std::string, Outcome> m_sound;
};

std::vector<std::string> ShownValues(const std::vector<ShownRecord> &records)
{
    std::vector<std::string> values;
    for (const auto &r : records) {
        values.push_back(std::string(1, r.flag));
        values.insert(values.end(), r.shown.begin(), r.shown.end());
    }
    return values;
}

void ExpectSameAsSound(const Outcome &sound, const Outcome &damaged)
{
    EXPECT_EQ(damaged.analysis.result, 1);
    EXPECT_EQ(damaged.analysis.descriptors, sound.analysis.descriptors);
    EXPECT_EQ(damaged.analysis.areas, sound.analysis.areas);
    EXPECT_EQ(ShownValues(damaged.records), ShownValues(sound.records));
}

bool HasFoxProBlock(const Outcome &sound)
{
    return sound.analysis.areas.at(0).firstRecord == 32 + 32 * sound.analysis.descriptors.size() + 1 + 263;
}

// Where the records of a damaged copy must be found: right after the terminator, or, in a
// table of the Visual FoxPro layout, after its 263-byte block, where the sound table has them.
RecordArea ExpectedArea(const std::vector<uint8_t> &bytes, const Outcome &sound)
{
    if (HasFoxProBlock(sound))
        return sound.analysis.areas.at(0);
    return AreaAfterStopAt(bytes, sound.analysis, sound.analysis.descriptors.size());
}

TEST_F(DamagedCorpus, TheRecordCountIsNeverRead)
{
    ForEachTable([](std::vector<uint8_t> &bytes, const CorpusCopy &) { testsupport::PutLE32(bytes, 4, 0); },
                 [](const CorpusCopy &, const std::vector<uint8_t> &, const Outcome &sound, const Outcome &damaged) {
                     ExpectSameAsSound(sound, damaged);
                 });
    ForEachTable([](std::vector<uint8_t> &bytes, const CorpusCopy &) { testsupport::PutLE32(bytes, 4, 0xFFFFFFFF); },
                 [](const CorpusCopy &, const std::vector<uint8_t> &, const Outcome &sound, const Outcome &damaged) {
                     ExpectSameAsSound(sound, damaged);
                 });
}

TEST_F(DamagedCorpus, AZeroedHeaderLeavesTheTerminatorToEndTheScan)
{
    ForEachTable([](std::vector<uint8_t> &bytes, const CorpusCopy &) { std::fill_n(bytes.begin(), 32, uint8_t{0}); },
                 [](const CorpusCopy &, const std::vector<uint8_t> &bytes, const Outcome &sound,
                    const Outcome &damaged) {
                     EXPECT_EQ(damaged.analysis.descriptors, sound.analysis.descriptors);
                     const RecordArea area = ExpectedArea(bytes, sound);
                     EXPECT_EQ(damaged.analysis.areas, std::vector<RecordArea>{area});
                     // Every table reads as before: the terminator ends the scan, and a Visual
                     // FoxPro table's layout puts its records after the 263-byte block.
                     EXPECT_EQ(area, sound.analysis.areas[0]);
                     EXPECT_EQ(ShownValues(damaged.records), ShownValues(sound.records));
                 });
}

TEST_F(DamagedCorpus, AWrongHeaderOrRecordLengthIsOutvotedByTheOtherRules)
{
    // One descriptor more than the table has: the terminator ends the scan, and the first
    // record is found where the fields put it (a deletion byte right after the terminator).
    ForEachTable(
        [](std::vector<uint8_t> &bytes, const CorpusCopy &) {
            testsupport::PutLE16(bytes, 8, static_cast<uint16_t>(HeaderLengthOf(bytes) + 32));
        },
        [](const CorpusCopy &, const std::vector<uint8_t> &bytes, const Outcome &sound, const Outcome &damaged) {
            EXPECT_EQ(damaged.analysis.descriptors, sound.analysis.descriptors);
            EXPECT_EQ(damaged.analysis.areas, std::vector<RecordArea>{ExpectedArea(bytes, sound)});
            if (!HasFoxProBlock(sound))
                ExpectSameAsSound(sound, damaged);
        });
    // The record length zeroed: the header length alone gives the count of descriptors.
    ForEachTable([](std::vector<uint8_t> &bytes, const CorpusCopy &) { testsupport::PutLE16(bytes, 10, 0); },
                 [](const CorpusCopy &, const std::vector<uint8_t> &, const Outcome &sound, const Outcome &damaged) {
                     ExpectSameAsSound(sound, damaged);
                 });
    // A header length that fits no layout: the record length stops the scan.
    ForEachTable([](std::vector<uint8_t> &bytes, const CorpusCopy &) { testsupport::PutLE16(bytes, 8, 3); },
                 [](const CorpusCopy &, const std::vector<uint8_t> &bytes, const Outcome &sound,
                    const Outcome &damaged) {
                     EXPECT_EQ(damaged.analysis.descriptors, sound.analysis.descriptors);
                     EXPECT_EQ(damaged.analysis.areas, std::vector<RecordArea>{ExpectedArea(bytes, sound)});
                     if (!HasFoxProBlock(sound))
                         ExpectSameAsSound(sound, damaged);
                 });
}

TEST_F(DamagedCorpus, AGarbledNameIsRepairedInPlace)
{
    ForEachTable(
        [](std::vector<uint8_t> &bytes, const CorpusCopy &) {
            const std::size_t k = (HeaderLengthOf(bytes) > 400 ? 2 : 1);
            const char garbled[11] = {'9', 'A', ' ', 'B', '\x01', 0, 'x', 0, 0, 0, 0};
            std::copy_n(garbled, 11, bytes.begin() + static_cast<std::ptrdiff_t>(32 + 32 * k));
        },
        [](const CorpusCopy &, const std::vector<uint8_t> &bytes, const Outcome &sound, const Outcome &damaged) {
            const std::size_t k = (HeaderLengthOf(bytes) > 400 ? 2 : 1);
            auto expected = sound.analysis.descriptors;
            const char repaired[11] = {'F', 'A', '_', 'B', '_', 0, 0, 0, 0, 0, 0};
            std::copy_n(repaired, 11, expected[k].begin());
            EXPECT_EQ(damaged.analysis.descriptors, expected);
            EXPECT_EQ(damaged.analysis.areas, sound.analysis.areas);
            EXPECT_EQ(ShownValues(damaged.records), ShownValues(sound.records));
        });
}

TEST_F(DamagedCorpus, ARejectedDescriptorInsideTheTableBecomesAFieldOverItsBytes)
{
    ForEachTable(
        [](std::vector<uint8_t> &bytes, const CorpusCopy &) {
            // Name, type and length of descriptor 1 garbled: no test passes.
            std::fill_n(bytes.begin() + 64, 12, uint8_t{'#'});
            bytes[64 + 16] = 0;
        },
        [](const CorpusCopy &, const std::vector<uint8_t> &bytes, const Outcome &sound, const Outcome &damaged) {
            EXPECT_EQ(damaged.analysis.result, 1);
            dbf::DbfHeader header{};
            std::copy_n(bytes.begin(), header.size(), header.begin());
            if (!dbf::RecordLengthAgrees(header, bytes.size())) {
                // Nothing tells the length of the lost field: the fields end before it, and
                // the run steps one byte into it; the header length then points at the
                // first record.
                EXPECT_EQ(damaged.analysis.descriptors,
                          std::vector<std::vector<uint8_t>>(sound.analysis.descriptors.begin(),
                                                            sound.analysis.descriptors.begin() + 1));
                const RecordArea area = AreaAfterStopAt(bytes, sound.analysis, 1);
                EXPECT_EQ(damaged.analysis.areas, std::vector<RecordArea>{area});
                return;
            }
            // The header's record length agrees with the file: the lost field's bytes are what
            // it leaves, one field of the type they show, and every record reads as before.
            ASSERT_EQ(damaged.analysis.descriptors.size(), sound.analysis.descriptors.size());
            const std::size_t generated =
                ExpectGeneratedFields(damaged.analysis.descriptors, 1, sound.analysis.descriptors, 1, 1);
            EXPECT_EQ(damaged.analysis.descriptors,
                      WithGenerated(sound.analysis.descriptors, 1, 1, damaged.analysis.descriptors, generated));
            EXPECT_EQ(damaged.analysis.areas, sound.analysis.areas);
            ExpectSameValuesAround(sound.analysis.descriptors, sound.records, damaged.analysis.descriptors, damaged.records, 1, 1, generated);
        });
}

TEST_F(DamagedCorpus, AMissingTerminatorChangesNothingWhileTheHeaderLengthHolds)
{
    ForEachTable(
        [](std::vector<uint8_t> &bytes, const CorpusCopy &) {
            std::size_t at = 32;
            while (bytes[at] != 0x0D)
                at += 32;
            bytes[at] = 0x00;
        },
        [](const CorpusCopy &, const std::vector<uint8_t> &, const Outcome &sound, const Outcome &damaged) {
            ExpectSameAsSound(sound, damaged);
        });
}

TEST_F(DamagedCorpus, ACutEndKeepsWhatIsLeft)
{
    // Cut in the middle of a record: the records before it are read as before, the last
    // counts when its flag and one byte are there.
    ForEachTable(
        [](std::vector<uint8_t> &bytes, const CorpusCopy &copy) {
            const uint64_t first = AnalyzeFile(copy.table).areas.at(0).firstRecord;
            bytes.resize(first + (bytes.size() - first) * 2 / 3);
        },
        [](const CorpusCopy &, const std::vector<uint8_t> &bytes, const Outcome &sound, const Outcome &damaged) {
            EXPECT_EQ(damaged.analysis.descriptors, sound.analysis.descriptors);
            const RecordArea soundArea = sound.analysis.areas.at(0);
            const uint64_t length = RecordLength(sound.analysis.descriptors, sound.analysis.descriptors.size());
            ASSERT_EQ(damaged.analysis.areas.size(), 1u);
            EXPECT_EQ(damaged.analysis.areas[0],
                      (RecordArea{soundArea.firstRecord, CountFor(bytes.size(), soundArea.firstRecord, length)}));
            const std::size_t whole = (bytes.size() - soundArea.firstRecord) / length;
            ASSERT_LE(whole, damaged.records.size());
            for (std::size_t i = 0; i < whole; ++i)
                EXPECT_EQ(damaged.records[i].shown, sound.records[i].shown) << "record " << i;
        });
    // Cut 20 bytes into descriptor 1: it is the last field; the records lie behind the end.
    ForEachTable([](std::vector<uint8_t> &bytes, const CorpusCopy &) { bytes.resize(64 + 20); },
                 [](const CorpusCopy &, const std::vector<uint8_t> &, const Outcome &sound, const Outcome &damaged) {
                     ASSERT_EQ(damaged.analysis.descriptors.size(), 2u);
                     EXPECT_EQ(damaged.analysis.descriptors[0], sound.analysis.descriptors[0]);
                     // The 12 bytes behind the cut are judged as zeros, and travel so.
                     auto cut = sound.analysis.descriptors[1];
                     std::fill(cut.begin() + 20, cut.end(), uint8_t{0});
                     EXPECT_EQ(damaged.analysis.descriptors[1], cut);
                     EXPECT_EQ(damaged.analysis.areas, (std::vector<RecordArea>{{64 + 20 + 1, 0}}));
                 });
    // Cut inside the header: nothing is found, and the run says why before its last report.
    ForEachTable([](std::vector<uint8_t> &bytes, const CorpusCopy &) { bytes.resize(31); },
                 [](const CorpusCopy &, const std::vector<uint8_t> &, const Outcome &, const Outcome &damaged) {
                     EXPECT_EQ(damaged.analysis.result, 0);
                     EXPECT_TRUE(damaged.analysis.descriptors.empty());
                     EXPECT_TRUE(damaged.analysis.areas.empty());
                     const auto &events = damaged.analysis.events;
                     ASSERT_GE(events.size(), 2u);
                     EXPECT_EQ(events[events.size() - 2].code, CB_DBF_ERROR);
                     EXPECT_EQ(events[events.size() - 2].text,
                               "The file holds 31 bytes, fewer than a table header: no field descriptors can be read.");
                     EXPECT_EQ(events.back().progress, 100);
                 });
}

TEST_F(DamagedCorpus, ZeroedSectorsInTheDescriptorTable)
{
    // The sector [512, 1024) holds descriptors 15 to 30: the zero descriptors fail all three
    // tests. The header's record length agrees with the file, so fields split where the
    // records show boundaries cover their bytes and the descriptors behind them keep their
    // place.
    ForEachTable(
        [](std::vector<uint8_t> &bytes, const CorpusCopy &) {
            if (HeaderLengthOf(bytes) > 1024)
                std::fill(bytes.begin() + 512, bytes.begin() + 1024, uint8_t{0});
        },
        [](const CorpusCopy &, const std::vector<uint8_t> &bytes, const Outcome &sound, const Outcome &damaged) {
            if (HeaderLengthOf(bytes) <= 1024) {
                ExpectSameAsSound(sound, damaged);
                return;
            }
            constexpr std::size_t kFirst = 15;
            constexpr std::size_t kLost = 16;
            const std::size_t generated =
                ExpectGeneratedFields(damaged.analysis.descriptors, kFirst, sound.analysis.descriptors, kFirst, kLost);
            EXPECT_GT(generated, 1u) << "the records show where the lost fields begin";
            EXPECT_EQ(damaged.analysis.descriptors,
                      WithGenerated(sound.analysis.descriptors, kFirst, kLost, damaged.analysis.descriptors, generated));
            EXPECT_EQ(damaged.analysis.areas, sound.analysis.areas);
            ExpectSameValuesAround(sound.analysis.descriptors, sound.records, damaged.analysis.descriptors, damaged.records, kFirst, kLost, generated);
        });
}

// Where the healthy table's terminator stands.
std::size_t TerminatorOffset(const std::vector<uint8_t> &healthy)
{
    std::size_t at = 32;
    while (at < healthy.size() && healthy[at] != 0x0D)
        at += 32;
    return at;
}

TEST_F(DamagedCorpus, ALostFirstSectorLosesNothingElse)
{
    // The first 512 bytes, then the first 4 KiB (the sector of today's disks) zeroed: header,
    // descriptors, perhaps the terminator and the first records.
    for (const std::size_t zeroed : {std::size_t{512}, std::size_t{4096}}) {
        SCOPED_TRACE(zeroed);
        ForEachTable(
            [zeroed](std::vector<uint8_t> &bytes, const CorpusCopy &) {
                std::fill_n(bytes.begin(), std::min(zeroed, bytes.size()), uint8_t{0});
            },
            [zeroed](const CorpusCopy &copy, const std::vector<uint8_t> &bytes, const Outcome &sound,
                     const Outcome &damaged) {
                if (bytes.size() <= zeroed) {
                    EXPECT_EQ(damaged.analysis.result, 0) << "nothing is left";
                    return;
                }
                ASSERT_EQ(damaged.analysis.result, 1);
                ASSERT_EQ(damaged.analysis.areas.size(), 1u);
                const Descriptors &soundFields = sound.analysis.descriptors;
                const RecordArea soundArea = sound.analysis.areas.at(0);
                const RecordArea area = damaged.analysis.areas[0];
                const uint64_t stride = 1 + LengthOf(soundFields, 0, soundFields.size());
                const std::size_t terminator = TerminatorOffset(testsupport::ReadWholeFile(
                    testsupport::CorpusDir() + "/dbf/" + copy.name + ".dbf"));
                // Behind a surviving terminator the records are where they were and the
                // descriptors behind the zeros keep their names; else the records are on
                // their grid up to the end as before, from the one the zeros cut: a place
                // wholly inside the zeros is no record.
                const bool terminatorSurvives = terminator >= zeroed;
                const std::size_t lost = terminatorSurvives ? (zeroed - 32) / 32 : soundFields.size();
                const std::size_t generated =
                    ExpectGeneratedFields(damaged.analysis.descriptors, 0, soundFields, 0, lost, terminatorSurvives);
                EXPECT_EQ(damaged.analysis.descriptors,
                          WithGenerated(soundFields, 0, lost, damaged.analysis.descriptors, generated));
                if (terminatorSurvives) {
                    EXPECT_EQ(area, soundArea);
                } else {
                    // The record the zeros cut, or the first one when the zeros end before it.
                    const uint64_t cut = soundArea.firstRecord +
                                         (zeroed > soundArea.firstRecord ? (zeroed - soundArea.firstRecord) / stride * stride : 0);
                    EXPECT_EQ(area.firstRecord, cut);
                    EXPECT_EQ(area.firstRecord + area.count * stride, soundArea.firstRecord + soundArea.count * stride);
                }
                // Every record the zeros left whole shows what it shows in the healthy table.
                const uint64_t firstWhole =
                    zeroed <= soundArea.firstRecord
                        ? soundArea.firstRecord
                        : soundArea.firstRecord + (zeroed - soundArea.firstRecord + stride - 1) / stride * stride;
                const auto soundSkip = static_cast<std::ptrdiff_t>((firstWhole - soundArea.firstRecord) / stride);
                const auto damagedSkip = static_cast<std::ptrdiff_t>((firstWhole - area.firstRecord) / stride);
                const std::vector<ShownRecord> soundWhole(sound.records.begin() + soundSkip, sound.records.end());
                const std::vector<ShownRecord> damagedWhole(damaged.records.begin() + damagedSkip, damaged.records.end());
                ExpectSameValuesAround(soundFields, soundWhole, damaged.analysis.descriptors, damagedWhole, 0, lost,
                                       generated);
            });
    }
}

TEST_F(DamagedCorpus, UnreadableSectorsReadAsZeroedOnes)
{
    for (const char *stem : kStems) {
        SCOPED_TRACE(stem);
        testsupport::TempDir dir;
        const CorpusCopy copy = CopyTable(m_corpus, dir, stem);
        const Analysis sound = AnalyzeFile(copy.table);
        const RecordArea area = sound.areas.at(0);
        // The sector that holds the start of the second record, and the one that holds the
        // header and the first descriptors.
        for (uint64_t sector : {(area.firstRecord + RecordLength(sound.descriptors, sound.descriptors.size())) / 512 * 512,
                                uint64_t{0}}) {
            const std::vector<uint8_t> healthy = testsupport::ReadWholeFile(copy.table);
            std::vector<uint8_t> zeroed = healthy;
            const uint64_t end = std::min<uint64_t>(sector + 512, zeroed.size());
            std::fill(zeroed.begin() + static_cast<std::ptrdiff_t>(sector), zeroed.begin() + static_cast<std::ptrdiff_t>(end),
                      uint8_t{0});
            const std::string zeroedPath = dir.Write("zeroed.dbf", zeroed);
            // With the same memo file beside it: the memo references of lost descriptors are
            // judged by it.
            if (!copy.memo.empty() && !fs::exists(dir.File("zeroed" + fs::path(copy.memo).extension().string())))
                fs::copy_file(copy.memo, dir.File("zeroed" + fs::path(copy.memo).extension().string()));
            const Analysis expected = AnalyzeFile(zeroedPath);

            engine::ReadFaultSeam::AddUnreadableRange(copy.table, sector, 512);
            const Analysis unreadable = AnalyzeFile(copy.table);
            engine::ReadFaultSeam::Reset();
            EXPECT_EQ(unreadable.result, expected.result) << "sector " << sector;
            // Generated names count on from one run to the next: compared without them.
            EXPECT_EQ(WithoutGeneratedNames(unreadable.descriptors), WithoutGeneratedNames(expected.descriptors))
                << "sector " << sector;
            EXPECT_EQ(unreadable.areas, expected.areas) << "sector " << sector;
            if (sector != 0) {
                EXPECT_EQ(unreadable.descriptors, sound.descriptors);
                EXPECT_EQ(unreadable.areas, sound.areas);
            } else if (TerminatorOffset(healthy) >= 512) {
                // The first sector lost: the records behind it, and the descriptors behind it
                // with their names, are found.
                EXPECT_EQ(unreadable.result, 1);
                EXPECT_EQ(unreadable.areas, sound.areas);
                const std::size_t survivors = (TerminatorOffset(healthy) - 512) / 32;
                for (std::size_t i = 0; i < survivors; ++i) {
                    const std::size_t at = unreadable.descriptors.size() - survivors + i;
                    EXPECT_EQ(unreadable.descriptors.at(at), sound.descriptors.at(sound.descriptors.size() - survivors + i));
                }
            }
        }
    }
}

TEST_F(DamagedCorpus, AMissingMemoFileLeavesTheMemosEmpty)
{
    ForEachTable(
        [](std::vector<uint8_t> &, const CorpusCopy &copy) {
            if (!copy.memo.empty())
                ::unlink(copy.memo.c_str());
        },
        [](const CorpusCopy &, const std::vector<uint8_t> &, const Outcome &sound, const Outcome &damaged) {
            EXPECT_EQ(damaged.analysis.descriptors, sound.analysis.descriptors);
            EXPECT_EQ(damaged.analysis.areas, sound.analysis.areas);
            for (const auto &e : damaged.analysis.events)
                EXPECT_NE(e.code, CB_DBF_ERROR);
            ASSERT_EQ(damaged.records.size(), sound.records.size());
            for (std::size_t r = 0; r < damaged.records.size(); ++r) {
                for (std::size_t f = 0; f < sound.analysis.descriptors.size(); ++f) {
                    const bool memo = std::strchr("MGPV", sound.analysis.descriptors[f][11]) != nullptr;
                    EXPECT_EQ(damaged.records[r].shown[f], memo ? std::string() : sound.records[r].shown[f]);
                }
            }
        });
}

TEST_F(DamagedCorpus, GarbageDescriptorsNeverCrashOrHang)
{
    // Every byte of the descriptor table replaced by a pseudo-random one, over many seeds.
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        ForEachTable(
            [seed](std::vector<uint8_t> &bytes, const CorpusCopy &) {
                uint32_t state = seed * 2654435761u;
                const std::size_t end = std::min<std::size_t>(HeaderLengthOf(bytes), bytes.size());
                for (std::size_t i = (seed % 2 ? 0 : 32); i < end; ++i) {
                    state = state * 1103515245u + 12345u;
                    if ((state >> 28) < (seed % 16))
                        bytes[i] = static_cast<uint8_t>(state >> 16);
                }
            },
            [](const CorpusCopy &, const std::vector<uint8_t> &bytes, const Outcome &, const Outcome &damaged) {
                EXPECT_LE(damaged.analysis.descriptors.size(), 2046u);
                EXPECT_LE(damaged.analysis.areas.size(), 1u);
                for (const auto &d : damaged.analysis.descriptors)
                    EXPECT_EQ(d[31], 0);
                if (!damaged.analysis.areas.empty()) {
                    EXPECT_LE(damaged.analysis.areas[0].count, bytes.size() / 2);
                }
            });
        if (HasFatalFailure())
            return;
    }
}

// Damage that leaves every value of the table where it was: each table read after it gives
// every record with every value as dbfread reads the healthy file.
struct LosslessDamage {
    const char *name;
    // Damages the bytes of a table whose healthy descriptors number fields; returns the field
    // that stands for a lost descriptor (compared by its bytes), or -1.
    int (*damage)(std::vector<uint8_t> &bytes, std::size_t fields);
};

// One 0x00 behind the terminator, as many writers put it.
void InsertPadAfterTerminator(std::vector<uint8_t> &bytes, std::size_t fields)
{
    const std::size_t terminator = 32 + 32 * fields;
    ASSERT_EQ(bytes.at(terminator), 0x0D);
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(terminator + 1), uint8_t{0});
}

const LosslessDamage kLosslessDamages[] = {
    {"HeaderLengthZeroed",
     [](std::vector<uint8_t> &bytes, std::size_t) {
         testsupport::PutLE16(bytes, 8, 0);
         return -1;
     }},
    {"MiddleDescriptorZeroed",
     [](std::vector<uint8_t> &bytes, std::size_t fields) {
         const std::size_t middle = fields / 2;
         std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(32 + 32 * middle), 32, uint8_t{0});
         return static_cast<int>(middle);
     }},
    {"PadAfterTerminatorInTheHeaderLength",
     [](std::vector<uint8_t> &bytes, std::size_t fields) {
         InsertPadAfterTerminator(bytes, fields);
         testsupport::PutLE16(bytes, 8, static_cast<uint16_t>(HeaderLengthOf(bytes) + 1));
         return -1;
     }},
    {"PadAfterTerminatorHeaderLengthZeroed",
     [](std::vector<uint8_t> &bytes, std::size_t fields) {
         InsertPadAfterTerminator(bytes, fields);
         testsupport::PutLE16(bytes, 8, 0);
         return -1;
     }},
};

class LosslessDamageTest : public ::testing::TestWithParam<LosslessDamage> {
protected:
    // dbfread's reading of each healthy table, made once for every case.
    static const OracleTable &Truth(const std::string &path)
    {
        static std::map<std::string, OracleTable> truths;
        auto found = truths.find(path);
        if (found == truths.end())
            found = truths.emplace(path, ReadWithDbfread(path)).first;
        return found->second;
    }
};

TEST_P(LosslessDamageTest, EveryTableGivesEveryValueDbfreadReadsInTheHealthyFile)
{
    std::string corpus = testsupport::CorpusDir();
    if (corpus.empty())
        GTEST_SKIP() << "no corpus";
    corpus += "/dbf";
    for (const char *stem : kStems) {
        SCOPED_TRACE(stem);
        const std::string healthy = corpus + "/" + stem + ".dbf";
        const OracleTable &truth = Truth(healthy);
        if (!truth.available)
            GTEST_SKIP() << "python3-dbfread could not be run";
        testsupport::TempDir dir;
        const CorpusCopy copy = CopyTable(corpus, dir, stem);
        std::vector<uint8_t> bytes = testsupport::ReadWholeFile(copy.table);
        const int standIn = GetParam().damage(bytes, truth.fields.size());
        if (HasFatalFailure())
            return;
        dir.Write(stem + std::string(".dbf"), bytes);

        const Analysis analysis = AnalyzeFile(copy.table);
        ASSERT_EQ(analysis.result, 1);
        ASSERT_EQ(analysis.descriptors.size(), truth.fields.size());
        for (std::size_t f = 0; f < truth.fields.size(); ++f) {
            if (static_cast<int>(f) == standIn) {
                EXPECT_TRUE(IsGeneratedName(analysis.descriptors[f])) << NameOf(analysis.descriptors[f]);
                EXPECT_EQ(HvnFieldLength(analysis.descriptors[f].data()), truth.fields[f].length);
                const char type = static_cast<char>(analysis.descriptors[f][11]);
                EXPECT_TRUE(type == 'C' || type == truth.fields[f].type || (type == 'N' && truth.fields[f].type == 'F'))
                    << truth.fields[f].name << " became " << type;
            } else {
                EXPECT_EQ(NameOf(analysis.descriptors[f]), truth.fields[f].name);
            }
        }
        ASSERT_EQ(analysis.areas.size(), 1u);
        const std::vector<ShownRecord> records = ReadAsTheProgram(copy.table, analysis);
        std::vector<int> oracleField(truth.fields.size());
        std::vector<bool> rawOnly(truth.fields.size(), false);
        for (std::size_t f = 0; f < truth.fields.size(); ++f) {
            oracleField[f] = static_cast<int>(f);
            rawOnly[f] = static_cast<int>(f) == standIn;
        }
        const std::vector<std::string> differences = DifferencesFromDbfread(
            truth, records, oracleField, rawOnly, HasDbase4Memo(healthy, testsupport::ReadWholeFile(healthy)));
        std::string listing;
        for (std::size_t i = 0; i < std::min<std::size_t>(differences.size(), 10); ++i)
            listing += differences[i] + "\n";
        EXPECT_TRUE(differences.empty()) << differences.size() << " differences:\n" << listing;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, LosslessDamageTest, ::testing::ValuesIn(kLosslessDamages),
                         [](const auto &param) { return std::string(param.param.name); });

} // namespace
} // namespace dbftest
