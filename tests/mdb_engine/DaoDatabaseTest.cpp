// CDaoDatabase and the process-wide DAO state: creating and opening work databases, what is
// recorded in them, the files Create refuses, exclusive opens and AfxDaoTerm.
#include "DaoTestSupport.h"
#include "ResourceLimits.h"

#include <cstring>
#include <fstream>
#include <optional>

using daotest::DaoErrorOf;
using daotest::QueryFile;
using namespace mdb;

namespace {

// The fixture adds nothing of its own; the tests rely on the base's Work(), NewDatabase() and
// TempPath() helpers and on its process-wide DAO state.
class DaoDatabaseTest : public daotest::DaoTest {};

// Appends a table with one long field "Id" of 4 bytes, giving a database content before the
// locking and listing checks; on a read-only database its Create is refused with daoReadOnly.
void MakeTable(CDaoDatabase &db, const std::string &name)
{
    CDaoTableDef def(&db);
    def.Create(name);
    def.CreateField("Id", dbLong, 4);
    def.Append();
}

} // namespace

TEST_F(DaoDatabaseTest, CreateMakesAnOpenEmptyDatabaseInTheWorkFolder)
{
    CDaoDatabase db;
    const std::string path = NewDatabase(db);
    EXPECT_TRUE(db.IsOpen());
    EXPECT_TRUE(db.CanUpdate());
    EXPECT_EQ(db.GetName(), path);
    EXPECT_EQ(db.GetTableDefCount(), 0);
    ASSERT_NE(db.GetWorkspace(), nullptr);
    EXPECT_TRUE(db.GetWorkspace()->IsOpen());
    EXPECT_EQ(AfxDaoOpenDatabaseCount(), 1);
    // lstat rather than stat, so a symbolic link at the path would show as a link and fail the
    // regular-file check; mode 0600 means only the owner may read and write.
    struct stat status {};
    ASSERT_EQ(::lstat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    db.Close();
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(AfxDaoOpenDatabaseCount(), 0);
    EXPECT_EQ(daotest::FolderEntries(Work().Path()), std::vector<std::string>{"ZPK1.MDB"}); // no journal left
}

TEST_F(DaoDatabaseTest, EngineVersionAndLocaleAreRecordedAndReadBack)
{
    struct Case {
        int version;
        const char *locale;
        int32_t options;
        const char *formatText;
    };
    // Engine version 35 yields format text "3.0" and 36 yields "4.0"; the third case checks that a
    // German locale and dbVersion40 survive a close and reopen.
    const Case cases[] = {
        {35, ";LANGID=0x0409;CP=1252;COUNTRY=0", 0, "3.0"},
        {36, ";LANGID=0x0409;CP=1252;COUNTRY=0", 0, "4.0"},
        {36, ";LANGID=0x0407;CP=1252;COUNTRY=49", dbVersion40, "4.0"},
    };
    for (const Case &c : cases) {
        // DAO is stopped before each version is set, because a version set while DAO runs takes
        // effect only at its next start.
        AfxDaoTerm();
        AfxDaoSetEngineVersion(c.version);
        const std::string path = Work().NewDatabasePath();
        {
            CDaoDatabase db;
            db.Create(path, c.locale, c.options);
            EXPECT_EQ(db.GetEngineVersion(), c.version);
            EXPECT_EQ(db.GetWorkspace()->GetEngineVersion(), c.version);
        }
        AfxDaoTerm();
        AfxDaoSetEngineVersion(c.version == 35 ? 36 : 35); // the file keeps its own version
        CDaoDatabase db;
        // Opened non-exclusive and read-only; the version comes from the file, not from the
        // setting just changed to the other value.
        db.Open(path, false, true);
        EXPECT_EQ(db.GetEngineVersion(), c.version);
        EXPECT_EQ(db.GetVersion(), c.formatText);
        EXPECT_EQ(db.GetLocale(), c.locale);
        EXPECT_EQ(db.GetCreateOptions(), c.options);
        // Reads the stored properties straight from the file's "dao.properties" table, so the
        // check sees what was written and not what the object keeps; CreateOptions is stored as
        // decimal text.
        const auto stored = QueryFile(path, "SELECT name, value FROM \"dao.properties\" ORDER BY name");
        const std::vector<std::vector<std::string>> expected = {
            {"CreateOptions", std::to_string(c.options)},
            {"EngineVersion", std::to_string(c.version)},
            {"Format", "DAO work database 1"},
            {"Locale", c.locale},
        };
        EXPECT_EQ(stored, expected);
    }
    // The requested version is process-wide state; it is left at 35 again, the value later tests
    // here expect.
    AfxDaoSetEngineVersion(35);
}

TEST_F(DaoDatabaseTest, TheVersionIsReadWhenDaoStartsAndAgainAfterTerminate)
{
    AfxDaoTerm();
    AfxDaoSetEngineVersion(36);
    // While DAO is not started the running version is 0; the first database made starts it and
    // fixes the version requested at that moment, here 36.
    EXPECT_EQ(AfxDaoRunningEngineVersion(), 0);
    CDaoDatabase first;
    NewDatabase(first);
    EXPECT_EQ(AfxDaoRunningEngineVersion(), 36);
    AfxDaoSetEngineVersion(35); // DAO runs: no effect until it starts again
    // The requested value changes at once, but the second database still gets the running 36; only
    // after AfxDaoTerm does the third one get 35.
    EXPECT_EQ(AfxDaoGetEngineVersion(), 35);
    CDaoDatabase second;
    NewDatabase(second);
    EXPECT_EQ(second.GetEngineVersion(), 36);
    AfxDaoTerm();
    EXPECT_EQ(AfxDaoRunningEngineVersion(), 0);
    CDaoDatabase third;
    NewDatabase(third);
    EXPECT_EQ(third.GetEngineVersion(), 35);
}

TEST_F(DaoDatabaseTest, BadVersionsLocalesAndOptionsAreRefused)
{
    // Only 35 and 36 are accepted; each refused value leaves the requested version as it was,
    // which stays 35.
    for (const int version : {0, 30, 34, 37, 360, -36}) {
        EXPECT_EQ(DaoErrorOf([&] { AfxDaoSetEngineVersion(version); }), daoInvalidArgument) << version;
    }
    EXPECT_EQ(AfxDaoGetEngineVersion(), 35);
    // Each bad locale differs from the accepted ";LANGID=0x0409;CP=1252;COUNTRY=0" in one way:
    // empty, no leading semicolon, three-digit LANGID, trailing semicolon, empty CP, a non-hex
    // digit, a lower-case key, or text appended after the last value.
    const char *badLocales[] = {
        "", "LANGID=0x0409;CP=1252;COUNTRY=0", ";LANGID=0x409;CP=1252;COUNTRY=0",
        ";LANGID=0x0409;CP=1252;COUNTRY=0;", ";LANGID=0x0409;CP=;COUNTRY=0",
        ";LANGID=0x040G;CP=1252;COUNTRY=0", ";langid=0x0409;CP=1252;COUNTRY=0",
        ";LANGID=0x0409;CP=1252;COUNTRY=0'); DROP TABLE x; --",
    };
    for (const char *locale : badLocales) {
        CDaoDatabase db;
        const std::string path = Work().NewDatabasePath();
        EXPECT_EQ(DaoErrorOf([&] { db.Create(path, locale, 0); }), daoInvalidArgument) << locale;
        // The locale is refused before anything is created at the path.
        EXPECT_FALSE(std::filesystem::exists(path)) << locale;
    }
    // Options 0x80, 0x100 and -1 are refused, while 0 and dbVersion40 are accepted in the test
    // above.
    for (const int32_t options : {0x80, 0x100, -1}) {
        CDaoDatabase db;
        EXPECT_EQ(DaoErrorOf([&] { db.Create(Work().NewDatabasePath(), dbLangGeneral, options); }), daoInvalidArgument);
    }
}

TEST_F(DaoDatabaseTest, CreateRefusesWhateverIsAlreadyAtThePath)
{
    const std::string file = Work().NewDatabasePath();
    std::ofstream(file) << "someone's file";
    const std::string target = TempPath() + "/target";
    std::ofstream(target) << "keep me";
    const std::string link = Work().NewDatabasePath();
    std::filesystem::create_symlink(target, link);
    const std::string dangling = Work().NewDatabasePath();
    std::filesystem::create_symlink(TempPath() + "/not-there", dangling);

    // A regular file, a link to an existing file and a dangling link all count as a database
    // already there, and none is opened afterwards.
    for (const std::string &path : {file, link, dangling}) {
        CDaoDatabase db;
        EXPECT_EQ(DaoErrorOf([&] { db.Create(path); }), daoDatabaseExists) << path;
        EXPECT_FALSE(db.IsOpen());
    }
    // The bytes spell the text written at setup, so Create did not write into the existing file.
    EXPECT_EQ(testsupport::ReadWholeFile(file), std::vector<uint8_t>({'s', 'o', 'm', 'e', 'o', 'n', 'e', '\'', 's', ' ', 'f', 'i', 'l', 'e'}));
    // Seven bytes is the length of "keep me": the link's target was not written through.
    EXPECT_EQ(testsupport::ReadWholeFile(target).size(), 7u);
    // Create did not follow the dangling link to make its missing target.
    EXPECT_FALSE(std::filesystem::exists(TempPath() + "/not-there"));
}

TEST_F(DaoDatabaseTest, CreateAndOpenFailuresNameTheirCause)
{
    CDaoDatabase db;
    std::string text;
    const std::string noFolder = Work().Path() + "/missing/ZPK1.MDB";
    // A path whose folder does not exist is daoInvalidPath, and the message quotes the path; an
    // empty path gives the same code.
    EXPECT_EQ(DaoErrorOf([&] { db.Create(noFolder); }, &text), daoInvalidPath);
    EXPECT_EQ(text, "'" + noFolder + "' is not a valid path. Make sure that the path name is spelled correctly.");
    EXPECT_EQ(DaoErrorOf([&] { db.Create(""); }), daoInvalidPath);

    const std::string missing = Work().NewDatabasePath();
    EXPECT_EQ(DaoErrorOf([&] { db.Open(missing); }, &text), daoFileNotFound);
    EXPECT_EQ(text, "Could not find file '" + missing + "'.");

    const std::string notOurs = Work().Path() + "/plain.MDB";
    // A 4096-byte file of 'x' is not a work database, and neither is an empty file opened
    // read-only: both are daoUnrecognizedFormat.
    std::ofstream(notOurs) << std::string(4096, 'x');
    EXPECT_EQ(DaoErrorOf([&] { db.Open(notOurs); }), daoUnrecognizedFormat);
    const std::string empty = Work().Path() + "/empty.MDB";
    std::ofstream(empty).flush();
    EXPECT_EQ(DaoErrorOf([&] { db.Open(empty, false, true); }), daoUnrecognizedFormat);

    const std::string real = NewDatabase(db);
    db.Close();
    const std::string link = Work().Path() + "/link.MDB";
    std::filesystem::create_symlink(real, link);
    // A link to a real database is refused like any link, and a connect string with a password is
    // daoInvalidArgument; both leave the object closed.
    EXPECT_EQ(DaoErrorOf([&] { db.Open(link); }), daoInvalidPath);
    EXPECT_EQ(DaoErrorOf([&] { db.Open(real, false, false, ";PWD=secret"); }), daoInvalidArgument);
    EXPECT_FALSE(db.IsOpen());
    db.Open(real);
    // Once the object is open, a second Open or a Create on it is daoInvalidOperation.
    EXPECT_EQ(DaoErrorOf([&] { db.Open(real); }), daoInvalidOperation);
    EXPECT_EQ(DaoErrorOf([&] { db.Create(Work().NewDatabasePath()); }), daoInvalidOperation);
}

// A symbolic link among the folders of a path is refused as one in its last part: Open reaches
// no database through it, and Create leaves no file behind it.
TEST_F(DaoDatabaseTest, APathThroughALinkedFolderIsRefused)
{
    const std::string elsewhere = TempPath() + "/elsewhere";
    std::filesystem::create_directories(elsewhere + "/sub");
    CDaoDatabase db;
    const std::string real = elsewhere + "/sub/ZPK1.MDB";
    // The real database is made outside the work folder and is then reached only through the two
    // links made next.
    db.Create(real, dbLangGeneral, 0);
    db.Close();
    std::filesystem::create_symlink(elsewhere, Work().Path() + "/outer");
    std::filesystem::create_symlink(elsewhere + "/sub", Work().Path() + "/inner");

    struct Case {
        const char *what;
        std::string folder;
    };
    const Case cases[] = {
        {"link further up", Work().Path() + "/outer/sub"},
        {"link as the last folder", Work().Path() + "/inner"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DaoErrorOf([&] { db.Open(c.folder + "/ZPK1.MDB"); }), daoInvalidPath);
        EXPECT_EQ(DaoErrorOf([&] { db.Open(c.folder + "/ZPK1.MDB", false, true); }), daoInvalidPath);
        EXPECT_EQ(DaoErrorOf([&] { db.Create(c.folder + "/ZPK2.MDB"); }), daoInvalidPath);
        EXPECT_FALSE(db.IsOpen());
        // After all three refusals the real folder still holds only ZPK1.MDB: Create made no
        // ZPK2.MDB through a link.
        EXPECT_EQ(daotest::FolderEntries(elsewhere + "/sub"), std::vector<std::string>{"ZPK1.MDB"});
    }
    // The same file opens by its real path, so the refusals came from the links alone.
    db.Open(real);
    EXPECT_TRUE(db.IsOpen());
}

TEST_F(DaoDatabaseTest, ExclusiveOpenKeepsOtherConnectionsOut)
{
    CDaoDatabase maker;
    const std::string path = NewDatabase(maker);
    MakeTable(maker, "T");
    CDaoDatabase other;
    // A new database is held exclusively while it is open.
    EXPECT_EQ(DaoErrorOf([&] { other.Open(path); }), daoFileInUse);
    maker.Close();

    CDaoDatabase holder;
    holder.Open(path, true, false);
    // With the holder open exclusively, even a read-only open by another object is refused.
    EXPECT_EQ(DaoErrorOf([&] { other.Open(path, false, true); }), daoFileInUse);
    holder.Close();

    holder.Open(path, true, true); // read-only and exclusive: readers may come, writers may not
    other.Open(path, false, false);
    CDaoRecordset rs(&other);
    rs.Open(dbOpenTable, "T");
    rs.AddNew();
    rs.SetFieldValue(0, COleVariant::FromI4(1));
    // The reader opens the table and stages a row, but Update is refused because the holder's
    // exclusive read-only open shuts out writers.
    EXPECT_EQ(DaoErrorOf([&] { rs.Update(); }), daoFileInUse);
}

TEST_F(DaoDatabaseTest, ReadOnlyDatabaseRefusesEveryChange)
{
    CDaoDatabase maker;
    const std::string path = NewDatabase(maker);
    MakeTable(maker, "T");
    maker.Close();

    CDaoDatabase db;
    db.Open(path, true, true, "");
    EXPECT_FALSE(db.CanUpdate());
    CDaoTableDef def(&db);
    EXPECT_EQ(DaoErrorOf([&] { def.Create("U"); }), daoReadOnly);
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, "T");
    EXPECT_FALSE(rs.CanUpdate());
    EXPECT_EQ(DaoErrorOf([&] { rs.AddNew(); }), daoReadOnly);
}

TEST_F(DaoDatabaseTest, TableDefInfosListTheTablesInOrder)
{
    CDaoDatabase db;
    NewDatabase(db);
    MakeTable(db, "Second");
    MakeTable(db, "First");
    CDaoRecordset rs(&db);
    // The table is opened as "first" in lower case, so names are matched without regard to case;
    // the one row added shows in First's record count.
    rs.Open(dbOpenTable, "first");
    rs.AddNew();
    rs.Update();
    ASSERT_EQ(db.GetTableDefCount(), 2);
    CDaoTableDefInfo info;
    // Infos come in order of creation, Second before First, not by name; indexes 2 and -1 lie
    // outside the two tables and give daoItemNotFound.
    db.GetTableDefInfo(0, info);
    EXPECT_EQ(info.m_strName, "Second");
    EXPECT_EQ(info.m_lRecordCount, 0);
    db.GetTableDefInfo(1, info);
    EXPECT_EQ(info.m_strName, "First");
    EXPECT_EQ(info.m_lRecordCount, 1);
    EXPECT_EQ(DaoErrorOf([&] { db.GetTableDefInfo(2, info); }), daoItemNotFound);
    EXPECT_EQ(DaoErrorOf([&] { db.GetTableDefInfo(-1, info); }), daoItemNotFound);
}

TEST_F(DaoDatabaseTest, TerminateClosesEveryOpenDatabaseAndWhatWasMadeOnIt)
{
    CDaoWorkspace workspace;
    workspace.Open();
    CDaoDatabase inWorkspace(&workspace);
    NewDatabase(inWorkspace);
    MakeTable(inWorkspace, "T");
    CDaoDatabase alone;
    const std::string path = NewDatabase(alone);
    CDaoTableDef def(&alone);
    def.Create("Pending");
    CDaoRecordset rs(&inWorkspace);
    rs.Open(dbOpenTable, "T");
    rs.AddNew();
    // Both databases count, the one inside an explicit workspace as well as the one on its own.
    EXPECT_EQ(AfxDaoOpenDatabaseCount(), 2);

    // Terminating closes the databases, the workspace, the unappended table definition and the
    // recordset with a pending AddNew; every later call on them gives daoObjectInvalid.
    AfxDaoTerm();

    EXPECT_EQ(AfxDaoOpenDatabaseCount(), 0);
    EXPECT_FALSE(inWorkspace.IsOpen());
    EXPECT_FALSE(alone.IsOpen());
    EXPECT_FALSE(workspace.IsOpen());
    EXPECT_FALSE(def.IsOpen());
    EXPECT_FALSE(rs.IsOpen());
    EXPECT_EQ(DaoErrorOf([&] { rs.Update(); }), daoObjectInvalid);
    EXPECT_EQ(DaoErrorOf([&] { rs.MoveNext(); }), daoObjectInvalid);
    EXPECT_EQ(DaoErrorOf([&] { def.Append(); }), daoObjectInvalid);
    EXPECT_EQ(DaoErrorOf([&] { (void)alone.GetTableDefCount(); }), daoObjectInvalid);
    // The file is closed: another connection can take it exclusively.
    CDaoDatabase again;
    again.Open(path, true, false);
    EXPECT_TRUE(again.IsOpen());
}

TEST_F(DaoDatabaseTest, DestroyingADatabaseLeavesItsObjectsDetached)
{
    auto db = std::make_unique<CDaoDatabase>();
    NewDatabase(*db);
    MakeTable(*db, "T");
    CDaoRecordset rs(db.get());
    rs.Open(dbOpenTable, "T");
    CDaoTableDef def(db.get());
    // The recordset and table definition outlive their database: they report closed and refuse
    // further work with daoObjectInvalid.
    db.reset();
    EXPECT_FALSE(rs.IsOpen());
    EXPECT_EQ(DaoErrorOf([&] { rs.Open(dbOpenTable, "T"); }), daoObjectInvalid);
    EXPECT_EQ(DaoErrorOf([&] { def.Create("U"); }), daoObjectInvalid);
}

// A file that cannot be made (no descriptor left) or written (a file size limit at the first
// write, or in mid-file after pages reached it): the database goes on in memory under its path,
// says why, leaves no file, and opens again with every row until its memory is released.
TEST_F(DaoDatabaseTest, AFileThatCannotBeMadeOrWrittenGoesOnInMemory)
{
    struct Case {
        const char *what;
        std::optional<rlim_t> fileSize;
        std::optional<std::size_t> descriptorsLeft;
        std::string reason;
    };
    // The expected reason embeds the platform's own strerror text, so the comparison holds
    // whatever its wording.
    const std::string tooLarge = std::string("writing its file failed (") + std::strerror(EFBIG) + ")";
    // A file size limit of 0 fails the first write, one of 10000 bytes lets some pages reach the
    // file before failing, and no descriptor left makes creating the file fail with EMFILE.
    const Case cases[] = {
        {"file size limit at the first write", 0, std::nullopt, tooLarge},
        {"file size limit in mid-file", 10000, std::nullopt, tooLarge},
        {"no descriptor left", std::nullopt, 0, std::string("its file could not be made (") + std::strerror(EMFILE) + ")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Work().NewDatabasePath();
        {
            // The limits are held only inside this block, so they are lifted when it ends, before
            // the reopening checks below.
            std::optional<testsupport::FileSizeLimit> fileSize;
            std::optional<testsupport::DescriptorsLeft> descriptors;
            if (c.fileSize)
                fileSize.emplace(*c.fileSize);
            if (c.descriptorsLeft)
                descriptors.emplace(*c.descriptorsLeft);
            CDaoDatabase db;
            db.Create(path);
            CDaoTableDef def(&db);
            def.Create("T");
            def.CreateField("Id", dbLong, 4);
            def.CreateField("Text", dbText, 200);
            def.Append();
            CDaoRecordset rs(&db);
            rs.Open(&def);
            // 300 rows of 150 characters come to 45000 bytes of text alone, well past the
            // 10000-byte limit, so the mid-file case does hit it.
            for (int32_t i = 0; i < 300; ++i) {
                rs.AddNew();
                rs.SetFieldValue(0, COleVariant::FromI4(i));
                // The letter cycles through the alphabet: row 27 gives 'a' + 1, a run of 'b'.
                rs.SetFieldValue(1, COleVariant::FromString(std::string(150, static_cast<char>('a' + i % 26))));
                rs.Update();
            }
            rs.Close();
            EXPECT_EQ(db.MemoryReason(), c.reason);
            db.Close();
        }
        EXPECT_FALSE(std::filesystem::exists(path)) << "no half-written file stays";
        CDaoDatabase again;
        // Reopening by the same path reaches the copy kept in memory, with all 300 rows in order.
        again.Open(path, true, true);
        EXPECT_EQ(again.GetTableDefCount(), 1);
        CDaoRecordset rs(&again);
        rs.Open(dbOpenTable, "T");
        int32_t rows = 0;
        for (; !rs.IsEOF(); rs.MoveNext(), ++rows) {
            EXPECT_EQ(rs.GetFieldValue(0).i4(), rows);
            EXPECT_EQ(rs.GetFieldValue(1).str(), std::string(150, static_cast<char>('a' + rows % 26)));
        }
        EXPECT_EQ(rows, 300);
        rs.Close();
        again.Close();
        // Once the memory copy is released nothing is left at the path, so opening it again is
        // daoFileNotFound.
        EXPECT_TRUE(ReleaseMemoryWorkFile(path));
        EXPECT_EQ(DaoErrorOf([&] { again.Open(path); }), daoFileNotFound);
    }
}

// A path that a file already has is refused, as ever; one held in memory that a database has
// used is taken as well.
TEST_F(DaoDatabaseTest, CreateRefusesAPathHeldInMemory)
{
    const std::string path = Work().NewDatabasePath();
    {
        // With no descriptor left, Create goes on in memory, so the path is held in memory while
        // no file exists.
        const testsupport::DescriptorsLeft none(0);
        CDaoDatabase db;
        db.Create(path);
        db.Close();
    }
    CDaoDatabase db;
    // No file exists at the path, yet Create is refused because the path is still held in memory;
    // releasing it afterwards keeps it from reaching later tests.
    EXPECT_EQ(DaoErrorOf([&] { db.Create(path); }), daoDatabaseExists);
    EXPECT_TRUE(ReleaseMemoryWorkFile(path));
}
