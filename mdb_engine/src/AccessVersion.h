// The major version of the installed Microsoft Access, asked of its automation object.
//
// The probe initialises COM, creates "Access.Application", calls its method "SysCmd" with 7
// (the request for the version text, such as "9.0.2720"), reads the leading decimal number of
// the answer, makes the instance "Quit" and releases everything. Any failure gives 8.
//
// Linux has neither COM nor Access: the default automation fails to initialise COM, so the
// probe answers 8. The steps sit behind IAccessAutomation so a test can supply an answer.
#pragma once

#include <cstdint>
#include <string>

namespace mdb {

// The automation steps the probe takes, in its order.
class IAccessAutomation {
public:
    virtual ~IAccessAutomation() = default;

    // Initialises COM on the calling thread; false when it cannot.
    virtual bool InitializeCom() = 0;
    // Creates an instance of the class named by programId and obtains its automation
    // interface; false when any of that fails.
    virtual bool CreateObject(const std::string &programId) = 0;
    // Calls the named method with one 32-bit integer argument; on success resultText holds
    // the result converted to text.
    virtual bool CallWithInteger(const std::string &method, int32_t argument, std::string &resultText) = 0;
    // Calls the named method without arguments.
    virtual void CallWithoutArguments(const std::string &method) = 0;
    // Releases whatever CreateObject obtained (also after it failed part-way).
    virtual void ReleaseObject() = 0;
    virtual void UninitializeCom() = 0;
};

// The automation of this platform: there is no COM, so nothing can be created.
class CNoComAutomation final : public IAccessAutomation {
public:
    bool InitializeCom() override { return false; }
    bool CreateObject(const std::string &) override { return false; }
    bool CallWithInteger(const std::string &, int32_t, std::string &) override { return false; }
    void CallWithoutArguments(const std::string &) override {}
    void ReleaseObject() override {}
    void UninitializeCom() override {}
};

// The version reported by Access through the given automation, or 8.
unsigned int GetAccessVersion(IAccessAutomation &automation);
// The same with the platform's automation.
unsigned int GetAccessVersion();

} // namespace mdb
