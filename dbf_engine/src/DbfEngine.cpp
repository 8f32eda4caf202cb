#include "DbfEngine.h"

#include "AllZeroFile.h"
#include "EngineHelpers.h"
#include "File64Ex.h"
#include "HvnStrings.h"
#include "MemoFile.h"
#include "MemoFileChoice.h"
#include "RecordArea.h"

#include <algorithm>
#include <vector>

namespace dbf {
namespace {

engine::RunTexts HvnRunTexts()
{
    return {HvnStrings(), CB_DBF_ERROR, IDS_ERROR_OPEN, IDS_ERROR_GENERAL, IDS_ERROR_UNKNOWN};
}

} // namespace

CDbfEngine::CDbfEngine(EngineCallbackFn callback, uintptr_t userData) : CEngineRun(callback, userData, HvnRunTexts()) {}

CDbfEngine::~CDbfEngine() = default;

void CDbfEngine::ReportPosition(uint64_t position)
{
    if (!HasCallback() || m_sourceSize == 0)
        return;
    const double percentage = static_cast<double>(position) * 100.0 / static_cast<double>(m_sourceSize);
    ReportProgress(static_cast<uint8_t>(std::clamp(percentage, 0.0, 100.0)));
}

int CDbfEngine::SendResourceMessage(int32_t code, uint32_t id, const std::string &argument)
{
    return SendText(code, FormatHvnString(id, argument));
}

CDbfEngine::Ending CDbfEngine::RunOnSource(const std::string &sourcePath, uint32_t &recovered)
{
    engine::CFile64Ex source(engine::kSourceBufferSize);
    engine::CFileException openError;
    if (!OpenSource(source, sourcePath, openError)) {
        if (openError.m_cause == engine::CFileException::sharingViolation)
            SendResourceMessage(CB_MESSAGE_BOX, IDS_SHARE_VIOLATION, sourcePath);
        return Ending::Finished;
    }
    SendLogLine(LoadHvnString(IDS_ANALYZING));
    SendLogLine("-");

    source.Seek(0, engine::CFile64::begin);
    m_sourceSize = source.GetLength();
    m_sourcePath = sourcePath;
    DbfHeader header{};
    // A table that cannot be read says why: the error line, then the run's end.
    if (source.Read(header.data(), kHeaderSize) < kHeaderSize) {
        SendError(FormatHvnString(IDS_NO_HEADER, static_cast<unsigned long>(m_sourceSize)));
        return Ending::Finished;
    }

    FieldList fields;
    if (!ScanFieldDescriptors(source, header, fields)) {
        if (m_scanStopped)
            return Ending::Silent;
        SendError(FormatHvnString(IDS_NO_DESCRIPTORS, static_cast<unsigned long>(m_layout.descriptorsStart)));
        return Ending::Finished;
    }
    recovered = 1;
    for (const DescriptorBytes &field : fields)
        SendData(CB_FIELD_DESCRIPTOR, field.data());

    if (HasMemoFields(fields, HeaderVersion(header)) && !m_memoOpenTried) {
        m_memoOpenTried = true;
        m_memo = OpenMemoFile(sourcePath, header);
    }

    uint64_t firstRecord = 0;
    if (const std::optional<uint64_t> found = FirstRecordFound()) {
        firstRecord = *found;
        source.Seek(static_cast<int64_t>(firstRecord), engine::CFile64::begin);
    } else {
        source.Seek(1, engine::CFile64::current); // over the byte that ends the descriptor table
        const uint64_t p = source.GetPosition();
        const uint32_t gap = FindRecordGap(header, fields, source, p, [this] { return QueryCancel() != 0; });
        std::vector<uint8_t> skipped(gap);
        if (gap > 0)
            source.Read(skipped.data(), gap);
        // A damaged table may end before its records would begin: then they begin just past
        // the byte that ends its descriptors at the most, as for a table cut right after them.
        firstRecord = std::min(source.GetPosition(), source.GetLength() + 1);
    }

    const uint32_t count = CountRecords(source, fields);
    const auto area = EncodeRecordArea(firstRecord, count);
    SendData(CB_RECORD_AREA, area.data());
    source.Close();
    if (m_memo)
        m_memo->Close();
    return Ending::Finished;
}

std::optional<MemoBlocks> CDbfEngine::MemoBlocksBeside(const DbfHeader &header)
{
    if (!m_memoOpenTried) {
        m_memoOpenTried = true;
        m_memo = OpenMemoFile(m_sourcePath, header);
    }
    if (!m_memo)
        return std::nullopt;
    CMemoFile *memo = m_memo.get();
    return MemoBlocks{memo->BlockCount(), !memo->IsDbt(), [memo](uint32_t block) { return memo->StartsMemo(block); }};
}

std::unique_ptr<CMemoFile> CDbfEngine::OpenMemoFile(const std::string &sourcePath, const DbfHeader &header)
{
    const std::string memoPath = MemoPathFor(sourcePath, header);
    if (!m_options.m_readMemo)
        return nullptr;
    // A stopped test leaves the memo file closed; the record count asks the same query next
    // and ends the run.
    if (m_options.m_ignoreZeroMemo && TestAllZeroFile(memoPath, *this) != ZeroFileTest::NotAllZero)
        return nullptr;
    auto memo = std::make_unique<CMemoFile>(engine::kSourceBufferSize);
    if (!memo->Open(memoPath, engine::kSourceOpenFlags))
        return nullptr; // a memo file that does not open is passed over without a message
    memo->ReadMemoHeader();
    return memo;
}

} // namespace dbf
