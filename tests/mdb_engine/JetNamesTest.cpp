// Object names of table definitions: Jet 4 UCS-2 and Jet 3 in the code page of the database
// header (Windows-1252 without one), both to UTF-8, read within the definition's bytes whatever
// their length fields say.
#include "ByteReader.h"
#include "JetHarness.h"
#include "JetPageBuilder.h"

#include <gtest/gtest.h>

using namespace jettest;
using mdb::CByteReader;

namespace {

// One input of ReadName: the bytes a fresh CByteReader starts on at position 0, the UTF-8 text
// expected back, and the reader position afterwards, which shows how many bytes the read consumed.
struct NameCase {
    const char *what;
    std::vector<uint8_t> bytes;
    std::string expected;
    uint64_t positionAfter;
};

// header: the bytes of the file, whose database header the reader reads first.
void ExpectNames(JetVersion version, const std::vector<NameCase> &cases, const std::vector<uint8_t> &header = {})
{
    // The harness file holds only the header bytes, and ReadTextCodePage must run before any
    // ReadName so that Jet 3 names use the header's code page. With the default empty file, the
    // Jet3Windows1252 cases show Windows-1252 being used.
    ReaderHarness harness(version, header);
    harness.Reader().ReadTextCodePage();
    for (const NameCase &c : cases) {
        CByteReader reader(c.bytes);
        EXPECT_EQ(harness.Reader().ReadName(reader), c.expected) << c.what;
        // The position checks the consumed length. For example, Jet 4 "Id" is a 2-byte length of 4
        // plus 4 bytes, so the position is 6, and a following name is left unread.
        EXPECT_EQ(reader.GetPosition(), c.positionAfter) << c.what;
    }
}

// The Jet 4 length counts bytes, not characters. When it runs past the data, the read stops at the
// end of the bytes (the 65535 case ends at 6). A NUL ends the text, but the position still moves
// past the whole stated length (8).
TEST(JetNames, Jet4Ucs2)
{
    ExpectNames(JetVersion::kJet4, {
        {"Id", {4, 0, 'I', 0, 'd', 0}, "Id", 6},
        {"followed by the next name", {4, 0, 'I', 0, 'd', 0, 2, 0, 'x', 0}, "Id", 6},
        {"length 0", {0, 0, 'I', 0}, "", 2},
        {"no length field", {}, "", 0},
        {"half a length field", {4}, "", 1},
        {"accented and euro", {8, 0, 0xF6, 0x00, 0xDF, 0x00, 0xAC, 0x20, '!', 0}, "\xC3\xB6\xC3\x9F\xE2\x82\xAC!", 10},
        {"a surrogate pair", {4, 0, 0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80", 6},
        {"an unpaired surrogate", {2, 0, 0x3D, 0xD8}, "\xEF\xBF\xBD", 4},
        {"stops at a NUL character", {6, 0, 'a', 0, 0, 0, 'b', 0}, "a", 8},
        {"odd length: the last half character", {3, 0, 'a', 0, 'b'}, "ab", 5},
        {"length 65535 near the end", {0xFF, 0xFF, 'x', 0, 'y', 0}, "xy", 6},
        {"length past the end, cut inside a character", {10, 0, 'x', 0, 'y'}, "xy", 5},
    });
}

// Jet 3 has a one-byte length field and one byte per character.
TEST(JetNames, Jet3Windows1252)
{
    ExpectNames(JetVersion::kJet3, {
        {"Id", {2, 'I', 'd'}, "Id", 3},
        {"followed by the next name", {2, 'I', 'd', 1, 'x'}, "Id", 3},
        {"length 0", {0, 'I'}, "", 1},
        {"no length field", {}, "", 0},
        {"high bytes", {5, 'C', 'a', 'f', 0xE9, 0x80}, "Caf\xC3\xA9\xE2\x82\xAC", 6},
        {"undefined byte 0x81", {1, 0x81}, "\xC2\x81", 2},
        {"stops at a NUL byte", {3, 'a', 0, 'b'}, "a", 4},
        {"length 255 near the end", {0xFF, 'x', 'y'}, "xy", 3},
    });
}

// Each block builds a new header page carrying a code page, so the same kind of high bytes decode
// to a different script. The final block shows that a zeroed page gives Windows-1252.
TEST(JetNames, Jet3InTheCodePageOfTheHeader)
{
    using testsupport::MakeHeaderPage;
    ExpectNames(JetVersion::kJet3, {
        {"Cyrillic", {6, 0xD2, 0xE0, 0xE1, 0xEB, 0xE8, 0xF6}, "Таблиц", 7},
        {"ASCII", {2, 'I', 'd'}, "Id", 3},
    }, MakeHeaderPage(JetVersion::kJet3, {1251, 0x0419}));
    ExpectNames(JetVersion::kJet3, {
        {"Slovenian", {8, 0x8A, 'I', 'F', 'R', 'A', 'N', 'T', 'I'}, "ŠIFRANTI", 9},
    }, MakeHeaderPage(JetVersion::kJet3, {1250, 0x0424}));
    ExpectNames(JetVersion::kJet3, {
        {"Arabic", {4, 0xC7, 0xE1, 0xE3, 0xE6}, "المو", 5},
    }, MakeHeaderPage(JetVersion::kJet3, {1256, 0x0401}));
    ExpectNames(JetVersion::kJet3, {
        {"Japanese, trail byte 0x5C", {4, 0x95, 0x5C, 0x8E, 0xA6}, "表示", 5},
    }, MakeHeaderPage(JetVersion::kJet3, {932, 0x0411}));
    // A zeroed header page: Windows-1252.
    ExpectNames(JetVersion::kJet3, {
        {"Cyrillic bytes", {2, 0xD2, 0xE0}, "Òà", 3},
    }, std::vector<uint8_t>(2048, 0));
}

TEST(JetNames, ReadAtOrPastTheEnd)
{
    const std::vector<uint8_t> bytes = {4, 0, 'I', 0, 'd', 0};
    for (const JetVersion version : {JetVersion::kJet3, JetVersion::kJet4}) {
        ReaderHarness harness(version, {});
        CByteReader reader(bytes);
        reader.Seek(6);
        EXPECT_EQ(harness.Reader().ReadName(reader), "");
        reader.Seek(uint64_t{1} << 40);
        EXPECT_EQ(harness.Reader().ReadName(reader), "");
        // A read past the end returns nothing and leaves the position where it was, even 2^40
        // bytes out; the position is not clamped to the end.
        EXPECT_EQ(reader.GetPosition(), uint64_t{1} << 40);
    }
}

} // namespace
