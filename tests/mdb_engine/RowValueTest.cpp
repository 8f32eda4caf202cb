// Every value kind as a row cell: the bytes a column holds and the text of its cell.
#include "DaoDatabase.h"
#include "DaoRecordset.h"
#include "JetTableDefWriter.h"
#include "RowTestHarness.h"

#include <gtest/gtest.h>

using namespace mdb;
using namespace rowtest;

namespace {

// One case per value kind: a column of the given type and length, fixed or variable, holding
// bytes, and the cell text the reader must report for it; what names the case in failure messages.
struct ValueCase {
    const char *what;
    uint16_t type;
    // Chooses FixedColumn at fixed offset 0 or VarColumn as variable entry 0; CellOf writes the
    // bytes into the row in the matching way.
    bool fixed;
    uint16_t length; // the column's length (Jet 4 Text: characters)
    // Stored bytes of the cell; they may be shorter than the column's length, as in "GUID cut
    // short" or "Long of two bytes".
    Bytes bytes;
    std::string expected;
};

// The cell of a one-column row holding bytes.
std::string CellOf(JetVersion version, const ValueCase &c)
{
    // A fresh one-column schema per case, column number 0, so every case is decoded on its own.
    CTableSchema schema;
    if (c.fixed)
        schema.m_columns.push_back(FixedColumn("V", c.type, 0, 0, c.length));
    else
        schema.m_columns.push_back(VarColumn("V", c.type, 0, 0, c.length));
    JetRowWriter writer(version, 1);
    if (c.fixed)
        writer.Fixed(0, c.bytes);
    else
        writer.Var(c.bytes);
    // Bit 0 is set for the one column, as the fixed-text test below sets a bit for each of its
    // columns; every case here expects exactly one cell.
    writer.Bit(0);
    // The harness gets an empty file because DecodeRow works on the built row alone; the harness
    // also pins the C locale that the number and date texts assume.
    Harness harness(version, {});
    // EXPECT rather than ASSERT, so a failing case still returns a value and Check goes on to the
    // next case.
    EXPECT_TRUE(harness.Reader().DecodeRow(schema, writer.Build(), nullptr)) << c.what;
    const std::vector<std::string> cells = harness.Cells();
    EXPECT_EQ(cells.size(), 1u) << c.what;
    return cells.empty() ? std::string("<none>") : cells[0];
}

// A GUID as stored: the first three groups little-endian, the last eight bytes in order, so 78 56
// 34 12 reads as 12345678 in the expected text.
Bytes Guid()
{
    return {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
}

// The message names the version and the case, so a failure points to one row of a case table.
void Check(JetVersion version, const std::vector<ValueCase> &cases)
{
    for (const ValueCase &c : cases)
        EXPECT_EQ(CellOf(version, c), c.expected) << testsupport::VersionName(version) << ": " << c.what;
}

class RowValue : public testing::TestWithParam<JetVersion> {};

} // namespace

TEST_P(RowValue, FixedKindsAndTheirTexts)
{
    // Dates count days: 36526 is 01/01/2000, the fraction .5 adds 12:00:00, a whole day drops the
    // time and day 0 with .25 gives only 06:00:00; a short GUID fills the low bytes of its first
    // group, 01 02 giving 00000201.
    Check(GetParam(), {
        {"Byte", jettype::kByte, true, 1, {0xFF}, "255"},
        {"Integer", jettype::kInteger, true, 2, {0xFE, 0xFF}, "-2"},
        {"Long", jettype::kLong, true, 4, U32Bytes(0xFFFFFFFFu), "-1"},
        {"Long of two bytes", jettype::kLong, true, 4, {0x00, 0x80}, "32768"},
        {"Currency", jettype::kCurrency, true, 8, testsupport::U64Bytes(15000), "1.5"},
        {"Currency negative", jettype::kCurrency, true, 8, testsupport::U64Bytes(static_cast<uint64_t>(-12345678)),
         "-1234.5678"},
        {"Single", jettype::kSingle, true, 4, testsupport::FloatBytes(1.5f), "1.5"},
        {"Double", jettype::kDouble, true, 8, testsupport::DoubleBytes(3.14159), "3.14159"},
        {"Date and time", jettype::kDateTime, true, 8, testsupport::DoubleBytes(36526.5), "01/01/2000 12:00:00"},
        {"Date at midnight", jettype::kDateTime, true, 8, testsupport::DoubleBytes(36526.0), "01/01/2000"},
        {"Time alone", jettype::kDateTime, true, 8, testsupport::DoubleBytes(0.25), "06:00:00"},
        {"GUID", jettype::kGuid, true, 16, Guid(), "{12345678-9ABC-DEF0-0123-456789ABCDEF}"},
        {"GUID cut short", jettype::kGuid, true, 16, {0x01, 0x02}, "{00000201-0000-0000-0000-000000000000}"},
        {"type 17: an empty value", 17, true, 8, {1, 2, 3, 4, 5, 6, 7, 8}, ""},
        {"type 23: an empty value", 23, true, 8, {1, 2, 3, 4, 5, 6, 7, 8}, ""},
        {"type 13: no value", 13, true, 4, {1, 2, 3, 4}, ""},
        {"type 0: no value", 0, true, 4, {1, 2, 3, 4}, ""},
    });
}

TEST_P(RowValue, BinaryAndOleObjects)
{
    // Binary is read as UTF-16: length 2 keeps one character of two bytes, and a zero character
    // ends the text; OLE objects give "OLE Data" whatever their reference holds, even one too
    // short or one with no inline data.
    Check(GetParam(), {
        {"Binary as UTF-16 characters", jettype::kBinary, false, 255, {'h', 0, 'i', 0}, "hi"},
        {"Binary cut to its length", jettype::kBinary, false, 2, {'h', 0, 'i', 0}, "h"},
        {"Binary up to a zero character", jettype::kBinary, false, 255, {'a', 0, 0, 0, 'b', 0}, "a"},
        {"OLE object with a value", jettype::kOleObject, false, 0,
         testsupport::LongValueReference(3, 0x80000000u, 0, {1, 2, 3}), "OLE Data"},
        {"OLE object whose reference is short", jettype::kOleObject, false, 0, {1, 2, 3}, "OLE Data"},
        {"OLE object pointing nowhere", jettype::kOleObject, false, 0,
         testsupport::LongValueReference(3, 0x40000000u, 0x12345601u), "OLE Data"},
        {"Memo inline", jettype::kMemo, false, 0,
         testsupport::LongValueReference(static_cast<uint32_t>(StoredText(GetParam(), "memo").size()), 0x80000000u, 0,
                                         StoredText(GetParam(), "memo")),
         "memo"},
    });
}

TEST(RowValueJet4, TextForms)
{
    // After FF FE each byte is one character until a zero byte switches to two-byte characters up
    // to the next zero: 7E 01 becomes U+017E; the length counts characters of either size, so 5
    // keeps "iztr" and the one two-byte character.
    Check(JetVersion::kJet4, {
        {"UTF-16", jettype::kText, false, 50, Utf16Le(u"Gr\u00fc\u00dfe \u20ac"), "Gr\u00fc\u00dfe \u20ac"},
        {"one byte is one character", jettype::kText, false, 50, {'Z'}, "Z"},
        {"one zero byte", jettype::kText, false, 50, {0}, ""},
        {"after FF FE one byte per character", jettype::kText, false, 50, {0xFF, 0xFE, 'h', 'i', 0xE9}, "hi\u00e9"},
        {"one-byte form: a zero switches, an odd byte after it is half a character", jettype::kText, false, 50,
         {0xFF, 0xFE, 'h', 0, 'x'}, "h"},
        {"one-byte form cut to the length", jettype::kText, false, 2, {0xFF, 0xFE, 'a', 'b', 'c'}, "ab"},
        {"compressed: two-byte characters between two zeros", jettype::kText, false, 50,
         {0xFF, 0xFE, 'i', 'z', 't', 'r', 0, 0x7E, 0x01, 0, 'e', 'k'}, "iztr\u017eek"},
        {"compressed: a switch at the start", jettype::kText, false, 50,
         {0xFF, 0xFE, 0, 0x60, 0x01, 0, 'I', 'F', 'R', 'A', 'N', 'T', 'I'}, "\u0160IFRANTI"},
        {"compressed: cut to the length in characters of both sizes", jettype::kText, false, 5,
         {0xFF, 0xFE, 'i', 'z', 't', 'r', 0, 0x7E, 0x01, 0, 'e', 'k'}, "iztr\u017e"},
        {"odd size drops the last byte", jettype::kText, false, 50, {'a', 0, 'b', 0, 'c'}, "ab"},
        {"zero character ends the text", jettype::kText, false, 50, {'a', 0, 0, 0, 'b', 0}, "a"},
        {"cut to the length in characters", jettype::kText, false, 3, Utf16Le(u"abcdef"), "abc"},
        {"length 0 cuts nothing", jettype::kText, false, 0, Utf16Le(u"abcdef"), "abcdef"},
        {"surrogate pair", jettype::kText, false, 50, Utf16Le(u"\U0001F600"), "\U0001F600"},
    });
}

TEST(RowValueJet3, TextForms)
{
    // Jet 3 text is one Windows-1252 byte per character, so 0x80 becomes the euro sign and FF FE
    // is two plain letters.
    Check(JetVersion::kJet3, {
        {"Windows-1252", jettype::kText, false, 50, {'c', 'a', 'f', 0xE9, ' ', 0x80}, "caf\u00e9 \u20ac"},
        {"cut to the length in bytes", jettype::kText, false, 3, Ascii("abcdef"), "abc"},
        {"length 0 cuts nothing", jettype::kText, false, 0, Ascii("abcdef"), "abcdef"},
        {"zero byte ends the text", jettype::kText, false, 50, {'a', 0, 'b'}, "a"},
        {"FF FE has no meaning", jettype::kText, false, 50, {0xFF, 0xFE, 'a'}, "\u00ff\u00fea"},
    });
}

namespace {

using Texts = std::vector<std::string>;

// One-byte form of Jet 4 text: the FF FE marker, then one Windows-1252 byte per character.
Bytes OneByteForm(const std::string &windows1252)
{
    // Two marker bytes then one byte per character: "Marge" gives 7 bytes.
    Bytes bytes(2 + windows1252.size());
    bytes[0] = 0xFF;
    bytes[1] = 0xFE;
    std::copy(windows1252.begin(), windows1252.end(), bytes.begin() + 2);
    return bytes;
}

// Bytes cut or padded with zeros to a size: a fixed column's bytes in its row.
Bytes Padded(Bytes bytes, std::size_t size)
{
    // A fixed column fills its whole width, so resize pads with zeros or cuts: the 7 bytes of
    // OneByteForm("Marge") become 20.
    bytes.resize(size, 0);
    return bytes;
}

} // namespace

// A Jet 4 Text column counts characters of two bytes: a fixed one occupies its stored length
// in the row (twice its characters), in UTF-16 and in the one-byte form alike, while DAO gets
// its length in characters. Read from a definition as a file holds it, on both roads.
TEST(RowValueJet4, FixedTextsOccupyTheirStoredLength)
{
    // Exactly 240 characters, filling Story's Text(240), that is 480 stored bytes.
    const std::string sentence = [] {
        std::string text;
        while (text.size() < 240)
            text += "The quick brown fox jumps over the lazy dog. ";
        return text.substr(0, 240);
    }();
    testsupport::JetTableDefWriter definition(JetVersion::kJet4);
    // Fixed offsets follow the stored widths: 0 + 4 = 4, 4 + 20 = 24, 24 + 20 = 44, and Story's
    // 480 bytes end at 524; Town is the one variable column.
    definition.columns = {
        {4, 0, 0, 0x01, 0, 4, "Id"},
        {10, 1, 0, 0x01, 4, 20, "FIRST"},   // Text(10) stored fixed: 20 bytes in the row
        {10, 2, 0, 0x01, 24, 20, "LAST"},
        {10, 3, 0, 0x01, 44, 480, "Story"}, // Text(240): 480 bytes
        {10, 4, 0, 0x00, 0, 100, "Town"},   // Text(50), variable
    };
    struct TextRow {
        const char *what;
        Bytes first, last, story, town;
        Texts cells;
    };
    auto u16 = [](const std::string &ascii) { return Utf16Le(std::u16string(ascii.begin(), ascii.end())); };
    // Padding with zeros ends each text at its first zero character, so "Marge" comes back without
    // padding, while the spaces written into "Homer     " stay.
    const std::vector<TextRow> rows = {
        {"UTF-16", u16("Homer     "), u16("Simpson   "), u16(sentence), u16("Springfield"),
         {"1", "Homer     ", "Simpson   ", sentence, "Springfield"}},
        {"one byte per character", OneByteForm("Marge"), OneByteForm("Bouvier   "), OneByteForm(sentence),
         OneByteForm("Shelbyville"), {"2", "Marge", "Bouvier   ", sentence, "Shelbyville"}},
        {"UTF-16 beyond Windows-1252", Utf16Le(u"Ren\u00e9e"), Utf16Le(u"\u0141\u00f3d\u017a      "), u16("x"),
         Utf16Le(u"\u20ac"), {"3", "Ren\u00e9e", "\u0141\u00f3d\u017a      ", "x", "\u20ac"}},
        {"one-byte form of Windows-1252 letters", OneByteForm("Andr\xe9"), OneByteForm("M\xfcller"),
         OneByteForm("\x80"), OneByteForm("K\xf6ln"), {"4", "Andr\u00e9", "M\u00fcller", "\u20ac", "K\u00f6ln"}},
    };
    // The data page is owned by page 1, where the definition is placed below.
    JetDataPageWriter page(JetVersion::kJet4, 1);
    // The report begins with the column titles and a "\r\n" cell, then each row's cells follow in
    // order.
    Texts expected{"Id", "FIRST", "LAST", "Story", "Town", "\r\n"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TextRow &row = rows[i];
        JetRowWriter writer(JetVersion::kJet4, 5);
        // Id is the row's index plus one, the first cell of each expected row.
        writer.Fixed(0, U32Bytes(static_cast<uint32_t>(i + 1)))
            .Fixed(4, Padded(row.first, 20))
            .Fixed(24, Padded(row.last, 20))
            .Fixed(44, Padded(row.story, 480))
            .Var(row.town);
        for (uint16_t column = 0; column < 5; ++column)
            writer.Bit(column);
        page.AddRow(writer.Build());
        expected.insert(expected.end(), row.cells.begin(), row.cells.end());
    }
    // Page 0 is zeros, the definition goes on page 1 and the data page on page 2, whose offset 2 *
    // pageSize forms the group below.
    const uint32_t pageSize = PageSizeOf(JetVersion::kJet4);
    JetFileImage image(JetVersion::kJet4);
    image.SetPage(0, Bytes(pageSize, 0));
    definition.PlaceIn(image, {1});
    image.SetPage(2, page.Build());

    // The same file is recovered twice: report only, with no database, and into a work database
    // created in the harness's temporary folder.
    for (const bool daoRoad : {false, true}) {
        SCOPED_TRACE(daoRoad ? "work database" : "report only");
        Harness harness(JetVersion::kJet4, image.Bytes());
        // The definition is registered by its offset, page 1 = pageSize, which is also the first
        // argument of RecoverTable.
        harness.Reader().Pages().AddPage(std::make_unique<PageEntry>(PageEntry{pageSize, false}),
                                         CFoundPages::kTableDefPage, 0);
        CDaoDatabase database;
        if (daoRoad)
            database.Create(harness.Dir().File("work.mdb"));
        CPageGroup group = MakeGroup({2ull * pageSize});
        // The expected return is one more than the number of rows written, 5 here.
        EXPECT_EQ(harness.Reader().RecoverTable(pageSize, "People", &group, daoRoad ? &database : nullptr),
                  static_cast<int>(1 + rows.size()));
        EXPECT_EQ(harness.Cells(), expected);
        if (!daoRoad)
            continue;
        CDaoRecordset recordset(&database);
        recordset.Open(dbOpenTable, "People");
        // DAO reports sizes in characters: Story is 240 although it takes 480 bytes in the row.
        const std::pair<const char *, int32_t> sizes[] = {{"FIRST", 10}, {"LAST", 10}, {"Story", 240}, {"Town", 50}};
        for (const auto &[field, size] : sizes) {
            CDaoFieldInfo info;
            recordset.GetFieldInfo(field, info);
            EXPECT_EQ(info.m_lSize, size) << field;
        }
        // MoveNext runs in the loop's increment; ASSERT stops the test if the recordset holds
        // fewer records than rows written.
        for (std::size_t i = 0; i < rows.size(); ++i, recordset.MoveNext()) {
            ASSERT_FALSE(recordset.IsEOF()) << rows[i].what;
            // Field 0, Id, is skipped; fields 1 to 4 match cells at the same index, since each
            // row's cells begin with Id.
            for (int field = 1; field < 5; ++field)
                EXPECT_EQ(recordset.GetFieldValue(field).str(), rows[i].cells[static_cast<std::size_t>(field)])
                    << rows[i].what << ", field " << field;
        }
        // No record beyond the four written.
        EXPECT_TRUE(recordset.IsEOF());
        recordset.Close();
        database.Close();
    }
}

// Runs RowValue under Jet 3 and Jet 4, each test named by its version.
INSTANTIATE_TEST_SUITE_P(BothFormats, RowValue, kBothVersions, VersionName);
