/*
 * Makes and removes the tests' temporary folders, sets an environment variable for a scope, and
 * lists or reads what a run left on disk. ScopedTmpDir pairs a TempDir with a ScopedEnv so that
 * TMPDIR names its folder. Errors while listing or removing go into error codes, so an unreadable
 * folder lists as empty.
 */
#include "TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir()
{
    const char *base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp replaces the six X's in place, which is
    // why the pattern is a writable string.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/suite-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error-code form keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::Write(const std::string &name, const std::vector<uint8_t> &bytes) const
{
    const std::string path = File(name);
    // trunc replaces any earlier file of the same name.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

ScopedEnv::ScopedEnv(const char *name, const std::string &value) : m_name(name)
{
    // m_old stays empty when the variable was unset, so the destructor unsets it instead of
    // leaving an empty value behind.
    if (const char *old = std::getenv(name))
        m_old = old;
    ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv()
{
    if (m_old)
        ::setenv(m_name, m_old->c_str(), 1);
    else
        ::unsetenv(m_name);
}

std::vector<std::string> ScopedTmpDir::Entries() const
{
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(Path(), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        names.push_back(std::filesystem::relative(it->path(), Path()).string());
    // Sorted so that the result does not depend on the order the folder is listed in.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ScopedTmpDir::Leftovers() const
{
    std::string joined;
    for (const std::string &name : Entries())
        joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

void ScopedTmpDir::Empty() const
{
    // Only the folder's contents are removed; the folder stays, since TMPDIR still names it.
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(Path(), ec))
        std::filesystem::remove_all(entry.path(), ec);
}

std::vector<std::string> FolderEntries(const std::string &folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint8_t> ReadWholeFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace testsupport
