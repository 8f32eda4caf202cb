// What MRV's main window adds to a repair: the engine's own RepairDatabase of a generated
// database with a callback that only counts, against a single repair of the same file through
// the real TMainForm (offscreen: log, gauge, messages processed at most every 30 ms, every
// recovered cell kept in a report table). Prints both times and their ratio; the goal is at
// most 1.2. Runs once with the report in temporary files and once with it in memory.
//
// A repair through the window is what the user waits for: from the press of "&Start Repair"
// until the result window is on screen (shown and painted once). The bench then closes the
// result window at once; what the window does after that (freeing the report tables and their
// files) follows the user's own click and is printed apart, not counted in the ratio. The
// window's engine call is timed too, so the time splits into the engine with the window's
// callbacks (and the cells stored) and the road around it.
//
// The database: the corpus' northwind.mdb once on the page grid (its catalog and relations
// where a real file has them), then copies of its pages again and again, each copy shifted off
// the grid by a few bytes, until the size is reached; every copy's rows come back as tables of
// their own, so the window stores many cells. It sits in a private temporary folder that is
// removed on every path out, with the window's settings, the engine's work databases and the
// report files inside it. Every time is the best of bench::kWindowRuns runs after one run that
// brings the file into the page cache.
//
// Usage: mrv_window_repair [size in MiB, default 64] [--source FILE] [--stop-latency]
//
// --stop-latency times, in place of the comparison, presses of "&Stop Repair" at moments into
// the repair until the engine has returned (StopLatencyRuns below).
#include "frontend_common/DragEdit.h"
#include "frontend_common/platform/Dialogs.h"
#include "mdb_repair/MainFrm.h"
#include "mrv.h"
#include "WindowRepairBench.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::Seconds;

struct Counts {
    uint64_t calls = 0;
    uint64_t tables = 0;
    uint64_t cells = 0;
};

int32_t CountingCallback(int32_t code, const void *data, uintptr_t userData)
{
    static_cast<void>(data);
    auto *counts = reinterpret_cast<Counts *>(userData);
    ++counts->calls;
    counts->tables += code == CB_TABLE_BEGIN ? 1 : 0;
    counts->cells += code == CB_REPORT_CELL ? 1 : 0;
    return 0;
}

// The options the window sends: every box of "&Options" checked, format "Automatically
// Determined".
constexpr uint32_t kOptions = MDBOPT_RECOVER_DELETED_TABLES | MDBOPT_RECOVER_DELETED_RECORDS
                              | MDBOPT_MATCH_ORPHAN_PAGES | MDBOPT_RECOVER_INDEXES | MDBOPT_RECOVER_RELATIONS;

double EngineAlone(const std::string &path, Counts &counts)
{
    EngineArgumentBlock block{};
    block.sourcePath = reinterpret_cast<uintptr_t>(path.c_str());
    block.options = kOptions;
    block.callback = reinterpret_cast<uintptr_t>(&CountingCallback);
    block.userData = reinterpret_cast<uintptr_t>(&counts);
    EngineMaskBlock(&block, MRV_BLOCK_MASK);
    const auto start = Clock::now();
    const int32_t result = RepairDatabase(&block);
    const double seconds = Seconds(start);
    if (result != 1)
        std::fprintf(stderr, "RepairDatabase returned %d\n", result);
    return seconds;
}

} // namespace

// --stop-latency: presses "&Stop Repair" at each of a few moments into a repair of the database
// through the window (whatever pass the engine is in then) and prints the time until the
// engine has returned.
int StopLatencyRuns(TMainForm &window)
{
    double worst = 0;
    for (const int after : {250, 500, 1000, 2000, 4000}) {
        const double latency = bench::StopLatency(window, std::chrono::milliseconds(after));
        if (latency < 0) {
            std::printf("press at %d ms: the repair had ended (or was not stopped)\n", after);
            continue;
        }
        worst = std::max(worst, latency);
        std::printf("press at %d ms: stop taken %.1f ms after the press\n", after, latency * 1000.0);
    }
    Dialogs::TakeAsked();
    std::printf("stop latency: at most %.1f ms (goal under 500 ms)\n", worst * 1000.0);
    return 0;
}

int main(int argc, char **argv)
{
    uint64_t mebibytes = 64;
    bool stopLatency = false;
    std::string sourcePath = bench::NorthwindPath();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--source" && i + 1 < argc) {
            sourcePath = argv[++i];
        } else if (arg == "--stop-latency") {
            stopLatency = true;
        } else if (arg == "--help") {
            std::printf("mrv_window_repair [size in MiB, default 64] [--source FILE] [--stop-latency]\n");
            return 0;
        } else {
            mebibytes = std::strtoull(arg.c_str(), nullptr, 10);
        }
    }
    const std::vector<char> source = bench::ReadFile(sourcePath);
    if (source.empty()) {
        std::fprintf(stderr, "cannot read the source pages from %s\n", sourcePath.c_str());
        return 1;
    }
    // Settings, work databases and report files all stay inside the scratch folder.
    bench::ScratchFolder folder("mrv_window_repair-");
    if (folder.Path().empty() || !bench::PrepareWindowEnvironment(folder, true)) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    const std::string path = folder.Path() + "/generated.mdb";
    if (!bench::WriteDatabaseCopies(path, source, mebibytes << 20, bench::DatabaseLayout::Shifted)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("database: %llu MiB of %s pages, copies shifted off the grid\n",
                static_cast<unsigned long long>(mebibytes), sourcePath.c_str());

    QApplication application(argc, argv);
    Dialogs::SetTestMode(true); // a box nobody answers must not stop the measurement
    uint64_t cellsKept = 0;
    TMainForm *shown = nullptr;
    // Once the result window was on screen: what the report holds.
    const TRepairMainFormHooks hooks = bench::TimedWindowHooks<&RepairDatabase>([&] {
        cellsKept = 0;
        for (const auto &table : shown->ReportTables())
            cellsKept += static_cast<uint64_t>(table->Count());
    });
    TMainForm window({}, hooks);
    shown = &window;
    window.show();
    for (QCheckBox *box : {window.chkRecoverDelTable, window.chkRecoverDelRec, window.chkRecoverIndex,
                           window.chkRecoverRelation})
        box->setChecked(true);
    window.txtSrcFile->setText(QString::fromStdString(path));
    if (window.GetRepairOptions() != kOptions)
        std::fprintf(stderr, "the window's option word differs: 0x%08X\n", window.GetRepairOptions());
    if (stopLatency)
        return StopLatencyRuns(window);

    Counts warm;
    EngineAlone(path, warm); // brings the file into the page cache
    std::printf("engine: %llu callbacks, %llu tables, %llu cells\n", static_cast<unsigned long long>(warm.calls),
                static_cast<unsigned long long>(warm.tables), static_cast<unsigned long long>(warm.cells));
    for (const bool inFile : {true, false}) {
        window.chkUseTempFileInReport->setChecked(inFile);
        double engineBest = 1e9;
        bench::WindowRun best;
        for (int i = 0; i < bench::kWindowRuns; ++i) {
            Counts counts;
            engineBest = std::min(engineBest, EngineAlone(path, counts));
            best.KeepBest(bench::ThroughWindow(window));
        }
        std::printf("report in %-8s engine alone %.3f s, through the window %.3f s (engine call %.3f s, road "
                    "%.3f s; %llu cells kept), ratio %.3f (goal at most 1.2); window per callback %.2f ns; "
                    "after the result window %.3f s (not counted)\n",
                    inFile ? "files:" : "memory:", engineBest, best.untilResult, best.inEngine,
                    best.untilResult - best.inEngine, static_cast<unsigned long long>(cellsKept),
                    best.untilResult / engineBest,
                    (best.inEngine - engineBest) * 1e9 / static_cast<double>(std::max<uint64_t>(1, warm.calls)),
                    best.afterResult);
    }
    for (const Dialogs::Asked &box : Dialogs::TakeAsked())
        std::fprintf(stderr, "unexpected box: %s\n", box.text.toUtf8().constData());
    return 0;
}
