// Measures a whole repair run of the Access engine.
//
// Generates a file of real Jet 4 pages: the corpus' northwind.mdb once on the page grid (so
// its catalog and relations are where a real file has them), then copies of its pages again
// and again, each copy shifted off the grid by a few bytes, until the size is reached. Runs
// RepairDatabase on it through the masked argument block (all options) with a callback that
// counts what it receives, and prints the time beside a minimal scan loop over the same file:
// for every byte offset, twice (the two scans), one Seek and one-byte Read through CFile64Ex
// and the two callbacks a scan makes (cancel query and progress). Prints the peak memory of the
// process (getrusage ru_maxrss). The generated file lives in a private temporary folder that
// is removed at the end.
//
//   mdb_repair [size in MiB, default 1024] [--source FILE]
#include "File64Ex.h"
#include "mrv.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::string DefaultSource()
{
#ifdef SUITE_SOURCE_DIR
    return std::string(SUITE_SOURCE_DIR) + "/../shared/corpus/mdb/jet4/northwind.mdb";
#else
    return "northwind.mdb";
#endif
}

std::vector<uint8_t> ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string MakeTempFolder()
{
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/mdb_repair-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

void WriteAll(int fd, const uint8_t *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) {
            std::perror("write");
            std::exit(1);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// The source once on the grid, then shifted copies up to size bytes.
void Generate(const std::string &path, const std::vector<uint8_t> &source, uint64_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror("open");
        std::exit(1);
    }
    const std::vector<uint8_t> gap(4096, 0);
    uint64_t written = 0;
    for (uint64_t copy = 0; written < size; ++copy) {
        // Copy 0 stays on the grid; the others start 37 x copy bytes (mod 4096) later.
        const std::size_t shift = copy == 0 ? 0 : static_cast<std::size_t>((copy * 37) % 4096);
        const std::size_t head = static_cast<std::size_t>(std::min<uint64_t>(shift, size - written));
        WriteAll(fd, gap.data(), head);
        written += head;
        const std::size_t body = static_cast<std::size_t>(std::min<uint64_t>(source.size(), size - written));
        WriteAll(fd, source.data(), body);
        written += body;
    }
    ::close(fd);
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

// The floor of the scan design: two passes, each offset one Seek, one byte read and two calls.
double MinimalScanLoop(const std::string &path, uint64_t &checksum)
{
    engine::CFile64Ex file(4096);
    if (!file.Open(path, engine::CFile64::modeRead | engine::CFile64::shareDenyWrite | engine::CFile64::typeBinary)) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        std::exit(1);
    }
    Counts counts;
    EngineCallback callback = &CountingCallback;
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
            const uint8_t progress = static_cast<uint8_t>(offset * 33 / length);
            callback(CB_PROGRESS, &progress, reinterpret_cast<uintptr_t>(&counts));
        }
    }
    return Seconds(start);
}

} // namespace

int main(int argc, char **argv)
{
    uint64_t mebibytes = 1024;
    std::string sourcePath = DefaultSource();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--source" && i + 1 < argc)
            sourcePath = argv[++i];
        else if (arg == "--help") {
            std::printf("mdb_repair [size in MiB, default 1024] [--source FILE]\n");
            return 0;
        } else
            mebibytes = std::strtoull(arg.c_str(), nullptr, 10);
    }
    const std::vector<uint8_t> source = ReadAll(sourcePath);
    if (source.empty()) {
        std::fprintf(stderr, "cannot read the source pages from %s\n", sourcePath.c_str());
        return 1;
    }
    const std::string folder = MakeTempFolder();
    const std::string path = folder + "/generated.mdb";
    const uint64_t size = mebibytes * 1024 * 1024;
    std::printf("generating %llu MiB from %s ...\n", static_cast<unsigned long long>(mebibytes), sourcePath.c_str());
    Generate(path, source, size);

    uint64_t checksum = 0;
    const double loopSeconds = MinimalScanLoop(path, checksum);

    Counts counts;
    EngineArgumentBlock block{};
    block.sourcePath = reinterpret_cast<uintptr_t>(path.c_str());
    block.options = MDBOPT_RECOVER_DELETED_TABLES | MDBOPT_RECOVER_DELETED_RECORDS | MDBOPT_MATCH_ORPHAN_PAGES |
                    MDBOPT_RECOVER_INDEXES | MDBOPT_RECOVER_RELATIONS;
    block.callback = reinterpret_cast<uintptr_t>(&CountingCallback);
    block.userData = reinterpret_cast<uintptr_t>(&counts);
    EngineMaskBlock(&block, MRV_BLOCK_MASK);
    const auto start = Clock::now();
    const int result = RepairDatabase(&block);
    const double repairSeconds = Seconds(start);

    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);

    const double mib = static_cast<double>(mebibytes);
    std::printf("file                 %llu MiB of northwind pages, copies shifted off the grid\n",
                static_cast<unsigned long long>(mebibytes));
    std::printf("RepairDatabase       %.2f s (%.2f MiB/s), result %d, %llu tables, %llu cells, %llu errors, last progress %d\n",
                repairSeconds, mib / repairSeconds, result, static_cast<unsigned long long>(counts.tables),
                static_cast<unsigned long long>(counts.cells), static_cast<unsigned long long>(counts.errors),
                counts.lastProgress);
    std::printf("minimal scan loop    %.2f s (%.2f MiB/s) (checksum %llu)\n", loopSeconds, mib / loopSeconds,
                static_cast<unsigned long long>(checksum));
    std::printf("repair / loop        %.2f\n", repairSeconds / loopSeconds);
    std::printf("peak memory          %.1f MiB (ru_maxrss)\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
