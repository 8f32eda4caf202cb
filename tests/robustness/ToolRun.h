// Runs one of the built command-line front ends (hvn-report, mrv-report) as a script runs it:
// its own process, its standard output and error captured whole, and a watchdog (SIGALRM, set
// before the program starts) that ends a program that would never return.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace robustness {

struct ToolOutcome {
    bool started = false;
    bool timedOut = false; // the watchdog ended it
    int exitCode = -1;     // when it exited: its status
    int signal = 0;        // when a signal ended it: the signal
    std::string out;       // standard output; with Capture::Joined both streams
    std::string err;       // standard error; empty with Capture::Joined
};

// Where the two streams go: two files, or one file that both write to, as a script's
// `tool ... > out 2>&1` joins them (one open file, one file offset).
enum class Capture { Separate, Joined };

// The path of a built program below the build's output folder ("MRV/mrv-report").
std::string BuiltTool(const std::string &relativePath);

// Runs argv[0] (a path) with its arguments; the watchdog fires after timeoutSeconds. An
// address-space limit (bytes, 0 for none) is set in the program's process, as `ulimit -v` sets
// it in a shell.
ToolOutcome RunTool(const std::vector<std::string> &argv, unsigned timeoutSeconds,
                    Capture capture = Capture::Separate, uint64_t addressSpaceLimit = 0);

} // namespace robustness
