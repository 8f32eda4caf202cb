#include "EngineRun.h"

#include "EngineHelpers.h"
#include "File64Ex.h"

#include <new>

namespace engine {

CEngineRun::CEngineRun(EngineCallbackFn callback, uintptr_t userData, const RunTexts &texts)
    : CEngineCallbacks(callback, userData, texts.errorCode), m_texts(texts)
{
}

int CEngineRun::Run(const std::string &sourcePath, uintptr_t /*reserved*/, uint32_t optionWord,
                    const std::string & /*targetPath*/)
{
    ApplyOptions(optionWord);
    RestartProgress();
    ReportProgress(0);
    uint32_t recovered = 0;
    Ending ending = Ending::Finished;
    std::string error;
    try {
        BeginRun();
        SendText(CB_SOURCE_FILE, sourcePath);
        ending = RunOnSource(sourcePath, recovered);
    } catch (...) {
        error = CurrentErrorText();
    }
    EndRun();
    if (ending == Ending::Silent)
        return recovered != 0 ? 1 : 0;
    if (!error.empty()) {
        try {
            SendError(error);
        } catch (...) {
            // Whatever a callback throws here does not keep the run from its last report.
        }
    }
    ReportProgress(100);
    return recovered != 0 ? 1 : 0;
}

std::string CEngineRun::ErrorText(const CException &exception) const
{
    return FormatErrorMessage(m_texts.table, m_texts.generalErrorId, exception);
}

std::string CEngineRun::CurrentErrorText() const
{
    try {
        throw;
    } catch (const CException &e) {
        return ErrorText(e);
    } catch (const std::bad_alloc &) {
        return ErrorText(CMemoryException());
    } catch (...) {
        return m_texts.table.Load(m_texts.unknownErrorId);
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
