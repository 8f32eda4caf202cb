// What HVN's main window adds to a repair: the engine's own AnalyzeTable of a generated table of
// 1 GiB (122-byte records) with a callback that only counts, against a single repair of the same
// table through the real TMainForm (offscreen: log, gauge, messages processed at most every
// 30 ms). Prints both times and their ratio; the goal is at most 1.2.
//
// A repair through the window is what the user waits for: from the press of "&Start Repair"
// until the result window is on screen (shown and painted once). The bench then closes the
// result window at once; what the window does after that (closing the table, freeing the
// record reader, restoring the button) follows the user's own click and is printed apart as
// "after the result window", not counted in the ratio. The window's engine call is timed too,
// so the time splits into the engine with the window's callbacks and the road around it.
//
// The table sits in a private temporary folder, removed on every path out; the window's
// settings go to a private configuration folder inside it. Every time is the best of
// bench::kWindowRuns runs after one run that brings the file into the page cache.
//
// Usage: hvn_window_repair [size in MiB, default 1024]
//        hvn_window_repair --stop-latency [size in GiB, default 200]   (StopLatencyRuns below)
#include "dbf_repair/MainFrm.h"
#include "frontend_common/DragEdit.h"
#include "frontend_common/platform/Dialogs.h"
#include "hvn.h"
#include "WindowRepairBench.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

using bench::Clock;
using bench::Seconds;

int32_t CountingCallback(int32_t code, const void *data, uintptr_t userData)
{
    static_cast<void>(code);
    static_cast<void>(data);
    ++*reinterpret_cast<uint64_t *>(userData);
    return 0;
}

double EngineAlone(const std::string &path, uint64_t &callbacks)
{
    EngineArgumentBlock block{};
    block.sourcePath = reinterpret_cast<uintptr_t>(path.c_str());
    block.options = DBFOPT_DEFAULT;
    block.callback = reinterpret_cast<uintptr_t>(&CountingCallback);
    block.userData = reinterpret_cast<uintptr_t>(&callbacks);
    EngineMaskBlock(&block, HVN_BLOCK_MASK);
    const auto start = Clock::now();
    const int32_t result = AnalyzeTable(&block);
    const double seconds = Seconds(start);
    if (result != 1)
        std::fprintf(stderr, "AnalyzeTable returned %d\n", result);
    return seconds;
}

// --stop-latency: a table whose header gives a length that does not fit, so the engine judges
// the places its records may start over the whole record area, here a sparse file of `gibibytes`:
// a pass that reports no progress and asks the stop query before each chunk of 1 MiB. A press
// of "&Stop Repair" comes a second into the run; the time until the engine has returned is
// printed for a few runs (the judging of the whole area takes a minute and more).
int StopLatencyRuns(const bench::ScratchFolder &folder, uint64_t gibibytes, int argc, char **argv)
{
    const std::string path = folder.Path() + "/judged.dbf";
    bench::DbfBenchTable table;
    if (!bench::WriteDbfBenchTable(path, 64 << 10, table)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    // The header length 1234 instead of 225, and the file extended to its size with a hole.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const uint8_t headerLength[2] = {0xD2, 0x04};
    const bool written = fd >= 0 && ::pwrite(fd, headerLength, 2, 8) == 2
                         && ::ftruncate(fd, static_cast<off_t>(gibibytes << 30)) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!written) {
        std::fprintf(stderr, "cannot make the sparse table %s\n", path.c_str());
        return 1;
    }
    std::printf("table: %llu GiB, sparse, its header length wrong: the record starts are judged\n",
                static_cast<unsigned long long>(gibibytes));

    QApplication application(argc, argv);
    Dialogs::SetTestMode(true); // the "User aborts" box must not stop the measurement
    TMainForm window({}, bench::TimedWindowHooks<&AnalyzeTable>());
    window.show();
    window.txtSrcFile->setText(QString::fromStdString(path));
    double worst = 0;
    for (int i = 0; i < bench::kWindowRuns; ++i) {
        const double latency = bench::StopLatency(window, std::chrono::milliseconds(1000));
        if (latency < 0) {
            std::fprintf(stderr, "run %d was not stopped\n", i + 1);
            return 1;
        }
        worst = std::max(worst, latency);
        std::printf("run %d: stop taken %.1f ms after the press\n", i + 1, latency * 1000.0);
    }
    Dialogs::TakeAsked();
    std::printf("stop latency: at most %.1f ms (goal under 500 ms)\n", worst * 1000.0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::string(argv[1]) == "--stop-latency") {
        bench::ScratchFolder folder;
        if (folder.Path().empty() || !bench::PrepareWindowEnvironment(folder, false)) {
            std::fprintf(stderr, "cannot create a temporary folder\n");
            return 1;
        }
        return StopLatencyRuns(folder, argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 200, argc, argv);
    }
    const uint64_t mebibytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
    bench::ScratchFolder folder;
    if (folder.Path().empty() || !bench::PrepareWindowEnvironment(folder, false)) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    const std::string path = folder.Path() + "/bench.dbf";
    bench::DbfBenchTable table;
    if (!bench::WriteDbfBenchTable(path, mebibytes << 20, table)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    const double bytes = static_cast<double>(std::filesystem::file_size(path));
    std::printf("table: %.0f bytes (%.2f GiB), %u records\n", bytes, bytes / (1u << 30), table.records);

    QApplication application(argc, argv);
    Dialogs::SetTestMode(true); // a box nobody answers must not stop the measurement
    const TRepairMainFormHooks hooks = bench::TimedWindowHooks<&AnalyzeTable>();
    TMainForm window({}, hooks);
    window.show();
    window.txtSrcFile->setText(QString::fromStdString(path));

    uint64_t warm = 0;
    EngineAlone(path, warm); // brings the file into the page cache
    double engineBest = 1e9;
    bench::WindowRun best;
    for (int i = 0; i < bench::kWindowRuns; ++i) {
        uint64_t callbacks = 0;
        const double engine = EngineAlone(path, callbacks);
        const bench::WindowRun through = bench::ThroughWindow(window);
        engineBest = std::min(engineBest, engine);
        best.KeepBest(through);
        std::printf("run %d: engine %.3f s (%llu callbacks), window %.3f s (engine call %.3f s, after the result "
                    "window %.3f s, %lld log lines)\n",
                    i + 1, engine, static_cast<unsigned long long>(callbacks), through.untilResult, through.inEngine,
                    through.afterResult, static_cast<long long>(window.LogLines().size()));
    }
    for (const Dialogs::Asked &box : Dialogs::TakeAsked())
        std::fprintf(stderr, "unexpected box: %s\n", box.text.toUtf8().constData());
    std::printf("engine alone:       %.3f s  %.2f GB/s\n", engineBest, bytes / engineBest / 1e9);
    std::printf("through the window: %.3f s  %.2f GB/s\n", best.untilResult, bytes / best.untilResult / 1e9);
    std::printf("  engine call:      %.3f s (with the window's callbacks)\n", best.inEngine);
    std::printf("  road around it:   %.3f s (log, checks, result window)\n", best.untilResult - best.inEngine);
    std::printf("  after the result window: %.3f s (not counted)\n", best.afterResult);
    std::printf("ratio:              %.3f (goal at most 1.2)\n", best.untilResult / engineBest);
    // The engine calls back twice per record (progress and stop query); what the window spends
    // on each call is what the ratio shows.
    std::printf("window per callback: %.1f ns\n",
                (best.inEngine - engineBest) * 1e9 / (2.0 * static_cast<double>(table.records)));
    return 0;
}
