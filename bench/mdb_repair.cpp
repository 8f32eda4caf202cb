// Measures whole repair runs of the Access engine against the least work its scan can do.
//
// Generates a file of real Jet 4 pages from the corpus' northwind.mdb in one of two layouts:
//   shifted  the database once on the page grid (so its catalog and relations are where a
//            real file has them), then copies of it again and again, each copy shifted off the
//            grid by a few bytes, until the size is reached;
//   grid     a disk image holding copies of the database back to back on the page grid, after
//            a leading page (--lead pages; an image rarely starts with the database): every
//            copy is a real database whose page numbers no longer address the file, so each
//            group of data pages (the pages of one owner number in every copy) is matched with
//            the definitions that fit, up to eight (the cells grow with the square of the
//            copies up to eight copies, then with the copies).
// For each size, runs RepairDatabase through the masked argument block (all options) with a
// callback that counts every call, and beside it, in the same run, the minimal scan loop: for
// every byte offset, twice (the two scans), one Seek and one-byte Read through CFile64Ex and the
// two callbacks a scan makes (cancel query and progress). Each measurement is repeated
// (--repeat) and the fastest kept, the machine being shared. Prints the time per reported cell
// and the memory the repair holds at its peak: the peak resident size during the run (VmHWM,
// reset to the resident size just before it) less the resident size before it. The source database is repaired once first, so that what every run needs once (the
// program's and libraries' code, the locale, SQLite's first work database) is resident already
// and not counted. Of that peak, the rows in flight are the pages of the largest group (kept
// whole while the group is read, up to CGroupPages::kPages of them) and the long-value pages
// kept ("rows MiB", an upper bound); what is left beyond them, per page the two scans find
// ("B/page"), is what grows with the file: the notes of the pages found, their groups, the
// definitions' columns. The generated file lives in a private temporary folder that is removed
// at the end.
//
//   mdb_repair [--layout shifted|grid] [--lead PAGES] [--repeat N] [--source FILE] [--no-loop] [MiB ...]
//   (default: shifted 1024; --no-loop leaves out the scan loop and the page count, for profiles)
#include "BenchSupport.h"
#include "DataPage.h"
#include "File64Ex.h"
#include "JetReaders.h"
#include "MdbEngine.h"
#include "mrv.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::DatabaseLayout;
using bench::Seconds;

// Writes size bytes of the layout to path, in place of the file there before.
void Generate(const std::string &path, const std::vector<char> &source, uint64_t size, DatabaseLayout layout,
              uint32_t leadPages)
{
    std::filesystem::remove(path);
    if (!bench::WriteDatabaseCopies(path, source, size, layout, leadPages)) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

struct Counts {
    uint64_t calls = 0;
    uint64_t tables = 0;
    uint64_t cells = 0;
    uint64_t errors = 0;
    int lastProgress = -1;
};

int32_t CountingCallback(int32_t code, const void *data, uintptr_t userData)
{
    auto *counts = reinterpret_cast<Counts *>(userData);
    ++counts->calls;
    if (code == CB_TABLE_BEGIN)
        ++counts->tables;
    else if (code == CB_REPORT_CELL)
        ++counts->cells;
    else if (code == CB_MDB_ERROR)
        ++counts->errors;
    else if (code == CB_PROGRESS)
        counts->lastProgress = *static_cast<const uint8_t *>(data);
    return 0;
}

constexpr uint32_t kOpenFlags = engine::CFile64::modeRead | engine::CFile64::shareDenyWrite | engine::CFile64::typeBinary;

// The least work of the scan: two passes, each offset one Seek, one byte read and two calls.
double MinimalScanLoop(const std::string &path, uint64_t &checksum)
{
    engine::CFile64Ex file(4096);
    if (!file.Open(path, kOpenFlags)) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        std::exit(1);
    }
    Counts counts;
    EngineCallbackFn callback = &CountingCallback;
    const uint64_t length = file.GetLength();
    const auto start = Clock::now();
    for (int pass = 0; pass < 2; ++pass) {
        for (uint64_t offset = 0; offset < length; ++offset) {
            if (callback(CB_QUERY_CANCEL, nullptr, reinterpret_cast<uintptr_t>(&counts)) != 0)
                break;
            uint8_t byte = 0;
            file.Seek(static_cast<int64_t>(offset), engine::CFile64::begin);
            file.Read(&byte, 1);
            checksum += byte;
            const auto progress = static_cast<uint8_t>(offset * 33 / length);
            callback(CB_PROGRESS, &progress, reinterpret_cast<uintptr_t>(&counts));
        }
    }
    return Seconds(start);
}

// The pages both readers find (what a repair run keeps a note of through the passes), and the
// most pages of one group that the reader keeps in memory while it reads the group.
struct FoundPageCounts {
    uint64_t pages = 0;
    uint64_t largestGroupKept = 0;
};

FoundPageCounts PagesFound(const std::string &path)
{
    FoundPageCounts counts;
    engine::CFile64Ex file(4096);
    if (!file.Open(path, kOpenFlags))
        return counts;
    mdb::CMdbEngine engine(nullptr, 0);
    mdb::CJet3RowReader jet3(&engine, &file);
    mdb::CJet4RowReader jet4(&engine, &file);
    counts.pages = uint64_t{jet3.ScanPages(0, 3)} + jet4.ScanPages(33, 3);
    // The groups the run reads: those of the reader it goes on with, less the ones it sets
    // aside (the long-value pages, the pages of pages 0 and 1).
    mdb::CPageScanner &chosen = mdb::CMdbEngine::ChooseJetVersion(file, jet3, jet4) == 3
                                    ? static_cast<mdb::CPageScanner &>(jet3)
                                    : static_cast<mdb::CPageScanner &>(jet4);
    mdb::CMdbEngine::SetAsidePages(chosen);
    for (const auto &[key, group] : chosen.Pages().GroupsInOrder()) {
        (void)key;
        if (!group->done)
            counts.largestGroupKept =
                std::max<uint64_t>(counts.largestGroupKept, std::min(group->entries.size(), mdb::CGroupPages::kPages));
    }
    return counts;
}

// A field of /proc/self/status in KiB ("VmHWM", "VmRSS"), or 0.
uint64_t StatusKiB(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::strtoull(line.c_str() + key.size(), nullptr, 10);
    return 0;
}

// Resets VmHWM to the present resident size (Linux 4.0 and later).
void ResetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

struct RepairRun {
    double seconds = 0;
    int result = 0;
    Counts counts;
    uint64_t peakGrowthKiB = 0; // VmHWM during the run above the resident size before it
};

RepairRun Repair(const std::string &path)
{
    RepairRun run;
    EngineArgumentBlock block{};
    block.sourcePath = reinterpret_cast<uintptr_t>(path.c_str());
    block.options = MDBOPT_RECOVER_DELETED_TABLES | MDBOPT_RECOVER_DELETED_RECORDS | MDBOPT_MATCH_ORPHAN_PAGES |
                    MDBOPT_RECOVER_INDEXES | MDBOPT_RECOVER_RELATIONS;
    block.callback = reinterpret_cast<uintptr_t>(&CountingCallback);
    block.userData = reinterpret_cast<uintptr_t>(&run.counts);
    EngineMaskBlock(&block, MRV_BLOCK_MASK);
    ::malloc_trim(0); // what an earlier run freed goes back to the system first
    ResetPeakMemory();
    const uint64_t before = StatusKiB("VmRSS");
    const auto start = Clock::now();
    run.result = RepairDatabase(&block);
    run.seconds = Seconds(start);
    const uint64_t peak = StatusKiB("VmHWM");
    run.peakGrowthKiB = peak > before ? peak - before : 0;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<uint64_t> sizes;
    std::string sourcePath = bench::NorthwindPath();
    DatabaseLayout layout = DatabaseLayout::Shifted;
    uint32_t leadPages = 1;
    int repeats = 1;
    bool withLoop = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--source" && i + 1 < argc)
            sourcePath = argv[++i];
        else if (arg == "--layout" && i + 1 < argc)
            layout = std::string(argv[++i]) == "grid" ? DatabaseLayout::Grid : DatabaseLayout::Shifted;
        else if (arg == "--lead" && i + 1 < argc)
            leadPages = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--repeat" && i + 1 < argc)
            repeats = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--no-loop")
            withLoop = false;
        else if (arg == "--help") {
            std::printf("mdb_repair [--layout shifted|grid] [--lead PAGES] [--repeat N] [--source FILE] [--no-loop] "
                        "[MiB ...]\n");
            return 0;
        } else
            sizes.push_back(std::strtoull(arg.c_str(), nullptr, 10));
    }
    if (sizes.empty())
        sizes.push_back(1024);
    const std::vector<char> source = bench::ReadFile(sourcePath);
    if (source.empty()) {
        std::fprintf(stderr, "cannot read the source pages from %s\n", sourcePath.c_str());
        return 1;
    }
    const bench::ScratchFolder folder("mdb_repair-");
    if (folder.Path().empty())
        return 1;
    const std::string path = folder.Path() + "/generated.mdb";
    // The warm-up run over the source database alone (see the top of this file).
    Generate(path, source, source.size(), DatabaseLayout::Shifted, 0);
    (void)Repair(path);
    std::printf("layout: %s\n", layout == DatabaseLayout::Grid
                                    ? "copies of the database on the page grid after a leading page"
                                    : "the database on the grid, then copies shifted off the grid");
    std::printf("%8s %10s %10s %7s %12s %10s %12s %9s %10s %9s %9s\n", "MiB", "repair s", "loop s", "ratio", "cells",
                "ns/cell", "callbacks", "peak MiB", "pages", "rows MiB", "B/page");
    for (const uint64_t mebibytes : sizes) {
        const uint64_t size = mebibytes * 1024 * 1024;
        Generate(path, source, size, layout, leadPages);
        const FoundPageCounts found = withLoop ? PagesFound(path) : FoundPageCounts{};
        const uint64_t pages = found.pages;
        // The rows in flight: the pages of the largest group, kept while it is read, and the
        // long-value pages kept, 4096 bytes each (and the vectors that hold them).
        const uint64_t inFlightBytes = (found.largestGroupKept + mdb::CPageCache::kPages) * (4096 + 64);
        double loopSeconds = 0;
        RepairRun best;
        for (int run = 0; run < repeats; ++run) {
            uint64_t checksum = 0;
            const double loop = withLoop ? MinimalScanLoop(path, checksum) : 0.0;
            if (run == 0 || loop < loopSeconds)
                loopSeconds = loop;
            const RepairRun repair = Repair(path);
            if (run == 0 || repair.seconds < best.seconds)
                best = repair;
        }
        const double peakMiB = static_cast<double>(best.peakGrowthKiB) / 1024.0;
        // B/page: what the run held at its peak beyond the rows in flight, per page found.
        const double peakBytes = static_cast<double>(best.peakGrowthKiB) * 1024.0;
        const double heldPerPage =
            pages ? std::max(0.0, peakBytes - static_cast<double>(inFlightBytes)) / static_cast<double>(pages) : 0.0;
        std::printf("%8llu %10.2f %10.2f %7.2f %12llu %10.1f %12llu %9.1f %10llu %9.1f %9.1f%s\n",
                    static_cast<unsigned long long>(mebibytes), best.seconds, loopSeconds, loopSeconds > 0 ? best.seconds / loopSeconds : 0.0,
                    static_cast<unsigned long long>(best.counts.cells),
                    best.counts.cells ? best.seconds * 1e9 / static_cast<double>(best.counts.cells) : 0.0,
                    static_cast<unsigned long long>(best.counts.calls), peakMiB, static_cast<unsigned long long>(pages),
                    static_cast<double>(inFlightBytes) / 1048576.0, heldPerPage,
                    best.result == 1 && best.counts.errors == 0 && best.counts.lastProgress == 100 ? ""
                                                                                                : "  (run failed)");
        std::fflush(stdout);
    }
    return 0;
}
