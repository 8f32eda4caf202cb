// Whether a file holds only zero bytes (a memo file that a crash left zeroed is worthless).
#pragma once

#include <string>

namespace engine {
class CEngineCallbacks;
}

namespace dbf {

enum class ZeroFileTest {
    AllZero,    // opened, and every byte is zero (an empty file included)
    NotAllZero, // a nonzero byte, or the file does not open
    Stopped,    // the cancel query answered stop before the test was done
};

// The test of the file opened for reading with writing denied to others. The holes of a sparse
// file count as zeros without being read; the data is read in steps, and before each step the
// run's cancel query is asked, after it progress is reported at the highest percentage the run
// has sent (the test's share of the run is not known, and progress never goes back).
// The length at open bounds the test, so a file that grows cannot keep it going.
ZeroFileTest TestAllZeroFile(const std::string &path, engine::CEngineCallbacks &run);

// The export's answer: 1 when the file opens and holds only zero bytes, else 0. It has no
// callback, so nothing stops it; only the data regions of the file are read.
int CheckAllZeroFile(const std::string &path);

} // namespace dbf
