// Temporary folders of the tests: a private folder removed with everything in it when the
// test ends, an environment variable set for a while, and a folder that TMPDIR names while it
// lives (where the engines make their work folders).
#pragma once

#include "Corpus.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &Path() const { return m_path; }
    // Path of a file in the folder.
    std::string File(const std::string &name) const { return m_path + "/" + name; }
    // Writes bytes to a file in the folder and returns its path.
    std::string Write(const std::string &name, const std::vector<uint8_t> &bytes) const;

private:
    std::string m_path;
};

// Sets an environment variable for the life of the object, then puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const std::string &value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    std::optional<std::string> m_old;
};

// A fresh private folder that TMPDIR names while it lives: what a run leaves in the
// temporary folder lands here.
class ScopedTmpDir {
public:
    ScopedTmpDir() : m_env("TMPDIR", m_dir.Path()) {}

    const std::string &Path() const { return m_dir.Path(); }
    // Everything below the folder (paths relative to it), sorted; empty when nothing was left.
    std::vector<std::string> Entries() const;
    // The same as one line ("a b/c"), for failure messages; "" when nothing was left.
    std::string Leftovers() const;
    // Removes what a run left, so that the next run starts clean.
    void Empty() const;

private:
    TempDir m_dir;
    ScopedEnv m_env;
};

// The names in a folder (not below it), sorted.
std::vector<std::string> FolderEntries(const std::string &folder);

std::vector<uint8_t> ReadWholeFile(const std::string &path);

} // namespace testsupport
