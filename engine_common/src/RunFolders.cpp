#include "RunFolders.h"

#include "FolderEntries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace engine {
namespace {

constexpr std::string_view kPrefix = "ZPK";
constexpr std::size_t kRandomLength = 6; // the X's of mkdtemp
// A dead run's folder holds files and, at the most, a level or two of folders; the bound keeps
// a planted deep tree from using up the descriptors.
constexpr int kMaxDepth = 8;

struct ParsedName {
    pid_t pid = 0;
    uint64_t startTime = 0;
};

std::optional<uint64_t> Number(std::string_view text)
{
    uint64_t value = 0;
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The process id and start time of a name of the run-folder form; none for any other name.
std::optional<ParsedName> ParseRunFolderName(std::string_view name)
{
    if (!name.starts_with(kPrefix))
        return std::nullopt;
    name.remove_prefix(kPrefix.size());
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const std::optional<uint64_t> pid = Number(name.substr(0, dash));
    name.remove_prefix(dash + 1);
    const std::size_t secondDash = name.find('-');
    if (!pid || *pid == 0 || *pid > static_cast<uint64_t>(INT32_MAX) || secondDash == std::string_view::npos)
        return std::nullopt;
    const std::optional<uint64_t> startTime = Number(name.substr(0, secondDash));
    const std::string_view random = name.substr(secondDash + 1);
    if (!startTime || random.size() != kRandomLength)
        return std::nullopt;
    // mkdtemp draws its characters from A-Z, a-z and 0-9.
    const auto drawn = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    if (!std::all_of(random.begin(), random.end(), drawn))
        return std::nullopt;
    return ParsedName{static_cast<pid_t>(*pid), *startTime};
}

// Whether /proc tells about processes at all: without it every folder counts as alive.
bool ProcessTableReadable() { return ProcessStartTime(::getpid()).has_value(); }

// Removes what the open folder holds, never following a link.
void RemoveContents(int folder, int depth)
{
    const std::vector<std::string> names = FolderEntryNames(folder);
    for (const std::string &name : names) {
        struct stat status {};
        if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(status.st_mode)) {
            ::unlinkat(folder, name.c_str(), 0);
            continue;
        }
        if (depth >= kMaxDepth)
            continue;
        const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0)
            continue;
        RemoveContents(inner, depth + 1);
        ::close(inner);
        ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
    }
}

bool IsStale(int parent, const std::string &name, const ParsedName &parsed)
{
    struct stat status {};
    if (::fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return false;
    const std::optional<uint64_t> running = ProcessStartTime(parsed.pid);
    // A start time of 0 is unknown (the run could not read its own, e.g. with no descriptor
    // left): such a folder is its owner's while a process of that pid runs.
    return !running || (parsed.startTime != 0 && *running != parsed.startTime);
}

} // namespace

std::string TempFolder()
{
    std::string folder = "/tmp";
    if (const char *tmpdir = std::getenv("TMPDIR"); tmpdir && *tmpdir) {
        std::error_code error;
        if (std::filesystem::is_directory(tmpdir, error))
            folder = tmpdir;
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder == "/" ? folder : folder + "/";
}

std::optional<uint64_t> ProcessStartTime(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!file || !std::getline(file, line))
        return std::nullopt;
    // "pid (command) state ppid ...": the command may hold blanks and parentheses, so the
    // fields are counted from the last ')'. The start time is field 22; field 3 follows ')'.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    std::string state;
    if (!(fields >> state) || state == "Z" || state == "X")
        return std::nullopt; // field 3: a zombie has ended, only its parent has not reaped it yet
    std::string field;
    for (int index = 4; index <= 22; ++index)
        if (!(fields >> field))
            return std::nullopt;
    return Number(field);
}

std::string RunFolderPrefix()
{
    const pid_t self = ::getpid();
    return std::string(kPrefix) + std::to_string(self) + "-" + std::to_string(ProcessStartTime(self).value_or(0)) + "-";
}

std::string MakeRunFolder(const std::string &inFolder, std::string &templateName)
{
    templateName = inFolder + RunFolderPrefix() + std::string(kRandomLength, 'X');
    std::string path = templateName; // mkdtemp fills in the X's, also when it fails
    if (!::mkdtemp(path.data()))
        return {};
    // mkdtemp makes the folder 0700 whatever the umask; said again so that no umask matters.
    ::chmod(path.c_str(), S_IRWXU);
    return path;
}

void RemoveStaleRunFolders(const std::string &inFolder)
{
    if (!ProcessTableReadable())
        return;
    const int parent = ::open(inFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return;
    std::vector<std::pair<std::string, ParsedName>> candidates;
    for (const std::string &name : FolderEntryNames(parent))
        if (const std::optional<ParsedName> parsed = ParseRunFolderName(name))
            candidates.emplace_back(name, *parsed);
    for (const auto &[name, parsed] : candidates) {
        if (!IsStale(parent, name, parsed))
            continue;
        const int folder = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0)
            continue;
        // What was opened must still be this user's: the name may have been replaced since.
        struct stat status {};
        if (::fstat(folder, &status) == 0 && status.st_uid == ::geteuid()) {
            RemoveContents(folder, 0);
            ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
        }
        ::close(folder);
    }
    ::close(parent);
}

void RemoveRunFolder(const std::string &path) noexcept
{
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    try {
        RemoveContents(folder, 0);
    } catch (...) {
        // No memory for the names: what is left stays for the sweep of a later start.
    }
    ::close(folder);
    ::rmdir(path.c_str());
}

} // namespace engine
