// Whole runs whose caller runs out of memory in its callback, wherever that happens: the run
// ends as failed ("Error 2: General error. Out of memory.", progress 100, result 0), nothing
// is sent after it (no further table, no count of the table it broke off), and nothing is left
// in the temporary folder.
#include "JetDatabaseBuilder.h"
#include "WholeRun.h"

#include <gtest/gtest.h>

#include <new>

using namespace passtest;
using testsupport::JetDatabaseBuilder;
using testsupport::JetVersion;

namespace {

constexpr uint8_t kLongType = 4, kTextType = 10;

// Where the caller's callback runs out of memory: at the callback of the code with the text
// (any text when it is empty), after skip such callbacks.
struct OutOfMemoryCase {
    const char *what;
    int32_t code;
    std::string text;
    int skip;
};

class RunOutOfMemoryTest : public testing::TestWithParam<std::tuple<JetVersion, OutOfMemoryCase>> {};

JetDatabaseBuilder SampleWithRelations(JetVersion version)
{
    JetDatabaseBuilder builder(version);
    builder.AddTable({"Customers",
                      {{"ID", kLongType, 4}, {"Name", kTextType, 50}, {"City", kTextType, 30}},
                      {{"1", "Alice", "Oslo"}, {"2", "Bob", std::nullopt}, {"3", "Carol", "Rome"}}});
    builder.AddTable({"Orders", {{"OrderID", kLongType, 4}, {"CustomerID", kLongType, 4}}, {{"10", "1"}, {"11", "3"}}});
    builder.AddRelations({{"CustomersOrders", "Orders", "CustomerID", "Customers", "ID"}});
    return builder;
}

TEST_P(RunOutOfMemoryTest, TheRunEndsAsFailedWithNothingAfter)
{
    const OutOfMemoryCase &c = std::get<1>(GetParam());
    const std::vector<uint8_t> bytes = SampleWithRelations(std::get<0>(GetParam())).Build().Bytes();
    WholeRun run;
    int seen = 0;
    std::size_t thrownAt = 0;
    run.callback.onEvent = [&](int32_t code, const char *text) {
        if (thrownAt != 0 || code != c.code || (!c.text.empty() && c.text != text) || seen++ != c.skip)
            return;
        thrownAt = run.callback.recorder.Significant().size();
        throw std::bad_alloc();
    };
    EXPECT_EQ(run.Run(bytes), 0) << "a run that ran out of memory failed, whatever it had sent";
    ASSERT_NE(thrownAt, 0u) << "the callback was never reached";
    const std::vector<testsupport::CallbackEvent> events = run.callback.recorder.Significant();
    const std::vector<testsupport::CallbackEvent> after(events.begin() + static_cast<std::ptrdiff_t>(thrownAt),
                                                        events.end());
    ASSERT_EQ(after.size(), 1u) << "something was sent after memory ran out: " << after.front().text;
    EXPECT_EQ(after[0].code, CB_MDB_ERROR);
    EXPECT_EQ(after[0].text, "Error 2: General error. Out of memory.");
    EXPECT_EQ(run.callback.recorder.Progress().back(), 100);
}

const OutOfMemoryCase kOutOfMemoryCases[] = {
    {"AtTheCatalogsTable", CB_TABLE_BEGIN, "TempMSysObjects", 0},
    {"InTheCatalogsRows", CB_REPORT_CELL, "Customers", 0},
    {"AtATablesName", CB_TABLE_BEGIN, "Orders", 0},
    {"AtATitle", CB_REPORT_CELL, "CustomerID", 0},
    {"InMidRow", CB_REPORT_CELL, "Bob", 0},
    {"AtTheCountOfATable", CB_LOG_LINE, "Add 3 records.", 0},
    {"AtTheRelations", CB_TABLE_BEGIN, "MiravelMSysRelationships", 0},
    {"InARelation", CB_REPORT_CELL, "CustomersOrders", 1},
};

std::string OutOfMemoryName(const testing::TestParamInfo<std::tuple<JetVersion, OutOfMemoryCase>> &param)
{
    return std::string(testsupport::VersionName(std::get<0>(param.param))) + "_" + std::get<1>(param.param).what;
}

INSTANTIATE_TEST_SUITE_P(Cases, RunOutOfMemoryTest,
                         testing::Combine(testing::Values(JetVersion::kJet3, JetVersion::kJet4),
                                          testing::ValuesIn(kOutOfMemoryCases)),
                         OutOfMemoryName);

} // namespace
