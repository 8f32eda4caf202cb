// The long-value budget of a run: what a value may still gather, where it is cut and marked,
// what is charged, and the budget a file buys (a floor, a few times its data, holes left out).
#include "LongValueBudget.h"
#include "ReadFaultSeam.h"
#include "RowTestHarness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace mdb;
using namespace rowtest;
using testsupport::ChainRow;
using testsupport::LongValuePointer;
using testsupport::LongValueReference;

namespace {

constexpr uint32_t kInline = 0x80000000u;
constexpr uint32_t kOneRow = 0x40000000u;
constexpr uint32_t kChain = 0;
const std::string kMark = "(Truncated...)";
// The text of the test's long values: 60 characters, stored as the format stores text.
const std::string kText = "abcdefghij0123456789ABCDEFGHIJklmnopqrst9876543210KLMNOPQRST";

// One way of reaching the value.
enum class Form { Chain, OneRow, Inline, NoPointer };

struct BudgetCase {
    const char *what;
    Form form;
    std::optional<uint64_t> budgetChars; // the budget in characters of the text; none: unbounded
    std::optional<uint32_t> lengthChars; // the reference's length field; none: the whole text
    std::string expected;                // the Memo's text
    bool cut;                            // the budget cut it
    std::optional<uint64_t> leftChars;   // the budget left afterwards (characters)
    bool readsNothing = false;           // no byte of the file is read for it
};

// The bytes a number of characters takes in the format (Jet 4: UTF-16, two per character).
uint64_t StoredSize(JetVersion version, uint64_t characters) { return version == JetVersion::kJet4 ? 2 * characters : characters; }

class LongValueBudgetTest : public testing::TestWithParam<std::tuple<JetVersion, BudgetCase>> {
protected:
    JetVersion Version() const { return std::get<0>(GetParam()); }
    const BudgetCase &Case() const { return std::get<1>(GetParam()); }

    // Page 1: the text as a chain of three rows (rows 0 -> 1 -> 2) and, in row 3, whole.
    Bytes File() const
    {
        const Bytes text = StoredText(Version(), kText);
        const std::size_t third = text.size() / 3;
        JetDataPageWriter page(Version());
        page.LongValueOwner();
        page.AddRow(ChainRow(LongValuePointer(1, 1), Bytes(text.begin(), text.begin() + third)));
        page.AddRow(ChainRow(LongValuePointer(1, 2), Bytes(text.begin() + third, text.begin() + 2 * third)));
        page.AddRow(ChainRow(0, Bytes(text.begin() + 2 * third, text.end())));
        page.AddRow(text);
        JetFileImage image(Version());
        image.SetPage(0, Bytes(PageSizeOf(Version()), 0));
        image.SetPage(1, page.Build());
        return image.Bytes();
    }

    Bytes Reference() const
    {
        const Bytes text = StoredText(Version(), kText);
        const auto length = static_cast<uint32_t>(StoredSize(Version(), Case().lengthChars.value_or(kText.size())));
        switch (Case().form) {
        case Form::Chain: return LongValueReference(length, kChain, LongValuePointer(1, 0));
        case Form::OneRow: return LongValueReference(length, kOneRow, LongValuePointer(1, 3));
        case Form::Inline: return LongValueReference(length, kInline, 0, text);
        case Form::NoPointer: return LongValueReference(length, kChain, 0);
        }
        return {};
    }
};

TEST_P(LongValueBudgetTest, TheValueIsCutWhereTheBudgetEnds)
{
    Harness harness(Version(), File());
    if (Case().budgetChars)
        harness.Engine().LongValues() = CLongValueBudget(StoredSize(Version(), *Case().budgetChars));
    uint64_t reads = 0;
    engine::ReadFaultSeam::SetObserver([&](uint64_t, std::size_t) { ++reads; });
    const std::string text = harness.Reader().ReadLongText(Reference());
    engine::ReadFaultSeam::Reset();

    EXPECT_EQ(text, Case().expected);
    EXPECT_EQ(harness.Engine().LongValues().CutValues(), Case().cut ? 1u : 0u);
    if (Case().leftChars) {
        EXPECT_EQ(harness.Engine().LongValues().Left(), StoredSize(Version(), *Case().leftChars));
    }
    if (Case().readsNothing) {
        EXPECT_EQ(reads, 0u);
    }
}

TEST_P(LongValueBudgetTest, AnOleObjectIsCutAlikeWithoutAMark)
{
    Harness harness(Version(), File());
    if (Case().budgetChars)
        harness.Engine().LongValues() = CLongValueBudget(StoredSize(Version(), *Case().budgetChars));
    bool cut = false;
    const Bytes value = harness.Reader().AssembleLongValue(Reference(), &cut);
    EXPECT_EQ(cut, Case().cut);
    // The bytes are the stored text up to where the Memo's text stops (its mark aside).
    std::string expected = Case().expected;
    if (Case().cut)
        expected.resize(expected.size() - kMark.size());
    EXPECT_EQ(value, StoredText(Version(), expected));
}

const BudgetCase kBudgetCases[] = {
    {"unbounded", Form::Chain, std::nullopt, std::nullopt, kText, false, std::nullopt},
    {"one byte to spare", Form::Chain, 61, std::nullopt, kText, false, 1},
    {"an exact fit is no cut", Form::Chain, 60, std::nullopt, kText, false, 0},
    {"cut inside the second row", Form::Chain, 30, std::nullopt, kText.substr(0, 30) + kMark, true, 0},
    {"cut inside the first row", Form::Chain, 7, std::nullopt, kText.substr(0, 7) + kMark, true, 0},
    {"spent: nothing is read", Form::Chain, 0, std::nullopt, kMark, true, 0, true},
    {"the length field cuts first", Form::Chain, 40, 25, kText.substr(0, 25), false, 15},
    {"one row cut", Form::OneRow, 50, std::nullopt, kText.substr(0, 50) + kMark, true, 0},
    {"one row that fits", Form::OneRow, 100, std::nullopt, kText, false, 40},
    {"spent, one row: nothing is read", Form::OneRow, 0, std::nullopt, kMark, true, 0, true},
    {"inline bytes cost nothing", Form::Inline, 0, std::nullopt, kText, false, 0},
    {"no pointer: nothing to cut", Form::NoPointer, 0, std::nullopt, "", false, 0, true},
    {"length 0: nothing to cut", Form::Chain, 0, 0, "", false, 0, true},
};

std::string CaseName(const testing::TestParamInfo<std::tuple<JetVersion, BudgetCase>> &info)
{
    std::string name = std::string(testsupport::VersionName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).what;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, LongValueBudgetTest, testing::Combine(kBothVersions, testing::ValuesIn(kBudgetCases)),
                         CaseName);

TEST(LongValueBudget, ValuesOneAfterAnotherShareIt)
{
    // Three readings of one 60-character chain under a budget of 100: the first whole, the
    // second cut after 40, the third not read at all.
    for (const JetVersion version : {JetVersion::kJet3, JetVersion::kJet4}) {
        SCOPED_TRACE(testsupport::VersionName(version));
        const Bytes text = StoredText(version, kText);
        JetDataPageWriter page(version);
        page.LongValueOwner();
        page.AddRow(ChainRow(0, text));
        JetFileImage image(version);
        image.SetPage(0, Bytes(PageSizeOf(version), 0));
        image.SetPage(1, page.Build());
        Harness harness(version, image.Bytes());
        harness.Engine().LongValues() = CLongValueBudget(StoredSize(version, 100));
        const Bytes reference = LongValueReference(static_cast<uint32_t>(text.size()), kChain, LongValuePointer(1, 0));
        EXPECT_EQ(harness.Reader().ReadLongText(reference), kText);
        EXPECT_EQ(harness.Reader().ReadLongText(reference), kText.substr(0, 40) + kMark);
        EXPECT_EQ(harness.Reader().ReadLongText(reference), kMark);
        EXPECT_EQ(harness.Engine().LongValues().CutValues(), 2u);
        EXPECT_TRUE(harness.Engine().LongValues().Spent());
    }
}

TEST(LongValueBudget, AnEngineOutsideARunSetsNoBound)
{
    Harness harness(JetVersion::kJet4, {});
    EXPECT_EQ(harness.Engine().LongValues().Left(), UINT64_MAX);
}

// The budget a source buys: a floor, or four times the bytes of data it holds.
struct SourceCase {
    const char *what;
    uint64_t dataBytes;  // written at the end of the file
    uint64_t holeBytes;  // a hole before them (a sparse file)
    uint64_t expected;
};

class LongValueBudgetOfSource : public testing::TestWithParam<SourceCase> {};

TEST_P(LongValueBudgetOfSource, IsInProportionToItsData)
{
    const SourceCase &c = GetParam();
    testsupport::TempDir dir;
    const std::string path = dir.File("source.mdb");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::vector<uint8_t> data(c.dataBytes, 0x5A);
    const bool written = ::pwrite(fd, data.data(), data.size(), static_cast<off_t>(c.holeBytes)) ==
                         static_cast<ssize_t>(data.size());
    ::close(fd);
    ASSERT_TRUE(written);
    engine::CFile64Ex source(engine::kSourceBufferSize);
    ASSERT_TRUE(source.Open(path, engine::kSourceOpenFlags));
    if (c.holeBytes != 0 && CLongValueBudget::DataBytes(source) == source.GetLength())
        GTEST_SKIP() << "the file system does not tell the holes of a file";
    EXPECT_EQ(CLongValueBudget::ForSource(source).Left(), c.expected);
}

constexpr uint64_t kMiB = 1024 * 1024;

INSTANTIATE_TEST_SUITE_P(
    Sources, LongValueBudgetOfSource,
    testing::Values(SourceCase{"Empty", 0, 0, CLongValueBudget::kFloor},
                    SourceCase{"Small", 4096, 0, CLongValueBudget::kFloor},
                    SourceCase{"AQuarterOfTheFloor", 4 * kMiB, 0, CLongValueBudget::kFloor},
                    SourceCase{"Larger", 5 * kMiB, 0, 20 * kMiB},
                    SourceCase{"MostlyHoles", 64 * 1024, 1024 * kMiB, CLongValueBudget::kFloor}),
    [](const testing::TestParamInfo<SourceCase> &param) { return std::string(param.param.what); });

} // namespace
