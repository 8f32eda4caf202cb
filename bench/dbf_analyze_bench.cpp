// Throughput of AnalyzeTable on a cached table of at least 1 GiB.
//
// Generates a dBASE III table of six fields (122-byte records) in a private temporary
// folder, analyses it a few times with a callback that answers like the DBF program's (and
// once without a callback), prints the throughput and deletes the table.
//
// Usage: dbf_analyze_bench [size in MiB, default 1100]
#include "BenchSupport.h"
#include "hvn.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

struct Tally {
    uint64_t callbacks = 0;
    uint32_t count = 0;
};

// Answers like the DBF program: 0 to every code, the record count kept from CB_RECORD_AREA.
int32_t Callback(int32_t code, const void *data, uintptr_t userData)
{
    auto *tally = reinterpret_cast<Tally *>(userData);
    ++tally->callbacks;
    if (code == CB_RECORD_AREA)
        std::memcpy(&tally->count, static_cast<const uint8_t *>(data) + 8, 4);
    return 0;
}

double Run(const std::string &path, bool withCallback, Tally &tally)
{
    EngineArgumentBlock block{};
    block.sourcePath = reinterpret_cast<uintptr_t>(path.c_str());
    block.options = DBFOPT_DEFAULT;
    if (withCallback) {
        block.callback = reinterpret_cast<uintptr_t>(&Callback);
        block.userData = reinterpret_cast<uintptr_t>(&tally);
    }
    EngineMaskBlock(&block, HVN_BLOCK_MASK);
    const auto start = bench::Clock::now();
    const int32_t result = AnalyzeTable(&block);
    const double seconds = bench::Seconds(start);
    if (result != 1)
        std::fprintf(stderr, "AnalyzeTable returned %d\n", result);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    const uint64_t mebibytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1100;
    bench::ScratchFolder folder;
    if (folder.Path().empty()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    const std::string path = folder.Path() + "/bench.dbf";
    bench::DbfBenchTable table;
    if (!bench::WriteDbfBenchTable(path, mebibytes << 20, table)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    const uint32_t records = table.records;
    const uint32_t recordLength = table.recordLength;
    const double bytes = static_cast<double>(std::filesystem::file_size(path));
    std::printf("table: %.0f bytes (%.2f GiB), %u records of %u bytes\n", bytes, bytes / (1u << 30), records,
                recordLength);

    Tally warm;
    Run(path, true, warm); // brings the file into the page cache
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        Tally tally;
        const double seconds = Run(path, true, tally);
        best = std::min(best, seconds);
        std::printf("with callback:    %.3f s  %.2f GB/s  (%llu callbacks, count %u)\n", seconds,
                    bytes / seconds / 1e9, static_cast<unsigned long long>(tally.callbacks), tally.count);
        if (tally.count != records)
            std::fprintf(stderr, "wrong count %u, expected %u\n", tally.count, records);
    }
    Tally none;
    const double silent = Run(path, false, none);
    std::printf("without callback: %.3f s  %.2f GB/s\n", silent, bytes / silent / 1e9);
    std::printf("best throughput:  %.2f GB/s (goal 1 GB/s)\n", bytes / best / 1e9);
    return 0;
}
