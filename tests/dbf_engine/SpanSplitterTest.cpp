// The split of a lost span by what its records show: each case is the span's bytes record by
// record and the fields (offset, length, type, decimal count) expected of them.
#include "SpanSplitter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

using dbf::SpanField;

namespace dbf {
std::ostream &operator<<(std::ostream &out, const SpanField &field)
{
    return out << field.type << field.length << "." << int{field.decimals} << "@" << field.offset;
}
} // namespace dbf

namespace {

struct SplitCase {
    const char *what;
    std::vector<std::string> records; // the span of each record, all of one width
    std::optional<std::size_t> maxFields;
    std::vector<SpanField> expected;
};

dbf::SpanSample SampleOf(const std::vector<std::string> &records)
{
    dbf::SpanSample sample(static_cast<uint32_t>(records.empty() ? 0 : records.front().size()));
    for (const std::string &record : records)
        sample.Add(reinterpret_cast<const uint8_t *>(record.data()));
    return sample;
}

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

TEST_P(SplitSpanTest, SplitsWhereTheRecordsShowBoundaries)
{
    const SplitCase &c = GetParam();
    EXPECT_EQ(dbf::SplitSpan(SampleOf(c.records), c.maxFields), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitSpanTest, ::testing::ValuesIn(kSplitCases), [](const auto &param) {
    std::string name;
    for (const char *p = param.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(SplitSpan, EveryColumnIsCoveredOnce)
{
    // Whatever the bytes, the fields cover the span in order without a gap.
    std::vector<std::string> records;
    for (int r = 0; r < 40; ++r) {
        std::string record;
        for (int c = 0; c < 97; ++c)
            record += static_cast<char>((r * 31 + c * 17 + (r * c) % 7) % 3 == 0 ? ' ' : 'a' + (r + c) % 26);
        records.push_back(record);
    }
    const std::vector<SpanField> fields = dbf::SplitSpan(SampleOf(records));
    uint32_t at = 0;
    for (const SpanField &field : fields) {
        EXPECT_EQ(field.offset, at);
        EXPECT_GT(field.length, 0u);
        at += field.length;
    }
    EXPECT_EQ(at, 97u);
}

} // namespace
