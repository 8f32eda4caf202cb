// The two streams of a report tool. Standard output carries the report, standard error the
// log; scripts often join them (`mrv-report db.mdb > out.txt 2>&1`), and then the two reach
// one file through two buffers. Each stream is therefore written in whole lines only, and
// standard output, which the C library buffers, is flushed before every log line, so a joined
// capture holds every line whole and in the order the lines were made.
#pragma once

#include <string>
#include <string_view>

namespace report {

// One line of the report: it goes to standard output's buffer whole, with its line end.
// A line built over several callbacks is kept by the caller until it is complete.
void WriteReportLine(std::string_view line);

// One line of the log: standard output's complete lines first, then the line on standard error.
void WriteLogLine(std::string_view line);

// An engine's log text as the programs show it: "-" stands for a separator line.
std::string_view EngineLogText(const char *text);

// The last line of a run that failed: the text the programs show, "Fail to repair file '...'!".
void WriteFailureLine(const char *sourcePath);

} // namespace report
