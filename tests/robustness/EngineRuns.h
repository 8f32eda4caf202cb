// One export call of either engine with the contract recorder, and the checks every run must
// pass afterwards: no descriptor left open, nothing left in the engines' temporary folder.
#pragma once

#include "CallbackContract.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace robustness {

struct RunOutcome {
    int32_t result = 0;
    std::string violation;                // "" when the callbacks kept the contract
    std::vector<ContractEvent> significant; // the events without progress reports
    std::vector<int> progress;
};

using EngineExport = int32_t (*)(const EngineArgumentBlock *);

// One call of an export on the file at path, with the contract recorder as its callback.
RunOutcome RunExport(EngineKind kind, EngineExport exportFunction, unsigned char mask, const std::string &path,
                     uint32_t options, bool sizeKnown);
// The same for each engine (DbfRun.cpp, MdbRun.cpp: a program links only the engine it runs).
RunOutcome RunAnalyzeTable(const std::string &path, uint32_t options, bool sizeKnown);
RunOutcome RunRepairDatabase(const std::string &path, uint32_t options);

// The Access option word MRV sends with every box ticked, and the DBF one.
constexpr uint32_t kAllMdbOptions = 0x1Fu | (2u << 16);
constexpr uint32_t kAllDbfOptions = 0xFF001Fu;

// Number of descriptors this process holds open (/proc/self/fd).
std::size_t OpenDescriptorCount();
// The names in a folder, "" when it is empty.
std::string FolderEntries(const std::string &path);

// Points TMPDIR at a fresh empty folder inside parent for as long as it lives; the engines
// put their work folders there, and Leftovers() says what a run left behind.
class EngineTempFolder {
public:
    explicit EngineTempFolder(const std::string &parent);
    ~EngineTempFolder();
    EngineTempFolder(const EngineTempFolder &) = delete;
    EngineTempFolder &operator=(const EngineTempFolder &) = delete;

    const std::string &Path() const { return m_path; }
    std::string Leftovers() const { return FolderEntries(m_path); }
    void Empty() const; // removes what a failed run left, so the next run starts clean

private:
    std::string m_path;
    std::string m_previous;
    bool m_hadPrevious = false;
};

// The real test files (testsupport::CorpusDir()), "" when there are none.
std::string CorpusRoot();
// The files of a corpus subfolder with one of the extensions (lower case compared), sorted.
std::vector<std::string> CorpusFiles(const std::string &subfolder, const std::vector<std::string> &extensions);

} // namespace robustness
