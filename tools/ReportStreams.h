// The two streams of a report tool. Standard output carries the report, standard error the
// log; scripts often join them (`mrv-report db.mdb > out.txt 2>&1`), and then the two reach
// one file through two buffers. Each stream is therefore written in whole lines only, and
// standard output, which the C library buffers, is flushed before every log line, so a joined
// capture holds every line whole and in the order the lines were made.
//
// Text from outside (names and values read from the file, the engine's log texts, the file's
// own name) reaches a terminal only escaped, by the programs' rule (ControlCharacters.h): a
// value "\x1b]2;title\x07" must not set the terminal's title. Report lines also double their
// backslashes, so a script reads every escape back unambiguously.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace report {

// One line of the report: it goes to standard output's buffer whole, with its line end.
// A line built over several callbacks is kept by the caller until it is complete.
void WriteReportLine(std::string_view line);

// One line of the log: standard output's complete lines first, then the line on standard error.
void WriteLogLine(std::string_view line);

// Text from outside as a log line shows it: every control character escaped.
std::string Shown(std::string_view text);
// Text from outside as a report line holds it (a cell, a table's or a field's name): escaped,
// and its backslashes doubled.
std::string ShownCell(std::string_view text);

// The pieces one after the other. (GCC 12 warns falsely of overlapping copies in a text
// literal + a temporary string, which std::string's operator+ makes an insert at 0.)
std::string Joined(std::initializer_list<std::string_view> pieces);

// An engine's log text as the programs show it: "-" stands for a separator line.
std::string EngineLogText(const char *text);

// The last line of a run that failed: the text the programs show, "Fail to repair file '...'!".
void WriteFailureLine(const char *sourcePath);

// The last line of a run that was stopped before its end: the text the programs show, "User
// aborts the repair process", so a script can tell a partial report from a whole one.
void WriteStoppedLine();

} // namespace report
