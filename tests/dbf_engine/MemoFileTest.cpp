// Memo files: the block size, the three block formats and their cuts, ReadMemoText's buffer
// rules, the choice of the memo file and IsAllZeroFile.
#include "DbfTestUtil.h"
#include "DbfWriter.h"
#include "MemoFile.h"
#include "MemoFileChoice.h"
#include "TempDir.h"
#include "hvn.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <tuple>

using testsupport::MakeDescriptor;
using testsupport::MemoWriter;
using testsupport::TempDir;

namespace {

// An open descriptor of a file, closed with this object.
class Fd {
public:
    // Opens the file read-only with close-on-exec; a failed open leaves m_fd negative, which the
    // destructor checks so it closes only a descriptor it really got.
    explicit Fd(const std::string &path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Copies are deleted because two objects holding one descriptor would both close it.
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Opens the memo file with the flags every test here uses, parses its header and returns the block
// size the header left in place; a failed Open is recorded as a test failure but the header is
// still read.
uint32_t BlockSizeOf(const std::string &path)
{
    dbf::CMemoFile memo(4096);
    EXPECT_TRUE(memo.Open(path, 0x8020));
    memo.ReadMemoHeader();
    return memo.BlockSize();
}

// The DBT size is a little-endian 16-bit value at offset 20 and a zero there keeps 512; the FPT
// size is big-endian at offsets 6 and 7; the extension picks the format in any letter case.
TEST(CMemoFile, ReadsTheBlockSizeFromTheHeader)
{
    TempDir dir;
    std::vector<uint8_t> dbt(512, 0);
    EXPECT_EQ(BlockSizeOf(dir.Write("zero.dbt", dbt)), 512u) << "0 at offset 20 keeps 512";
    testsupport::PutLE16(dbt, 20, 1024);
    EXPECT_EQ(BlockSizeOf(dir.Write("k.dbt", dbt)), 1024u);
    // 21 bytes hold only the low byte at offset 20, so the size is not read and 512 stays; 22
    // bytes hold both bytes and give 1024.
    EXPECT_EQ(BlockSizeOf(dir.Write("short.dbt", std::vector<uint8_t>(dbt.begin(), dbt.begin() + 21))), 512u);
    EXPECT_EQ(BlockSizeOf(dir.Write("just.dbt", std::vector<uint8_t>(dbt.begin(), dbt.begin() + 22))), 1024u);

    std::vector<uint8_t> fpt(512, 0);
    fpt[6] = 0x02; // big-endian 0x0200
    EXPECT_EQ(BlockSizeOf(dir.Write("m.fpt", fpt)), 512u);
    EXPECT_EQ(BlockSizeOf(dir.Write("M.FPT", std::vector<uint8_t>(fpt.begin(), fpt.begin() + 8))), 512u);
    // Six bytes end before the size at offsets 6 and 7, so the FPT default of 64 holds; an
    // all-zero header also gives 64.
    EXPECT_EQ(BlockSizeOf(dir.Write("six.fpt", std::vector<uint8_t>(fpt.begin(), fpt.begin() + 6))), 64u);
    EXPECT_EQ(BlockSizeOf(dir.Write("zero.Fpt", std::vector<uint8_t>(512, 0))), 64u);
    // Without an extension the file reads as a DBT, so the 1024 at offset 20 is taken.
    EXPECT_EQ(BlockSizeOf(dir.Write("noext", dbt)), 1024u) << "no extension: DBT";
}

// Which blocks of a memo file start a memo: what the split of lost descriptors judges memo
// references by. Each kind of file is written with memos of one and of several blocks.
TEST(CMemoFile, TellsTheBlocksWhereMemosStart)
{
    TempDir dir;
    // FPT: a head of a known type (picture, text, object) whose data fits in the file.
    MemoWriter fpt(MemoWriter::FoxPro, 64);
    const uint32_t text = fpt.Add("a text");
    // The second argument is the FPT head's type: 0 is used for a picture here, 7 for a type the
    // reader does not know.
    const uint32_t picture = fpt.Add("\x89PNG", 0);
    const uint32_t long100 = fpt.Add(std::string(100, 'L'));
    const uint32_t unknown = fpt.Add("type 7", 7);
    const uint32_t empty = fpt.Add("");
    const uint32_t cut = fpt.Add(std::string(50, 'C'));
    std::vector<uint8_t> fptBytes = fpt.Bytes();
    // The file keeps the cut memo's 8-byte head and 20 of its 50 data bytes, so its data runs past
    // the end; the file then ends inside block cut, which makes cut + 1 blocks.
    fptBytes.resize(cut * 64 + 8 + 20);
    const std::string fptPath = dir.Write("m.fpt", fptBytes);
    // dBASE IV: the marker and a length that counts more than the head.
    MemoWriter dbase4(MemoWriter::DBase4, 512);
    const uint32_t four = dbase4.Add("dBASE IV text");
    const uint32_t four1k = dbase4.Add(std::string(1000, 'x'));
    const uint32_t nothing = dbase4.Add("");
    const std::string dbase4Path = dir.Write("four.dbt", dbase4.Bytes());
    // dBASE III: block 1, and a block behind one that holds the end mark of the memo before.
    MemoWriter dbase3(MemoWriter::DBase3, 512);
    const uint32_t first = dbase3.Add("first");
    const uint32_t three1k = dbase3.Add(std::string(1000, 'y'));
    const uint32_t after = dbase3.Add("after the long one");
    const std::string dbase3Path = dir.Write("three.dbt", dbase3.Bytes());

    // path is a reference to the strings above, which outlive the loop that reads the cases.
    struct Case {
        const std::string &path;
        uint32_t blockSize;
        uint32_t block;
        bool starts;
        const char *what;
    };
    const Case cases[] = {
        {fptPath, 64, text, true, "FPT text"},
        {fptPath, 64, picture, true, "FPT picture"},
        {fptPath, 64, long100, true, "FPT memo of two blocks"},
        {fptPath, 64, long100 + 1, false, "inside an FPT memo"},
        {fptPath, 64, unknown, false, "FPT head of an unknown type"},
        {fptPath, 64, empty, false, "FPT head without data"},
        {fptPath, 64, cut, false, "FPT data running past the end of the file"},
        {fptPath, 64, 0, false, "the FPT header"},
        {fptPath, 64, cut + 1, false, "behind the end of the FPT file"},
        {dbase4Path, 512, four, true, "dBASE IV memo"},
        {dbase4Path, 512, four1k, true, "dBASE IV memo of two blocks"},
        {dbase4Path, 512, four1k + 1, false, "inside a dBASE IV memo"},
        {dbase4Path, 512, nothing, false, "dBASE IV head without text"},
        {dbase3Path, 512, first, true, "dBASE III block 1"},
        {dbase3Path, 512, three1k, true, "dBASE III memo of two blocks"},
        {dbase3Path, 512, three1k + 1, false, "inside a dBASE III memo"},
        {dbase3Path, 512, after, true, "dBASE III memo behind a long one"},
    };
    // Each case opens the file afresh and sets the block size directly, so StartsMemo is judged
    // without depending on the header parse.
    for (const Case &c : cases) {
        dbf::CMemoFile memo(4096);
        ASSERT_TRUE(memo.Open(c.path, 0x8020));
        memo.SetBlockSize(c.blockSize);
        EXPECT_EQ(memo.StartsMemo(c.block), c.starts) << c.what;
    }

    // The last block cut short counts as a block.
    for (const auto &[path, blockSize, count] : {std::tuple{fptPath, 64u, cut + 1u}, std::tuple{dbase3Path, 512u, after + 1u}}) {
        dbf::CMemoFile memo(4096);
        ASSERT_TRUE(memo.Open(path, 0x8020));
        memo.SetBlockSize(blockSize);
        // A file of cut * 64 + 28 bytes holds cut whole blocks and one partial one, so the count
        // is cut + 1; for the dBASE III file the count runs up to and including the last memo's
        // block.
        EXPECT_EQ(memo.BlockCount(), count) << path;
    }
}

TEST(GetExtension, TakesTheLastDotOfTheFinalName)
{
    // The extension starts at the last dot of the final path component and keeps that dot and its
    // letter case; a dot in a folder name does not count, and a trailing dot gives ".".
    EXPECT_EQ(dbf::GetExtension("/a/b.fpt"), ".fpt");
    EXPECT_EQ(dbf::GetExtension("/a.dir/file"), "");
    EXPECT_EQ(dbf::GetExtension("name."), ".");
    EXPECT_EQ(dbf::GetExtension("x.tar.FPT"), ".FPT");
    EXPECT_EQ(dbf::GetExtension(""), "");
}

// The text ReadMemoText writes for a memo field, with the whole buffer.
struct MemoRead {
    // The raw bytes of the memo field; ReadText makes the descriptor's field length field.size(),
    // which must fit in a byte.
    std::string field;
    char type = 'M';
    uint32_t bufferSize = 255;
};

// The buffer is bufferSize bytes plus one 'X' guard that ReadMemoText is not told about; the guard
// must survive, and the returned bufferSize bytes still hold any 'X' ReadMemoText left, so
// comparing against a zero-filled Expected also proves it clears the unused rest.
std::vector<char> ReadText(const std::string &memoPath, uint32_t blockSize, const MemoRead &read)
{
    Fd fd(memoPath);
    EXPECT_GE(fd.Get(), 0);
    const auto descriptor = MakeDescriptor("NOTE", read.type, static_cast<uint8_t>(read.field.size()));
    std::vector<char> buffer(read.bufferSize + 1, 'X'); // one guard byte
    ReadMemoText(read.field.data(), descriptor.data(), fd.Get(), blockSize, memoPath.c_str(), buffer.data(),
                 read.bufferSize);
    EXPECT_EQ(buffer.back(), 'X') << "a byte behind the buffer was written";
    buffer.pop_back();
    return buffer;
}

// The buffer as the text it holds (up to the first NUL) and whether it is terminated.
std::string TextOf(const std::vector<char> &buffer)
{
    // Without a NUL the whole buffer is the text.
    const auto nul = std::find(buffer.begin(), buffer.end(), '\0');
    return std::string(buffer.begin(), nul);
}

bool AllZero(const std::vector<char> &buffer)
{
    // Every byte is checked, not only the first, since a no-text result must clear the whole
    // buffer.
    return std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == 0; });
}

std::vector<char> Expected(const std::string &text, uint32_t bufferSize = 255)
{
    // The text is cut at bufferSize and the rest is zeros, so a text exactly as long as the buffer
    // carries no terminator.
    std::vector<char> buffer(bufferSize, '\0');
    std::copy_n(text.begin(), std::min<std::size_t>(text.size(), bufferSize), buffer.begin());
    return buffer;
}

TEST(ReadMemoText, DBase3BlocksEndAtTheEndMark)
{
    TempDir dir;
    MemoWriter memo(MemoWriter::DBase3, 512);
    const uint32_t first = memo.Add("first note\r\nsecond line");
    const uint32_t second = memo.Add(std::string(600, 'b')); // over two blocks
    const uint32_t third = memo.AddRaw("no end mark at all");
    const std::string path = dir.Write("t.dbt", memo.Bytes());
    const uint32_t size = 512;
    EXPECT_EQ(ReadText(path, size, {MemoWriter::DecimalField(first, 10)}), Expected("first note\r\nsecond line"));
    // 600 bytes do not fit 255: the 14-character marker fills the last places, leaving 255 - 14 =
    // 241 text bytes and no NUL.
    const std::string cut = std::string(241, 'b') + "(Truncated...)";
    EXPECT_EQ(ReadText(path, size, {MemoWriter::DecimalField(second, 10)}), std::vector<char>(cut.begin(), cut.end()));
    // Without a 0x1A: everything to the end of the file (the block is padded with zeros).
    const auto tail = ReadText(path, size, {MemoWriter::DecimalField(third, 10)});
    // The block is padded with zeros, so the text ends at the first NUL when no end mark stops the
    // read.
    EXPECT_EQ(TextOf(tail), "no end mark at all");
}

TEST(ReadMemoText, DBase4BlocksTakeTheirStatedLength)
{
    TempDir dir;
    MemoWriter memo(MemoWriter::DBase4, 512);
    const uint32_t twelve = memo.Add("twelve bytes");
    // A dBASE IV head is the marker bytes and then a little-endian length that counts the 8-byte
    // head itself, so a stated length of 8 leaves no text.
    std::string head8 = std::string("\xFF\xFF\x08\x00", 4) + std::string("\x08\x00\x00\x00", 4) + "ignored";
    const uint32_t empty = memo.AddRaw(head8);
    std::string head0 = std::string("\xFF\xFF\x08\x00", 4) + std::string("\x00\x00\x00\x00", 4) + "ignored";
    const uint32_t zero = memo.AddRaw(head0);
    const uint32_t withMark = memo.Add("text\x1A with a mark");
    // The last block states 1000 bytes and the file ends after 9.
    const uint32_t cut = memo.AddRaw(std::string("\xFF\xFF\x08\x00", 4) + std::string("\xF0\x03\x00\x00", 4) + "cut short");
    std::vector<uint8_t> bytes = memo.Bytes();
    bytes.resize(cut * 512 + 8 + 9);
    const std::string path = dir.Write("t.dbt", bytes);

    EXPECT_EQ(ReadText(path, 512, {MemoWriter::DecimalField(twelve, 10)}), Expected("twelve bytes"));
    EXPECT_TRUE(AllZero(ReadText(path, 512, {MemoWriter::DecimalField(empty, 10)}))) << "length 8: no text";
    EXPECT_TRUE(AllZero(ReadText(path, 512, {MemoWriter::DecimalField(zero, 10)})));
    // The 0x1A does not end a dBASE IV memo; the stated length does.
    EXPECT_EQ(ReadText(path, 512, {MemoWriter::DecimalField(withMark, 10)}), Expected("text\x1A with a mark"));
    // A stated length past the end of the file yields the bytes that are there; a head wholly
    // behind the end yields nothing.
    EXPECT_EQ(ReadText(path, 512, {MemoWriter::DecimalField(cut, 10)}), Expected("cut short"));
    // A block whose head lies behind the end of the file.
    EXPECT_TRUE(AllZero(ReadText(path, 512, {MemoWriter::DecimalField(cut + 5, 10)})));
}

TEST(ReadMemoText, FoxProBlocks)
{
    TempDir dir;
    MemoWriter memo(MemoWriter::FoxPro, 64);
    const uint32_t text = memo.Add("a FoxPro text");
    const uint32_t picture = memo.Add("\x89PNG...", 0);
    const uint32_t object = memo.Add("OLE", 2);
    const uint32_t other = memo.Add("type 7 reads as text", 7);
    const uint32_t long300 = memo.Add(std::string(300, 'L'));
    const uint32_t exact255 = memo.Add(std::string(255, 'E'));
    const uint32_t exact254 = memo.Add(std::string(254, 'F'));
    const uint32_t zeroLength = memo.Add("");
    const uint32_t cut = memo.Add(std::string(100, 'C'));
    std::vector<uint8_t> bytes = memo.Bytes();
    bytes.resize(cut * 64 + 8 + 30);
    const std::string path = dir.Write("t.FPT", bytes);

    // Every read in this test uses a 10-character decimal field, a 64-byte block and the default
    // buffer of 255.
    const auto read = [&](uint32_t block) { return ReadText(path, 64, {MemoWriter::DecimalField(block, 10)}); };
    EXPECT_EQ(read(text), Expected("a FoxPro text"));
    // Picture and object heads read as a fixed name rather than their data; an unknown type reads
    // as text.
    EXPECT_EQ(read(picture), Expected("Picture"));
    EXPECT_EQ(read(object), Expected("Object"));
    EXPECT_EQ(read(other), Expected("type 7 reads as text"));
    const std::string truncated = std::string(241, 'L') + "(Truncated...)";
    EXPECT_EQ(read(long300), std::vector<char>(truncated.begin(), truncated.end())) << "not terminated";
    // 255 bytes fill the buffer exactly and so get no marker; at 254 the last byte stays a NUL.
    EXPECT_EQ(read(exact255), Expected(std::string(255, 'E'))) << "fills the buffer, not terminated";
    EXPECT_EQ(read(exact254), Expected(std::string(254, 'F')));
    EXPECT_TRUE(AllZero(read(zeroLength)));
    // Of the 100 data bytes only the 30 inside the file are read.
    EXPECT_EQ(read(cut), Expected(std::string(30, 'C')));
    EXPECT_TRUE(AllZero(read(0))) << "block 0 is the header";

    // The extension decides the format, in any letter case; a 4-byte field holds a binary number.
    EXPECT_EQ(ReadText(path, 64, {MemoWriter::BinaryField(text)}), Expected("a FoxPro text"));
    // A picture into a buffer smaller than its name.
    EXPECT_EQ(ReadText(path, 64, {MemoWriter::DecimalField(picture, 10), 'G', 4}), Expected("Pict", 4));
    // A cut text into a small buffer: the marker takes all of it.
    EXPECT_EQ(ReadText(path, 64, {MemoWriter::DecimalField(long300, 10), 'M', 5}), Expected("(Trun", 5));
    // With 20 places the marker takes the last 14, leaving 6 text bytes in front of it.
    EXPECT_EQ(ReadText(path, 64, {MemoWriter::DecimalField(long300, 10), 'M', 20}),
              Expected("LLLLLL(Truncated...)", 20));
}

TEST(ReadMemoText, FindsTheBlockNumberInTextOrBinary)
{
    TempDir dir;
    MemoWriter memo(MemoWriter::DBase3, 512);
    for (int i = 1; i <= 5; ++i)
        memo.Add("memo " + std::to_string(i));
    const std::string path = dir.Write("t.dbt", memo.Bytes());
    struct Case {
        std::string field;
        // Each field's length gives the descriptor's length, so a 4-byte field may hold a binary
        // number or four decimal characters and both read.
        std::string text; // "" for an empty buffer
    };
    // Leading zeros and spaces are skipped, reading stops at the first space after the digits ("1
    // 4" gives 1), trailing NULs are allowed, and a block number of 0, blanks, letters or a value
    // above 32 bits gives no text.
    const Case cases[] = {
        {std::string("\x05\x00\x00\x00", 4), "memo 5"},
        {"0005", "memo 5"},
        {"   3", "memo 3"},
        {"         2", "memo 2"},
        {"2         ", "memo 2"},
        {"1 4       ", "memo 1"},
        {"          ", ""},
        {"    ", ""},
        {"         0", ""},
        {std::string("3\0\0\0\0\0\0\0\0\0", 10), "memo 3"},
        {std::string("\0\0\0\0", 4), ""},
        {"abcdefghij", ""},
        {"99999999999", ""}, // above 32 bits
    };
    // An empty expected text means an all-zero buffer.
    for (const Case &c : cases)
        EXPECT_EQ(ReadText(path, 512, {c.field}), Expected(c.text)) << "[" << c.field << "]";
}

TEST(ReadMemoText, UnusableInputLeavesTheBufferAllZero)
{
    TempDir dir;
    MemoWriter memo(MemoWriter::DBase3, 512);
    const std::string field = MemoWriter::DecimalField(memo.Add("text"), 10);
    const std::string path = dir.Write("t.dbt", memo.Bytes());
    Fd fd(path);
    const auto descriptor = MakeDescriptor("NOTE", 'M', 10);
    // The buffer starts as 'X' so that AllZero proves ReadMemoText cleared it rather than left it
    // untouched.
    const auto read = [&](const char *f, const uint8_t *d, int handle, uint32_t blockSize) {
        std::vector<char> buffer(255, 'X');
        ReadMemoText(f, d, handle, blockSize, path.c_str(), buffer.data(), 255);
        return AllZero(buffer);
    };
    // This control call shows the setup gives text, so each all-zero result below comes from the
    // one argument changed.
    EXPECT_FALSE(read(field.data(), descriptor.data(), fd.Get(), 512)) << "the sound call gives text";
    EXPECT_TRUE(read(nullptr, descriptor.data(), fd.Get(), 512));
    EXPECT_TRUE(read(field.data(), nullptr, fd.Get(), 512));
    // Handle 0 is refused like -1.
    EXPECT_TRUE(read(field.data(), descriptor.data(), 0, 512));
    EXPECT_TRUE(read(field.data(), descriptor.data(), -1, 512));
    EXPECT_TRUE(read(field.data(), descriptor.data(), fd.Get(), 0));
    EXPECT_TRUE(read(field.data(), descriptor.data(), 987654, 512)) << "a descriptor that is not open";
    // The lowercase letters show that the memo type letter is matched in its letter case.
    for (char type : std::string("CNDLmg")) {
        const auto other = MakeDescriptor("NOTE", type, 10);
        EXPECT_TRUE(read(field.data(), other.data(), fd.Get(), 512)) << type;
    }
    const auto noLength = MakeDescriptor("NOTE", 'M', 0);
    // A descriptor of field length 0 gives no text even with a valid field.
    EXPECT_TRUE(read(field.data(), noLength.data(), fd.Get(), 512));
    // A pipe would block the read: it gives no text.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // The pipe is empty and its write end stays open, so a blocking read would hang the test
    // instead of failing it.
    EXPECT_TRUE(read(field.data(), descriptor.data(), pipeFds[0], 512));
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    // The handle stays the caller's.
    EXPECT_NE(::fcntl(fd.Get(), F_GETFD), -1);
}

TEST(ReadMemoText, EveryMemoTypeLetterReads)
{
    TempDir dir;
    MemoWriter memo(MemoWriter::DBase4, 512);
    const std::string field = MemoWriter::DecimalField(memo.Add("value"), 10);
    const std::string path = dir.Write("t.dbt", memo.Bytes());
    // Each of these letters is a memo type in at least one dialect family, so all read the memo.
    for (char type : std::string("MGPWBV")) // memo fields in one family or both
        EXPECT_EQ(ReadText(path, 512, {field, type}), Expected("value")) << type;
    // Expected("") is all zeros: these letters give no text.
    for (char type : std::string("CNQm"))
        EXPECT_EQ(ReadText(path, 512, {field, type}), Expected("")) << type;
}

TEST(ChooseMemoExtension, PrefersTheDbtTwinThenTheFptTwinThenTheVersion)
{
    TempDir dir;
    dbf::DbfHeader fox{};
    fox[0] = 0xF5;
    dbf::DbfHeader dbase{};
    dbase[0] = 0x83;
    const std::string table = dir.File("t.dbf");
    // With no memo file beside the table, the version decides: a FoxPro version byte gives false
    // and a dBASE one gives true.
    EXPECT_FALSE(dbf::ChooseMemoExtension(table, fox));
    EXPECT_TRUE(dbf::ChooseMemoExtension(table, dbase));
    for (uint8_t version : std::vector<uint8_t>{0x30, 0x31, 0xF5, 0xFB}) {
        dbf::DbfHeader h{};
        h[0] = version;
        // Each FPT-keeping version gets an uppercase .FPT path when no file exists.
        EXPECT_EQ(dbf::MemoPathFor(table, h), dir.File("t.FPT")) << int{version};
    }
    EXPECT_EQ(dbf::MemoPathFor(table, dbase), dir.File("t.DBT"));
    // A folder that does not exist still gets the path built from the version.
    EXPECT_EQ(dbf::MemoPathFor("/no/such/folder/x.dbf", dbase), "/no/such/folder/x.DBT");

    dir.Write("t.fpt", {1});
    // An existing FPT twin beats a dBASE version, and an existing DBT twin then beats both the FPT
    // twin and a FoxPro version.
    EXPECT_FALSE(dbf::ChooseMemoExtension(table, dbase));
    EXPECT_EQ(dbf::MemoPathFor(table, dbase), dir.File("t.fpt")) << "found whatever its letter case";
    dir.Write("t.Dbt", {1});
    EXPECT_TRUE(dbf::ChooseMemoExtension(table, fox));
    EXPECT_EQ(dbf::MemoPathFor(table, fox), dir.File("t.Dbt"));
    EXPECT_TRUE(dbf::FileExists(dir.Path())) << "a folder counts";
    // No file named "*" exists, and the name is not matched as a pattern against the files in the
    // folder.
    EXPECT_FALSE(dbf::FileExists(dir.File("*")));
}

// The version facts of hvn.h, which the engine and the programs both read: over every byte,
// only the listed ones belong to each set (0x32 is Visual FoxPro but keeps no FPT by default).
TEST(VersionFacts, NameExactlyTheirVersionBytes)
{
    const std::vector<uint8_t> visualFoxPro{0x30, 0x31, 0x32};
    const std::vector<uint8_t> fptMemo{0x30, 0x31, 0xF5, 0xFB};
    const auto listed = [](const std::vector<uint8_t> &set, unsigned v) {
        return std::find(set.begin(), set.end(), v) != set.end();
    };
    // Every byte value is tried, so a version wrongly added to or left out of either set fails.
    for (unsigned v = 0; v <= 0xFF; ++v) {
        const auto version = static_cast<uint8_t>(v);
        EXPECT_EQ(HvnIsVisualFoxProVersion(version) != 0, listed(visualFoxPro, v)) << v;
        EXPECT_EQ(dbf::IsVisualFoxProVersion(version), listed(visualFoxPro, v)) << v;
        EXPECT_EQ(HvnKeepsFptMemo(version) != 0, listed(fptMemo, v)) << v;
    }
}

TEST(IsAllZeroFile, SaysWhetherEveryByteIsZero)
{
    TempDir dir;
    // The descriptor count is compared at the end to show the calls close every file they open, on
    // the failing paths too.
    const std::size_t before = dbftest::OpenDescriptorCount();
    // An empty file counts as all zero.
    EXPECT_EQ(IsAllZeroFile(dir.Write("empty", {}).c_str()), 1);
    EXPECT_EQ(IsAllZeroFile(dir.Write("zeros", std::vector<uint8_t>(9'000'000, 0)).c_str()), 1);
    EXPECT_EQ(IsAllZeroFile(dir.Write("four", std::vector<uint8_t>(4u << 20, 0)).c_str()), 1);
    std::vector<uint8_t> late(9'000'000, 0);
    late[5'000'000] = 1;
    EXPECT_EQ(IsAllZeroFile(dir.Write("late", late).c_str()), 0);
    std::vector<uint8_t> last(4u << 20, 0);
    last.back() = 0x80;
    // A nonzero final byte of 4 MiB shows the last part of the file is read through to its end.
    EXPECT_EQ(IsAllZeroFile(dir.Write("last", last).c_str()), 0);
    EXPECT_EQ(IsAllZeroFile(dir.Write("first", {7}).c_str()), 0);
    EXPECT_EQ(IsAllZeroFile(dir.File("missing").c_str()), 0);
    // A missing file, a folder and a null path all give 0, the same as a file with data.
    EXPECT_EQ(IsAllZeroFile(dir.Path().c_str()), 0) << "a folder does not open";
    EXPECT_EQ(IsAllZeroFile(nullptr), 0);
    EXPECT_EQ(dbftest::OpenDescriptorCount(), before);
}

// The holes of a sparse file are zeros that are never read: a file of 1 TiB that is all holes
// is answered at once, and the data regions around the holes are still tested.
TEST(IsAllZeroFile, CountsTheHolesOfASparseFileAsZeros)
{
    constexpr uint64_t kTiB = uint64_t{1} << 40;
    struct Case {
        const char *what;
        uint64_t dataAt;
        uint64_t dataLength;
        std::vector<uint8_t> last;
        int expected;
    };
    const Case cases[] = {
        {"only holes", 0, 0, {}, 1},
        {"zeros written in the middle", kTiB / 2, 3u << 20, {}, 1},
        {"a nonzero last byte behind the holes", 0, 0, {0x01}, 0},
        {"zeros written at the end", 0, 0, std::vector<uint8_t>(5000, 0), 1},
    };
    TempDir dir;
    for (const Case &c : cases) {
        const std::string path = dir.File("sparse.dbt");
        // If the file system refuses the sparse file, GTEST_SKIP ends the whole test, including
        // the cases not yet run.
        if (!dbftest::MakeSparseFile(path, kTiB, c.dataAt, c.dataLength, c.last))
            GTEST_SKIP() << "the file system holds no sparse file of 1 TiB";
        // Each case reuses the same path, so the file is unlinked before the next one is made.
        EXPECT_EQ(IsAllZeroFile(path.c_str()), c.expected) << c.what;
        ::unlink(path.c_str());
    }
}

TEST(ReadMemoText, LeavesNoDescriptorOpen)
{
    TempDir dir;
    MemoWriter memo(MemoWriter::FoxPro, 64);
    const std::string field = MemoWriter::DecimalField(memo.Add("x"), 10);
    const std::string path = dir.Write("t.fpt", memo.Bytes());
    Fd fd(path);
    // Counted after Fd has opened its descriptor, so only descriptors left open by ReadMemoText
    // would change the count.
    const std::size_t before = dbftest::OpenDescriptorCount();
    const auto descriptor = MakeDescriptor("NOTE", 'M', 10);
    char buffer[255];
    // Fifty calls on one handle would show a leak of one descriptor per call.
    for (int i = 0; i < 50; ++i)
        ReadMemoText(field.data(), descriptor.data(), fd.Get(), 64, path.c_str(), buffer, sizeof buffer);
    // The one-byte memo "x" comes back NUL-terminated in the 255-byte buffer.
    EXPECT_EQ(std::string(buffer), "x");
    EXPECT_EQ(dbftest::OpenDescriptorCount(), before);
}

} // namespace
