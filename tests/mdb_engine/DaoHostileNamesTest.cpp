// Names and values from damaged files cannot change what a statement of the work database
// does: hostile table, field and index names and values are stored and read back as they are,
// and the database holds exactly the objects the layer made.
#include "DaoTestSupport.h"

using daotest::DaoErrorOf;
using daotest::QueryFile;
using namespace mdb;

namespace {

// Fixture that adds nothing to daotest::DaoTest; each test takes a fresh database file from its
// NewDatabase, which returns the file's path for the raw SQLite checks.
class DaoHostileNamesTest : public daotest::DaoTest {};

// Names DAO accepts (no ". ! ` [ ]", no control character, no leading space).
const std::vector<std::string> &HostileNames()
{
    // Built once and returned by reference, so both loops of the first test walk the same 14 names
    // in the same order. "T:Victim" and "I:Victim" match the stored form of the victim table's
    // name and the 'I:' prefix that the index count below looks for.
    static const std::vector<std::string> names = {
        R"(a"b)",
        R"(x"; DROP TABLE "T:Victim"; --)",
        R"(""")",
        "'); DELETE FROM \"T:Victim\"; --",
        "semi;colon;",
        "T:Victim",
        "I:Victim",
        "dao",
        "Robert'); DROP TABLE Students;--",
        "\" OR 1=1 --",
        "*/ SELECT 1; /*",
        "\u65e5\u672c\u8a9e \u0422\u0430\u0431\u043b\u0438\u0446\u0430 \U0001F5C3",
        "trailing  ",
        "?1 ?2 :name @x $y",
    };
    return names;
}

// Reads the file with SQLite directly, bypassing the layer, under the victim's stored name
// "T:Victim". The rows are ordered by "dao.row" so the result compares as a fixed sequence.
std::vector<std::vector<std::string>> VictimRows(const std::string &path)
{
    return QueryFile(path, "SELECT \"Id\", \"Name\" FROM \"T:Victim\" ORDER BY \"dao.row\"");
}

} // namespace

TEST_F(DaoHostileNamesTest, HostileNamesAndValuesAreStoredAsTheyAre)
{
    CDaoDatabase db;
    const std::string path = NewDatabase(db);
    {
        // The victim table and its one known row are built in their own scope, so their tabledef
        // and recordset are gone before the hostile tables are made.
        CDaoTableDef victim(&db);
        victim.Create("Victim");
        victim.CreateField("Id", dbLong, 4);
        victim.CreateField("Name", dbText, 255);
        victim.Append();
        CDaoRecordset rs(&db);
        rs.Open(&victim);
        rs.AddNew();
        rs.SetFieldValue(0, COleVariant::FromI4(1));
        rs.SetFieldValue(1, COleVariant::FromString("intact"));
        rs.Update();
    }
    const std::vector<std::string> &names = HostileNames();
    // Each hostile name becomes one table, and every hostile name, that table's own included,
    // becomes one of its Text fields.
    for (std::size_t t = 0; t < names.size(); ++t) {
        const std::string &table = names[t];
        CDaoTableDef def(&db);
        def.Create(table);
        for (std::size_t f = 0; f < names.size(); ++f)
            def.CreateField(names[f], dbText, 255);
        CDaoIndexInfo index;
        // The index name and its second field rotate through the list. For t = 13 with 14 names,
        // the index is named names[0] and covers names[13] and names[1]. It is unique, which is
        // harmless because each table gets one row.
        index.m_strName = names[(t + 1) % names.size()];
        index.m_fieldInfos = {{names[t], false}, {names[(t + 2) % names.size()], true}};
        index.m_bUnique = true;
        def.CreateIndex(index);
        def.Append();

        CDaoRecordset rs(&db);
        rs.Open(dbOpenTable, table);
        rs.AddNew();
        for (std::size_t f = 0; f < names.size(); ++f)
            rs.SetFieldValue(names[f], COleVariant::FromString(names[(f + t) % names.size()]));
        rs.Update();
    }
    db.Close();

    // Nothing but what the layer made, and the victim untouched.
    EXPECT_EQ(VictimRows(path), (std::vector<std::vector<std::string>>{{"1", "intact"}}));
    const auto tables = QueryFile(path, "SELECT count(*) FROM sqlite_schema WHERE type = 'table'");
    // Besides one table for the victim and one per hostile name, the count expects five other
    // tables, giving 5 + 1 + 14 = 20.
    EXPECT_EQ(tables[0][0], std::to_string(5 + 1 + names.size()));
    // One 'I:' index per hostile table; the victim has none. A hostile name therefore created no
    // extra index.
    const auto indexes = QueryFile(path, "SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name LIKE 'I:%'");
    EXPECT_EQ(indexes[0][0], std::to_string(names.size()));
    // No trigger or view exists, so no name or value turned into a statement of its own.
    EXPECT_EQ(QueryFile(path, "SELECT count(*) FROM sqlite_schema WHERE type IN ('trigger', 'view')")[0][0], "0");

    db.Open(path, true, true);
    // Only the victim and the hostile tables are tabledefs; the five other tables are not counted.
    EXPECT_EQ(db.GetTableDefCount(), static_cast<int>(names.size()) + 1);
    for (std::size_t t = 0; t < names.size(); ++t) {
        CDaoTableDef def(&db);
        def.Open(names[t]);
        EXPECT_EQ(def.GetName(), names[t]);
        ASSERT_EQ(def.GetFieldCount(), static_cast<int>(names.size()));
        CDaoIndexInfo index;
        // Index 0 is the only index each hostile table has.
        def.GetIndexInfo(0, index);
        EXPECT_EQ(index.m_strName, names[(t + 1) % names.size()]);
        EXPECT_EQ(index.m_fieldInfos[1].m_strName, names[(t + 2) % names.size()]);
        CDaoRecordset rs(&db);
        rs.Open(&def);
        ASSERT_FALSE(rs.IsEOF());
        for (std::size_t f = 0; f < names.size(); ++f) {
            CDaoFieldInfo field;
            rs.GetFieldInfo(static_cast<int>(f), field);
            EXPECT_EQ(field.m_strName, names[f]);
            EXPECT_EQ(rs.GetFieldValue(names[f]), COleVariant::FromString(names[(f + t) % names.size()])) << t << "/" << f;
        }
    }
}

TEST_F(DaoHostileNamesTest, NamesThatBreakOutOfBracketsOrHoldControlsAreRefused)
{
    CDaoDatabase db;
    const std::string path = NewDatabase(db);
    CDaoTableDef victim(&db);
    victim.Create("Victim");
    victim.CreateField("Id", dbLong, 4);
    victim.CreateField("Name", dbText, 255);
    victim.Append();
    // The string built with an explicit length of 30 keeps its embedded NUL and the text after it,
    // which a C-string constructor would cut off.
    const std::string refused[] = {
        "]; DROP TABLE Victim; --",
        "x]; DROP TABLE [Victim",
        "a.b\"; DROP TABLE \"T:Victim",
        std::string("nul\0\"; DROP TABLE \"T:Victim\"; --", 30),
        "line\nbreak",
        " DROP",
        "`tick`",
        "bang!",
    };
    for (const std::string &name : refused) {
        CDaoTableDef def(&db);
        EXPECT_EQ(DaoErrorOf([&] { def.Create(name); }), daoInvalidName);
        // After the refused name, a valid table is started so that the field and index checks have
        // a tabledef to work on.
        def.Create("Fine");
        EXPECT_EQ(DaoErrorOf([&] { def.CreateField(name, dbLong, 4); }), daoInvalidName);
        def.CreateField("F", dbLong, 4);
        CDaoIndexInfo index;
        index.m_strName = name;
        index.m_fieldInfos = {{"F", false}};
        EXPECT_EQ(DaoErrorOf([&] { def.CreateIndex(index); }), daoInvalidName);
        CDaoIndexInfo onField;
        onField.m_strName = "I";
        onField.m_fieldInfos = {{name, false}};
        // The same name given as an index field gets daoInvalidIndexField, not daoInvalidName.
        EXPECT_EQ(DaoErrorOf([&] { def.CreateIndex(onField); }), daoInvalidIndexField);
        def.Close();
        CDaoRecordset rs(&db);
        // As a table or field name to look up, a refused name is simply not found.
        EXPECT_EQ(DaoErrorOf([&] { rs.Open(dbOpenTable, name); }), daoObjectNotFound);
        rs.Open(dbOpenTable, "Victim");
        EXPECT_EQ(DaoErrorOf([&] { (void)rs.GetFieldValue(name); }), daoItemNotFound);
    }
    db.Close();
    // The victim was never filled, so this check and the next show that it still exists, empty, as
    // the only 'T:Victim' in the schema.
    EXPECT_EQ(VictimRows(path).size(), 0u);
    EXPECT_EQ(QueryFile(path, "SELECT count(*) FROM sqlite_schema WHERE name = 'T:Victim'")[0][0], "1");
}
