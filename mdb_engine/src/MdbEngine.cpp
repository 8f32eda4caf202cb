#include "MdbEngine.h"

#include "EngineHelpers.h"
#include "File64Ex.h"
#include "MrvStrings.h"

#include <new>

namespace mdb {

void CMdbEngine::ReportProgress(uint8_t percentage)
{
    if (m_callback)
        m_callback(CB_PROGRESS, &percentage, m_userData);
}

int CMdbEngine::SendText(int32_t code, const std::string &text)
{
    if (!m_callback)
        return 0;
    return m_callback(code, text.c_str(), m_userData);
}

int CMdbEngine::QueryCancel()
{
    if (!m_callback)
        return 0;
    return m_callback(CB_QUERY_CANCEL, nullptr, m_userData);
}

int CMdbEngine::Repair(const std::string &sourcePath, uintptr_t /*reserved*/, uint32_t optionWord,
                       const std::string & /*targetPath*/)
{
    engine::CFile64Ex source(4096);
    engine::CFileException openError;
    m_options.SetOptions(optionWord);
    ReportProgress(0);

    uint32_t recovered = 0;
    try {
        SendText(CB_SOURCE_FILE, sourcePath);
        if (!source.Open(sourcePath, engine::CFile64::modeRead | engine::CFile64::shareDenyWrite |
                                         engine::CFile64::typeBinary,
                         &openError)) {
            SendText(CB_MDB_ERROR, engine::FormatErrorMessage(MrvStrings(), IDS_ERROR_OPEN, openError));
        } else {
            SendText(CB_LOG_LINE, LoadMrvString(IDS_ANALYZING));
            recovered = RecoverFromSource(source);
            source.Close();
        }
    } catch (const engine::CException &e) {
        SendText(CB_MDB_ERROR, engine::FormatErrorMessage(MrvStrings(), IDS_ERROR_GENERAL, e));
    } catch (const std::bad_alloc &) {
        SendText(CB_MDB_ERROR, engine::FormatErrorMessage(MrvStrings(), IDS_ERROR_GENERAL,
                                                          engine::CMemoryException()));
    } catch (...) {
        SendText(CB_MDB_ERROR, LoadMrvString(IDS_ERROR_UNKNOWN));
    }

    ReportProgress(100);
    return recovered != 0 ? 1 : 0;
}

uint32_t CMdbEngine::RecoverFromSource(engine::CFile64Ex & /*source*/)
{
    return 0;
}

} // namespace mdb
