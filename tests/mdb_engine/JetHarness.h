// A reader of either format over a test file, with an engine whose callback counts the cancel
// queries and keeps the progress values of a scan.
#pragma once

#include "File64Ex.h"
#include "JetPageBuilder.h"
#include "JetReaders.h"
#include "MdbEngine.h"
#include "OpenedSource.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

namespace jettest {

using testsupport::JetVersion;

// The engine's callback of a test: counts cancel queries, answers them, keeps the progress.
struct ScanCallback {
    uint64_t cancelQueries = 0;
    std::vector<uint8_t> progress;
    std::vector<int32_t> codes; // every code in call order
    std::function<int32_t(uint64_t queryIndex)> cancelAnswer;

    static int32_t Callback(int32_t code, const void *data, uintptr_t userData)
    {
        auto *self = reinterpret_cast<ScanCallback *>(userData);
        self->codes.push_back(code);
        if (code == CB_QUERY_CANCEL) {
            const uint64_t index = self->cancelQueries++;
            return self->cancelAnswer ? self->cancelAnswer(index) : 0;
        }
        if (code == CB_PROGRESS)
            self->progress.push_back(*static_cast<const uint8_t *>(data));
        return 0;
    }
    uintptr_t UserData() { return reinterpret_cast<uintptr_t>(this); }
};

inline std::unique_ptr<mdb::CPageScanner> MakeReader(JetVersion version, mdb::CMdbEngine *engine,
                                                     engine::CFile64Ex *source)
{
    if (version == JetVersion::kJet4)
        return std::make_unique<mdb::CJet4RowReader>(engine, source);
    return std::make_unique<mdb::CJet3RowReader>(engine, source);
}

// A file with the given bytes, opened as the engine opens its source, and a reader over it.
class ReaderHarness {
public:
    ReaderHarness(JetVersion version, const std::vector<uint8_t> &bytes, bool withCallback = true)
        : m_source(bytes), m_engine(withCallback ? &ScanCallback::Callback : nullptr, callback.UserData())
    {
        m_reader = MakeReader(version, &m_engine, &m_source.File());
    }

    mdb::CPageScanner &Reader() { return *m_reader; }
    mdb::CMdbEngine &Engine() { return m_engine; }
    engine::CFile64Ex &File() { return m_source.File(); }
    const std::string &Path() const { return m_source.Path(); }

    ScanCallback callback;

private:
    testsupport::OpenedSource m_source;
    mdb::CMdbEngine m_engine;
    std::unique_ptr<mdb::CPageScanner> m_reader;
};

// The parameter name of a test over both formats.
inline std::string VersionParamName(const testing::TestParamInfo<JetVersion> &info)
{
    return testsupport::VersionName(info.param);
}

inline const auto kBothVersions = testing::Values(JetVersion::kJet3, JetVersion::kJet4);

} // namespace jettest
