// The command line both report tools take:
//
//   TOOL [-o OPTIONS] [--] FILE   one run of the engine on FILE with the option word OPTIONS
//   TOOL -h | --help              the usage, on standard output, exit status 0
//   TOOL --version                the suite's version, on standard output, exit status 0
//
// OPTIONS is a number as C writes one (0x1F, 31 and 037 are the same word) from 0 to
// 0xFFFFFFFF, the option word's range; it may stand before or after FILE. Anything else is bad
// usage: no FILE or a second one, a switch the tool does not know (every argument that begins
// with '-' before "--"), -o without a value or with a value that is not such a number. Bad
// usage prints what was wrong and the usage on standard error and ends with exit status 2;
// nothing is opened then.
#pragma once

#include <optional>
#include <span>

namespace report {

// One line of the usage's table of option bits: a flag (mask) or a field of the word (the
// mask of its bits), with its name in the engine's header and what it does.
struct OptionBit {
    unsigned long mask;
    const char *name;
    const char *meaning;
};
// The row of a flag or field of the engine's header, its name as the header spells it.
#define REPORT_OPTION_BIT(mask, name, meaning) report::OptionBit{(mask), #name, (meaning)}

// What a tool says about itself in its usage.
struct ToolUsage {
    const char *fileName;                // "FILE.dbf"
    const char *purpose;                 // one line: what a run does
    const char *options;                 // one line: the option word and its default
    std::span<const OptionBit> bits;     // what the option word's bits mean
    const char *exitStatus;              // one line: the meaning of statuses 0 and 1
};

struct CommandLine {
    std::optional<int> endStatus;    // set: the usage or the version has been written, the tool ends with it
    unsigned long options = 0;       // the option word of the run: -o, else the tool's default
    const char *sourcePath = nullptr;
};

CommandLine ReadCommandLine(int argc, char **argv, const ToolUsage &usage, unsigned long defaultOptions);

// The option word a text names, or none when it is not a number from 0 to 0xFFFFFFFF written
// in decimal, in hexadecimal after "0x" or in octal after "0" (no sign, no blanks).
std::optional<unsigned long> ParseOptionWord(const char *text);

} // namespace report
