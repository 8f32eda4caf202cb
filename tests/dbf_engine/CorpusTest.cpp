// The real tables of the corpus: every field and every value as python3-dbfread reads them.
#include "DbfOracle.h"
#include "OracleMatch.h"
#include "ProgramReader.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace dbftest {
namespace {

const char *const kTables[] = {"dbase_03.dbf", "dbase_30.dbf", "dbase_31.dbf", "dbase_83.dbf",
                               "dbase_8b.dbf", "dbase_f5.dbf", "memotest.dbf"};

// Gives "" when CorpusDir() is empty, which the test below takes as the absence of a corpus and
// skips on.
std::string CorpusTablePath(const std::string &name)
{
    const std::string corpus = testsupport::CorpusDir();
    return corpus.empty() ? std::string() : corpus + "/dbf/" + name;
}

class CorpusTableTest : public ::testing::TestWithParam<const char *> {};

TEST_P(CorpusTableTest, FieldsCountAndValuesAreWhatDbfreadReads)
{
    const std::string path = CorpusTablePath(GetParam());
    if (path.empty())
        GTEST_SKIP() << "no corpus";
    const OracleTable truth = ReadWithDbfread(path);
    if (!truth.available)
        GTEST_SKIP() << "python3-dbfread could not be run";

    // The whole file is read before and after the analysis so that any change to the source table,
    // even one byte, fails the test.
    const std::vector<uint8_t> before = testsupport::ReadWholeFile(path);
    const Analysis analysis = AnalyzeFile(path);
    EXPECT_EQ(testsupport::ReadWholeFile(path), before);
    ASSERT_EQ(analysis.result, 1);
    ASSERT_EQ(analysis.descriptors.size(), truth.fields.size());
    for (std::size_t i = 0; i < truth.fields.size(); ++i) {
        const auto &d = analysis.descriptors[i];
        const OracleField &f = truth.fields[i];
        EXPECT_EQ(NameOf(d), f.name) << i;
        // FoxPro's null-flags field (type 0) travels as a character field, as every type
        // letter outside the known set does.
        EXPECT_EQ(static_cast<char>(d[11]), f.type == '0' ? 'C' : f.type) << f.name;
        EXPECT_EQ(HvnFieldLength(d.data()), f.length) << f.name;
    }
    ASSERT_EQ(analysis.areas.size(), 1u);
    // The one record area counts live and deleted records together, while dbfread lists them
    // apart, so both lists are summed.
    EXPECT_EQ(analysis.areas[0].count, truth.live.size() + truth.deleted.size());

    const std::vector<ShownRecord> records = ReadAsTheProgram(path, analysis);
    // Each program field maps to dbfread's field at the same index; the identity holds because the
    // field counts were asserted equal above.
    std::vector<int> oracleField(truth.fields.size());
    for (std::size_t f = 0; f < oracleField.size(); ++f)
        oracleField[f] = static_cast<int>(f);
    const std::vector<std::string> differences = DifferencesFromDbfread(
        truth, records, oracleField, std::vector<bool>(truth.fields.size(), false), HasDbase4Memo(path, before));
    // Only the first 20 differences are listed to keep the failure message short; the total count
    // is printed in full.
    std::string listing;
    for (std::size_t i = 0; i < std::min<std::size_t>(differences.size(), 20); ++i)
        listing += differences[i] + "\n";
    EXPECT_TRUE(differences.empty()) << differences.size() << " differences:\n" << listing;
}

// Each table becomes its own test case, named after the table without its extension, e.g.
// "dbase_03.dbf" gives "dbase_03".
INSTANTIATE_TEST_SUITE_P(Dbf, CorpusTableTest, ::testing::ValuesIn(kTables),
                         [](const auto &param) {
                             std::string name = param.param;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
} // namespace dbftest
