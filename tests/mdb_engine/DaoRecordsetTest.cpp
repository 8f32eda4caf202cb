// CDaoRecordset: values stored by their field type and read back exactly (also from a reopened
// file), the conversions a field accepts, the rules an Update checks, and moving over rows.
#include "DaoTestSupport.h"
#include "NumberedName.h"

#include <cmath>
#include <limits>

using daotest::DaoErrorOf;
using daotest::QueryFile;
using namespace mdb;

namespace {

// Fixture adding nothing to daotest::DaoTest; each test gets its file from NewDatabase.
class DaoRecordsetTest : public daotest::DaoTest {};

using V = COleVariant;

// A field type code and size pair, which MakeTable turns into one field.
struct TypedField {
    int16_t type;
    int32_t size;
};

// One table with one field per entry, named F0, F1, ..., as the engine's schema output makes
// them: Text and Memo allow zero length.
void MakeTable(CDaoDatabase &db, const std::string &name, const std::vector<TypedField> &fields)
{
    CDaoTableDef def(&db);
    def.Create(name);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        CDaoFieldInfo info;
        info.m_strName = testsupport::Numbered("F", i);
        info.m_nType = fields[i].type;
        info.m_lSize = fields[i].size;
        // Zero length is allowed so that the empty Text case can round-trip. The short CreateField
        // form used in the rules test does not allow it.
        info.m_bAllowZeroLength = true;
        def.CreateField(info);
    }
    def.Append();
}

// Each int is cut to its low byte by the cast; 0xFF gives 255.
std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (const int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

// The field to create, the value to write and expect back, and the storage class that typeof()
// must report for it in the file.
struct RoundTrip {
    int16_t type;
    int32_t size;
    V value;
    const char *stored; // the SQLite storage class of the column value
};

std::vector<RoundTrip> RoundTrips()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Where the expected classes differ: NaN and negative zero, in both Single and Double, are
    // expected as blob while other floats are real. Currency at the int64 limits stays integer,
    // and an empty Binary is still blob, not null. The Text of size 5 holds 5 characters in 14
    // bytes, so Text sizes count characters.
    return {
        {dbBoolean, 0, V::FromBool(true), "integer"},
        {dbBoolean, 0, V::FromBool(false), "integer"},
        {dbByte, 0, V::FromUI1(0), "integer"},
        {dbByte, 0, V::FromUI1(255), "integer"},
        {dbInteger, 0, V::FromI2(-32768), "integer"},
        {dbInteger, 0, V::FromI2(32767), "integer"},
        {dbLong, 0, V::FromI4(std::numeric_limits<int32_t>::min()), "integer"},
        {dbLong, 0, V::FromI4(std::numeric_limits<int32_t>::max()), "integer"},
        {dbCurrency, 0, V::FromCurrency(std::numeric_limits<int64_t>::max()), "integer"},
        {dbCurrency, 0, V::FromCurrency(std::numeric_limits<int64_t>::min()), "integer"},
        {dbCurrency, 0, V::FromCurrency(-15000), "integer"},
        {dbSingle, 0, V::FromR4(1.1f), "real"},
        {dbSingle, 0, V::FromR4(std::numeric_limits<float>::denorm_min()), "real"},
        {dbSingle, 0, V::FromR4(-std::numeric_limits<float>::infinity()), "real"},
        {dbSingle, 0, V::FromR4(std::numeric_limits<float>::quiet_NaN()), "blob"},
        {dbSingle, 0, V::FromR4(-0.0f), "blob"},
        {dbDouble, 0, V::FromR8(0.1), "real"},
        {dbDouble, 0, V::FromR8(3.0), "real"},
        {dbDouble, 0, V::FromR8(1e308), "real"},
        {dbDouble, 0, V::FromR8(std::numeric_limits<double>::infinity()), "real"},
        {dbDouble, 0, V::FromR8(nan), "blob"},
        {dbDouble, 0, V::FromR8(-nan), "blob"},
        {dbDouble, 0, V::FromR8(-0.0), "blob"},
        {dbDate, 0, V::FromDate(36526.5), "real"},         // 1 January 2000, noon
        {dbDate, 0, V::FromDate(-693593.0), "real"},       // 1 January 0001
        {dbDate, 0, V::FromDate(2958465.999988426), "real"}, // 31 December 9999 23:59:59
        {dbDate, 0, V::FromDate(0.0), "real"},
        {dbBinary, 8, V::FromBytes(Bytes({0, 1, 0, 0xFF, 0, 0, 0, 0})), "blob"},
        {dbBinary, 8, V::FromBytes({}), "blob"},
        {dbText, 10, V::FromString(""), "text"},
        {dbText, 5, V::FromString("\u00e9\u00e8\u4e2d\U0001F600x"), "text"}, // 5 characters, 14 bytes
        {dbText, 255, V::FromString(std::string("a\0b", 3)), "text"},
        {dbText, 255, V::FromString("'); DROP TABLE \"T:Values\"; --"), "text"},
        {dbLongBinary, 0, V::FromBytes(std::vector<uint8_t>(100000, 0)), "blob"},
        {dbMemo, 0, V::FromString(std::string(70000, 'm')), "text"},
        {dbGUID, 0, V::FromString("{00112233-4455-6677-8899-AABBCCDDEEFF}"), "text"},
    };
}

} // namespace

TEST_F(DaoRecordsetTest, EveryTypeRoundTripsItsValuesAndNullExactly)
{
    const std::vector<RoundTrip> cases = RoundTrips();
    std::vector<TypedField> fields;
    for (const RoundTrip &c : cases)
        fields.push_back({c.type, c.size});
    CDaoDatabase db;
    const std::string path = NewDatabase(db);
    MakeTable(db, "Values", fields);
    {
        CDaoRecordset rs(&db);
        rs.Open(dbOpenTable, "Values");
        ASSERT_TRUE(rs.CanUpdate());
        rs.AddNew();
        for (std::size_t i = 0; i < cases.size(); ++i)
            rs.SetFieldValue(static_cast<int>(i), cases[i].value);
        rs.Update();
        rs.AddNew(); // a row of nulls: every field left unset
        rs.Update();
        rs.AddNew();
        for (std::size_t i = 0; i < cases.size(); ++i)
            rs.SetFieldValue("f" + std::to_string(i), i % 2 ? V::Null() : V::Empty());
        rs.Update();
    }
    db.Close();

    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Read one column at a time over all three rows, which must be in the order they were
        // added.
        const auto stored = QueryFile(path, "SELECT typeof(\"F" + std::to_string(i) + "\") FROM \"T:Values\" ORDER BY \"dao.row\"");
        ASSERT_EQ(stored.size(), 3u);
        EXPECT_EQ(stored[0][0], cases[i].stored) << "field " << i;
        EXPECT_EQ(stored[1][0], "null");
        EXPECT_EQ(stored[2][0], "null");
    }

    db.Open(path, true, true);
    CDaoRecordset rs(&db);
    // The lowercase name opens "Values", so table lookup also ignores case.
    rs.Open(dbOpenTable, "values");
    ASSERT_FALSE(rs.IsEOF());
    ASSERT_EQ(rs.GetFieldCount(), static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const V back = rs.GetFieldValue(static_cast<int>(i));
        EXPECT_EQ(back, cases[i].value) << "field " << i;
        // The variant kind is checked as well, so a value that comes back as another kind fails
        // even if it compares equal.
        EXPECT_EQ(back.kind(), cases[i].value.kind());
    }
    for (int row = 0; row < 2; ++row) {
        rs.MoveNext();
        ASSERT_FALSE(rs.IsEOF());
        for (std::size_t i = 0; i < cases.size(); ++i)
            EXPECT_TRUE(rs.GetFieldValue(static_cast<int>(i)).isNull()) << "row " << row << " field " << i;
    }
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    // The record count includes both null rows.
    EXPECT_EQ(rs.GetRecordCount(), 3);
}

TEST_F(DaoRecordsetTest, FieldsAcceptTheirKindAndWideningsAndRefuseTheRest)
{
    // One single-field table per case. An error of 0 means the value is accepted and is expected
    // back as stored; otherwise SetFieldValue must throw that code.
    struct Case {
        int16_t type;
        int32_t size;
        V given;
        V stored;        // Empty: refused
        int32_t error;
    };
    // A default-built V is Empty, which marks a case whose stored form is never read.
    const V refused;
    // Accepted values are widened: I4 -3 becomes Currency -30000, scaled by 10000. A GUID string
    // comes back in upper case, and GUID bytes are read with their first three groups
    // little-endian, so 33 22 11 00 gives 00112233. Empty into BigInt is Null. Anything else is
    // refused, even small cases like I2 into Byte or R8 0.5 into Single. Text sizes count
    // characters, so four of é exceed size 3.
    const Case cases[] = {
        {dbInteger, 0, V::FromUI1(200), V::FromI2(200), 0},
        {dbLong, 0, V::FromI2(-5), V::FromI4(-5), 0},
        {dbLong, 0, V::FromUI1(7), V::FromI4(7), 0},
        {dbCurrency, 0, V::FromI4(-3), V::FromCurrency(-30000), 0},
        {dbCurrency, 0, V::FromI4(std::numeric_limits<int32_t>::max()), V::FromCurrency(int64_t{2147483647} * 10000), 0},
        {dbSingle, 0, V::FromI2(-2), V::FromR4(-2.0f), 0},
        {dbDouble, 0, V::FromR4(0.5f), V::FromR8(0.5), 0},
        {dbDouble, 0, V::FromI4(-7), V::FromR8(-7.0), 0},
        {dbDouble, 0, V::FromDate(2.25), V::FromR8(2.25), 0},
        {dbDate, 0, V::FromR8(1.5), V::FromDate(1.5), 0},
        {dbGUID, 0, V::FromString("{aabbccdd-eeff-0011-2233-445566778899}"), V::FromString("{AABBCCDD-EEFF-0011-2233-445566778899}"), 0},
        {dbGUID, 0, V::FromBytes(Bytes({0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF})),
         V::FromString("{00112233-4455-6677-8899-AABBCCDDEEFF}"), 0},
        {dbBigInt, 0, V::Empty(), V::Null(), 0},
        {dbBoolean, 0, V::FromI4(1), refused, daoConversionError},
        {dbByte, 0, V::FromI2(1), refused, daoConversionError},
        {dbInteger, 0, V::FromI4(1), refused, daoConversionError},
        {dbLong, 0, V::FromCurrency(10000), refused, daoConversionError},
        {dbLong, 0, V::FromR8(1.0), refused, daoConversionError},
        {dbLong, 0, V::FromString("12"), refused, daoConversionError},
        {dbSingle, 0, V::FromR8(0.5), refused, daoConversionError},
        {dbSingle, 0, V::FromI4(1), refused, daoConversionError},
        {dbText, 10, V::FromI4(1), refused, daoConversionError},
        {dbText, 10, V::FromBytes(Bytes({65})), refused, daoConversionError},
        {dbMemo, 0, V::FromBytes({}), refused, daoConversionError},
        {dbBinary, 10, V::FromString("x"), refused, daoConversionError},
        {dbGUID, 0, V::FromString("00112233-4455-6677-8899-AABBCCDDEEFF"), refused, daoConversionError},
        {dbGUID, 0, V::FromString("{00112233-4455-6677-8899-AABBCCDDEEFG}"), refused, daoConversionError},
        {dbGUID, 0, V::FromString("{00112233+4455-6677-8899-AABBCCDDEEFF}"), refused, daoConversionError},
        {dbGUID, 0, V::FromBytes(std::vector<uint8_t>(15, 0)), refused, daoConversionError},
        {dbBigInt, 0, V::FromI4(1), refused, daoConversionError},
        {dbDecimal, 0, V::FromR8(1.5), refused, daoConversionError},
        {dbText, 3, V::FromString("abcd"), refused, daoFieldTooSmall},
        {dbText, 3, V::FromString("\u00e9\u00e9\u00e9\u00e9"), refused, daoFieldTooSmall},
        {dbText, 3, V::FromString("\xC3\xC3\xC3\xC3"), refused, daoFieldTooSmall}, // ill-formed bytes count one each
        {dbBinary, 2, V::FromBytes(Bytes({1, 2, 3})), refused, daoFieldTooSmall},
    };
    CDaoDatabase db;
    NewDatabase(db);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        // A separate table per case, because each case needs its own field type.
        const std::string table = testsupport::Numbered("C", i);
        MakeTable(db, table, {{c.type, c.size}});
        CDaoRecordset rs(&db);
        rs.Open(dbOpenTable, table);
        rs.AddNew();
        std::string text;
        EXPECT_EQ(DaoErrorOf([&] { rs.SetFieldValue(0, c.given); }, &text), c.error) << "case " << i;
        // A refused case leaves the recordset in AddNew and goes on to the next table.
        if (c.error != 0)
            continue;
        EXPECT_EQ(rs.GetFieldValue(0), c.stored) << "case " << i; // the edit buffer holds the stored form
        rs.Update();
        // Update does not move the recordset, so MoveFirst makes the newly added row current.
        rs.MoveFirst();
        EXPECT_EQ(rs.GetFieldValue(0), c.stored) << "case " << i;
    }
    std::string text;
    // The text comes from the code alone, through CDaoException::FromCode.
    DaoErrorOf([] { throw CDaoException::FromCode(daoConversionError); }, &text);
    EXPECT_EQ(text, "Data type conversion error.");
}

TEST_F(DaoRecordsetTest, UpdateChecksRequiredZeroLengthAndIndexRules)
{
    CDaoDatabase db;
    NewDatabase(db);
    CDaoTableDef def(&db);
    def.Create("Rules");
    CDaoFieldInfo key;
    key.m_strName = "Key";
    key.m_nType = dbLong;
    def.CreateField(key);
    CDaoFieldInfo required;
    required.m_strName = "Required";
    required.m_nType = dbText;
    required.m_lSize = 20;
    required.m_bRequired = true;
    required.m_bAllowZeroLength = true;
    def.CreateField(required);
    def.CreateField("NoEmpty", dbText, 20); // the short form allows no zero length
    def.CreateField("Code", dbText, 20);
    CDaoIndexInfo primary;
    primary.m_strName = "PrimaryKey";
    primary.m_fieldInfos = {{"Key", false}};
    primary.m_bPrimary = true;
    def.CreateIndex(primary);
    CDaoIndexInfo unique;
    unique.m_strName = "UniqueCode";
    unique.m_fieldInfos = {{"Code", false}};
    unique.m_bUnique = true;
    def.CreateIndex(unique);
    def.Append();

    CDaoRecordset rs(&db);
    rs.Open(&def);
    // Each call starts a new AddNew, sets all four fields and returns the code of the first throw,
    // or 0.
    auto add = [&](V keyValue, V requiredValue, V noEmpty, V code) {
        return DaoErrorOf([&] {
            rs.AddNew();
            rs.SetFieldValue(0, keyValue);
            rs.SetFieldValue(1, requiredValue);
            rs.SetFieldValue(2, noEmpty);
            rs.SetFieldValue(3, code);
            rs.Update();
        });
    };
    // Worked sequence: only the rows with keys 1, 4 and 5 get in. Key 2 fails first on Required,
    // then on NoEmpty. A null key fails the primary index, key 1 repeats, and "ABC" collides with
    // "abc".
    EXPECT_EQ(add(V::FromI4(1), V::FromString(""), V::Null(), V::FromString("abc")), 0);
    EXPECT_EQ(add(V::FromI4(2), V::Null(), V::Null(), V::Null()), daoRequiredNull);
    EXPECT_EQ(add(V::FromI4(2), V::FromString("x"), V::FromString(""), V::Null()), daoZeroLengthString);
    EXPECT_EQ(add(V::Null(), V::FromString("x"), V::Null(), V::Null()), daoIndexNull);
    EXPECT_EQ(add(V::FromI4(1), V::FromString("x"), V::Null(), V::Null()), daoDuplicateValues);
    EXPECT_EQ(add(V::FromI4(3), V::FromString("x"), V::Null(), V::FromString("ABC")), daoDuplicateValues); // texts compare without case
    EXPECT_EQ(add(V::FromI4(4), V::FromString("x"), V::Null(), V::Null()), 0);
    EXPECT_EQ(add(V::FromI4(5), V::FromString("x"), V::Null(), V::Null()), 0); // nulls are never duplicates
    // Three rows, with keys 1, 4 and 5.
    EXPECT_EQ(rs.GetRecordCount(), 3);

    std::string text;
    rs.AddNew();
    rs.SetFieldValue(0, V::FromI4(9));
    // Only the key is set, so the Required field is still null.
    EXPECT_EQ(DaoErrorOf([&] { rs.Update(); }, &text), daoRequiredNull);
    EXPECT_EQ(text, "The field 'Required' cannot contain a Null value because the Required property for this field is set to True. Enter a value in this field.");
    // A refused Update stays in AddNew with what was set.
    EXPECT_EQ(rs.GetEditMode(), dbEditAdd);
    EXPECT_EQ(rs.GetFieldValue(0), V::FromI4(9));
    // Fields are found by name without regard to case.
    rs.SetFieldValue("required", V::FromString("now"));
    rs.Update();
    EXPECT_EQ(rs.GetEditMode(), dbEditNone);
    EXPECT_EQ(rs.GetRecordCount(), 4);
}

TEST_F(DaoRecordsetTest, AutoNumberFieldsNumberUnsetRowsAndKeepGivenValues)
{
    CDaoDatabase db;
    NewDatabase(db);
    CDaoTableDef def(&db);
    def.Create("Auto");
    // The dbAutoIncrField attribute makes Id numbered automatically when it is left null at
    // Update.
    def.CreateField("Id", dbLong, 4, dbAutoIncrField);
    def.CreateField("Name", dbText, 10);
    def.Append();
    CDaoRecordset rs(&db);
    rs.Open(&def);
    const V given[] = {V::Null(), V::Null(), V::FromI4(100), V::Null(), V::FromI4(-5), V::Null()};
    for (const V &value : given) {
        rs.AddNew();
        rs.SetFieldValue(0, value);
        rs.Update();
    }
    std::vector<int32_t> ids;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
        ids.push_back(rs.GetFieldValue("ID").i4());
    // Trace: null gives 1 and 2, then 100 is kept as given, and the next null gives 101. The -5 is
    // kept but does not lower the counter, so the last null gives 102.
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 100, 101, -5, 102}));

    // The counter is the table's: recordsets of one database share it.
    CDaoRecordset other(&db);
    other.Open(dbOpenTable, "Auto");
    other.AddNew();
    other.Update();
    rs.AddNew();
    rs.Update();
    other.AddNew();
    other.SetFieldValue(0, V::FromI4(200));
    other.Update();
    rs.AddNew();
    rs.Update();
    ids.clear();
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
        ids.push_back(rs.GetFieldValue(0).i4());
    // The recordsets alternate: other gets 103, rs gets 104, other keeps 200 as given, and rs then
    // gets 201.
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 100, 101, -5, 102, 103, 104, 200, 201}));

    rs.AddNew();
    rs.SetFieldValue(0, V::FromI4(std::numeric_limits<int32_t>::max()));
    rs.Update();
    rs.AddNew();
    // The counter would have to pass int32 max, so Update refuses.
    EXPECT_EQ(DaoErrorOf([&] { rs.Update(); }), daoNumericOverflow);
}

TEST_F(DaoRecordsetTest, RowsAreReadInTheOrderTheyWereAdded)
{
    CDaoDatabase db;
    NewDatabase(db);
    MakeTable(db, "Rows", {{dbLong, 4}, {dbText, 20}});
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, "Rows");
    // An empty table is at both BOF and EOF.
    EXPECT_TRUE(rs.IsBOF());
    EXPECT_TRUE(rs.IsEOF());
    rs.MoveFirst(); // an empty table: no error, still at the end
    rs.MoveLast();
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(DaoErrorOf([&] { rs.MoveNext(); }), daoNoCurrentRecord);
    EXPECT_EQ(DaoErrorOf([&] { (void)rs.GetFieldValue(0); }), daoNoCurrentRecord);

    // The keys are unsorted and repeat 10, so a read in key order would show up as a different
    // sequence.
    const int32_t keys[] = {30, 10, 20, 10};
    for (const int32_t key : keys) {
        rs.AddNew();
        rs.SetFieldValue("F0", V::FromI4(key));
        rs.SetFieldValue("F1", V::FromString("row " + std::to_string(key)));
        rs.Update();
    }
    EXPECT_TRUE(rs.IsEOF()); // adding rows does not move
    std::vector<int32_t> forward;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        forward.push_back(rs.GetFieldValue(0).i4());
        EXPECT_EQ(rs.GetFieldValue("f1").str(), "row " + std::to_string(forward.back()));
    }
    EXPECT_EQ(forward, (std::vector<int32_t>{30, 10, 20, 10}));
    EXPECT_FALSE(rs.IsBOF());
    // Passing nullptr for the text pointer is also allowed.
    EXPECT_EQ(DaoErrorOf([&] { rs.MoveNext(); }, nullptr), daoNoCurrentRecord);

    std::vector<int32_t> backward;
    for (rs.MoveLast(); !rs.IsBOF(); rs.MovePrev())
        backward.push_back(rs.GetFieldValue(0).i4());
    EXPECT_EQ(backward, (std::vector<int32_t>{10, 20, 10, 30}));
    // At BOF, MovePrev fails just as MoveNext does at EOF.
    EXPECT_EQ(DaoErrorOf([&] { rs.MovePrev(); }), daoNoCurrentRecord);
    rs.MoveNext(); // from before the first row to the first
    EXPECT_EQ(rs.GetFieldValue(0), V::FromI4(30));

    // A second recordset sees the rows; reading happens while the first adds more.
    CDaoRecordset reader(&db);
    // Opened under an upper-case name and read-only, so CanUpdate reports false.
    reader.Open(dbOpenTable, "ROWS", dbReadOnly);
    EXPECT_FALSE(reader.CanUpdate());
    // A newly opened recordset on a non-empty table is already on the first row, with no MoveFirst
    // needed.
    EXPECT_EQ(reader.GetFieldValue(0), V::FromI4(30));
    rs.AddNew();
    rs.SetFieldValue(0, V::FromI4(40));
    rs.Update();
    int count = 0;
    for (; !reader.IsEOF(); reader.MoveNext())
        ++count;
    // Five rows: the row with 40, added after the reader opened, is seen as well.
    EXPECT_EQ(count, 5);
}

TEST_F(DaoRecordsetTest, RecordsetStateErrorsAreDaoErrors)
{
    CDaoDatabase db;
    NewDatabase(db);
    MakeTable(db, "T", {{dbLong, 4}});
    CDaoRecordset rs(&db);
    std::string text;
    // Before Open, every call tested here throws daoObjectInvalid, including IsEOF.
    EXPECT_EQ(DaoErrorOf([&] { rs.AddNew(); }, &text), daoObjectInvalid);
    EXPECT_EQ(text, "Object invalid or no longer set.");
    EXPECT_EQ(DaoErrorOf([&] { rs.Update(); }), daoObjectInvalid);
    EXPECT_EQ(DaoErrorOf([&] { rs.SetFieldValue(0, V::FromI4(1)); }), daoObjectInvalid);
    EXPECT_EQ(DaoErrorOf([&] { (void)rs.GetFieldValue("F0"); }), daoObjectInvalid);
    EXPECT_EQ(DaoErrorOf([&] { rs.MoveFirst(); }), daoObjectInvalid);
    EXPECT_EQ(DaoErrorOf([&] { (void)rs.IsEOF(); }), daoObjectInvalid);
    EXPECT_EQ(DaoErrorOf([&] { rs.Open(dbOpenTable, "Missing"); }, &text), daoObjectNotFound);
    // Only dbOpenTable is accepted, and an options value of 8 is refused, both with
    // daoInvalidArgument.
    EXPECT_EQ(DaoErrorOf([&] { rs.Open(dbOpenDynaset, "T"); }), daoInvalidArgument);
    EXPECT_EQ(DaoErrorOf([&] { rs.Open(dbOpenTable, "T", 8); }), daoInvalidArgument);
    CDaoTableDef pending(&db);
    pending.Create("Pending");
    // A tabledef that has not been appended cannot be opened, and neither can a null pointer.
    EXPECT_EQ(DaoErrorOf([&] { rs.Open(&pending); }), daoObjectInvalid);
    EXPECT_EQ(DaoErrorOf([&] { rs.Open(nullptr); }), daoObjectInvalid);
    // None of the failed Opens left the recordset open.
    EXPECT_FALSE(rs.IsOpen());

    rs.Open(dbOpenTable, "t");
    // GetName returns the table's own case, not the case given to Open.
    EXPECT_EQ(rs.GetName(), "T");
    // Opening an already open recordset is refused.
    EXPECT_EQ(DaoErrorOf([&] { rs.Open(dbOpenTable, "T"); }), daoInvalidOperation);
    EXPECT_EQ(DaoErrorOf([&] { rs.Update(); }, &text), daoUpdateWithoutAddNew);
    EXPECT_EQ(text, "Update or CancelUpdate without AddNew or Edit.");
    EXPECT_EQ(DaoErrorOf([&] { rs.CancelUpdate(); }), daoUpdateWithoutAddNew);
    EXPECT_EQ(DaoErrorOf([&] { rs.SetFieldValue(0, V::FromI4(1)); }), daoUpdateWithoutAddNew);
    rs.AddNew();
    // The table has one field, so index 1, index -1 and the name "F1" are all out of range.
    EXPECT_EQ(DaoErrorOf([&] { rs.SetFieldValue(1, V::FromI4(1)); }, &text), daoItemNotFound);
    EXPECT_EQ(text, "Item not found in this collection.");
    EXPECT_EQ(DaoErrorOf([&] { rs.SetFieldValue(-1, V::FromI4(1)); }), daoItemNotFound);
    EXPECT_EQ(DaoErrorOf([&] { rs.SetFieldValue("F1", V::FromI4(1)); }), daoItemNotFound);
    rs.SetFieldValue("f0", V::FromI4(1));
    // CancelUpdate drops the pending row, so nothing is stored.
    rs.CancelUpdate();
    EXPECT_EQ(rs.GetRecordCount(), 0);
    CDaoFieldInfo info;
    rs.GetFieldInfo("F0", info);
    EXPECT_EQ(info.m_nType, dbLong);
    rs.Close();
    EXPECT_EQ(DaoErrorOf([&] { rs.AddNew(); }), daoObjectInvalid);
    rs.Open(dbOpenTable, "T"); // a closed recordset opens again
    EXPECT_TRUE(rs.IsOpen());
}
