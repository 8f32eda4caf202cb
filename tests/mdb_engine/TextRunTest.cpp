// Texts through whole runs of small databases built in code, as a user's files hold them:
// Jet 3 databases in the code page their header names (the table's name from the catalog, its
// column names, Text and Memo cells), Windows-1252 when the header is damaged, and Jet 4 Text and
// Memo values in the compressed form that switches between one-byte and two-byte characters.
#include "CorpusOracle.h"
#include "JetDatabaseBuilder.h"
#include "TempDir.h"
#include "TestText.h"

#include <gtest/gtest.h>

using testsupport::JetDatabaseBuilder;
using testsupport::JetHeaderFields;
using testsupport::JetTestTable;
using testsupport::JetVersion;

namespace {

constexpr uint8_t kLong = 4, kText = 10, kMemo = 12;

// The tables one run reports for a file of these bytes.
std::vector<passtest::ReportedTable> Report(const std::vector<uint8_t> &bytes)
{
    testsupport::TempDir dir;
    corpus::EngineRun run;
    run.Run(dir.Write("texts.mdb", bytes));
    EXPECT_EQ(run.result, 1);
    return run.tables;
}

const passtest::ReportedTable *Find(const std::vector<passtest::ReportedTable> &tables, const std::string &name)
{
    for (const passtest::ReportedTable &table : tables)
        if (table.name == name)
            return &table;
    return nullptr;
}

// --- Jet 3: the code page of the header --------------------------------------------------------

struct CodePageRun {
    const char *what;
    JetHeaderFields header;
    bool zeroHeader;      // the header page zeroed: no header
    std::string name;     // the table's name, column name and text, in the code page's bytes
    std::string column;
    std::string text;
    std::string expectedName; // UTF-8
    std::string expectedColumn;
    std::string expectedText;
};

void PrintTo(const CodePageRun &c, std::ostream *out) { *out << c.what; }

const CodePageRun kCodePageRuns[] = {
    {"Windows1250", {1250, 0x0424}, false, "\x8AIFRANTI", "Koli\xE8ina", "Dnevni iztr\x9E" "ek, \xE8" "ebula",
     "ŠIFRANTI", "Količina", "Dnevni iztržek, čebula"},
    {"Windows1251", {1251, 0x0419}, false, "\xD2\xE0\xE1\xEB\xE8\xF6\xE0", "\xC8\xEC\xFF",
     "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0", "Таблица", "Имя", "Привет, мир"},
    {"Windows1253", {1253, 0x0408}, false, "\xD0\xDF\xED\xE1\xEA\xE1\xF2", "\xBC\xED\xEF\xEC\xE1",
     "\xC1\xE8\xDE\xED\xE1", "Πίνακας", "Όνομα", "Αθήνα"},
    {"Windows1256", {1256, 0x0401}, false, "\xC7\xE1\xD5\xED\xCF\xE1\xED\xC7\xCA", "\xC7\xE1\xC7\xD3\xE3",
     "\xD5\xED\xCF\xE1\xED\xF8\xC9 \xC7\xE1\xE3\xF5\xCE\xCA\xC7\xD1", "الصيدليات", "الاسم", "صيدليّة المُختار"},
    // The same bytes under a damaged header are read as Windows-1252.
    {"DamagedHeader", {1256, 0x0401}, true, "\xC7\xE1\xD5\xED\xCF\xE1\xED\xC7\xCA", "\xC7\xE1\xC7\xD3\xE3",
     "\xD5\xED\xCF\xE1\xED\xF8\xC9 \xC7\xE1\xE3\xF5\xCE\xCA\xC7\xD1", "ÇáÕíÏáíÇÊ", "ÇáÇÓã", "ÕíÏáíøÉ ÇáãõÎÊÇÑ"},
    {"UnknownCodePage", {0x4E4A, 0x0409}, false, "\xC7\xE1", "\xC7", "\xD5\xED", "Çá", "Ç", "Õí"},
};

class Jet3CodePageRunTest : public testing::TestWithParam<CodePageRun> {};

TEST_P(Jet3CodePageRunTest, NamesTextsAndMemosAreInTheHeadersCodePage)
{
    const CodePageRun &c = GetParam();
    const std::string memo = c.text + " / " + c.text;
    JetTestTable table{c.name, {{"ID", kLong, 4}, {c.column, kText, 50}, {"Note", kMemo, 0}},
                       {{"1", c.text, memo}, {"2", "ASCII", std::nullopt}}};
    JetDatabaseBuilder builder(JetVersion::kJet3);
    testsupport::JetFileImage image = builder.WithHeader(c.header).AddTable(table).Build();
    if (c.zeroHeader)
        std::fill(image.Bytes().begin(), image.Bytes().begin() + image.PageSize(), 0);
    const std::vector<passtest::ReportedTable> tables = Report(image.Bytes());
    const passtest::ReportedTable *reported = Find(tables, c.expectedName);
    ASSERT_NE(reported, nullptr) << "tables: " << testing::PrintToString(passtest::TableNames(tables));
    EXPECT_EQ(reported->titles, (std::vector<std::string>{"ID", c.expectedColumn, "Note"}));
    EXPECT_EQ(reported->cells, (std::vector<std::string>{"1", c.expectedText, c.expectedText + " / " + c.expectedText,
                                                          "2", "ASCII", ""}));
}

auto RunName = [](const auto &info) { return std::string(info.param.what); };
INSTANTIATE_TEST_SUITE_P(CodePages, Jet3CodePageRunTest, testing::ValuesIn(kCodePageRuns), RunName);

// --- Jet 4: compressed texts ----------------------------------------------------------------------

// Each value compressed as Access compresses it: the switches at the start, in the middle,
// several times, at the end, none; in a Text column, cut to its length in characters, and in a Memo.
TEST(Jet4CompressedRun, TextAndMemoValuesComeBackWhole)
{
    const std::vector<std::string> texts = {
        "ŠIFRANTI",                          // a switch at the start
        "Dnevni iztržek",                    // in the middle
        "čača žaba čebula",                  // several
        "Kranj, Škofja Loka, Žalec, Ptuj",   // several, and back to one-byte characters
        "Lož",                               // a two-byte run at the end
        "plain ASCII",                       // no switch
        "Ünïcödé in one byte",               // one-byte characters above 0x7F
        "€ and ω",                           // two-byte characters of other scripts
        "\u0100 cannot be compressed",       // a unit with a zero low byte: plain UTF-16
    };
    JetTestTable table{"Dnevnik", {{"ID", kLong, 4}, {"Opis", kText, 40, true}, {"Kratko", kText, 12, true},
                                   {"Zapis", kMemo, 0, true}}, {}};
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        table.rows.push_back({std::to_string(i + 1), texts[i], texts[i], texts[i] + " | " + texts[i]});
        const std::u16string units = testsupport::Utf8ToUtf16(texts[i]);
        std::string cut;
        for (const char16_t unit : units.substr(0, 12))
            testsupport::AppendUtf8(cut, unit);
        expected.insert(expected.end(), {std::to_string(i + 1), texts[i], cut, texts[i] + " | " + texts[i]});
    }
    JetDatabaseBuilder builder(JetVersion::kJet4);
    const std::vector<passtest::ReportedTable> tables = Report(builder.AddTable(table).Build().Bytes());
    const passtest::ReportedTable *reported = Find(tables, "Dnevnik");
    ASSERT_NE(reported, nullptr);
    EXPECT_EQ(reported->titles, (std::vector<std::string>{"ID", "Opis", "Kratko", "Zapis"}));
    EXPECT_EQ(reported->cells, expected);
}

} // namespace
