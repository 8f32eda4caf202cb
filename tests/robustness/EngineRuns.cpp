#include "EngineRuns.h"

#include "TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

namespace robustness {

namespace {

uint64_t FileSize(const std::string &path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<uint64_t>(size);
}

} // namespace

RunOutcome RunExport(EngineKind kind, EngineExport exportFunction, unsigned char mask, const std::string &path,
                     uint32_t options, bool sizeKnown)
{
    ContractRecorder recorder(kind, {path, sizeKnown, FileSize(path)});
    const std::string target = path + "_fixed";
    EngineArgumentBlock block{};
    block.sourcePath = reinterpret_cast<uintptr_t>(path.c_str());
    block.options = options;
    block.targetPath = reinterpret_cast<uintptr_t>(target.c_str());
    block.callback = reinterpret_cast<uintptr_t>(&ContractRecorder::Callback);
    block.userData = recorder.UserData();
    EngineMaskBlock(&block, mask);

    RunOutcome outcome;
    outcome.result = exportFunction(&block);
    outcome.violation = recorder.Check(outcome.result);
    outcome.significant = recorder.Significant();
    for (const ContractEvent &e : recorder.Events())
        if (e.code == CB_PROGRESS)
            outcome.progress.push_back(e.progress);
    return outcome;
}

std::size_t OpenDescriptorCount()
{
    std::error_code ec;
    std::size_t count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++count;
    return count; // includes the descriptor of the listing itself, in every count alike
}

std::string FolderEntries(const std::string &path)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(path, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        names.push_back(it->path().filename().string());
    if (ec)
        return "(cannot list " + path + ")";
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string &name : names)
        joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

EngineTempFolder::EngineTempFolder(const std::string &parent) : m_path(parent + "/engine-tmp")
{
    if (::mkdir(m_path.c_str(), 0700) != 0)
        throw std::runtime_error("cannot create " + m_path);
    if (const char *previous = std::getenv("TMPDIR")) {
        m_previous = previous;
        m_hadPrevious = true;
    }
    ::setenv("TMPDIR", m_path.c_str(), 1);
}

EngineTempFolder::~EngineTempFolder()
{
    if (m_hadPrevious)
        ::setenv("TMPDIR", m_previous.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

void EngineTempFolder::Empty() const
{
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(m_path, ec))
        std::filesystem::remove_all(entry.path(), ec);
}

std::string CorpusRoot() { return testsupport::CorpusDir(); }

std::vector<std::string> CorpusFiles(const std::string &subfolder, const std::vector<std::string> &extensions)
{
    std::vector<std::string> files;
    const std::string root = CorpusRoot();
    if (root.empty())
        return files;
    std::error_code ec;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root + "/" + subfolder, ec)) {
        if (!entry.is_regular_file())
            continue;
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end())
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace robustness
