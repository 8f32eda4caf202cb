// One whole RepairDatabase of a file, and nothing else: the driver for counting the system calls
// a repair makes, e.g.
//   strace -c -e trace=read,pread64,lseek mdb_reads northwind.mdb
// (the scans read the file through the read cache of the file layer; the phases after them read
// each page they use whole, once). Prints the file's pages (of 4096 bytes) and the callbacks.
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
};

int32_t CountingCallback(int32_t code, const void *, uintptr_t userData)
{
    auto *counts = reinterpret_cast<Counts *>(userData);
    ++counts->calls;
    if (code == CB_REPORT_CELL)
        ++counts->cells;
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
    std::printf("result %d, %llu pages of 4096 bytes, %llu callbacks, %llu cells\n", result,
                static_cast<unsigned long long>(error ? 0 : (size + 4095) / 4096),
                static_cast<unsigned long long>(counts.calls), static_cast<unsigned long long>(counts.cells));
    return result == 1 ? 0 : 1;
}
