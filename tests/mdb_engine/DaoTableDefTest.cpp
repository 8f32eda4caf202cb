// CDaoTableDef: tables with every field type, the field and index descriptions as stored, and
// everything DAO refuses, each as a CDaoException with its number and text.
#include "DaoTestSupport.h"

using daotest::DaoErrorOf;
using daotest::QueryFile;
using namespace mdb;

namespace {

class DaoTableDefTest : public daotest::DaoTest {};

CDaoFieldInfo Field(const std::string &name, int16_t type, int32_t size = 0, int32_t attributes = 0)
{
    CDaoFieldInfo info;
    info.m_strName = name;
    info.m_nType = type;
    info.m_lSize = size;
    info.m_lAttributes = attributes;
    return info;
}

CDaoIndexInfo Index(const std::string &name, std::vector<CDaoIndexFieldInfo> fields, bool primary = false, bool unique = false)
{
    CDaoIndexInfo info;
    info.m_strName = name;
    info.m_fieldInfos = std::move(fields);
    info.m_bPrimary = primary;
    info.m_bUnique = unique;
    return info;
}

void ExpectSameField(const CDaoFieldInfo &a, const CDaoFieldInfo &b)
{
    EXPECT_EQ(a.m_strName, b.m_strName);
    EXPECT_EQ(a.m_nType, b.m_nType);
    EXPECT_EQ(a.m_lSize, b.m_lSize);
    EXPECT_EQ(a.m_lAttributes, b.m_lAttributes);
    EXPECT_EQ(a.m_nOrdinalPosition, b.m_nOrdinalPosition);
    EXPECT_EQ(a.m_bRequired, b.m_bRequired);
    EXPECT_EQ(a.m_bAllowZeroLength, b.m_bAllowZeroLength);
    EXPECT_EQ(a.m_lCollatingOrder, b.m_lCollatingOrder);
    EXPECT_EQ(a.m_strForeignName, b.m_strForeignName);
    EXPECT_EQ(a.m_strSourceField, b.m_strSourceField);
    EXPECT_EQ(a.m_strSourceTable, b.m_strSourceTable);
    EXPECT_EQ(a.m_strValidationRule, b.m_strValidationRule);
    EXPECT_EQ(a.m_strValidationText, b.m_strValidationText);
    EXPECT_EQ(a.m_strDefaultValue, b.m_strDefaultValue);
}

} // namespace

// Each row gives the size the caller passes and the size read back, so a worked case is dbByte
// given 7 read back as 1, and dbText or dbBinary given 0 read back as 255; sqliteType is the
// declared type of the column the field becomes in the file.
TEST_F(DaoTableDefTest, EveryFieldTypeIsCreatedWithItsStoredSizeAndSqliteType)
{
    struct Case {
        int16_t type;
        int32_t sizeGiven;
        int32_t sizeStored;
        const char *sqliteType;
    };
    const Case cases[] = {
        {dbBoolean, 0, 1, "INTEGER"},   {dbByte, 7, 1, "INTEGER"},      {dbInteger, 2, 2, "INTEGER"},
        {dbLong, 4, 4, "INTEGER"},      {dbCurrency, 0, 8, "INTEGER"},  {dbSingle, 4, 4, "REAL"},
        {dbDouble, 8, 8, "REAL"},       {dbDate, 8, 8, "REAL"},         {dbBinary, 16, 16, "BLOB"},
        {dbText, 50, 50, "TEXT"},       {dbLongBinary, 0, 0, "BLOB"},   {dbMemo, 0, 0, "TEXT"},
        {dbGUID, 16, 16, "TEXT"},       {dbBigInt, 8, 8, "INTEGER"},    {dbVarBinary, 0, 0, "BLOB"},
        {dbChar, 0, 0, "TEXT"},         {dbNumeric, 0, 0, "REAL"},      {dbDecimal, 16, 16, "REAL"},
        {dbFloat, 8, 8, "REAL"},        {dbTime, 8, 8, "REAL"},         {dbTimeStamp, 8, 8, "REAL"},
        {dbText, 0, 255, "TEXT"},       {dbText, 255, 255, "TEXT"},     {dbBinary, 0, 255, "BLOB"},
    };
    CDaoDatabase db;
    const std::string path = NewDatabase(db);
    CDaoTableDef def(&db);
    def.Create("AllTypes");
    std::vector<CDaoFieldInfo> given;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        CDaoFieldInfo info = Field("F" + std::to_string(i), cases[i].type, cases[i].sizeGiven);
        // Ordinals run downwards (field 0 gets 100, field 1 gets 99) and are read back unchanged,
        // while GetFieldInfo(i) still returns the i-th field created, so a stored ordinal does not
        // reorder the fields.
        info.m_nOrdinalPosition = static_cast<int16_t>(100 - i);
        // Fields 0, 3, 6 and so on are required, so both values of the flag are read back.
        info.m_bRequired = i % 3 == 0;
        info.m_bAllowZeroLength = true;
        info.m_lCollatingOrder = 1033;
        // The same default, validation and source strings go on every type, Boolean and binary
        // included, and the check below expects each to be stored as given.
        info.m_strDefaultValue = "GenGUID()";
        info.m_strValidationRule = ">0";
        info.m_strValidationText = "positive";
        info.m_strForeignName = "fn";
        info.m_strSourceField = "sf";
        info.m_strSourceTable = "st";
        def.CreateField(info);
        given.push_back(info);
    }
    def.Append();
    EXPECT_TRUE(def.IsAppended());
    def.Close();
    db.Close(); // a new database is held exclusively: look into it while it is closed
    // The table is kept in the file under the name "T:" plus its DAO name; ordering by cid lines
    // the columns up with the order in which the fields were created.
    const auto columns = QueryFile(path, "SELECT name, type FROM pragma_table_info('T:AllTypes') ORDER BY cid");
    db.Open(path);

    CDaoTableDef reopened(&db);
    // The lookup ignores case, while GetName returns the spelling given to Create.
    reopened.Open("alltypes");
    EXPECT_EQ(reopened.GetName(), "AllTypes");
    ASSERT_EQ(reopened.GetFieldCount(), static_cast<int>(std::size(cases)));
    // The file has one column more than the table has fields: column 0 is "dao.row", so field i is
    // column i + 1.
    ASSERT_EQ(columns.size(), std::size(cases) + 1);
    EXPECT_EQ(columns[0], (std::vector<std::string>{"dao.row", "INTEGER"}));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        CDaoFieldInfo stored;
        reopened.GetFieldInfo(static_cast<int>(i), stored);
        CDaoFieldInfo expected = given[i];
        expected.m_lSize = cases[i].sizeStored;
        // Only Text and Memo fields keep AllowZeroLength; every other type reads it back as false
        // although true was given.
        expected.m_bAllowZeroLength = cases[i].type == dbText || cases[i].type == dbMemo;
        ExpectSameField(stored, expected);
        EXPECT_EQ(columns[i + 1], (std::vector<std::string>{"F" + std::to_string(i), cases[i].sqliteType})) << i;
    }
    CDaoFieldInfo byName;
    reopened.GetFieldInfo("f3", byName);
    EXPECT_EQ(byName.m_strName, "F3");
    // An unknown name and a negative ordinal raise the same error.
    EXPECT_EQ(DaoErrorOf([&] { reopened.GetFieldInfo("F99", byName); }), daoItemNotFound);
    EXPECT_EQ(DaoErrorOf([&] { reopened.GetFieldInfo(-1, byName); }), daoItemNotFound);
}

// After each refused field the definition still holds its two fields, so the check comes before
// anything is added.
TEST_F(DaoTableDefTest, RefusedFieldsRaiseDaoErrorsAndLeaveTheDefinitionAsItWas)
{
    struct Case {
        CDaoFieldInfo field;
        int32_t error;
        const char *text;
    };
    const Case cases[] = {
        {Field("", dbText, 10), daoInvalidName, "'' is not a valid name. Make sure that it does not include invalid characters or punctuation and that it is not too long."},
        {Field(" lead", dbText, 10), daoInvalidName, nullptr},
        {Field("a.b", dbText, 10), daoInvalidName, nullptr},
        {Field("a!b", dbText, 10), daoInvalidName, nullptr},
        {Field("a`b", dbText, 10), daoInvalidName, nullptr},
        {Field("a[b", dbText, 10), daoInvalidName, nullptr},
        {Field("x]; DROP TABLE y", dbText, 10), daoInvalidName, nullptr},
        {Field("tab\there", dbText, 10), daoInvalidName, "'tab\xEF\xBF\xBDhere' is not a valid name. Make sure that it does not include invalid characters or punctuation and that it is not too long."},
        {Field(std::string("nul\0x", 5), dbText, 10), daoInvalidName, nullptr},
        {Field("bad\xC3", dbText, 10), daoInvalidName, nullptr},
        {Field("over\xC0\xAF", dbText, 10), daoInvalidName, nullptr},
        {Field(std::string(65, 'n'), dbText, 10), daoInvalidName, nullptr},
        {Field("\u00e9" + std::string(64, 'n'), dbText, 10), daoInvalidName, nullptr},
        {Field("Existing", dbText, 10), daoDuplicateField, "Cannot define field more than once."},
        {Field("EXISTING", dbLong), daoDuplicateField, nullptr},
        {Field("\u00c9mile", dbLong), daoDuplicateField, nullptr},
        {Field("T0", 0), daoInvalidFieldType, "Invalid field data type."},
        {Field("T13", 13), daoInvalidFieldType, nullptr},
        {Field("T14", 14), daoInvalidFieldType, nullptr},
        {Field("T24", 24), daoInvalidFieldType, nullptr},
        {Field("Tneg", -1), daoInvalidFieldType, nullptr},
        {Field("Big", dbText, 256), daoInvalidArgument, "Invalid argument."},
        {Field("Neg", dbText, -1), daoInvalidArgument, nullptr},
        {Field("BigBin", dbBinary, 256), daoInvalidArgument, nullptr},
        {Field("AutoText", dbText, 10, dbAutoIncrField), daoInvalidArgument, nullptr},
        {Field("AutoInt", dbInteger, 2, dbAutoIncrField), daoInvalidArgument, nullptr},
        {Field("Unknown", dbLong, 4, 0x4000), daoInvalidArgument, nullptr},
    };
    CDaoDatabase db;
    NewDatabase(db);
    CDaoTableDef def(&db);
    def.Create("T");
    // These two fields are what the duplicate cases collide with, one in plain letters and one
    // starting with an accented letter.
    def.CreateField(Field("Existing", dbText, 20));
    def.CreateField(Field("\u00e9mile", dbText, 20));
    for (const Case &c : cases) {
        std::string text;
        // DaoErrorOf returns the CDaoException number, and the field name labels a failing case.
        EXPECT_EQ(DaoErrorOf([&] { def.CreateField(c.field); }, &text), c.error) << c.field.m_strName;
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
        EXPECT_EQ(def.GetFieldCount(), 2);
    }
    // The callers' road after a refusal: a Text(255) field under the same name.
    def.CreateField("T13", dbText, 255);
    const std::string longest = "\u00e9" + std::string(63, 'n'); // 64 characters, 65 bytes
    def.CreateField(longest, dbMemo, 0);
    // Quotes, a semicolon, apostrophes and dashes do not make a name invalid, unlike the
    // characters refused above.
    def.CreateField(R"(Quote"And;Semicolon 'x' -- )", dbLong, 4, dbAutoIncrField);
    def.Append();
    // That is the 2 fields from before the refusals plus the 3 added after them, stored in the
    // order of creation, so ordinals 2, 3 and 4 are the new ones.
    EXPECT_EQ(def.GetFieldCount(), 5);
    CDaoFieldInfo info;
    def.GetFieldInfo(2, info);
    EXPECT_EQ(info.m_nType, dbText);
    EXPECT_EQ(info.m_lSize, 255);
    def.GetFieldInfo(3, info);
    EXPECT_EQ(info.m_strName, longest);
    def.GetFieldInfo(4, info);
    EXPECT_EQ(info.m_lAttributes, dbAutoIncrField);
}

// 255 fields fit; the 256th raises daoTooManyFields, and the table is still appended with its 255.
TEST_F(DaoTableDefTest, AFieldBeyondTheTwoHundredFiftyFifthIsRefused)
{
    CDaoDatabase db;
    NewDatabase(db);
    CDaoTableDef def(&db);
    def.Create("Wide");
    for (int i = 0; i < 255; ++i)
        def.CreateField("Recovered_Field" + std::to_string(i), dbText, 255);
    EXPECT_EQ(DaoErrorOf([&] { def.CreateField("OneMore", dbText, 255); }), daoTooManyFields);
    def.Append();
    EXPECT_EQ(def.GetFieldCount(), 255);
}

TEST_F(DaoTableDefTest, IndexesAreCreatedAndStoredWithTheirFields)
{
    CDaoDatabase db;
    const std::string path = NewDatabase(db);
    CDaoTableDef def(&db);
    def.Create("Indexed");
    def.CreateField("Id", dbLong, 4);
    def.CreateField("Name", dbText, 50);
    def.CreateField("When", dbDate, 8);
    // The index names its field in lower case; it is stored with the field's own spelling "Id".
    CDaoIndexInfo primary = Index("PrimaryKey", {{"id", false}}, true);
    primary.m_bClustered = true;
    // The distinct count is stored as given and read back as 7.
    primary.m_lDistinctCount = 7;
    def.CreateIndex(primary);
    CDaoIndexInfo pair = Index("NameWhen", {{"Name", false}, {"WHEN", true}}, false, true);
    pair.m_bIgnoreNulls = true;
    pair.m_bRequired = true;
    pair.m_bForeign = true; // only relations make foreign indexes
    def.CreateIndex(pair);
    def.Append();
    def.Close();

    CDaoTableDef reopened(&db);
    reopened.Open("INDEXED");
    ASSERT_EQ(reopened.GetIndexCount(), 2);
    CDaoIndexInfo info;
    reopened.GetIndexInfo(0, info);
    EXPECT_EQ(info.m_strName, "PrimaryKey");
    ASSERT_EQ(info.m_fieldInfos.size(), 1u);
    EXPECT_EQ(info.m_fieldInfos[0].m_strName, "Id"); // spelled as the field is
    EXPECT_FALSE(info.m_fieldInfos[0].m_bDescending);
    EXPECT_TRUE(info.m_bPrimary);
    // The primary key reads back as not unique because that was the flag given, yet its SQLite
    // index below is created UNIQUE.
    EXPECT_FALSE(info.m_bUnique);
    EXPECT_TRUE(info.m_bClustered);
    EXPECT_EQ(info.m_lDistinctCount, 7);
    reopened.GetIndexInfo("namewhen", info);
    ASSERT_EQ(info.m_fieldInfos.size(), 2u);
    EXPECT_EQ(info.m_fieldInfos[0].m_strName, "Name");
    EXPECT_FALSE(info.m_fieldInfos[0].m_bDescending);
    EXPECT_EQ(info.m_fieldInfos[1].m_strName, "When");
    EXPECT_TRUE(info.m_fieldInfos[1].m_bDescending);
    EXPECT_FALSE(info.m_bPrimary);
    EXPECT_TRUE(info.m_bUnique);
    EXPECT_TRUE(info.m_bIgnoreNulls);
    EXPECT_TRUE(info.m_bRequired);
    EXPECT_FALSE(info.m_bForeign);
    EXPECT_EQ(DaoErrorOf([&] { reopened.GetIndexInfo("Other", info); }), daoItemNotFound);

    db.Close();
    // "sql IS NOT NULL" leaves out the indexes SQLite makes on its own; the layer's indexes are
    // named "I:" plus the table, a dot and the index name.
    const auto indexes = QueryFile(path, "SELECT name, sql FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
    // The Text column gets COLLATE NOCASE, the descending field gets DESC, and the Date column
    // gets neither; ordering by name puts NameWhen first.
    const std::vector<std::vector<std::string>> expected = {
        {"I:Indexed.NameWhen", "CREATE UNIQUE INDEX \"I:Indexed.NameWhen\" ON \"T:Indexed\" (\"Name\" COLLATE NOCASE, \"When\" DESC)"},
        {"I:Indexed.PrimaryKey", "CREATE UNIQUE INDEX \"I:Indexed.PrimaryKey\" ON \"T:Indexed\" (\"Id\")"},
    };
    EXPECT_EQ(indexes, expected);
}

TEST_F(DaoTableDefTest, RefusedIndexesRaiseDaoErrors)
{
    CDaoDatabase db;
    NewDatabase(db);
    CDaoTableDef def(&db);
    def.Create("T");
    def.CreateField("A", dbLong, 4);
    def.CreateField("B", dbText, 10);
    def.CreateIndex(Index("Existing", {{"A", false}}, true));
    // For even i the field is B and for odd i it is A, so the eleven entries alternate B, A, B and
    // so on.
    std::vector<CDaoIndexFieldInfo> eleven;
    for (int i = 0; i < 11; ++i)
        eleven.push_back({i % 2 ? "A" : "B", false});
    struct Case {
        CDaoIndexInfo index;
        int32_t error;
        const char *text;
    };
    // Index names are compared without case ("existing" clashes with "Existing"), a second primary
    // key is refused, the unknown field's name appears in the text, a dot or an empty name is
    // invalid, and more than ten fields is an invalid argument.
    const Case cases[] = {
        {Index("NoFields", {}), daoNoFieldDefined, "No field defined--cannot append TableDef or Index."},
        {Index("existing", {{"B", false}}), daoIndexExists, "Index already exists."},
        {Index("Second", {{"B", false}}, true), daoPrimaryKeyExists, "Primary key already exists."},
        {Index("Missing", {{"A", false}, {"C", false}}), daoInvalidIndexField, "Invalid field name 'C' in definition of index or relationship."},
        {Index("Too.Many", {{"A", false}}), daoInvalidName, nullptr},
        {Index("", {{"A", false}}), daoInvalidName, nullptr},
        {Index("Eleven", eleven), daoInvalidArgument, nullptr},
    };
    for (const Case &c : cases) {
        std::string text;
        EXPECT_EQ(DaoErrorOf([&] { def.CreateIndex(c.index); }, &text), c.error) << c.index.m_strName;
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
        // After each refusal the definition still holds only the one index it started with.
        EXPECT_EQ(def.GetIndexCount(), 1);
    }
    // Ten fields remain, repeating A and B, and an index that names the same field more than once
    // is accepted.
    eleven.pop_back();
    def.CreateIndex(Index("Ten", eleven)); // ten fields is the limit
    def.Append();
    EXPECT_EQ(def.GetIndexCount(), 2);
}

TEST_F(DaoTableDefTest, TableNamesAndTheTableRoadAreChecked)
{
    CDaoDatabase db;
    const std::string path = NewDatabase(db);
    CDaoTableDef first(&db);
    first.Create("TempMSysObjects");
    first.CreateField("Id", dbLong, 4);
    first.Append();
    // Once appended, the definition refuses a second Append, another field, and a new Create.
    EXPECT_EQ(DaoErrorOf([&] { first.Append(); }), daoInvalidOperation);
    EXPECT_EQ(DaoErrorOf([&] { first.CreateField("More", dbLong, 4); }), daoInvalidOperation);
    EXPECT_EQ(DaoErrorOf([&] { first.Create("Other"); }), daoInvalidOperation);

    CDaoTableDef second(&db);
    std::string text;
    // The clash with an appended table is found without regard to case, and the text repeats the
    // name as it was given.
    EXPECT_EQ(DaoErrorOf([&] { second.Create("tempmsysobjects"); }, &text), daoTableExists);
    EXPECT_EQ(text, "Table 'tempmsysobjects' already exists.");
    // A Create that fails leaves the definition unopened, so the next CreateField raises
    // daoObjectInvalid.
    EXPECT_FALSE(second.IsOpen());
    // A source table name, a connect string or these attribute bits are each refused as an invalid
    // argument.
    EXPECT_EQ(DaoErrorOf([&] { second.Create("T", 0, "Source"); }), daoInvalidArgument);
    EXPECT_EQ(DaoErrorOf([&] { second.Create("T", 0, "", ";DATABASE=x.mdb"); }), daoInvalidArgument);
    EXPECT_EQ(DaoErrorOf([&] { second.Create("T", 0x40000000); }), daoInvalidArgument);
    EXPECT_EQ(DaoErrorOf([&] { second.Create("Bad!Name"); }), daoInvalidName);
    EXPECT_EQ(DaoErrorOf([&] { second.CreateField("A", dbLong, 4); }), daoObjectInvalid);
    EXPECT_EQ(DaoErrorOf([&] { second.Open("Nothing"); }, &text), daoObjectNotFound);
    // Only the first 52 characters of the text are compared.
    EXPECT_EQ(text.substr(0, 52), "The database engine could not find the object 'Nothi");

    // Two definitions of one name: the second Append is refused and leaves nothing behind.
    CDaoTableDef a(&db), b(&db);
    // Both Create calls succeed because neither definition has been appended; the clash surfaces
    // only at Append.
    a.Create("Twice", dbHiddenObject);
    b.Create("TWICE");
    a.CreateField("X", dbLong, 4);
    b.CreateField("Y", dbLong, 4);
    b.CreateIndex(Index("IY", {{"Y", false}}));
    a.Append();
    EXPECT_EQ(DaoErrorOf([&] { b.Append(); }), daoTableExists);
    EXPECT_FALSE(b.IsAppended());
    EXPECT_EQ(a.GetAttributes(), dbHiddenObject);
    // That count is TempMSysObjects plus the first Twice.
    EXPECT_EQ(db.GetTableDefCount(), 2);

    CDaoTableDef empty(&db);
    empty.Create("Empty");
    // A table with no fields is refused at Append and not at Create.
    EXPECT_EQ(DaoErrorOf([&] { empty.Append(); }), daoNoFieldDefined);
    db.Close();
    const auto objects = QueryFile(path, "SELECT type, name FROM sqlite_schema WHERE name LIKE 'T:%' OR name LIKE 'I:%' ORDER BY name");
    // Only the two appended tables exist in the file: no table for "Empty", and no trace of b's
    // table or of its index IY.
    const std::vector<std::vector<std::string>> expected = {{"table", "T:TempMSysObjects"}, {"table", "T:Twice"}};
    EXPECT_EQ(objects, expected);
}

// These names match SQLite's own tables, the "T:" prefix the layer uses, or the word "dao", and
// here each serves both as a table name and as a field name.
TEST_F(DaoTableDefTest, SqliteReservedAndLayerLikeNamesAreOrdinaryTableNames)
{
    CDaoDatabase db;
    NewDatabase(db);
    for (const char *name : {"sqlite_master", "sqlite_schema", "dao", "T:x", "MSysObjects", "rowid"}) {
        CDaoTableDef def(&db);
        def.Create(name);
        def.CreateField("rowid", dbLong, 4);
        def.CreateField("dao", dbText, 20);
        def.Append();
        CDaoRecordset rs(&db);
        rs.Open(&def);
        rs.AddNew();
        // Field names ignore case, so "ROWID" reaches the user field "rowid", not SQLite's rowid,
        // and the 42 is read back from that field.
        rs.SetFieldValue("ROWID", COleVariant::FromI4(42));
        // Ordinal 1 is the field "dao", which is given the table's name.
        rs.SetFieldValue(1, COleVariant::FromString(name));
        rs.Update();
        rs.MoveFirst();
        EXPECT_EQ(rs.GetFieldValue("rowid"), COleVariant::FromI4(42)) << name;
        EXPECT_EQ(rs.GetFieldValue("dao"), COleVariant::FromString(name));
    }
    EXPECT_EQ(db.GetTableDefCount(), 6);
}
