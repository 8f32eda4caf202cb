// The real tables of the corpus: every field and every value as python3-dbfread reads them.
#include "DbfOracle.h"
#include "MemoFileChoice.h"
#include "ProgramReader.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>

namespace dbftest {
namespace {

const char *const kTables[] = {"dbase_03.dbf", "dbase_30.dbf", "dbase_31.dbf", "dbase_83.dbf",
                               "dbase_8b.dbf", "dbase_f5.dbf", "memotest.dbf"};

std::string CorpusTablePath(const std::string &name)
{
    const std::string corpus = testsupport::CorpusDir();
    return corpus.empty() ? std::string() : corpus + "/dbf/" + name;
}

std::string TrimRight(std::string text, const char *characters = " ")
{
    text.erase(text.find_last_not_of(characters) + 1);
    return text;
}

std::string Trim(const std::string &text)
{
    const std::string right = TrimRight(text);
    return right.substr(std::min(right.size(), right.find_first_not_of(' ')));
}

bool IsBlank(const std::string &text) { return Trim(text).empty(); }

// The text the program shows for a memo dbfread reads: cut as a 255-byte buffer cuts it,
// then up to the first NUL.
std::string ShownMemo(const std::string &memo)
{
    std::string cut = memo;
    if (cut.size() > 255)
        cut = cut.substr(0, 241) + "(Truncated...)";
    return cut.substr(0, cut.find('\0'));
}

// dbfread 2.0.7 reads a dBASE IV memo block (any DBT beside a table whose version is not
// 0x83) as the stated length of bytes after the 8-byte head, although that length counts the
// head, and cuts the result at 0x1F: it brings up to 8 bytes from behind the memo's end. In
// dbase_8b.dbt those are the leftovers of longer texts rewritten in place ("Fifth memo" +
// "o\n"). The engine takes the stated length; dbfread's value must be the shown text and at
// most 8 bytes more.
bool IsDbase4OverRead(const std::string &memo, const std::string &shown)
{
    for (std::size_t extra = 0; extra <= 8 && extra <= memo.size(); ++extra) {
        if (Windows1252ToUtf8(memo.substr(0, memo.size() - extra)) == shown)
            return true;
    }
    return false;
}

// Whether the shown text stands for dbfread's value; why says how it differs.
bool Matches(char type, const OracleValue &truth, const std::string &shown, bool dbase4Memo, std::string &why)
{
    const std::string &kind = truth.kind;
    why = "dbfread " + kind + " [" + truth.value + "], shown [" + shown + "]";
    if (std::strchr("MGPV", type) != nullptr) {
        if (kind == "null")
            return shown.empty();
        if (kind == "picture")
            return shown == "Picture";
        if (kind == "object")
            return shown == "Object";
        return shown == Windows1252ToUtf8(ShownMemo(truth.value)) || (dbase4Memo && IsDbase4OverRead(truth.value, shown));
    }
    switch (type) {
    case 'C':
        // dbfread drops trailing blanks and NULs; the program shows the text up to a NUL,
        // decoded from Windows-1252 (the corpus tables name no other code page).
        return kind == "str" &&
               TrimRight(shown) == Windows1252ToUtf8(TrimRight(truth.value, std::string(" \0", 2).c_str()));
    case 'D':
        return kind == "null" ? IsBlank(shown) : kind == "date" && shown == truth.value;
    case 'L':
        if (kind == "null")
            return shown == "?" || shown == " ";
        return kind == "bool" && !shown.empty() &&
               (truth.value == "T" ? std::strchr("TtYy", shown[0]) : std::strchr("FfNn", shown[0])) != nullptr;
    case 'N':
    case 'F':
        if (kind == "null")
            return IsBlank(shown);
        if (kind == "int")
            return std::strtold(shown.c_str(), nullptr) == std::strtold(truth.value.c_str(), nullptr);
        if (kind == "float")
            return std::strtod(shown.c_str(), nullptr) == std::strtod(truth.value.c_str(), nullptr);
        return false;
    default:
        // Binary types (I, Y, T, B, 0): their bytes compare above; the values they show are
        // compared with dbfread by the program's own reader tests.
        return true;
    }
}

dbf::DbfHeader Header(const std::vector<uint8_t> &table)
{
    dbf::DbfHeader header{};
    std::copy_n(table.begin(), std::min(table.size(), header.size()), header.begin());
    return header;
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
        EXPECT_EQ(d[16], f.length) << f.name;
    }
    ASSERT_EQ(analysis.areas.size(), 1u);
    EXPECT_EQ(analysis.areas[0].count, truth.live.size() + truth.deleted.size());

    const std::vector<ShownRecord> records = ReadAsTheProgram(path, analysis);
    std::vector<const ShownRecord *> live, deleted;
    for (const ShownRecord &r : records)
        (r.flag == '*' ? deleted : live).push_back(&r);
    ASSERT_EQ(live.size(), truth.live.size());
    ASSERT_EQ(deleted.size(), truth.deleted.size());

    std::string memoExtension = std::filesystem::path(dbf::MemoPathFor(path, Header(before))).extension().string();
    for (char &c : memoExtension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool dbase4Memo = memoExtension == ".DBT" && before.at(0) != 0x83;

    std::vector<std::string> differences;
    const auto compare = [&](const std::vector<const ShownRecord *> &shown,
                             const std::vector<std::vector<OracleValue>> &expected, const char *what) {
        for (std::size_t r = 0; r < shown.size(); ++r) {
            for (std::size_t f = 0; f < truth.fields.size(); ++f) {
                const OracleValue &value = expected[r][f];
                std::string why;
                if (shown[r]->raw[f] != value.raw)
                    differences.push_back(std::string(what) + " record " + std::to_string(r) + " " +
                                          truth.fields[f].name + ": other bytes");
                else if (!Matches(truth.fields[f].type, value, shown[r]->shown[f], dbase4Memo, why))
                    differences.push_back(std::string(what) + " record " + std::to_string(r) + " " +
                                          truth.fields[f].name + ": " + why);
            }
        }
    };
    compare(live, truth.live, "live");
    compare(deleted, truth.deleted, "deleted");
    std::string listing;
    for (std::size_t i = 0; i < std::min<std::size_t>(differences.size(), 20); ++i)
        listing += differences[i] + "\n";
    EXPECT_TRUE(differences.empty()) << differences.size() << " differences:\n" << listing;
}

INSTANTIATE_TEST_SUITE_P(Dbf, CorpusTableTest, ::testing::ValuesIn(kTables),
                         [](const auto &param) {
                             std::string name = param.param;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
} // namespace dbftest
