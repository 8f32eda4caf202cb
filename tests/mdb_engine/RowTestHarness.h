// A reader of either format over a test file built from pages, with an engine whose callback
// records every event, and schemas built column by column.
#pragma once

#include "CallbackRecorder.h"
#include "File64Ex.h"
#include "JetColumn.h"
#include "JetDataPageWriter.h"
#include "JetReaders.h"
#include "MdbEngine.h"
#include "TableSchema.h"
#include "OpenedSource.h"
#include "mrv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace rowtest {

using testsupport::Ascii;
using testsupport::Bytes;
using testsupport::JetDataPageWriter;
using testsupport::JetFileImage;
using testsupport::JetRowWriter;
using testsupport::JetVersion;
using testsupport::U16Bytes;
using testsupport::U32Bytes;
using testsupport::Utf16Le;

// Cell texts of numbers and dates follow the environment's locale: the tests read them in "C".
inline void PinCLocale() { setenv("LC_ALL", "C", 1); }

class Harness {
public:
    // options: the Access option word the engine runs with.
    Harness(JetVersion version, const Bytes &fileBytes, uint32_t options = 0)
        : m_source(fileBytes), m_engine(&testsupport::CallbackRecorder::Callback, recorder.UserData())
    {
        PinCLocale();
        SetOptions(options);
        if (version == JetVersion::kJet4)
            m_reader = std::make_unique<mdb::CJet4RowReader>(&m_engine, &m_source.File());
        else
            m_reader = std::make_unique<mdb::CJet3RowReader>(&m_engine, &m_source.File());
    }

    // The engine takes its options from the argument block of a run; a test sets them here.
    void SetOptions(uint32_t options)
    {
        m_engine.MutableOptions().SetOptions(options);
    }

    mdb::CPageScanner &Reader() { return *m_reader; }
    mdb::CMdbEngine &Engine() { return m_engine; }
    const testsupport::TempDir &Dir() const { return m_source.Dir(); }

    std::vector<std::string> Cells() const { return recorder.TextsOf(CB_REPORT_CELL); }
    std::vector<std::string> LogLines() const { return recorder.TextsOf(CB_LOG_LINE); }
    void Clear()
    {
        recorder.events.clear();
        recorder.cancelQueries = 0;
    }

    testsupport::CallbackRecorder recorder;

private:
    testsupport::OpenedSource m_source;
    mdb::CMdbEngine m_engine;
    std::unique_ptr<mdb::CPageScanner> m_reader;
};

// A group of data pages at the given page numbers.
inline mdb::CPageGroup MakeGroup(const std::vector<uint64_t> &offsets, bool withNullEntry = false)
{
    mdb::CPageGroup group;
    for (uint64_t offset : offsets)
        group.entries.push_back(std::make_unique<mdb::PageEntry>(mdb::PageEntry{offset, false}));
    if (withNullEntry)
        group.entries.push_back(nullptr);
    return group;
}

inline std::unique_ptr<mdb::CJetColumn> FixedColumn(const std::string &name, uint16_t type, uint16_t number,
                                                    uint16_t fixedOffset, uint16_t length)
{
    auto column = std::make_unique<mdb::CJetColumn>();
    column->m_name = name;
    column->m_type = type;
    column->m_number = number;
    column->m_fixed = 1;
    column->m_fixedOffset = fixedOffset;
    column->m_length = length;
    column->m_included = 1;
    return column;
}

inline std::unique_ptr<mdb::CJetColumn> VarColumn(const std::string &name, uint16_t type, uint16_t number,
                                                  uint16_t varIndex, uint16_t length)
{
    auto column = std::make_unique<mdb::CJetColumn>();
    column->m_name = name;
    column->m_type = type;
    column->m_number = number;
    column->m_fixed = 0;
    column->m_varIndex = varIndex;
    column->m_length = length;
    column->m_included = 1;
    return column;
}

inline std::string VersionName(const testing::TestParamInfo<JetVersion> &info)
{
    return testsupport::VersionName(info.param);
}

// Row offset entry flags as Access writes them: a deleted row carries 0x4000 and 0x8000; a row
// moved out of its page leaves a pointer row flagged 0x4000 alone, its data is flagged 0x8000.
inline constexpr uint16_t kDeletedRow = 0xC000;
inline constexpr uint16_t kPointerRow = 0x4000;
inline constexpr uint16_t kMovedRow = 0x8000;

inline const auto kBothVersions = testing::Values(JetVersion::kJet3, JetVersion::kJet4);

// Text bytes as the format stores them: Jet 4 UTF-16LE, Jet 3 single bytes.
inline Bytes StoredText(JetVersion version, const std::string &ascii)
{
    if (version == JetVersion::kJet3)
        return Ascii(ascii);
    return Utf16Le(std::u16string(ascii.begin(), ascii.end()));
}

inline uint32_t PageSizeOf(JetVersion version) { return testsupport::LayoutOf(version).pageSize; }

} // namespace rowtest
