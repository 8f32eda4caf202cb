// mrv-report: repairs one Access database with libMRV.so and prints what it recovers.
//
//   mrv-report [-o OPTIONS] FILE.mdb
//   mrv-report -h | --help
//   mrv-report --version
//
// Log lines and errors go to standard error, each stream in whole lines (ReportStreams.h);
// each recovered table goes to standard output as a block: "== name", then one tab-separated
// line of column titles, then one line per row.
// Control characters inside names and cells are written as escapes (tab \t, line breaks \n and
// \r, ESC \x1b, U+202E \u202e, ...) and backslashes as \\; in log lines the same escapes stand
// for control characters, and backslashes stay (ReportStreams.h).
// OPTIONS is the Access option word (default 0x1F: every recovery on, format automatic;
// ReportCommandLine.h).
// The exit status is 0 when something was recovered, 1 when nothing was (a last line on
// standard error then says that the repair failed), 2 for bad usage. A repair that runs out of
// memory fails (status 1, "Out of memory." in its error line); the row it broke off is left out.
// SIGINT, SIGTERM and SIGHUP stop the repair through the engine's cancel query, so that it
// removes its work folders; the last log line is then "User aborts the repair process" (the
// report holds what came before the stop) and the status is 128 + the signal's number. At start the work
// folders that dead runs of this user left in the temporary folder are removed.
#include "ReportCommandLine.h"
#include "ReportStreams.h"
#include "RunFolders.h"
#include "mrv.h"

#include <signal.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

// The Access option word of mrv.h.
const report::OptionBit kOptionBits[] = {
    REPORT_OPTION_BIT(MDBOPT_RECOVER_DELETED_TABLES, MDBOPT_RECOVER_DELETED_TABLES, "recover deleted tables"),
    REPORT_OPTION_BIT(MDBOPT_RECOVER_DELETED_RECORDS, MDBOPT_RECOVER_DELETED_RECORDS, "recover deleted records"),
    REPORT_OPTION_BIT(MDBOPT_MATCH_ORPHAN_PAGES, MDBOPT_MATCH_ORPHAN_PAGES, "match orphan data pages to tables"),
    REPORT_OPTION_BIT(MDBOPT_RECOVER_INDEXES, MDBOPT_RECOVER_INDEXES, "recover indexes"),
    REPORT_OPTION_BIT(MDBOPT_RECOVER_RELATIONS, MDBOPT_RECOVER_RELATIONS, "recover relations"),
    REPORT_OPTION_BIT(0xFFFFul << MDBFMT_SHIFT, MDBFMT_SHIFT,
                      "output format: 0 MDBFMT_AUTO, 1 MDBFMT_ACCESS97, 2 MDBFMT_ACCESS2000"),
};

const report::ToolUsage kUsage = {
    "FILE.mdb",
    "Repairs one Access database and prints every recovered table, row by row.",
    "the Access option word (default 0x1F: every recovery on, format automatic)",
    kOptionBits,
    "Exit status: 0 when something was recovered, 1 when nothing was, 2 for bad usage, 128 + N when signal N stopped the run.",
};

volatile sig_atomic_t g_endSignal = 0;

void OnEndSignal(int signalNumber)
{
    if (g_endSignal == 0)
        g_endSignal = signalNumber;
}

void InstallEndSignals()
{
    struct sigaction action {};
    action.sa_handler = &OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal the tool was started to ignore (nohup) stays ignored.
        struct sigaction previous {};
        if (::sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

// The cell stream of a table: its column titles, one cell holding exactly CR LF, then the
// values row by row, as many per row as there were titles.
struct ReportState {
    int columns = 0;       // titles of the current table
    int cellInRow = 0;     // cells on the current line
    std::string line;      // the current line, written when it is complete
    bool inTitles = false;
    int lastProgress = -1;
};

void EndLine(ReportState &state)
{
    report::WriteReportLine(state.line);
    state.line.clear();
    state.cellInRow = 0;
}

int32_t OnCallback(int32_t code, const void *data, uintptr_t userData)
{
    auto *state = reinterpret_cast<ReportState *>(userData);
    const char *text = static_cast<const char *>(data);
    switch (code) {
    case CB_QUERY_CANCEL: return g_endSignal != 0 ? 1 : 0;
    case CB_PROGRESS: {
        const int percent = *static_cast<const uint8_t *>(data);
        if (percent != state->lastProgress && (percent % 10 == 0 || percent > 66))
            report::WriteLogLine("progress " + std::to_string(percent) + "%");
        state->lastProgress = percent;
        break;
    }
    case CB_LOG_LINE: report::WriteLogLine(report::EngineLogText(text)); break;
    case CB_MDB_ERROR:
        // The error ends the run: a row whose cells did not all arrive is no row (and its
        // memory is given back first, the error may be that memory ran out).
        std::string().swap(state->line);
        state->cellInRow = 0;
        report::WriteLogLine(report::Joined({"ERROR: ", report::Shown(text)}));
        break;
    case CB_TABLE_BEGIN:
        if (state->cellInRow > 0)
            EndLine(*state);
        report::WriteReportLine(report::Joined({"== ", report::ShownCell(text)}));
        state->columns = 0;
        state->inTitles = true;
        break;
    case CB_REPORT_CELL:
        if (state->inTitles && std::strcmp(text, "\r\n") == 0) {
            EndLine(*state);
            state->inTitles = false;
            break;
        }
        if (state->cellInRow > 0)
            state->line += '\t';
        state->line += report::ShownCell(text);
        ++state->cellInRow;
        if (state->inTitles)
            ++state->columns;
        else if (state->cellInRow >= state->columns)
            EndLine(*state);
        break;
    default: break;
    }
    return 0;
}

int RunReport(int argc, char **argv)
{
    const unsigned long defaultOptions = MDBOPT_RECOVER_DELETED_TABLES | MDBOPT_RECOVER_DELETED_RECORDS |
                                         MDBOPT_MATCH_ORPHAN_PAGES | MDBOPT_RECOVER_INDEXES |
                                         MDBOPT_RECOVER_RELATIONS;
    const report::CommandLine line = report::ReadCommandLine(argc, argv, kUsage, defaultOptions);
    if (line.endStatus)
        return *line.endStatus;
    InstallEndSignals();
    engine::RemoveStaleRunFolders(engine::TempFolder());
    ReportState state;
    EngineArgumentBlock block{};
    block.sourcePath = reinterpret_cast<uintptr_t>(line.sourcePath);
    block.options = line.options;
    block.targetPath = reinterpret_cast<uintptr_t>("");
    block.callback = reinterpret_cast<uintptr_t>(&OnCallback);
    block.userData = reinterpret_cast<uintptr_t>(&state);
    EngineMaskBlock(&block, MRV_BLOCK_MASK);
    const int32_t recovered = RepairDatabase(&block);
    if (state.cellInRow > 0)
        EndLine(state);
    if (g_endSignal != 0) {
        report::WriteStoppedLine();
        return 128 + g_endSignal;
    }
    if (recovered)
        return 0;
    report::WriteFailureLine(line.sourcePath);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        return RunReport(argc, argv);
    } catch (const std::bad_alloc &) {
        // Out of memory outside the repair (which reports its own): a failure, never an abort.
        std::fputs("mrv-report: out of memory\n", stderr);
        return 1;
    }
}
