// CDbfEngine: one analysis run of libHVN.so. The frame of the run and its road to the callback
// are the engines' shared ones (EngineRun.h, EngineCallbacks.h); this class brings the DBF
// engine's options, texts and work.
//
// The run opens the source read-only with writing denied to others, finds the field
// descriptors (DescriptorScan.cpp), the start of the record area and the record count
// (RecordArea.cpp), and reports them as CB_FIELD_DESCRIPTOR and CB_RECORD_AREA. It writes no
// file; the target path and the reserved word are accepted and not read.
#pragma once

#include "DbfHeader.h"
#include "EngineRun.h"
#include "FieldDescriptor.h"
#include "RepairOptions.h"
#include "SpanSplitter.h"
#include "TableLayout.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class CFile64Ex;
}

namespace dbf {

class CMemoFile;

class CDbfEngine : public engine::CEngineRun {
public:
    CDbfEngine(EngineCallbackFn callback, uintptr_t userData);
    ~CDbfEngine() override;

    // One whole run: 1 when at least one field descriptor was accepted, else 0.
    int Analyze(const std::string &sourcePath, uintptr_t reserved, uint32_t optionWord,
                const std::string &targetPath)
    {
        return Run(sourcePath, reserved, optionWord, targetPath);
    }

    // Fills fields with the accepted, repaired descriptors; TRUE when there is one. The
    // source is left where the scan stopped.
    bool ScanFieldDescriptors(engine::CFile64Ex &source, const DbfHeader &header, FieldList &fields);
    // The scan of a table whose first sector is lost (LostTableStart.h): the survivors and the
    // fields split from the lost spans, and where the records start (FirstRecordFound).
    bool ScanPastLostStart(engine::CFile64Ex &source, FieldList &fields);
    // Where the last scan found the first record, when it found it itself (a table whose first
    // sector is lost); else the record area is looked for behind the descriptors.
    std::optional<uint64_t> FirstRecordFound() const { return m_firstRecord; }

    // Counts the records from the current position of the source (the first record) and
    // sends message 9 with the count.
    uint32_t CountRecords(engine::CFile64Ex &source, const FieldList &fields);

    // Progress as position x 100 / source size; nothing while the source size is 0.
    void ReportPosition(uint64_t position);
    // Message id formatted printf-style with one text, sent with the code.
    int SendResourceMessage(int32_t code, uint32_t id, const std::string &argument);

    const CRepairOptions &Options() const { return m_options; }

protected:
    void ApplyOptions(uint32_t optionWord) override { m_options.SetOptions(optionWord); }
    // The run on the source: opens it (a failed open is reported), reads the header, scans and
    // sends the field descriptors, opens the memo file as the options ask, skips to the first
    // record, counts the records and sends the record area. When the header or the
    // descriptors are missing, the run sends why as an error and ends; a scan stopped before
    // its first descriptor ends the run silently, without its final progress report.
    Ending RunOnSource(const std::string &sourcePath, uint32_t &recovered) override;

private:
    // Opens the memo file as the options ask and reads its block size; null when it is not
    // opened. The analysis reads nothing from it but what tells memo references in the bytes
    // of lost descriptors (MemoBlocksBeside).
    std::unique_ptr<CMemoFile> OpenMemoFile(const std::string &sourcePath, const DbfHeader &header);
    // The memo file beside the table as the split of a lost span judges memo references by it
    // (SpanSplitter.h); nothing when it is not read. Opens it once, as OpenMemoFile does.
    std::optional<MemoBlocks> MemoBlocksBeside(const DbfHeader &header);

    CRepairOptions m_options;
    uint64_t m_sourceSize = 0; // source file length once open; the progress reports divide by it
    TableLayout m_layout;      // of the table, once the scan has chosen it
    bool m_scanStopped = false; // the descriptor scan ended at a stop request
    std::optional<uint64_t> m_firstRecord; // set by a scan that found the first record itself
    std::string m_sourcePath;              // of the run
    std::unique_ptr<CMemoFile> m_memo;     // the memo file, once opened
    bool m_memoOpenTried = false;
};

} // namespace dbf
