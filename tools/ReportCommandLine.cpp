#include "ReportCommandLine.h"

#include "ReportStreams.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace report {
namespace {

constexpr int kHelpStatus = 0;
constexpr int kUsageStatus = 2;

bool AsksForHelp(const char *argument)
{
    return std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0;
}

void WriteUsage(const char *toolPath, const ToolUsage &usage, bool toOutput)
{
    const std::string lines[] = {
        std::string("usage: ") + toolPath + " [-o OPTIONS] " + usage.fileName,
        std::string("       ") + toolPath + " -h | --help",
        usage.purpose,
        std::string("  -o OPTIONS  ") + usage.options,
        "  -h, --help  print this text",
        usage.exitStatus,
    };
    for (const std::string &line : lines)
        toOutput ? WriteReportLine(line) : WriteLogLine(line);
}

} // namespace

CommandLine ReadCommandLine(int argc, char **argv, const ToolUsage &usage, unsigned long defaultOptions)
{
    const char *toolPath = argc > 0 ? argv[0] : "report";
    CommandLine line;
    if (argc == 2 && AsksForHelp(argv[1])) {
        WriteUsage(toolPath, usage, true);
        line.endStatus = kHelpStatus;
        return line;
    }
    line.options = defaultOptions;
    int arg = 1;
    if (arg + 1 < argc && std::strcmp(argv[arg], "-o") == 0) {
        line.options = std::strtoul(argv[arg + 1], nullptr, 0);
        arg += 2;
    }
    if (arg + 1 != argc) {
        WriteUsage(toolPath, usage, false);
        line.endStatus = kUsageStatus;
        return line;
    }
    line.sourcePath = argv[arg];
    return line;
}

} // namespace report
