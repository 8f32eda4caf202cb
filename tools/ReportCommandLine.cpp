/*
 * Reads the report tools' arguments into a CommandLine and writes their usage text.
 * ReadCommandLine walks the arguments once: help and version print to standard output and end at
 * once with status 0, while each usage error writes the problem and the usage to standard error
 * and ends with status 2 through BadUsage. Otherwise the result holds the source path and the
 * option word that ParseOptionWord read.
 */
#include "ReportCommandLine.h"

#include "ReportStreams.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace report {
namespace {

constexpr int kHelpStatus = 0;
constexpr int kUsageStatus = 2;
// The word is read into 64 bits so that a value just past 32 bits is still parsed, then refused by
// this bound.
constexpr uint64_t kLargestOptionWord = 0xFFFFFFFFu;

bool Is(const char *argument, const char *name) { return std::strcmp(argument, name) == 0; }

// The bits of a mask as "bit 3" or "bits 16-31" (a field's mask is one run of bits).
std::string BitsOf(unsigned long mask)
{
    int low = 0;
    // Example: mask 0xFFFF0000 has its lowest set bit at 16 and the run reaches 31, giving "bits
    // 16-31"; mask 0x8 gives "bit 3".
    while (low < 32 && ((mask >> low) & 1u) == 0)
        ++low;
    int high = low;
    while (high + 1 < 32 && ((mask >> (high + 1)) & 1u) != 0)
        ++high;
    return low == high ? "bit " + std::to_string(low) : "bits " + std::to_string(low) + "-" + std::to_string(high);
}

// "    bit 3       0x00000008  NAME                              meaning"
std::string BitLine(const OptionBit &bit)
{
    char line[256];
    // snprintf cuts a line longer than the 255 characters the buffer holds.
    std::snprintf(line, sizeof line, "    %-11s 0x%08lX  %-32s  %s", BitsOf(bit.mask).c_str(), bit.mask, bit.name,
                  bit.meaning);
    return line;
}

std::vector<std::string> UsageLines(const std::string &tool, const ToolUsage &usage)
{
    std::vector<std::string> lines = {
        "usage: " + tool + " [-o OPTIONS] " + usage.fileName,
        "       " + tool + " -h | --help",
        "       " + tool + " --version",
        usage.purpose,
        Joined({"  -o OPTIONS  ", usage.options, ","}),
        "              a number from 0 to 0xFFFFFFFF (decimal, 0x hexadecimal or 0 octal); its bits:",
    };
    for (const OptionBit &bit : usage.bits)
        lines.push_back(BitLine(bit));
    lines.insert(lines.end(), {
        "  -h, --help  print this text",
        "  --version   print the version",
        "  --          what follows is FILE, also when it begins with '-'",
        usage.exitStatus,
    });
    return lines;
}

CommandLine EndWith(int status)
{
    CommandLine line;
    // Only endStatus is set; the other fields keep their defaults.
    line.endStatus = status;
    return line;
}

// Bad usage: what was wrong, then the usage, on standard error.
CommandLine BadUsage(const std::string &tool, const ToolUsage &usage, const std::string &problem)
{
    // WriteLogLine flushes standard output first, so report lines written earlier come before the
    // problem.
    WriteLogLine(Joined({tool, ": ", problem}));
    for (const std::string &line : UsageLines(tool, usage))
        WriteLogLine(line);
    return EndWith(kUsageStatus);
}

} // namespace

std::optional<unsigned long> ParseOptionWord(const char *text)
{
    std::string_view digits(text);
    int base = 10;
    // The prefix picks the base as C does: "0x1F" is hexadecimal, "037" octal, a lone "0" stays
    // decimal, and "0x" alone becomes octal "x" and is refused below.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    } else if (digits.size() > 1 && digits[0] == '0') {
        base = 8;
        digits.remove_prefix(1);
    }
    // from_chars takes no sign for an unsigned number, but a '+' or blanks must not pass either.
    if (digits.empty() || !std::isxdigit(static_cast<unsigned char>(digits[0])))
        return std::nullopt;
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // from_chars fails on a digit outside the base, as "08" read as octal, and stops at a
    // character it cannot take, which the end check refuses; a value too large for 64 bits sets an
    // error.
    if (error != std::errc() || end != digits.data() + digits.size() || value > kLargestOptionWord)
        return std::nullopt;
    return static_cast<unsigned long>(value);
}

CommandLine ReadCommandLine(int argc, char **argv, const ToolUsage &usage, unsigned long defaultOptions)
{
    // argv[0] as Shown writes it, or "report" when there is no argv[0].
    const std::string tool = Shown(argc > 0 ? argv[0] : "report");
    CommandLine line;
    line.options = defaultOptions;
    bool switchesEnded = false;
    for (int arg = 1; arg < argc; ++arg) {
        const char *argument = argv[arg];
        // Arguments are taken in order, so -o may stand before or after the file and a later -o
        // replaces an earlier one; an empty argument counts as a file.
        if (switchesEnded || argument[0] != '-') {
            if (line.sourcePath != nullptr)
                return BadUsage(tool, usage, Joined({"more than one file: '", Shown(argument), "'"}));
            line.sourcePath = argument;
        } else if (Is(argument, "--")) {
            switchesEnded = true;
        } else if (Is(argument, "-h") || Is(argument, "--help")) {
            // Help ends the run at once, so arguments after it, even bad ones, are never checked.
            for (const std::string &text : UsageLines(tool, usage))
                WriteReportLine(text);
            return EndWith(kHelpStatus);
        } else if (Is(argument, "--version")) {
            WriteReportLine(Joined({tool, " ", SUITE_VERSION_TEXT}));
            return EndWith(kHelpStatus);
        } else if (Is(argument, "-o")) {
            if (arg + 1 >= argc)
                return BadUsage(tool, usage, "-o needs an option word");
            // ++arg consumes the value, so the loop does not read it again as a file or a switch.
            const std::optional<unsigned long> word = ParseOptionWord(argv[++arg]);
            if (!word)
                return BadUsage(tool, usage, Joined({"'", Shown(argv[arg]), "' is not an option word (0 to 0xFFFFFFFF)"}));
            line.options = *word;
        } else {
            return BadUsage(tool, usage, Joined({"unknown switch '", Shown(argument), "'"}));
        }
    }
    if (line.sourcePath == nullptr)
        return BadUsage(tool, usage, Joined({"no ", usage.fileName, " named"}));
    return line;
}

} // namespace report
