// The Access version probe over an automation that answers as a test says.
#include "AccessVersion.h"

#include <gtest/gtest.h>

#include <optional>

using mdb::GetAccessVersion;

namespace {

// Records the steps; each can be made to fail.
class ScriptedAutomation final : public mdb::IAccessAutomation {
public:
    bool comWorks = true;
    bool createWorks = true;
    std::optional<std::string> sysCmdAnswer = "9.0.2720"; // nullopt: the call fails
    // Each call is recorded in the order made, so a test can compare the whole list with kFullRun
    // or a shorter expected run.
    std::vector<std::string> steps;

    bool InitializeCom() override
    {
        steps.push_back("InitializeCom");
        return comWorks;
    }
    bool CreateObject(const std::string &programId) override
    {
        steps.push_back("CreateObject " + programId);
        return createWorks;
    }
    // Records the call as "method(argument)", for example "SysCmd(7)"; with no answer set it fails
    // and leaves resultText as it was.
    bool CallWithInteger(const std::string &method, int32_t argument, std::string &resultText) override
    {
        steps.push_back(method + "(" + std::to_string(argument) + ")");
        if (!sysCmdAnswer)
            return false;
        resultText = *sysCmdAnswer;
        return true;
    }
    void CallWithoutArguments(const std::string &method) override { steps.push_back(method + "()"); }
    void ReleaseObject() override { steps.push_back("ReleaseObject"); }
    void UninitializeCom() override { steps.push_back("UninitializeCom"); }
};

// A run that reaches Access: Quit comes before ReleaseObject, and ReleaseObject before
// UninitializeCom.
const std::vector<std::string> kFullRun = {"InitializeCom", "CreateObject Access.Application", "SysCmd(7)", "Quit()",
                                           "ReleaseObject", "UninitializeCom"};

TEST(AccessVersion, AnswersAreReadAsTheirLeadingNumber)
{
    struct Case {
        std::optional<std::string> answer;
        unsigned int expected;
    };
    // The leading number is read, and a leading space is passed over (" 12.0" gives 12); text with
    // no number, an empty answer, a failed call and "99999999999", which is past unsigned int's
    // range, all give 8.
    const Case cases[] = {{"9.0.2720", 9}, {"10.1", 10}, {"8.0", 8}, {"11", 11}, {" 12.0", 12},
                          {"abc", 8},      {"", 8},      {std::nullopt, 8}, {"99999999999", 8}};
    for (const Case &c : cases) {
        // A fresh automation for each case, so its steps start empty.
        ScriptedAutomation automation;
        automation.sysCmdAnswer = c.answer;
        EXPECT_EQ(GetAccessVersion(automation), c.expected) << c.answer.value_or("(call fails)");
        EXPECT_EQ(automation.steps, kFullRun) << "Quit is called whatever SysCmd answered";
    }
}

TEST(AccessVersion, FailuresGiveEight)
{
    ScriptedAutomation noCom;
    noCom.comWorks = false;
    EXPECT_EQ(GetAccessVersion(noCom), 8u);
    // When COM does not start, nothing more is called, not even UninitializeCom.
    EXPECT_EQ(noCom.steps, std::vector<std::string>{"InitializeCom"});

    ScriptedAutomation noAccess;
    noAccess.createWorks = false;
    EXPECT_EQ(GetAccessVersion(noAccess), 8u);
    // When the object is not created, SysCmd and Quit are skipped but the object is still released
    // and COM uninitialized.
    EXPECT_EQ(noAccess.steps, (std::vector<std::string>{"InitializeCom", "CreateObject Access.Application",
                                                        "ReleaseObject", "UninitializeCom"}));
}

TEST(AccessVersion, ThisPlatformHasNoAccess)
{
    // With no automation passed, the probe falls back to 8 here.
    EXPECT_EQ(GetAccessVersion(), 8u);
}

} // namespace
