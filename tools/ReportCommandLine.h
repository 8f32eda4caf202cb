// The command line both report tools take:
//
//   TOOL [-o OPTIONS] FILE     one run of the engine on FILE with the option word OPTIONS
//   TOOL -h | --help           the usage, on standard output, exit status 0
//
// No argument, or any other arrangement, prints the usage on standard error and ends with
// exit status 2. OPTIONS is read as C reads a number (0x1F, 31 and 037 are the same word).
#pragma once

#include <optional>

namespace report {

// What a tool says about itself in its usage.
struct ToolUsage {
    const char *fileName;    // "FILE.dbf"
    const char *purpose;     // one line: what a run does
    const char *options;     // one line: the option word and its default
    const char *exitStatus;  // one line: the meaning of statuses 0 and 1
};

struct CommandLine {
    std::optional<int> endStatus;    // set: the usage has been written, the tool ends with it
    unsigned long options = 0;       // the option word of the run: -o, else the tool's default
    const char *sourcePath = nullptr;
};

CommandLine ReadCommandLine(int argc, char **argv, const ToolUsage &usage, unsigned long defaultOptions);

} // namespace report
