// One whole RepairDatabase of a file, and nothing else: the driver for counting the system calls
// a repair makes, e.g.
//   strace -c -e trace=read,pread64,lseek mdb_reads northwind.mdb
// (the scans read the file through the read cache of the file layer; the phases after them read
// each page they use whole, once). Prints the file's pages (of 4096 bytes), the callbacks and a
// digest of what the run reported.
//
//   mdb_reads FILE
#include "mrv.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

struct Counts {
    uint64_t calls = 0;
    uint64_t cells = 0;
    uint64_t digest = 14695981039346656037u; // FNV-1a of what the run reports (see below)
};

void Mix(uint64_t &digest, uint8_t byte)
{
    digest ^= byte;
    digest *= 1099511628211u;
}

// Counts every call; the digest takes the code and text of every call but the cancel queries
// and the progress reports, so that two builds of the engine can be compared by what they report.
int32_t CountingCallback(int32_t code, const void *data, uintptr_t userData)
{
    auto *counts = reinterpret_cast<Counts *>(userData);
    ++counts->calls;
    if (code == CB_REPORT_CELL)
        ++counts->cells;
    if (code != CB_QUERY_CANCEL && code != CB_PROGRESS) {
        for (int shift = 0; shift < 32; shift += 8)
            Mix(counts->digest, static_cast<uint8_t>(static_cast<uint32_t>(code) >> shift));
        if (data != nullptr) // every other code of this engine carries a text
            for (const char *text = static_cast<const char *>(data); *text != 0; ++text)
                Mix(counts->digest, static_cast<uint8_t>(*text));
        Mix(counts->digest, 0);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "mdb_reads FILE\n");
        return 2;
    }
    Counts counts;
    EngineArgumentBlock block{};
    block.sourcePath = reinterpret_cast<uintptr_t>(argv[1]);
    block.options = MDBOPT_RECOVER_DELETED_TABLES | MDBOPT_RECOVER_DELETED_RECORDS | MDBOPT_MATCH_ORPHAN_PAGES |
                    MDBOPT_RECOVER_INDEXES | MDBOPT_RECOVER_RELATIONS;
    block.callback = reinterpret_cast<uintptr_t>(&CountingCallback);
    block.userData = reinterpret_cast<uintptr_t>(&counts);
    EngineMaskBlock(&block, MRV_BLOCK_MASK);
    const int result = RepairDatabase(&block);
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(argv[1], error);
    std::printf("result %d, %llu pages of 4096 bytes, %llu callbacks, %llu cells, report digest %016llx\n", result,
                static_cast<unsigned long long>(error ? 0 : (size + 4095) / 4096),
                static_cast<unsigned long long>(counts.calls), static_cast<unsigned long long>(counts.cells),
                static_cast<unsigned long long>(counts.digest));
    return result == 1 ? 0 : 1;
}
