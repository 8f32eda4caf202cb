// Whole RepairDatabase runs over crafted Access files whose parts point at one another (the
// layouts of tests/support/JetCraftedFiles.h), at full size:
//   orphans N   N pages of one-column definitions packed at every 64th byte, then N orphan
//               data pages whose rows fit every one of them (--rows rows a page, default 1);
//   chain N     a definition chain of N pages, each of them also a first page;
//   nested N    a page of packed definitions, then N data pages found inside one another
//               (one at every 32nd byte), each a group of its own whose row fits them all.
// Prints the wall time of the run, the tables and cells it reported, its cancel queries and
// the longest time between two of them (as late as a stop can be taken there), and the
// process's peak resident size. One layout per call, so that the peak is the run's own.
// --write FILE writes the file instead (a new file), for a run of mrv-report or MRV over it.
//
//   mdb_crafted [--jet 3|4] [--rows R] [--write FILE] orphans N | chain N | nested N
#include "ArgumentBlock.h"
#include "BenchSupport.h"
#include "JetCraftedFiles.h"
#include "mrv.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using bench::Clock;

struct Counts {
    uint64_t tables = 0;
    uint64_t cells = 0;
    uint64_t queries = 0;
    Clock::time_point lastQuery;
    double longestGap = 0; // seconds between two cancel queries (the start and the end count as ones)
    Clock::time_point start;
    std::vector<std::pair<int, double>> steps; // each progress value after the scans, and when it came
};

int32_t CountingCallback(int32_t code, const void *data, uintptr_t userData)
{
    auto *counts = reinterpret_cast<Counts *>(userData);
    if (code == CB_PROGRESS) {
        const int percent = *static_cast<const uint8_t *>(data);
        if (percent >= 66 && (counts->steps.empty() || counts->steps.back().first != percent))
            counts->steps.emplace_back(percent, bench::Seconds(counts->start));
    } else if (code == CB_TABLE_BEGIN) {
        ++counts->tables;
    } else if (code == CB_REPORT_CELL) {
        ++counts->cells;
    } else if (code == CB_QUERY_CANCEL) {
        const Clock::time_point now = Clock::now();
        counts->longestGap = std::max(counts->longestGap, std::chrono::duration<double>(now - counts->lastQuery).count());
        counts->lastQuery = now;
        ++counts->queries;
    }
    return 0;
}

int Usage()
{
    std::fprintf(stderr, "mdb_crafted [--jet 3|4] [--rows R] [--write FILE] orphans N | chain N | nested N\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    testsupport::JetVersion version = testsupport::JetVersion::kJet4;
    uint32_t rows = 1;
    std::string layout;
    std::string writeTo;
    uint32_t count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--jet" && i + 1 < argc)
            version = std::string(argv[++i]) == "3" ? testsupport::JetVersion::kJet3 : testsupport::JetVersion::kJet4;
        else if (arg == "--rows" && i + 1 < argc)
            rows = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--write" && i + 1 < argc)
            writeTo = argv[++i];
        else if ((arg == "orphans" || arg == "chain" || arg == "nested") && i + 1 < argc && layout.empty()) {
            layout = arg;
            count = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else
            return Usage();
    }
    if (layout.empty() || count == 0)
        return Usage();

    // Pages 0-2 stay empty (no header, no catalog); the crafted parts follow.
    testsupport::JetFileImage image(version);
    constexpr uint32_t kFirstPage = 3;
    if (layout == "orphans") {
        testsupport::DefinitionsEvery64Bytes(image, kFirstPage, count);
        // One page between, for the bytes the last definition runs over; the owners lie past the end.
        testsupport::FittingOrphanPages(image, kFirstPage + count + 1, count, rows, 0x100000);
    } else if (layout == "chain") {
        testsupport::ChainOfFirstPages(image, kFirstPage, count);
    } else {
        testsupport::DefinitionsEvery64Bytes(image, kFirstPage, 1);
        testsupport::DataPagesInsideOneAnother(image, uint64_t{kFirstPage + 2} * image.PageSize(), count, 0x100000);
    }

    bench::ScratchFolder folder;
    if (folder.Path().empty())
        return 1;
    const std::string path = writeTo.empty() ? folder.Path() + "/crafted.mdb" : writeTo;
    const int fd = bench::CreateNewFile(path);
    const bool written = fd >= 0 && bench::WriteAll(fd, image.Bytes().data(), image.Bytes().size());
    if (fd >= 0)
        ::close(fd);
    if (!written) {
        std::perror(path.c_str());
        return 1;
    }
    if (!writeTo.empty())
        return 0;

    Counts counts;
    constexpr uint32_t kAllOptions = MDBOPT_RECOVER_DELETED_TABLES | MDBOPT_RECOVER_DELETED_RECORDS |
                                     MDBOPT_MATCH_ORPHAN_PAGES | MDBOPT_RECOVER_INDEXES | MDBOPT_RECOVER_RELATIONS;
    const EngineArgumentBlock block = testsupport::MaskedBlock(MRV_BLOCK_MASK, path.c_str(), kAllOptions, &CountingCallback,
                                                               reinterpret_cast<uintptr_t>(&counts));
    const Clock::time_point start = Clock::now();
    counts.lastQuery = start;
    counts.start = start;
    const int result = RepairDatabase(&block);
    const double seconds = bench::Seconds(start);
    counts.longestGap = std::max(counts.longestGap, bench::Seconds(counts.lastQuery)); // the last stretch

    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%s %u (Jet %d, %zu bytes): result %d, %.2f s, %llu tables, %llu cells, %llu cancel queries, "
                "longest %.3f s without one, peak RSS %.1f MiB\n",
                layout.c_str(), count, version == testsupport::JetVersion::kJet3 ? 3 : 4, image.Bytes().size(), result,
                seconds, static_cast<unsigned long long>(counts.tables), static_cast<unsigned long long>(counts.cells),
                static_cast<unsigned long long>(counts.queries), counts.longestGap,
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    // The steps of the run by the progress each ends with: scans to 66, catalogued tables 72,
    // uncatalogued 78, orphan matching 84, schema-only tables 90, orphan groups 96, the rest 100.
    std::printf("  progress at:");
    for (const auto &[percent, at] : counts.steps)
        std::printf(" %d%% %.2f s", percent, at);
    std::printf("\n");
    return 0;
}
