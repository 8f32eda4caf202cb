/*
 * Every entry point reaches the one heap Scratch through InitScratch, so whichever is called first
 * makes the folders and no caller has to. InitScratch also points TMPDIR at the engines' folder
 * and opens an anchor descriptor on the root. LowestFreeDescriptor duplicates that anchor to probe
 * the descriptor table. A run's checks compare that probe, the engines' folder listing and the
 * source file's bytes against what they were before it.
 */
#include "FuzzSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace fuzzsupport {
namespace {

struct Scratch {
    std::string root;       // mkdtemp folder of this process
    std::string work;       // root/work: the inputs
    std::string engineTemp; // root/tmp: TMPDIR of the engines
    int anchor = -1;        // a descriptor of our own to ask for the lowest free number
};

// Allocated once and never deleted, so the strings WorkDir and EngineTempDir return by reference
// stay valid until exit, including inside RemoveScratch.
Scratch *g_scratch = nullptr;

void RemoveScratch()
{
    if (!g_scratch)
        return;
    std::error_code ec;
    std::filesystem::remove_all(g_scratch->root, ec);
}

// Prints errno, so it must be called straight after the failing system call, before anything else
// can change errno.
[[noreturn]] void HarnessFault(const std::string &what)
{
    std::fprintf(stderr, "fuzz harness: %s: %s\n", what.c_str(), std::strerror(errno));
    std::abort();
}

} // namespace

void InitScratch()
{
    if (g_scratch)
        return;
    const char *base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp rewrites the XXXXXX in place, which is
    // why the string's own buffer is passed.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/suite-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        HarnessFault("mkdtemp " + pattern);
    g_scratch = new Scratch{pattern, pattern + "/work", pattern + "/tmp", -1};
    if (::mkdir(g_scratch->work.c_str(), 0700) != 0 || ::mkdir(g_scratch->engineTemp.c_str(), 0700) != 0)
        HarnessFault("mkdir in " + pattern);
    // The anchor only has to be a valid open descriptor for F_DUPFD; O_CLOEXEC keeps it out of any
    // child process.
    g_scratch->anchor = ::open(g_scratch->root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (g_scratch->anchor < 0)
        HarnessFault("open " + pattern);
    ::setenv("TMPDIR", g_scratch->engineTemp.c_str(), 1);
    // Runs only on a normal exit: Finding and HarnessFault abort, which leaves the scratch root on
    // disk.
    std::atexit(RemoveScratch);
}

const std::string &WorkDir()
{
    InitScratch();
    return g_scratch->work;
}

const std::string &EngineTempDir()
{
    InitScratch();
    return g_scratch->engineTemp;
}

void WriteFile(const std::string &path, const uint8_t *data, std::size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        HarnessFault("open " + path);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            HarnessFault("write " + path);
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

bool FileHolds(const std::string &path, const uint8_t *data, std::size_t size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // One byte more than expected, so a longer file fills the buffer and fails the size test: size
    // 10 with an 11-byte file gives got 11, false.
    std::vector<uint8_t> bytes(size + 1);
    std::size_t got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
        if (got == bytes.size())
            break;
    }
    ::close(fd);
    return got == size && (size == 0 || std::memcmp(bytes.data(), data, size) == 0);
}

void RemoveFile(const std::string &path) { ::unlink(path.c_str()); }

int LowestFreeDescriptor()
{
    InitScratch();
    // F_DUPFD from 0 takes the lowest free number; closing it at once leaves the table as it was.
    // With 0 to 4 open, this returns 5.
    const int fd = ::fcntl(g_scratch->anchor, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        HarnessFault("F_DUPFD");
    ::close(fd);
    return fd;
}

std::string FolderEntries(const std::string &path)
{
    std::string names;
    DIR *dir = ::opendir(path.c_str());
    if (!dir)
        return "(folder missing)";
    // Names are joined by single spaces in readdir order, which is unspecified, so a plain string
    // comparison is exact only for a folder with at most one entry.
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names += (names.empty() ? "" : " ") + std::string(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

void Finding(const char *target, const std::string &what)
{
    std::fprintf(stderr, "\n==== %s finding: %s\n", target, what.c_str());
    // Flushed before abort so the message reaches stderr ahead of libFuzzer's crash report.
    std::fflush(stderr);
    std::abort();
}

void CheckAfterRun(const char *target, int descriptorBefore, const std::string &sourcePath,
                   const uint8_t *data, std::size_t size)
{
    // descriptorBefore is the number that was free before the run, so it is the one the run left
    // occupied.
    if (const int after = LowestFreeDescriptor(); after != descriptorBefore)
        Finding(target, "the run left descriptor " + std::to_string(descriptorBefore) + " open");
    // The leftover entries are removed before Finding aborts, so the message still names them
    // while the folder ends up empty.
    if (const std::string left = FolderEntries(EngineTempDir()); !left.empty()) {
        std::error_code ec;
        for (const auto &entry : std::filesystem::directory_iterator(EngineTempDir(), ec))
            std::filesystem::remove_all(entry.path(), ec);
        Finding(target, "the run left in the temporary folder: " + left);
    }
    if (!FileHolds(sourcePath, data, size))
        Finding(target, "the source file changed");
}

} // namespace fuzzsupport
