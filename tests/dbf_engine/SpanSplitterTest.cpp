// The split of a lost span by what its records show: each case is the span's bytes record by
// record and the fields (offset, length, type, decimal count) expected of them.
#include "SpanSplitter.h"

#include "DbfWriter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

using dbf::SpanField;

namespace dbf {
// Prints a SpanField as type letter, length, decimal count and offset, e.g. C8.0@8, so that a
// failed comparison shows fields gtest can read; it sits in namespace dbf so that
// argument-dependent lookup finds it.
std::ostream &operator<<(std::ostream &out, const SpanField &field)
{
    // The decimal count goes through int so that it prints as a number.
    return out << field.type << field.length << "." << int{field.decimals} << "@" << field.offset;
}
} // namespace dbf

namespace {

// One parameter of SplitSpanTest: the records are turned into a sample by SampleOf, and the split
// must equal expected field for field.
struct SplitCase {
    const char *what;
    std::vector<std::string> records; // the span of each record, all of one width
    // Passed to SplitSpan as the cap on the field count; nullopt leaves the count to the bytes,
    // while 2 in the capped case merges Anna's and Berlin's columns into one C field of 16.
    std::optional<std::size_t> maxFields;
    std::vector<SpanField> expected;
};

// Builds the sample that SplitSpan reads, with a width taken from the first record and 0 for an
// empty list.
dbf::SpanSample SampleOf(const std::vector<std::string> &records)
{
    // Add takes only a pointer, so each later record must be at least as wide as the first.
    dbf::SpanSample sample(static_cast<uint32_t>(records.empty() ? 0 : records.front().size()));
    for (const std::string &record : records)
        sample.Add(reinterpret_cast<const uint8_t *>(record.data()));
    return sample;
}

// Each expected field is {offset, length, type, decimals}; for example "   12.50", "    3.00" and
// "  100.25" give one N field of 8 with 2 decimals.
const SplitCase kSplitCases[] = {
    {"left-aligned texts begin behind the blank tail of the one before",
     {"Anna    Berlin  ", "Bob     Paris   ", "Carla   Rome    "},
     std::nullopt,
     {{0, 8, 'C', 0}, {8, 8, 'C', 0}}},
    {"right-aligned numbers take the blanks in front of them",
     {"   12.50", "    3.00", "  100.25"},
     std::nullopt,
     {{0, 8, 'N', 2}}},
    {"a date between two texts",
     {"ab  20240131xy ", "cde 19991201z  ", "f   20000229uvw"},
     std::nullopt,
     {{0, 4, 'C', 0}, {4, 8, 'D', 0}, {12, 3, 'C', 0}}},
    {"empty dates are blanks or zeros",
     {"20240131", "        ", "00000000", "19991201"},
     std::nullopt,
     {{0, 8, 'D', 0}}},
    {"logicals between numbers, two side by side",
     {"  1TF  2", " 12FT 30", "  3TT  4"},
     std::nullopt,
     {{0, 3, 'N', 0}, {3, 1, 'L', 0}, {4, 1, 'L', 0}, {5, 3, 'N', 0}}},
    {"a number of one length with two blanks in front, directly followed by text",
     {"  2.0Post ", "  4.4Code ", "  5.2Main "},
     std::nullopt,
     {{0, 5, 'N', 1}, {5, 5, 'C', 0}}},
    {"digits behind one blank after a word are text",
     {"File Cabinet 2 ", "File Cabinet 1 ", "Cabinet 1      "},
     std::nullopt,
     {{0, 15, 'C', 0}}},
    {"digits with a leading zero are a code",
     {"050712TR", "050713TQ", "050714AB"},
     std::nullopt,
     {{0, 8, 'C', 0}}},
    {"left-aligned digits are text",
     {"123  ", "12345", "7    "},
     std::nullopt,
     {{0, 5, 'C', 0}}},
    {"a number followed by a mark is text",
     {" 8: Artifact", " 8: Artifact", " 3: Tool    "},
     std::nullopt,
     {{0, 12, 'C', 0}}},
    {"a letter of a word is no logical value",
     {"t_1.jpg", "t_2.jpg", "t_3.jpg"},
     std::nullopt,
     {{0, 7, 'C', 0}}},
    {"a value of two words goes on across its blank",
     {"el vendrell    x", "el vendrell    y", "               z", "barcelona      w"},
     std::nullopt,
     {{0, 15, 'C', 0}, {15, 1, 'C', 0}}},
    {"a field filled in few records still begins at its first column",
     {"Anna      ", "Bob       ", "Carla  Ann", "Dora      ", "Emil   Bea", "Fritz     "},
     std::nullopt,
     {{0, 7, 'C', 0}, {7, 3, 'C', 0}}},
    {"at most as many fields as descriptors were lost: the weakest boundary goes first",
     {"Anna    Berlin  12", "Bob     Paris    3", "Carla   Rome    45"},
     2,
     {{0, 16, 'C', 0}, {16, 2, 'N', 0}}},
    {"one lost descriptor keeps the type its bytes show",
     {"  12", "   3", " 456"},
     1,
     {{0, 4, 'N', 0}}},
    {"fields merged across a type become text",
     {"ab 20240131", "cd 19991201", "ef 20000229"},
     1,
     {{0, 11, 'C', 0}}},
    {"one record shows nothing: one character field",
     {"Anna    Berlin  "},
     std::nullopt,
     {{0, 16, 'C', 0}}},
    {"binary numbers: NULs count as blanks",
     {std::string("\x4e\x0c\x00\x00\x05\x00\x00\x00", 8), std::string("\x12\x0a\x00\x00\x07\x00\x00\x00", 8),
      std::string("\x33\x01\x00\x00\x09\x00\x00\x00", 8)},
     std::nullopt,
     {{0, 4, 'C', 0}, {4, 4, 'C', 0}}},
};

class SplitSpanTest : public ::testing::TestWithParam<SplitCase> {};

// The vectors are compared whole, so a field too many, too few or in another order fails the case.
TEST_P(SplitSpanTest, SplitsWhereTheRecordsShowBoundaries)
{
    const SplitCase &c = GetParam();
    EXPECT_EQ(dbf::SplitSpan(SampleOf(c.records), c.maxFields), c.expected);
}

// A case's name from what it shows.
std::string CaseName(const char *what)
{
    // Test names may hold only letters, digits and underscores, so every other character becomes
    // '_'; "a date between two texts" becomes a_date_between_two_texts, and each case's text must
    // map to a different name.
    std::string name;
    for (const char *p = what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitSpanTest, ::testing::ValuesIn(kSplitCases),
                         [](const auto &param) { return CaseName(param.param.what); });

// What the table around the span tells (SpanContext): no more, a memo file beside it (its
// block count, whether it is an FPT file, the blocks where memos start), or level 7.
enum class Around { Nothing, Dbt, Fpt, Level7 };

// One parameter of SplitSpanInContext; around picks the SpanContext that ContextOf builds for the
// split.
struct ContextCase {
    const char *what;
    Around around;
    std::vector<std::string> records;
    std::vector<SpanField> expected;
};

// A memo file of 20 blocks whose memos start at every block but 4 (a memo of two blocks
// starts at 3).
dbf::SpanContext ContextOf(Around around)
{
    dbf::SpanContext context;
    // The level-7 flag is set only for Level7, which lets the I, O and @ cases be recognised.
    context.level7 = around == Around::Level7;
    if (around == Around::Dbt || around == Around::Fpt)
        context.memo = dbf::MemoBlocks{20, around == Around::Fpt, [](uint32_t block) { return block != 4; }};
    return context;
}

// I7 fills 4 bytes and O7 and T7 fill 8 each, as the expected offsets 0, 4 and 12 in the level-7
// case show.
std::string I7(int32_t value) { return testsupport::DbfWriter::Level7Integer(value); }
std::string O7(double value) { return testsupport::DbfWriter::Level7Double(value); }
std::string T7(int64_t julianDay, uint32_t milliseconds)
{
    return testsupport::DbfWriter::Level7Timestamp(julianDay, milliseconds);
}
// One binary memo reference takes 4 bytes, which the FPT case expects as an M field at offset 8.
std::string Ref(uint32_t block) { return testsupport::MemoWriter::BinaryField(block); }
// Eight NULs stand for an empty double or timestamp in the level-7 records, just as four NULs
// stand for an empty integer.
const std::string kNone(8, '\0');

const ContextCase kContextCases[] = {
    {"decimal memo references beside a memo file",
     Around::Dbt,
     {"Anna               1", "Bernhard           3", "Carla               ", "Dora              12"},
     {{0, 10, 'C', 0}, {10, 10, 'M', 0}}},
    {"without a memo file memo references are numbers",
     Around::Nothing,
     {"Anna               1", "Bernhard           3", "Carla               ", "Dora              12"},
     {{0, 18, 'C', 0}, {18, 2, 'N', 0}}},
    {"a block behind the memo file's end is no memo reference",
     Around::Dbt,
     {"Anna               1", "Bernhard           3", "Carla               ", "Dora              25"},
     {{0, 18, 'C', 0}, {18, 2, 'N', 0}}},
    {"a block that two records name is no memo reference",
     Around::Dbt,
     {"Anna               3", "Bernhard           3", "Carla               ", "Dora              12"},
     {{0, 18, 'C', 0}, {18, 2, 'N', 0}}},
    {"a block where no memo starts is no memo reference",
     Around::Dbt,
     {"Anna               1", "Bernhard           4", "Carla               ", "Dora              12"},
     {{0, 18, 'C', 0}, {18, 2, 'N', 0}}},
    {"a memo reference takes ten columns: digits behind a text that reaches into them are a number",
     Around::Dbt,
     {"Anna        1", "Bernhard    3", "Carla       5"},
     {{0, 12, 'C', 0}, {12, 1, 'N', 0}}},
    {"binary memo references beside an FPT file",
     Around::Fpt,
     {"Anna    " + Ref(1), "Bernhard" + Ref(2), "Carla   " + Ref(0), "Dora    " + Ref(7)},
     {{0, 8, 'C', 0}, {8, 4, 'M', 0}}},
    {"beside a DBT file binary block numbers are bytes",
     Around::Dbt,
     {"Anna    " + Ref(1), "Bernhard" + Ref(2), "Carla   " + Ref(0), "Dora    " + Ref(7)},
     {{0, 8, 'C', 0}, {8, 4, 'C', 0}}},
    {"level 7's integer, double and timestamp",
     Around::Level7,
     {I7(1) + O7(1.5) + T7(2451545, 0) + "Anna  ", I7(-7) + O7(-20.25) + T7(2451546, 3600000) + "Bob   ",
      I7(300) + kNone + T7(2460000, 0) + "Carla ", std::string(4, '\0') + O7(1e6) + kNone + "Dora  "},
     {{0, 4, 'I', 0}, {4, 8, 'O', 0}, {12, 8, '@', 0}, {20, 6, 'C', 0}}},
    {"level 7's binary numbers are text outside a level-7 table",
     Around::Nothing,
     {I7(1) + O7(1.5) + "Anna  ", I7(-7) + O7(-20.25) + "Bob   ", I7(300) + O7(3.0) + "Carla "},
     {{0, 12, 'C', 0}, {12, 6, 'C', 0}}},
    {"a level-7 timestamp left with its sign bit as a plain double has it",
     Around::Level7,
     {std::string("\x42\xCC\xAF\xC1\x11\x70\x00\x00", 8), std::string("\x42\xCC\xAF\xC3\xC0\x15\x40\x00", 8),
      std::string("\x42\xCC\xAF\xC6\x6E\xBA\x80\x00", 8)},
     {{0, 8, '@', 0}}},
    {"text is no level-7 number",
     Around::Level7,
     {"Anna    Berlin  ", "Bob     Paris   ", "Carla   Rome    "},
     {{0, 8, 'C', 0}, {8, 8, 'C', 0}}},
};

class SplitSpanInContext : public ::testing::TestWithParam<ContextCase> {};

TEST_P(SplitSpanInContext, KnowsTheFieldsTheTableAroundTells)
{
    const ContextCase &c = GetParam();
    // No field cap is passed, so only the bytes and the context decide how the span is split.
    EXPECT_EQ(dbf::SplitSpan(SampleOf(c.records), std::nullopt, ContextOf(c.around)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitSpanInContext, ::testing::ValuesIn(kContextCases),
                         [](const auto &param) { return CaseName(param.param.what); });

TEST(SplitSpan, EveryColumnIsCoveredOnce)
{
    // Whatever the bytes, the fields cover the span in order without a gap.
    std::vector<std::string> records;
    // 40 records of 97 columns, with a blank wherever the mixed expression is divisible by 3 and a
    // letter everywhere else, so the blanks line up in no steady column.
    for (int r = 0; r < 40; ++r) {
        std::string record;
        for (int c = 0; c < 97; ++c)
            record += static_cast<char>((r * 31 + c * 17 + (r * c) % 7) % 3 == 0 ? ' ' : 'a' + (r + c) % 26);
        records.push_back(record);
    }
    // The cap and the context are left at their defaults.
    const std::vector<SpanField> fields = dbf::SplitSpan(SampleOf(records));
    // at is the column where the next field must begin: each field has to start exactly where the
    // one before it ended, and it must not be empty.
    uint32_t at = 0;
    for (const SpanField &field : fields) {
        EXPECT_EQ(field.offset, at);
        EXPECT_GT(field.length, 0u);
        at += field.length;
    }
    // The last field must end at column 97, so the fields cover the whole span with no gap and
    // nothing left over.
    EXPECT_EQ(at, 97u);
}

} // namespace
