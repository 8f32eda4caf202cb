// Every healthy file of the Access corpus through the export: each user table that mdbtools
// lists comes back once, under its own name, with its columns and all of its rows and values;
// the relation rows are those of MSysRelationships; the source is not changed.
#include "CorpusOracle.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Adds nothing to CorpusFileTest, whose SetUp skips the placeholder case and machines without
// mdbtools, and whose member pins LC_ALL to "C" for the whole test.
class CorpusRepairTest : public corpus::CorpusFileTest {};

} // namespace

TEST_P(CorpusRepairTest, EveryUserTableComesBackWithAllItsRows)
{
    const std::string &file = File();
    const std::vector<corpus::OracleTable> oracle = corpus::ReadOracle(file);
    ASSERT_FALSE(oracle.empty());
    // The source bytes are taken before the run so that the comparison after it shows the export
    // wrote nothing to the file.
    const std::vector<uint8_t> before = testsupport::ReadWholeFile(file);

    corpus::EngineRun run;
    // Run uses the default options 0x1F and a temporary folder of its own; leftovers lists
    // whatever remained there afterwards.
    run.Run(file);
    EXPECT_EQ(run.leftovers, "");
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(testsupport::ReadWholeFile(file), before);
    EXPECT_TRUE(run.recorder.TextsOf(CB_MDB_ERROR).empty());

    for (const corpus::OracleTable &table : oracle) {
        SCOPED_TRACE(table.name);
        std::vector<const passtest::ReportedTable *> named;
        for (const passtest::ReportedTable &reported : run.tables)
            if (reported.name == table.name)
                named.push_back(&reported);
        // An ASSERT ends the whole test, so a table missing or reported twice stops the later
        // tables and the relation check from being looked at.
        ASSERT_EQ(named.size(), 1u) << "reported under its own name exactly once";
        std::vector<std::string> titles;
        for (const corpus::OracleColumn &column : table.columns)
            titles.push_back(column.name);
        EXPECT_EQ(named[0]->titles, titles);
        // Cells are reported flat, row after row: 3 rows of 4 columns must give 12 cells.
        EXPECT_EQ(named[0]->cells.size(), table.rows.size() * titles.size());
        // NormalRows puts the reported cells in the oracle's column order and normal forms before
        // the two row lists are compared.
        const auto [missing, extra] = corpus::RowDifference(table.rows, corpus::NormalRows(*named[0], table.columns));
        // The streamed message is evaluated only when the check fails, so front() is reached only
        // when at least one row is listed.
        EXPECT_EQ(missing.size(), 0u) << "first missing row: " << testing::PrintToString(missing.front());
        EXPECT_EQ(extra.size(), 0u) << "first extra row: " << testing::PrintToString(extra.front());
    }

    // The relation rows, when MSysRelationships holds any.
    const auto relations = corpus::ReadOracleRelations(file);
    // A multiset keeps duplicated relation rows and makes the order of the reported rows
    // irrelevant.
    std::multiset<std::vector<std::string>> reported;
    for (const passtest::ReportedTable &table : run.tables)
        if (table.name == "MiravelMSysRelationships")
            for (std::size_t i = 0; i + 5 <= table.cells.size(); i += 5)
                reported.insert({table.cells.begin() + static_cast<std::ptrdiff_t>(i),
                                 table.cells.begin() + static_cast<std::ptrdiff_t>(i + 5)});
    // With no MiravelMSysRelationships table reported, the reported set stays empty.
    EXPECT_EQ(reported, relations);
}

TEST(CorpusRelations, NorthwindAndTheIndexTestsHoldTheirKnownRelations)
{
    const std::string dir = testsupport::CorpusDir();
    // Unlike CorpusFileTest, this test neither checks for mdbtools nor pins the locale.
    if (dir.empty())
        GTEST_SKIP() << "no corpus";
    corpus::EngineRun run;
    run.Run(dir + "/mdb/jet4/northwind.mdb");
    const passtest::ReportedTable *relations = nullptr;
    for (const passtest::ReportedTable &table : run.tables)
        if (table.name == "MiravelMSysRelationships")
            relations = &table;
    ASSERT_NE(relations, nullptr);
    EXPECT_EQ(relations->titles, (std::vector<std::string>{"Relation Name", "Primary Table", "Field in Primary Table",
                                                           "Foreign Table", "Field in Foreign Table"}));
    // The seven live rows of its MSysRelationships (mdbtools sees the same seven).
    std::multiset<std::vector<std::string>> rows;
    for (std::size_t i = 0; i + 5 <= relations->cells.size(); i += 5)
        rows.insert({relations->cells.begin() + static_cast<std::ptrdiff_t>(i),
                     relations->cells.begin() + static_cast<std::ptrdiff_t>(i + 5)});
    const std::multiset<std::vector<std::string>> expected{
        {"CategoriesProducts", "Categories", "CategoryID", "Products", "CategoryID"},
        {"CustomersOrders", "Customers", "CustomerID", "Orders", "CustomerID"},
        {"EmployeesOrders", "Employees", "EmployeeID", "Orders", "EmployeeID"},
        {"OrdersOrder Details", "Orders", "OrderID", "Order Details", "OrderID"},
        {"ProductsOrder Details", "Products", "ProductID", "Order Details", "ProductID"},
        {"ShippersOrders", "Shippers", "ShipperID", "Orders", "ShipVia"},
        {"SuppliersProducts", "Suppliers", "SupplierID", "Products", "SupplierID"}};
    EXPECT_EQ(rows, expected);
}

// Each corpus file becomes one case named by FileParamName; without a corpus, the single "" case
// skips in SetUp.
INSTANTIATE_TEST_SUITE_P(Corpus, CorpusRepairTest, testing::ValuesIn(corpus::CorpusFiles()), corpus::FileParamName);
