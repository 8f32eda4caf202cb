#include "DbfEngine.h"

#include "AllZeroFile.h"
#include "EngineHelpers.h"
#include "File64Ex.h"
#include "HvnStrings.h"
#include "MemoFile.h"
#include "MemoFileChoice.h"
#include "RecordArea.h"

#include <algorithm>
#include <new>
#include <vector>

namespace dbf {
namespace {

// Read, binary, writing denied to others.
constexpr uint32_t kSourceOpenFlags =
    engine::CFile64::modeRead | engine::CFile64::shareDenyWrite | engine::CFile64::typeBinary;

} // namespace

void CDbfEngine::ReportProgress(uint8_t percentage)
{
    if (m_callback)
        m_callback(CB_PROGRESS, &percentage, m_userData);
}

void CDbfEngine::ReportPosition(uint64_t position)
{
    if (!m_callback || m_sourceSize == 0)
        return;
    const double percentage = static_cast<double>(position) * 100.0 / static_cast<double>(m_sourceSize);
    ReportProgress(static_cast<uint8_t>(std::clamp(percentage, 0.0, 100.0)));
}

int CDbfEngine::SendText(int32_t code, const std::string &text)
{
    return m_callback ? m_callback(code, text.c_str(), m_userData) : 0;
}

int CDbfEngine::SendData(int32_t code, const void *data)
{
    return m_callback ? m_callback(code, data, m_userData) : 0;
}

int CDbfEngine::SendResourceMessage(int32_t code, uint32_t id, const std::string &argument)
{
    return SendText(code, FormatHvnString(id, argument.c_str()));
}

int CDbfEngine::QueryCancel()
{
    return m_callback ? m_callback(CB_QUERY_CANCEL, nullptr, m_userData) : 0;
}

int CDbfEngine::Analyze(const std::string &sourcePath, uintptr_t /*reserved*/, uint32_t optionWord,
                        const std::string & /*targetPath*/)
{
    m_options.SetOptions(optionWord);
    ReportProgress(0);
    int result = 0;
    try {
        SendText(CB_SOURCE_FILE, sourcePath);
        if (AnalyzeSource(sourcePath, result) == Ending::Silent)
            return result;
    } catch (const engine::CException &e) {
        SendText(CB_DBF_ERROR, engine::FormatErrorMessage(HvnStrings(), IDS_ERROR_GENERAL, e));
    } catch (const std::bad_alloc &) {
        SendText(CB_DBF_ERROR,
                 engine::FormatErrorMessage(HvnStrings(), IDS_ERROR_GENERAL, engine::CMemoryException()));
    } catch (...) {
        SendText(CB_DBF_ERROR, LoadHvnString(IDS_ERROR_UNKNOWN));
    }
    ReportProgress(100);
    return result;
}

CDbfEngine::Ending CDbfEngine::AnalyzeSource(const std::string &sourcePath, int &result)
{
    engine::CFile64Ex source(4096);
    engine::CFileException openError;
    if (!source.Open(sourcePath, kSourceOpenFlags, &openError)) {
        SendText(CB_DBF_ERROR, engine::FormatErrorMessage(HvnStrings(), IDS_ERROR_OPEN, openError));
        if (openError.m_cause == engine::CFileException::sharingViolation)
            SendResourceMessage(CB_MESSAGE_BOX, IDS_SHARE_VIOLATION, sourcePath);
        return Ending::Finished;
    }
    SendText(CB_LOG_LINE, LoadHvnString(IDS_ANALYZING));
    SendText(CB_LOG_LINE, "-");

    source.Seek(0, engine::CFile64::begin);
    m_sourceSize = source.GetLength();
    DbfHeader header{};
    if (source.Read(header.data(), kHeaderSize) < kHeaderSize)
        return Ending::Silent;

    FieldList fields;
    if (!ScanFieldDescriptors(source, header, fields))
        return Ending::Silent;
    result = 1;
    for (const DescriptorBytes &field : fields)
        SendData(CB_FIELD_DESCRIPTOR, field.data());

    std::unique_ptr<CMemoFile> memo;
    if (HasMemoFields(fields))
        memo = OpenMemoFile(sourcePath, header);

    source.Seek(1, engine::CFile64::current); // over the byte that ends the descriptor table
    const uint64_t p = source.GetPosition();
    const uint32_t gap = FindRecordGap(header, fields, source, p);
    std::vector<uint8_t> skipped(gap);
    if (gap > 0)
        source.Read(skipped.data(), gap);
    const uint64_t firstRecord = source.GetPosition();

    const uint32_t count = CountRecords(source, fields);
    const auto area = EncodeRecordArea(firstRecord, count);
    SendData(CB_RECORD_AREA, area.data());
    source.Close();
    if (memo)
        memo->Close();
    return Ending::Finished;
}

std::unique_ptr<CMemoFile> CDbfEngine::OpenMemoFile(const std::string &sourcePath, const DbfHeader &header)
{
    const std::string memoPath = MemoPathFor(sourcePath, header);
    if (!m_options.m_readMemo || (m_options.m_ignoreZeroMemo && CheckAllZeroFile(memoPath) != 0))
        return nullptr;
    auto memo = std::make_unique<CMemoFile>(4096);
    if (!memo->Open(memoPath, kSourceOpenFlags))
        return nullptr; // a memo file that does not open is passed over without a message
    memo->ReadMemoHeader();
    return memo;
}

} // namespace dbf
