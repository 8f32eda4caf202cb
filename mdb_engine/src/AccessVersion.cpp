/*
 * Asks an automation object for the installed Access major version and falls back to 8 whenever a
 * step fails. The overload without arguments runs the same probe with the platform's automation,
 * whose first step always fails.
 */
#include "AccessVersion.h"

#include "EngineHelpers.h"

namespace mdb {
namespace {

constexpr unsigned int kDefaultAccessVersion = 8;
constexpr int32_t kSysCmdAccessVersion = 7; // acSysCmdAccessVer

} // namespace

unsigned int GetAccessVersion(IAccessAutomation &automation)
{
    if (!automation.InitializeCom())
        return kDefaultAccessVersion;
    // A failed CreateObject may hold part of an object, so it is released before COM is
    // uninitialised.
    if (!automation.CreateObject("Access.Application")) {
        automation.ReleaseObject();
        automation.UninitializeCom();
        return kDefaultAccessVersion;
    }

    unsigned int version = kDefaultAccessVersion;
    std::string text;
    uint32_t number = 0;
    // The version stays 8 unless both the call and the base-10 parse succeed.
    if (automation.CallWithInteger("SysCmd", kSysCmdAccessVersion, text) && engine::ParseULong(text, number, 10))
        version = number;
    // The instance was started for this question alone; end it whatever it answered.
    automation.CallWithoutArguments("Quit");
    automation.ReleaseObject();
    automation.UninitializeCom();
    return version;
}

unsigned int GetAccessVersion()
{
    CNoComAutomation automation;
    return GetAccessVersion(automation);
}

} // namespace mdb
