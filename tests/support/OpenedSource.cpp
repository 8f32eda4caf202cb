/*
 * Writes the bytes into a private folder, then opens that file with the engine's source buffer
 * size and flags.
 */
#include "OpenedSource.h"

#include "EngineRun.h"

#include <stdexcept>

namespace testsupport {

// m_dir is declared before m_path and m_file, so the folder exists before Write runs and the file
// exists before it is opened.
OpenedSource::OpenedSource(const std::vector<uint8_t> &bytes, const std::string &name)
    : m_path(m_dir.Write(name, bytes)), m_file(engine::kSourceBufferSize)
{
    if (!m_file.Open(m_path, engine::kSourceOpenFlags))
        throw std::runtime_error("cannot open the test file " + m_path);
}

} // namespace testsupport
