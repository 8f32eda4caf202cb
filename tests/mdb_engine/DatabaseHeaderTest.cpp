// The database header (page 0): its masked fields read back in both formats, the header found
// after bytes inserted before it, no header where it was damaged, and the code page a reader
// takes from it for its single-byte texts (Windows-1252 without a usable one).
#include "Corpus.h"
#include "DatabaseHeader.h"
#include "JetHarness.h"
#include "JetPageBuilder.h"
#include "Rc4KeyStream.h"
#include "TempDir.h"

#include <gtest/gtest.h>

using namespace jettest;
using testsupport::JetHeaderFields;
using testsupport::MakeHeaderPage;

namespace {

using Bytes = std::vector<uint8_t>;

const mdb::JetFormat &FormatOf(JetVersion version)
{
    return version == JetVersion::kJet4 ? mdb::kJet4Format : mdb::kJet3Format;
}

// The header of a file of these bytes, as the engine reads it.
std::optional<mdb::JetDatabaseHeader> HeaderOf(JetVersion version, const Bytes &bytes)
{
    ReaderHarness harness(version, bytes, false);
    return mdb::ReadDatabaseHeader(harness.File(), FormatOf(version));
}

// The code page a reader of the version takes for a file of these bytes.
uint16_t CodePageOf(JetVersion version, const Bytes &bytes)
{
    ReaderHarness harness(version, bytes, false);
    harness.Reader().ReadTextCodePage();
    return harness.Reader().TextCodePage().Number();
}

class DatabaseHeaderTest : public testing::TestWithParam<JetVersion> {};

TEST_P(DatabaseHeaderTest, TheMaskedFieldsReadBack)
{
    const JetHeaderFields cases[] = {{1252, 0x0409}, {1250, 0x0405}, {1251, 0x0419}, {1253, 0x0408},
                                     {1256, 0x0401}, {932, 0x0411}, {0xFFFF, 0xFFFF}};
    for (const JetHeaderFields &fields : cases) {
        const std::optional<mdb::JetDatabaseHeader> header = HeaderOf(GetParam(), MakeHeaderPage(GetParam(), fields));
        ASSERT_TRUE(header.has_value()) << fields.codePage;
        EXPECT_EQ(header->offset, 0u);
        EXPECT_EQ(header->formatCode, GetParam() == JetVersion::kJet4 ? 1 : 0);
        EXPECT_EQ(header->codePage, fields.codePage);
        EXPECT_EQ(header->sortOrder, fields.sortOrder);
        EXPECT_EQ(header->databaseKey, 0u);
    }
}

// Bytes inserted at the start move the header with every page; a whole page of them makes it
// page 1's place, where no header is looked for.
TEST_P(DatabaseHeaderTest, AHeaderMovedByInsertedBytesIsFoundWithinThePage)
{
    const uint32_t pageSize = FormatOf(GetParam()).pageSize;
    for (const uint32_t inserted : {1u, 100u, pageSize - 1, pageSize}) {
        Bytes bytes = MakeHeaderPage(GetParam(), {1256, 0x0401});
        bytes.insert(bytes.begin(), inserted, 0);
        const std::optional<mdb::JetDatabaseHeader> header = HeaderOf(GetParam(), bytes);
        if (inserted == pageSize) {
            EXPECT_FALSE(header.has_value());
            continue;
        }
        ASSERT_TRUE(header.has_value()) << inserted;
        EXPECT_EQ(header->offset, inserted);
        EXPECT_EQ(header->codePage, 1256);
        EXPECT_EQ(header->sortOrder, 0x0401u);
    }
}

struct Damage {
    const char *what;
    void (*apply)(Bytes &header);
};

const Damage kDamages[] = {
    {"zeroed", [](Bytes &h) { std::fill(h.begin(), h.end(), 0); }},
    {"noise", [](Bytes &h) { h = testsupport::NoiseBytes(h.size(), 60); }},
    {"engine name overwritten", [](Bytes &h) { h[4] = 'X'; }},
    {"page type not 0", [](Bytes &h) { h[0] = 1; }},
    {"cut inside the masked part", [](Bytes &h) { h.resize(100); }},
    {"cut before the engine name", [](Bytes &h) { h.resize(6); }},
    {"empty file", [](Bytes &h) { h.clear(); }},
};

// A damaged header is no header: a Jet 3 reader then reads its texts as Windows-1252.
TEST_P(DatabaseHeaderTest, ADamagedHeaderIsNoneAndTheTextsAreWindows1252)
{
    for (const Damage &damage : kDamages) {
        Bytes bytes = MakeHeaderPage(GetParam(), {1251, 0x0419});
        damage.apply(bytes);
        EXPECT_FALSE(HeaderOf(GetParam(), bytes).has_value()) << damage.what;
        EXPECT_EQ(CodePageOf(GetParam(), bytes), 1252) << damage.what;
    }
}

// A header whose code page field names no code page that can be converted (the field damaged,
// or a code page no Windows system has for its ANSI texts).
TEST_P(DatabaseHeaderTest, ACodePageThatCannotBeConvertedGivesWindows1252)
{
    for (const uint16_t codePage : {uint16_t{0}, uint16_t{437}, uint16_t{65001}, uint16_t{0x4E4A}, uint16_t{0xFFFF}})
        EXPECT_EQ(CodePageOf(GetParam(), MakeHeaderPage(GetParam(), {codePage, 0x0409})), 1252) << codePage;
}

// Only Jet 3 texts are single-byte: a Jet 4 reader keeps Windows-1252 for the one-byte form
// whatever its header says, and builds no table.
TEST_P(DatabaseHeaderTest, OnlyAJet3ReaderTakesTheCodePage)
{
    for (const uint16_t codePage : {uint16_t{1250}, uint16_t{1251}, uint16_t{1253}, uint16_t{1256}, uint16_t{936}}) {
        const uint16_t taken = CodePageOf(GetParam(), MakeHeaderPage(GetParam(), {codePage, 0x0409}));
        EXPECT_EQ(taken, GetParam() == JetVersion::kJet3 ? codePage : 1252) << codePage;
    }
}

INSTANTIATE_TEST_SUITE_P(BothFormats, DatabaseHeaderTest, kBothVersions, VersionParamName);

// The real files: Western databases of Access 97 and 2000, with the General sort order.
TEST(DatabaseHeaderCorpus, EveryCorpusFileNamesWindows1252AndTheGeneralSortOrder)
{
    const std::vector<std::string> files = testsupport::CorpusFiles("mdb", {".mdb"});
    SKIP_WITHOUT_CORPUS(files.empty());
    for (const std::string &file : files) {
        const JetVersion version = file.find("/jet3/") != std::string::npos ? JetVersion::kJet3 : JetVersion::kJet4;
        const std::optional<mdb::JetDatabaseHeader> header = HeaderOf(version, testsupport::ReadWholeFile(file));
        ASSERT_TRUE(header.has_value()) << file;
        EXPECT_EQ(header->formatCode, version == JetVersion::kJet4 ? 1 : 0) << file;
        EXPECT_EQ(header->codePage, 1252) << file;
        EXPECT_EQ(header->sortOrder, 0x0409u) << file;
        EXPECT_EQ(header->databaseKey, 0u) << file;
    }
}

// The cipher's published test vector (key "Key", plaintext "Plaintext"), and the header key's
// stream of the test writer, which is written from the cipher's rules too: the two cannot agree
// on a wrong stream, and the corpus above checks the engine's on real headers.
TEST(DatabaseHeaderMask, TheKeyStreamIsRc4)
{
    mdb::CRc4KeyStream stream(std::vector<uint8_t>{'K', 'e', 'y'});
    Bytes text{'P', 'l', 'a', 'i', 'n', 't', 'e', 'x', 't'};
    stream.Apply(text);
    EXPECT_EQ(text, (Bytes{0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}));

    Bytes masked(128, 0);
    mdb::CRc4KeyStream(mdb::kHeaderMaskKey).Apply(masked);
    EXPECT_EQ(masked, testsupport::HeaderKeyStream(128));
}

} // namespace
