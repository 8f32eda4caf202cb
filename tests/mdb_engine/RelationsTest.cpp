// The relations report "MiravelMSysRelationships" read back from a rebuilt MSysRelationships.
#include "CallbackRecorder.h"
#include "DaoDatabase.h"
#include "DaoRecordset.h"
#include "DaoTableDef.h"
#include "MdbEngine.h"
#include "ObjectNames.h"
#include "PassesTestReader.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <optional>

using mdb::COleVariant;
using testsupport::CallbackRecorder;

namespace {

using Cell = std::optional<std::string>;

// One row of the work table, in the order of its five Text fields; std::nullopt is stored as Null,
// while "" is stored as an empty text, and the two lead to different outcomes in the tests below.
struct RelationRow {
    Cell name, object, column, referencedObject, referencedColumn;
};

// The work table as the catalogued-tables pass leaves it.
std::string MakeRelationsDatabase(const testsupport::TempDir &dir, const std::vector<RelationRow> &rows)
{
    // Builds a fresh database holding TempMSysRelationships with the five Text fields and a Long
    // grbit, which no row ever sets, and returns its path for List.
    const std::string path = dir.File("relations.MDB");
    mdb::CDaoDatabase database;
    database.Create(path, mdb::dbLangGeneral, 0);
    mdb::CDaoTableDef tableDef(&database);
    tableDef.Create("TempMSysRelationships");
    // The order of these names fixes the field indexes 0 to 4 that SetFieldValue uses below; grbit
    // is appended after them, at index 5.
    for (const char *name : {"szRelationship", "szObject", "szColumn", "szReferencedObject", "szReferencedColumn"}) {
        mdb::CDaoFieldInfo field;
        field.m_strName = name;
        field.m_nType = mdb::dbText;
        field.m_lSize = 255;
        // Needed because some rows below hold "" cells, such as an empty name or an empty object.
        field.m_bAllowZeroLength = true; // as the engine's own Text fields
        tableDef.CreateField(field);
    }
    tableDef.CreateField("grbit", mdb::dbLong, 4, 0);
    tableDef.Append();
    mdb::CDaoRecordset recordset(&database);
    recordset.Open(&tableDef);
    for (const RelationRow &row : rows) {
        recordset.AddNew();
        int index = 0;
        for (const Cell *cell : {&row.name, &row.object, &row.column, &row.referencedObject, &row.referencedColumn}) {
            // index counts up with the cells, so each optional lands in the field of the same
            // position.
            recordset.SetFieldValue(index++, *cell ? COleVariant::FromString(**cell) : COleVariant::Null());
        }
        recordset.Update();
    }
    recordset.Close();
    tableDef.Close();
    database.Close();
    return path;
}

// SanitizeRelationName("") draws a generated "Recovered_RelationN" and uses N up, so the engine's
// next one is N+1: a draw of Recovered_Relation4 returns 5.
unsigned long NextRelationNumber()
{
    return std::stoul(mdb::SanitizeRelationName("").substr(std::string("Recovered_Relation").size())) + 1;
}

class RelationsTest : public testing::Test {
protected:
    testsupport::TempDir dir;
    CallbackRecorder recorder;
    // The engine reports every callback to recorder; tempTables starts empty, so a test that never
    // calls List gives RecoverRelations no work table.
    mdb::CMdbEngine engine{&CallbackRecorder::Callback, recorder.UserData()};
    mdb::CTempTableMap tempTables;

    void List(const std::string &path)
    {
        // Registers the work table under the catalog name MSysRelationships; the path is not
        // checked here, so it may name a file that does not exist.
        tempTables.SetAt("MSysRelationships", std::make_unique<mdb::CTempTableEntry>(path, "TempMSysRelationships"));
    }
};

// The five title cells sent before the "\r\n" that ends the title line; the primary table is the
// stored referenced object, and the foreign table is the stored object.
const std::vector<std::string> kTitles{"Relation Name", "Primary Table", "Field in Primary Table", "Foreign Table",
                                       "Field in Foreign Table"};

} // namespace

TEST_F(RelationsTest, NoRelationshipsTableSendsNothing)
{
    // Without a MSysRelationships entry the pass returns 0 and sends no callback, not even a table
    // begin.
    EXPECT_EQ(engine.RecoverRelations(tempTables), 0u);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(RelationsTest, AnEmptyTableGivesTheTitlesAlone)
{
    List(MakeRelationsDatabase(dir, {}));
    EXPECT_EQ(engine.RecoverRelations(tempTables), 0u);
    std::vector<std::string> cells = recorder.TextsOf(CB_REPORT_CELL);
    std::vector<std::string> expected = kTitles;
    expected.push_back("\r\n");
    EXPECT_EQ(recorder.TextsOf(CB_TABLE_BEGIN), std::vector<std::string>{"MiravelMSysRelationships"});
    EXPECT_EQ(cells, expected);
    EXPECT_TRUE(recorder.TextsOf(CB_LOG_LINE).empty());
}

// Eight stored rows give five relations: NoObject (empty object), a.b (empty column) and
// NullColumn (Null column) are skipped. The empty name takes next, a.b uses up next+1, and the
// 65-character name takes next+2.
TEST_F(RelationsTest, UsableRowsAreReportedWithTheirFiveCellsAndTheOthersSkipped)
{
    const std::string longName(65, 'r');
    List(MakeRelationsDatabase(dir, {
        // A relation over two field pairs: two rows of one name.
        {"OrdersDetails", "Details", "OrderID", "Orders", "ID"},
        {"OrdersDetails", "Details", "Line", "Orders", "Line"},
        // No foreign table: nothing, though its name is usable.
        {"NoObject", "", "X", "Orders", "ID"},
        // An empty name: the next generated relation name.
        {"", "Items", "ProductID", "Products", "ID"},
        // An unusable name in a row skipped later still uses up a number.
        {"a.b", "Items", "", "Products", "ID"},
        // A Null field: the row is skipped.
        {"NullColumn", "Items", std::nullopt, "Products", "ID"},
        // Too long a name, and a leading blank that is trimmed.
        {longName, "Items", "SupplierID", "Suppliers", "ID"},
        {"  Trimmed", "A", "B", "C", "D"},
    }));
    // Drawn before the run, because each draw uses a number up; the engine's first generated name
    // is then exactly next.
    const unsigned long next = NextRelationNumber();
    EXPECT_EQ(engine.RecoverRelations(tempTables), 5u);

    std::vector<std::string> expected = kTitles;
    expected.push_back("\r\n");
    // Each reported row swaps the stored pairs: the referenced object and column come first, then
    // the object and column.
    const std::vector<std::vector<std::string>> rows{
        {"OrdersDetails", "Orders", "ID", "Details", "OrderID"},
        {"OrdersDetails", "Orders", "Line", "Details", "Line"},
        {"Recovered_Relation" + std::to_string(next), "Products", "ID", "Items", "ProductID"},
        {"Recovered_Relation" + std::to_string(next + 2), "Suppliers", "ID", "Items", "SupplierID"},
        {"Trimmed", "C", "D", "A", "B"},
    };
    std::vector<std::string> logs;
    // Each relation adds two log lines, "-" and then its Create line, to the expected logs.
    for (const auto &row : rows) {
        expected.insert(expected.end(), row.begin(), row.end());
        logs.push_back("-");
        logs.push_back("Create relation '" + row[0] + "'.");
    }
    EXPECT_EQ(recorder.TextsOf(CB_REPORT_CELL), expected);
    EXPECT_EQ(recorder.TextsOf(CB_LOG_LINE), logs);
    // Each relation's log lines follow its cells.
    const auto significant = recorder.Significant();
    ASSERT_GE(significant.size(), 9u);
    EXPECT_EQ(significant.back().code, CB_LOG_LINE);
    // The final row's last cell is third from the end, followed only by that relation's two log
    // lines.
    EXPECT_EQ(significant[significant.size() - 3].code, CB_REPORT_CELL);
}

TEST_F(RelationsTest, AMissingWorkDatabaseEndsThePassBeforeTheTable)
{
    // The path names a file that was never created; the pass returns 0 and sends nothing at all.
    List(dir.File("gone.MDB"));
    EXPECT_EQ(engine.RecoverRelations(tempTables), 0u);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(RelationsTest, AStopEndsTheRelationsAndKeepsThoseSent)
{
    // The stop query comes before each row; the relations sent before a stop stay.
    const std::vector<RelationRow> rows{{"R1", "A", "a", "B", "b"}, {"R2", "C", "c", "D", "d"}, {"R3", "E", "e", "F", "f"}};
    List(MakeRelationsDatabase(dir, rows));
    for (uint64_t stop = 0; stop <= rows.size(); ++stop) {
        CallbackRecorder stopping;
        // A query index at or above stop answers 1: with stop = 1, query 0 answers 0 and R1 is
        // created, then query 1 ends the pass, giving a count of 1.
        stopping.cancelAnswer = [stop](uint64_t index) { return index >= stop ? 1 : 0; };
        mdb::CMdbEngine run{&CallbackRecorder::Callback, stopping.UserData()};
        EXPECT_EQ(run.RecoverRelations(tempTables), stop) << stop;
        std::vector<std::string> names;
        for (const std::string &line : stopping.TextsOf(CB_LOG_LINE))
            if (line != "-")
                names.push_back(line);
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < stop; ++i)
            expected.push_back("Create relation 'R" + std::to_string(i + 1) + "'.");
        EXPECT_EQ(names, expected);
        // Queries number stop+1, capped at three, because with stop = 3 every row is created and
        // no fourth query follows.
        EXPECT_EQ(stopping.cancelQueries, std::min<uint64_t>(stop + 1, rows.size())) << stop;
    }
}
