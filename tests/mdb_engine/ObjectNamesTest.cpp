// Generated names and the cleaning rule for names read from a damaged file.
#include "ObjectNames.h"
#include "mrv.h"

#include <gtest/gtest.h>

using namespace mdb;

namespace {

// The number of the next generated table name, drawn and so used up.
unsigned long NextTableNumber()
{
    return std::stoul(MakeTableName().substr(std::string("Recovered_Table").size()));
}

} // namespace

TEST(ObjectNames, CountersGoOnAcrossCallsAndNeverRepeat)
{
    const unsigned long first = NextTableNumber();
    EXPECT_EQ(MakeTableName(), "Recovered_Table" + std::to_string(first + 1));
    EXPECT_EQ(SanitizeTableName(""), "Recovered_Table" + std::to_string(first + 2));
    EXPECT_EQ(SanitizeTableName("Orders"), "Orders"); // a kept name draws no number
    EXPECT_EQ(MakeTableName(), "Recovered_Table" + std::to_string(first + 3));
    // The other counters are separate.
    const std::string field = MakeFieldName();
    EXPECT_EQ(field.rfind("Recovered_Field", 0), 0u);
    EXPECT_EQ(MakeIndexName().rfind("Recovered_Index", 0), 0u);
    EXPECT_EQ(SanitizeRelationName("a.b").rfind("Recovered_Relation", 0), 0u);
}

TEST(ObjectNames, CleaningRule)
{
    const std::string generated = "\x01generated";
    struct Case {
        std::string name;
        std::string expected; // generated: replaced by a generated name
    };
    const Case cases[] = {
        {"  Word", "Word"},
        {"Word  ", "Word  "},
        {"\t\r\n\v\fWord", "Word"},
        {"", generated},
        {"   ", generated},
        {"Two words", "Two words"},
        {"a.b", generated},
        {"a!b", generated},
        {"a[b", generated},
        {"a]b", generated},
        {"a`b", generated},
        {"a\"b", generated},
        {"a\tb", generated},
        {std::string("a\x1f", 2), generated},
        {std::string(64, 'x'), std::string(64, 'x')},
        {std::string(65, 'x'), generated},
        {"  " + std::string(64, 'y'), std::string(64, 'y')},
        {"Kunden\xc3\xa4" + std::string(57, 'z'), "Kunden\xc3\xa4" + std::string(57, 'z')}, // 64 characters, 65 bytes
        {"O'Brien; DROP TABLE x", "O'Brien; DROP TABLE x"},
    };
    for (const Case &c : cases) {
        const std::string result = SanitizeFieldName(c.name);
        if (c.expected == generated)
            EXPECT_EQ(result.rfind("Recovered_Field", 0), 0u) << c.name;
        else
            EXPECT_EQ(result, c.expected) << c.name;
    }
}

TEST(ObjectNames, SystemTableNamesAndListSearches)
{
    EXPECT_TRUE(IsSystemTableName("MSysObjects"));
    EXPECT_TRUE(IsSystemTableName("MSys"));
    EXPECT_FALSE(IsSystemTableName("msysobjects"));
    EXPECT_FALSE(IsSystemTableName("MSy"));
    EXPECT_FALSE(IsSystemTableName(""));

    const std::vector<std::string> names{"a", "B", "b", "B"};
    EXPECT_EQ(FindString("B", names), 1);
    EXPECT_EQ(FindString("b", names), 2);
    EXPECT_EQ(FindString("c", names), -1);
    EXPECT_EQ(FindDWord(7, {1, 7, 7}), 1);
    EXPECT_EQ(FindDWord(8, {1, 7}), -1);
    EXPECT_EQ(FindDWord(8, {}), -1);
}

// A user table under a name the engine reports its own tables under would be dropped by the
// caller as a work table, or shown as the relations: it gets a generated name, in any letter case.
TEST(ObjectNames, UserTablesNeverKeepTheNamesOfTheEnginesTables)
{
    const std::string generated = "\x01generated";
    struct Case {
        std::string name;
        std::string expected; // generated: replaced by a generated table name
    };
    const Case cases[] = {
        {"TempMSysObjects", generated},
        {"TempMSysRelationships", generated},
        {"MiravelMSysRelationships", generated},
        {"tempmsysobjects", generated},
        {"TEMPMSYSRELATIONSHIPS", generated},
        {"miravelMSYSrelationships", generated},
        {"  TempMSysObjects", generated}, // as the name is kept: without its leading white space
        {"TempMSysObjects ", "TempMSysObjects "},
        {"TempMSysObjects2", "TempMSysObjects2"},
        {"TempMSysACEs", "TempMSysACEs"},
        {"MiravelMSysRelationship", "MiravelMSysRelationship"},
        {"Temp", "Temp"},
        {"Orders", "Orders"},
        {"a.b", generated},
    };
    for (const Case &c : cases) {
        const std::string result = SanitizeUserTableName(c.name);
        if (c.expected == generated)
            EXPECT_EQ(result.rfind("Recovered_Table", 0), 0u) << c.name;
        else
            EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_FALSE(IsEngineTableName(result)) << c.name;
    }
    // The engine's own tables keep their names: only user tables are renamed.
    for (const char *name : {MRV_CATALOG_WORK_TABLE, MRV_RELATIONS_WORK_TABLE, MRV_RELATIONS_REPORT_TABLE}) {
        EXPECT_TRUE(IsEngineTableName(name)) << name;
        EXPECT_EQ(SanitizeTableName(name), name);
    }
}
