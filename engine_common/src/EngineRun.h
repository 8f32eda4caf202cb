// The frame of one run that both engine libraries share, from the option word to the last
// progress report. An engine brings only what differs: its texts, its error code, its options
// and its work on the source.
//
// A run
//   - applies the option word (ApplyOptions) and reports progress 0;
//   - under the handlers: starts (BeginRun), sends CB_SOURCE_FILE with the source path and
//     does the engine's work on the source (RunOnSource);
//   - turns an exception that escapes into an error text: the library's general message with
//     the exception's error text for the exception family, its unknown message for anything
//     else (ErrorText may choose another message);
//   - ends (EndRun) on every path, sends the error text with the library's error code when
//     there is one, and reports progress 100.
// RunOnSource may end a run silently: the error and progress 100 are then not sent. The result
// is 1 when the work counted something recovered, else 0; what came before an exception
// still counts.
// Out of memory is the exception to that (RunMemory.h): a failed allocation (std::bad_alloc,
// CMemoryException, or one a decoder answered with an empty value) ends the run as failed,
// result 0 whatever came before, with the general message and "Out of memory." (made in
// storage of the frame's own, so that sending it needs no memory), and progress 100, also
// after a silent end.
#pragma once

#include "EngineCallbacks.h"
#include "Exceptions.h"
#include "File64.h"
#include "StringTable.h"

#include <cstdint>
#include <string>

namespace engine {

class CFile64Ex;

// Both engines open their sources read, binary, with writing denied to others, and read them
// through buffers of this size.
inline constexpr uint32_t kSourceOpenFlags = CFile64::modeRead | CFile64::shareDenyWrite | CFile64::typeBinary;
inline constexpr uint32_t kSourceBufferSize = 4096;

// The messages of a library that the frame sends.
struct RunTexts {
    const CStringTable &table;
    int32_t errorCode;        // the callback code of an error text
    uint32_t openFailedId;    // "Error 1: Cannot open the file to be repaired. %1"
    uint32_t generalErrorId;  // "Error 2: General error. %1"
    uint32_t unknownErrorId;  // "Error 3: Unknown error."
};

class CEngineRun : public CEngineCallbacks {
public:
    CEngineRun(EngineCallbackFn callback, uintptr_t userData, const RunTexts &texts);

    // One whole run. The reserved word and the target path are accepted and not read: the
    // engines write no file. The paths are copied inside the run, so that a run without the
    // memory for them still ends as one that ran out of memory.
    int Run(const char *sourcePath, uintptr_t reserved, uint32_t optionWord, const char *targetPath);
    int Run(const std::string &sourcePath, uintptr_t reserved, uint32_t optionWord, const std::string &targetPath)
    {
        return Run(sourcePath.c_str(), reserved, optionWord, targetPath.c_str());
    }

    const RunTexts &Texts() const { return m_texts; }

    // How the engine's work ended: Silent leaves out the error and progress 100.
    enum class Ending { Finished, Silent };

protected:
    virtual void ApplyOptions(uint32_t optionWord) = 0;
    // Before the source path is sent, under the handlers.
    virtual void BeginRun() {}
    // The engine's work; adds what it recovers to recovered as it goes.
    virtual Ending RunOnSource(const std::string &sourcePath, uint32_t &recovered) = 0;
    // The error text of an exception of the family that ended the run.
    virtual std::string ErrorText(const CException &exception) const;
    // After the handlers, on every path.
    virtual void EndRun() {}

    // Opens the source as both engines do. When it does not open, sends the open error (its
    // "%1" the failure's text) and gives false; openError holds the cause either way.
    bool OpenSource(CFile64Ex &source, const std::string &path, CFileException &openError);

private:
    // The error text of the exception being handled (called inside a handler); sets
    // outOfMemory instead when there is no memory left to make it.
    std::string CurrentErrorText(bool &outOfMemory) const;
    // Whether the exception being handled is a failed allocation (called inside a handler).
    static bool IsOutOfMemory();
    // The error of a run that ran out of memory, made and sent without allocating.
    void SendOutOfMemory();
    static constexpr std::size_t kOutOfMemoryTextSize = 256; // bytes, more than any message

    RunTexts m_texts;
};

} // namespace engine
