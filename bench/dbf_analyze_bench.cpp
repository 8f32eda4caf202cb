// Throughput of AnalyzeTable on a cached table of at least 1 GiB.
//
// Generates a dBASE III table of six fields (122-byte records) in a private temporary
// folder, analyses it a few times with a callback that answers like the DBF program's (and
// once without a callback), prints the throughput and deletes the table.
//
// Usage: dbf_analyze_bench [size in MiB, default 1100]
#include "hvn.h"

#include <fcntl.h>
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

struct Field {
    const char *name;
    char type;
    uint8_t length;
};

constexpr Field kFields[] = {{"NAME", 'C', 40}, {"CITY", 'C', 30}, {"AMOUNT", 'N', 12},
                             {"BORN", 'D', 8},  {"ACTIVE", 'L', 1}, {"NOTE", 'C', 30}};

// A private folder that is removed with everything in it, on every path out.
class ScratchFolder {
public:
    ScratchFolder()
    {
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ZPKXXXXXX";
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    const std::string &Path() const { return m_path; }

private:
    std::string m_path;
};

void PutLE(std::vector<uint8_t> &bytes, std::size_t at, uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

bool WriteTable(const std::string &path, uint64_t wantedBytes, uint32_t &records, uint32_t &recordLength)
{
    recordLength = 1;
    for (const Field &f : kFields)
        recordLength += f.length;
    const uint32_t headerLength = 32 + 32 * static_cast<uint32_t>(std::size(kFields)) + 1;
    records = static_cast<uint32_t>((wantedBytes - headerLength) / recordLength + 1);

    std::vector<uint8_t> header(headerLength, 0);
    header[0] = 0x03;
    PutLE(header, 4, records, 4);
    PutLE(header, 8, headerLength, 2);
    PutLE(header, 10, recordLength, 2);
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
        uint8_t *d = header.data() + 32 + 32 * i;
        std::memcpy(d, kFields[i].name, std::strlen(kFields[i].name));
        d[11] = static_cast<uint8_t>(kFields[i].type);
        d[16] = kFields[i].length;
    }
    header.back() = 0x0D;

    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size());
    std::string record = " Anna Example                            Springfield                         1234.50"
                         "19700101TSome note about the customer    ";
    record.resize(recordLength, ' ');
    std::vector<uint8_t> chunk;
    chunk.reserve(4u << 20);
    for (uint32_t i = 0; ok && i < records; ++i) {
        chunk.insert(chunk.end(), record.begin(), record.end());
        if (chunk.size() + recordLength > chunk.capacity() || i + 1 == records) {
            if (i + 1 == records)
                chunk.push_back(0x1A);
            ok = ::write(fd, chunk.data(), chunk.size()) == static_cast<ssize_t>(chunk.size());
            chunk.clear();
        }
    }
    ok = ::close(fd) == 0 && ok;
    return ok;
}

struct Tally {
    uint64_t callbacks = 0;
    uint32_t count = 0;
};

// Answers like the DBF program: 0 to every code, the record count kept from code 55.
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
    const auto start = std::chrono::steady_clock::now();
    const int32_t result = AnalyzeTable(&block);
    const auto stop = std::chrono::steady_clock::now();
    if (result != 1)
        std::fprintf(stderr, "AnalyzeTable returned %d\n", result);
    return std::chrono::duration<double>(stop - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    const uint64_t mebibytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1100;
    ScratchFolder folder;
    if (folder.Path().empty()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    const std::string path = folder.Path() + "/bench.dbf";
    uint32_t records = 0;
    uint32_t recordLength = 0;
    if (!WriteTable(path, mebibytes << 20, records, recordLength)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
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
