#include "ReportStreams.h"

#include <cstdio>
#include <cstring>

namespace report {
namespace {

constexpr std::string_view kSeparatorLine = "--------------------------------------------------------"; // 56 '-'

void WriteLine(std::FILE *stream, std::string_view line)
{
    std::string whole(line);
    whole += '\n';
    std::fwrite(whole.data(), 1, whole.size(), stream);
}

} // namespace

void WriteReportLine(std::string_view line) { WriteLine(stdout, line); }

void WriteLogLine(std::string_view line)
{
    std::fflush(stdout);
    WriteLine(stderr, line);
    std::fflush(stderr);
}

std::string_view EngineLogText(const char *text)
{
    return std::strcmp(text, "-") == 0 ? kSeparatorLine : std::string_view(text);
}

void WriteFailureLine(const char *sourcePath)
{
    WriteLogLine(std::string("Fail to repair file '") + sourcePath + "'!");
}

} // namespace report
