// Throughput of AnalyzeTable on a cached table of at least 1 GiB.
//
// Generates a dBASE III table of six fields (122-byte records) in a private temporary
// folder, analyses it a few times with a callback that answers like the DBF program's (and
// once without a callback), prints the throughput and deletes the table. The table is
// analysed sound and then damaged as tables are met, each damage done to the sound bytes:
//   middle      descriptors 2 and 3 zeroed: a lost span inside the record, measured by the
//               header's record length
//   first-512   the first 512 bytes zeroed: header, descriptors, terminator and the first
//               records lost; the record length comes from the records themselves
//   first-4096  the first 4 KiB zeroed, the sector of today's disks
//
// Usage: dbf_analyze_bench [size in MiB, default 1100] [damage ...; default: sound, middle,
//        first-512 and first-4096]
#include "BenchSupport.h"
#include "hvn.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

// The count bytes at offset, or nothing when they cannot be read.
std::vector<uint8_t> ReadAt(const std::string &path, uint64_t offset, std::size_t count)
{
    std::vector<uint8_t> bytes(count);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::pread(fd, bytes.data(), count, static_cast<off_t>(offset)) != static_cast<ssize_t>(count))
        bytes.clear();
    if (fd >= 0)
        ::close(fd);
    return bytes;
}

bool WriteAt(const std::string &path, uint64_t offset, const std::vector<uint8_t> &bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
                    static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && ok;
}

struct Damage {
    const char *name;
    uint64_t offset; // the bytes [offset, offset + count) are zeroed
    std::size_t count;
};

constexpr Damage kDamages[] = {
    {"sound", 0, 0},
    {"middle", 32 + 32 * 2, 64},
    {"first-512", 0, 512},
    {"first-4096", 0, 4096},
};

// The records the analysis finds after the damage: all of them, but those whose bytes all lie
// in zeroed bytes that took the header with them (what stood there is gone; a record the zeros
// cut still counts).
uint32_t RecordsLeft(const bench::DbfBenchTable &table, const Damage &damage)
{
    const uint64_t zeroedTo = damage.offset + damage.count;
    if (damage.offset != 0 || zeroedTo <= table.headerLength)
        return table.records;
    return table.records - static_cast<uint32_t>((zeroedTo - table.headerLength) / table.recordLength);
}

// The table as it stands: best of three runs with the callback, then one without.
void Measure(const std::string &path, double bytes, uint32_t records)
{
    Tally warm;
    Run(path, true, warm); // brings the file into the page cache
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        Tally tally;
        const double seconds = Run(path, true, tally);
        best = std::min(best, seconds);
        std::printf("  with callback:    %.3f s  %.2f GB/s  (%llu callbacks, count %u)\n", seconds,
                    bytes / seconds / 1e9, static_cast<unsigned long long>(tally.callbacks), tally.count);
        if (tally.count != records)
            std::fprintf(stderr, "  count %u, %u expected\n", tally.count, records);
    }
    Tally none;
    const double silent = Run(path, false, none);
    std::printf("  without callback: %.3f s  %.2f GB/s\n", silent, bytes / silent / 1e9);
    std::printf("  best throughput:  %.2f GB/s (goal 1 GB/s)\n", bytes / best / 1e9);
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

    const std::vector<std::string> wanted(argv + std::min(argc, 2), argv + argc);
    for (const Damage &damage : kDamages) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), damage.name) == wanted.end())
            continue;
        const std::vector<uint8_t> sound = ReadAt(path, damage.offset, damage.count);
        if (sound.size() != damage.count || !WriteAt(path, damage.offset, std::vector<uint8_t>(damage.count, 0))) {
            std::fprintf(stderr, "cannot damage %s\n", path.c_str());
            return 1;
        }
        std::printf("%s:\n", damage.name);
        Measure(path, bytes, RecordsLeft(table, damage));
        if (!WriteAt(path, damage.offset, sound)) {
            std::fprintf(stderr, "cannot restore %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
