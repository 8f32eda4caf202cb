// A private temporary folder for one test, removed with everything in it when the test ends.
#pragma once

#include <cstdint>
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

std::vector<uint8_t> ReadWholeFile(const std::string &path);

// The folder of the real test files (../shared/corpus beside the repository), or "" when absent.
std::string CorpusDir();

} // namespace testsupport
