// The memo twin of a table as the engine finds it (MemoPathFor, for the analysis) and as the
// DBF program's reader finds it (GetMemoFileName, for the record report): one rule (hvn.h), so
// both name the same file, whatever letter case the folder holds, in whatever order it lists
// its entries, and whatever bytes the names are made of.
#include "MemoFileChoice.h"
#include "TempDir.h"
#include "dbf_repair/DBase.h"
#include "frontend_common/NativePath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::TempDir;

constexpr uint8_t kDbaseIII = 0x83; // keeps a DBT memo when no twin exists
constexpr uint8_t kFoxPro2 = 0xF5;  // keeps an FPT memo when no twin exists

struct TwinCase {
    const char *name;
    std::vector<std::string> files; // made in this order (a folder may list them in it)
    std::string table;
    uint8_t version;
    std::string twin; // the memo file both choose
};

const TwinCase kTwinCases[] = {
    {"exact_spelling_first", {"x.dbt", "X.Dbt", "x.DBT"}, "x.dbf", kDbaseIII, "x.DBT"},
    {"exact_spelling_first_made_last", {"x.DBT", "X.Dbt", "x.dbt"}, "x.dbf", kDbaseIII, "x.DBT"},
    // Without the spelling ".DBT" asks for, the first spelling in byte order: 'X' < 'x'.
    {"first_in_byte_order", {"x.dbt", "X.Dbt"}, "x.dbf", kDbaseIII, "X.Dbt"},
    {"first_in_byte_order_made_last", {"X.Dbt", "x.dbt"}, "x.dbf", kDbaseIII, "X.Dbt"},
    {"dbt_spelling_over_the_version", {"t.dbt", "t.fpt"}, "t.dbf", kFoxPro2, "t.dbt"},
    {"fpt_spelling", {"T.Fpt", "t.fPT"}, "t.dbf", kDbaseIII, "T.Fpt"},
    {"none_dbt_by_version", {"other.dbt"}, "t.dbf", kDbaseIII, "t.DBT"},
    {"none_fpt_by_version", {"other.fpt"}, "t.dbf", kFoxPro2, "t.FPT"},
    // Bytes that are not UTF-8 (Latin-1 "café", E9) match only themselves; the ASCII letters
    // around them match in any case. C9 is Latin-1 'É': no case folding outside ASCII.
    {"latin1_name", {"caf\xC9.dbt", "CAF\xE9.dbt", "caf\xE9.Dbt"}, "caf\xE9.dbf", kDbaseIII, "CAF\xE9.dbt"},
    {"latin1_other_letter_only", {"caf\xC9.dbt"}, "caf\xE9.dbf", kDbaseIII, "caf\xE9.DBT"},
    // UTF-8 "CAFÉ" is not a spelling of "café": only ASCII letters ignore case.
    {"utf8_letter_case_counts", {"CAF\xC3\x89.DBT"}, "caf\xC3\xA9.dbf", kDbaseIII, "caf\xC3\xA9.DBT"},
    {"utf8_ascii_case_ignored", {"CAF\xC3\xA9.fpt"}, "caf\xC3\xA9.dbf", kDbaseIII, "CAF\xC3\xA9.fpt"},
};

class MemoTwin : public testing::TestWithParam<TwinCase> {};

TEST_P(MemoTwin, EngineAndReaderChooseTheSameFile)
{
    const TwinCase &c = GetParam();
    const TempDir dir;
    for (const std::string &file : c.files)
        dir.Write(file, {0});
    const std::string table = dir.File(c.table);
    dbf::DbfHeader header{};
    header[0] = c.version;
    TDbfHeader programHeader{};
    programHeader[0] = c.version;

    EXPECT_EQ(dbf::MemoPathFor(table, header), dir.File(c.twin)) << "engine";
    const QString programTwin = GetMemoFileName(KestroUtils::PathFromNative(table.c_str()), programHeader);
    EXPECT_EQ(KestroUtils::NativePath(programTwin).toStdString(), dir.File(c.twin)) << "reader";
}

INSTANTIATE_TEST_SUITE_P(Folders, MemoTwin, testing::ValuesIn(kTwinCases),
                         [](const testing::TestParamInfo<TwinCase> &kind) { return std::string(kind.param.name); });

} // namespace
