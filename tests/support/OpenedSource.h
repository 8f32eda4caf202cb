// A test file of given bytes in a private folder, opened as the engines open their sources:
// read, binary, writing denied to others, through 4096-byte buffers.
#pragma once

#include "File64Ex.h"
#include "TempDir.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class OpenedSource {
public:
    explicit OpenedSource(const std::vector<uint8_t> &bytes, const std::string &name = "source.mdb");

    engine::CFile64Ex &File() { return m_file; }
    const std::string &Path() const { return m_path; }
    const TempDir &Dir() const { return m_dir; }

private:
    TempDir m_dir;
    std::string m_path;
    engine::CFile64Ex m_file;
};

} // namespace testsupport
