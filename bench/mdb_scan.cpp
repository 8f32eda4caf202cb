// Measures the page scan of the Access engine.
//
// Generates a file of real-looking Jet 3 and Jet 4 pages (data pages with rows, table
// definitions) mixed with noise, zeros, text and small numbers in a private temporary folder,
// scans it with the Jet 3 and the Jet 4 reader as a repair run does (a callback that counts
// every call: one cancel query and one progress report per byte offset), and compares the
// time per offset with a minimal loop of the same two page tests over the same bytes in
// memory. Each measurement is repeated (--repeat) and the fastest run is reported. The folder
// is removed at the end.
//
//   mdb_scan [size in MiB, default 1024] [--repeat N, default 3] [--literal MiB]
// --literal also times, over the first MiB given, the scan step by step as it reads through
// the file object: one-byte Read, the tests' own Seek and Read calls, Seek to the next offset.
#include "BenchSupport.h"
#include "File64Ex.h"
#include "JetReaders.h"
#include "MdbEngine.h"
#include "PageTests.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::Seconds;

class Noise {
public:
    explicit Noise(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
    void Fill(uint8_t *out, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = static_cast<uint8_t>(Next() >> 24);
    }

private:
    uint64_t m_state;
};

void Put16(uint8_t *p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t *p, uint32_t v)
{
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

// A data page with rows of random bytes filling it from the end.
void DataPage(uint8_t *page, const mdb::JetFormat &f, Noise &noise)
{
    std::memset(page, 0, f.pageSize);
    const uint32_t rows = 1 + noise.Below(40);
    uint32_t start = f.pageSize;
    const uint32_t tableEnd = f.dataHeaderSize + 2 * rows;
    page[0] = 1;
    Put32(page + 4, 10 + noise.Below(200));
    Put16(page + f.rowCountOffset, rows);
    for (uint32_t i = 0; i < rows; ++i) {
        const uint32_t length = std::min<uint32_t>(8 + noise.Below(80), start - tableEnd);
        start -= length;
        noise.Fill(page + start, length);
        Put16(page + f.dataHeaderSize + 2 * i, start);
    }
    Put16(page + 2, start - tableEnd);
}

// The first page of a table definition with a few columns.
void DefinitionPage(uint8_t *page, const mdb::JetFormat &f, Noise &noise)
{
    std::memset(page, 0, f.pageSize);
    const uint32_t columns = 1 + noise.Below(20);
    page[0] = 2;
    Put32(page + 8, 400);
    page[f.tableTypeOffset] = 'N';
    Put16(page + f.maxColumnCountOffset, columns);
    Put16(page + f.columnCountOffset, columns);
    for (uint32_t i = 0; i < columns; ++i) {
        uint8_t *record = page + f.firstRealIndexEntry + f.columnRecordSize * i;
        record[f.columnTypeOffset] = 4;
        Put16(record + f.columnNumberOffset, i);
        record[f.columnFlagsOffset] = 1;
        Put16(record + f.columnFixedOffsetOffset, 4 * i);
        Put16(record + f.columnLengthOffset, 4);
    }
}

// One 64 KiB block of the file: pages of one format, or filler of one kind.
void Block(uint8_t *block, std::size_t size, Noise &noise)
{
    const uint32_t kind = noise.Below(8);
    if (kind <= 3) {
        const mdb::JetFormat &f = kind <= 1 ? mdb::kJet4Format : mdb::kJet3Format;
        for (std::size_t at = 0; at + f.pageSize <= size; at += f.pageSize) {
            if (noise.Below(10) == 0)
                DefinitionPage(block + at, f, noise);
            else
                DataPage(block + at, f, noise);
        }
        // Now and then the pages are not on the grid.
        if (kind == 1 || kind == 3)
            std::memmove(block + 777, block, size - 777);
    } else if (kind == 4) {
        noise.Fill(block, size);
    } else if (kind == 5) {
        std::memset(block, 0, size);
    } else if (kind == 6) {
        for (std::size_t i = 0; i < size; ++i)
            block[i] = static_cast<uint8_t>(' ' + noise.Below(95));
    } else { // small numbers: many candidate type bytes
        for (std::size_t i = 0; i < size; ++i)
            block[i] = static_cast<uint8_t>(noise.Below(4));
    }
}

void Generate(const std::string &path, uint64_t size)
{
    const int fd = bench::CreateNewFile(path);
    if (fd < 0) {
        std::perror("open");
        std::exit(1);
    }
    Noise noise(42);
    std::vector<uint8_t> block(64 * 1024);
    for (uint64_t written = 0; written < size; written += block.size()) {
        Block(block.data(), block.size(), noise);
        const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(block.size(), size - written));
        if (!bench::WriteAll(fd, block.data(), n)) {
            std::perror("write");
            std::exit(1);
        }
    }
    ::close(fd);
}

int32_t CountCalls(int32_t, const void *, uintptr_t userData)
{
    ++*reinterpret_cast<uint64_t *>(userData);
    return 0;
}

struct Result {
    double seconds = 0;
    uint64_t pages = 0;
    uint64_t calls = 0;
};

Result FullScan(const std::string &path, int version, bool counting = true)
{
    engine::CFile64Ex file(4096);
    if (!file.Open(path, engine::CFile64::modeRead | engine::CFile64::shareDenyWrite | engine::CFile64::typeBinary)) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        std::exit(1);
    }
    Result result;
    mdb::CMdbEngine engine(counting ? &CountCalls : nullptr, reinterpret_cast<uintptr_t>(&result.calls));
    const auto start = Clock::now();
    if (version == 3) {
        mdb::CJet3RowReader reader(&engine, &file);
        result.pages = reader.ScanPages(0, 3);
    } else {
        mdb::CJet4RowReader reader(&engine, &file);
        result.pages = reader.ScanPages(33, 3);
    }
    result.seconds = Seconds(start);
    return result;
}

// The same two tests at every offset of the bytes in memory, and nothing else.
template <const mdb::JetFormat &format>
Result MinimalLoop(const std::vector<uint8_t> &bytes)
{
    mdb::pagetest::CWindowBytes window;
    window.Reset(bytes.data(), 0, bytes.size());
    Result result;
    uint64_t owners = 0;
    const auto start = Clock::now();
    for (uint64_t p = 0; p < bytes.size(); ++p) {
        uint32_t owner = 0;
        if (mdb::pagetest::TestDataPage(format, window, p, owner)) {
            ++result.pages;
            owners += owner;
        } else if (mdb::pagetest::TestTableDefPage(format, window, p) != 0) {
            ++result.pages;
        }
    }
    result.seconds = Seconds(start);
    result.calls = owners; // keeps the loop's work observable
    return result;
}

// The scan done literally through the file object: a one-byte Read at every offset, the file
// tests with their own Seek and Read calls, and a Seek to the next offset.
Result LiteralScan(const std::string &path, int version, uint64_t length)
{
    engine::CFile64Ex file(4096);
    file.Open(path, engine::CFile64::modeRead | engine::CFile64::shareDenyWrite | engine::CFile64::typeBinary);
    Result result;
    mdb::CMdbEngine engine(&CountCalls, reinterpret_cast<uintptr_t>(&result.calls));
    mdb::CJet3RowReader jet3(&engine, &file);
    mdb::CJet4RowReader jet4(&engine, &file);
    mdb::CPageScanner &reader = version == 3 ? static_cast<mdb::CPageScanner &>(jet3) : jet4;
    const auto start = Clock::now();
    for (uint64_t p = 0; p < length; ++p) {
        if (engine.QueryCancel())
            break;
        uint8_t byte;
        file.Seek(static_cast<int64_t>(p), engine::CFile64::begin);
        if (file.Read(&byte, 1) != 1)
            break;
        uint64_t owner = 0;
        if (reader.IsDataPage(p, owner) || reader.IsTableDefPage(p) != 0)
            ++result.pages;
        file.Seek(static_cast<int64_t>(p + 1), engine::CFile64::begin);
        engine.ReportProgress(static_cast<uint8_t>(static_cast<double>(p + 1) * 100.0 / static_cast<double>(length) / 3));
    }
    result.seconds = Seconds(start);
    return result;
}

std::vector<uint8_t> ReadAll(const std::string &path, uint64_t size)
{
    std::vector<uint8_t> bytes(size);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    uint64_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes.data() + done, static_cast<std::size_t>(std::min<uint64_t>(size - done, 1 << 26)),
                                  static_cast<off_t>(done));
        if (n <= 0)
            break;
        done += static_cast<uint64_t>(n);
    }
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    uint64_t mib = 1024;
    uint64_t literalMib = 0;
    int repeats = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--literal" && i + 1 < argc)
            literalMib = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--repeat" && i + 1 < argc)
            repeats = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--help") {
            std::printf("mdb_scan [size in MiB, default 1024] [--repeat N, default 3] [--literal MiB]\n");
            return 0;
        } else
            mib = std::strtoull(arg.c_str(), nullptr, 10);
    }
    const uint64_t size = mib << 20;
    const bench::ScratchFolder scratch("mdb_scan-");
    if (scratch.Path().empty())
        return 1;
    const std::string &folder = scratch.Path();
    const std::string path = folder + "/generated.mdb";
    std::printf("generating %llu MiB in %s\n", static_cast<unsigned long long>(mib), folder.c_str());
    Generate(path, size);
    const std::vector<uint8_t> bytes = ReadAll(path, size);

    const double offsets = static_cast<double>(size);
    std::printf("%-36s %10s %12s %14s %14s\n", "", "seconds", "ns/offset", "pages", "callbacks");
    auto print = [&](const char *what, const Result &r, double n) {
        std::printf("%-36s %10.2f %12.3f %14llu %14llu\n", what, r.seconds, r.seconds * 1e9 / n,
                    static_cast<unsigned long long>(r.pages), static_cast<unsigned long long>(r.calls));
    };
    // The machine may be shared: each measurement is repeated and its fastest run kept.
    double scanTotal = 0, loopTotal = 0;
    for (const int version : {3, 4}) {
        Result loop, scan, silent;
        for (int run = 0; run < repeats; ++run) {
            const Result l = version == 3 ? MinimalLoop<mdb::kJet3Format>(bytes) : MinimalLoop<mdb::kJet4Format>(bytes);
            const Result s = FullScan(path, version);
            const Result n = FullScan(path, version, false);
            if (run == 0 || l.seconds < loop.seconds)
                loop = l;
            if (run == 0 || s.seconds < scan.seconds)
                scan = s;
            if (run == 0 || n.seconds < silent.seconds)
                silent = n;
        }
        std::string name = "Jet " + std::to_string(version) + " minimal loop in memory";
        print(name.c_str(), {loop.seconds, loop.pages, 0}, offsets);
        name = "Jet " + std::to_string(version) + " ScanPages, no callback";
        print(name.c_str(), silent, offsets);
        name = "Jet " + std::to_string(version) + " ScanPages";
        print(name.c_str(), scan, offsets);
        if (scan.pages != loop.pages)
            std::printf("  MISMATCH: the scan found %llu pages, the loop %llu\n",
                        static_cast<unsigned long long>(scan.pages), static_cast<unsigned long long>(loop.pages));
        if (scan.calls != 2 * size + 1)
            std::printf("  MISMATCH: %llu callbacks for %llu offsets\n", static_cast<unsigned long long>(scan.calls),
                        static_cast<unsigned long long>(size));
        scanTotal += scan.seconds;
        loopTotal += loop.seconds;
    }
    std::printf("ScanPages / minimal loop: %.2f (both formats)\n", scanTotal / loopTotal);

    if (literalMib > 0) {
        const uint64_t length = std::min<uint64_t>(size, literalMib << 20);
        for (const int version : {3, 4}) {
            const Result literal = LiteralScan(path, version, length);
            const std::string name = "Jet " + std::to_string(version) + " literal file-read scan";
            print(name.c_str(), literal, static_cast<double>(length));
        }
    }
    return 0;
}
