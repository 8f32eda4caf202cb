#include "EngineRun.h"

#include "EngineHelpers.h"
#include "File64Ex.h"
#include "RunMemory.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace engine {

CEngineRun::CEngineRun(EngineCallbackFn callback, uintptr_t userData, const RunTexts &texts)
    : CEngineCallbacks(callback, userData, texts.errorCode), m_texts(texts)
{
}

int CEngineRun::Run(const char *sourcePath, uintptr_t /*reserved*/, uint32_t optionWord, const char * /*targetPath*/)
{
    ApplyOptions(optionWord);
    RestartProgress();
    ReportProgress(0);
    const CRunMemoryWatch memory;
    uint32_t recovered = 0;
    Ending ending = Ending::Finished;
    std::string error;
    bool outOfMemory = false;
    try {
        BeginRun();
        SendText(CB_SOURCE_FILE, sourcePath);
        ending = RunOnSource(sourcePath, recovered);
        ThrowIfMemoryRanOut();
    } catch (...) {
        outOfMemory = IsOutOfMemory();
        if (!outOfMemory)
            error = CurrentErrorText(outOfMemory);
    }
    try {
        EndRun();
    } catch (...) {
        // The end of a run is its clean-up: what fails in it keeps nothing else from its end.
    }
    outOfMemory = outOfMemory || CRunMemoryWatch::RanOut();
    if (outOfMemory) {
        // A run that ran out of memory failed, whatever it had sent before: the rest of its
        // report is missing and the table it broke off would pass for a complete one.
        recovered = 0;
        SendOutOfMemory();
    } else if (ending == Ending::Silent) {
        return recovered != 0 ? 1 : 0;
    } else if (!error.empty()) {
        try {
            SendError(error);
        } catch (...) {
            // Whatever a callback throws here does not keep the run from its last report.
        }
    }
    ReportProgress(100);
    return recovered != 0 ? 1 : 0;
}

void CEngineRun::SendOutOfMemory()
{
    // The general message with the memory exception's text, made in storage of its own: there
    // may be no memory left to make it in.
    char text[kOutOfMemoryTextSize];
    const char *format = m_texts.table.Load(m_texts.generalErrorId);
    const char *insert = std::strstr(format, "%1");
    const std::size_t before = insert ? static_cast<std::size_t>(insert - format) : std::strlen(format);
    std::snprintf(text, sizeof text, "%.*s%s%s", static_cast<int>(before), format, insert ? CMemoryException::kText : "",
                  insert ? insert + 2 : "");
    try {
        SendText(m_texts.errorCode, static_cast<const char *>(text));
    } catch (...) {
        // Whatever a callback throws here does not keep the run from its last report.
    }
}

bool CEngineRun::IsOutOfMemory()
{
    try {
        throw;
    } catch (const std::bad_alloc &) {
        return true;
    } catch (const CMemoryException &) {
        return true;
    } catch (...) {
        return false;
    }
}

std::string CEngineRun::ErrorText(const CException &exception) const
{
    return FormatErrorMessage(m_texts.table, m_texts.generalErrorId, exception);
}

std::string CEngineRun::CurrentErrorText(bool &outOfMemory) const
{
    try {
        try {
            throw;
        } catch (const CException &e) {
            return ErrorText(e);
        } catch (...) {
            return m_texts.table.Load(m_texts.unknownErrorId);
        }
    } catch (const std::bad_alloc &) {
        // No memory for the text of the error: the run has run out of memory as well.
        outOfMemory = true;
        return {};
    }
}

bool CEngineRun::OpenSource(CFile64Ex &source, const std::string &path, CFileException &openError)
{
    if (source.Open(path, kSourceOpenFlags, &openError))
        return true;
    SendError(FormatErrorMessage(m_texts.table, m_texts.openFailedId, openError));
    return false;
}

} // namespace engine
