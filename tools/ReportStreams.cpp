/*
 * Writes the report tools' lines: report lines to standard output, log lines to standard error,
 * with outside text passed through Shown or ShownCell first. WriteLogLine flushes standard output
 * before and standard error after, so when both streams go to one terminal or file the lines
 * appear in the order they were written.
 */
#include "ReportStreams.h"

#include "frontend_common/ControlCharacters.h"

#include <cstdio>
#include <cstring>

namespace report {
namespace {

constexpr std::string_view kSeparatorLine = "--------------------------------------------------------"; // 56 '-'

void WriteLine(std::FILE *stream, std::string_view line)
{
    // The line and its newline go out in one fwrite.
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

std::string Shown(std::string_view text) { return ControlCharacters::EscapedUtf8(text); }

std::string ShownCell(std::string_view text)
{
    return ControlCharacters::EscapedUtf8(text, ControlCharacters::Backslashes::Doubled);
}

std::string Joined(std::initializer_list<std::string_view> pieces)
{
    std::string joined;
    for (const std::string_view piece : pieces)
        joined += piece;
    return joined;
}

std::string EngineLogText(const char *text)
{
    return std::strcmp(text, "-") == 0 ? std::string(kSeparatorLine) : Shown(text);
}

void WriteFailureLine(const char *sourcePath)
{
    WriteLogLine(Joined({"Fail to repair file '", Shown(sourcePath), "'!"}));
}

void WriteStoppedLine() { WriteLogLine("User aborts the repair process"); }

} // namespace report
