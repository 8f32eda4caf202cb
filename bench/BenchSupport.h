// What the benchmark programs share: a private scratch folder, a steady clock in seconds, whole
// reads and writes of files, the best of a few runs, the environment of an offscreen window run,
// the generated dBASE III table of the DBF benchmarks and the files of repeated Access database
// pages of the Access benchmarks.
//
// Header only: each benchmark is one program of one source file.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// A private folder (mkdtemp, mode 0700) in $TMPDIR or /tmp, removed with everything in it on
// every path out. Path() is empty when it could not be made.
class ScratchFolder {
public:
    explicit ScratchFolder(const char *prefix = "ZPK")
    {
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
        else
            std::perror("mkdtemp");
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    const std::string &Path() const { return m_path; }

private:
    std::string m_path;
};

// The whole file; empty when it cannot be read.
inline std::vector<char> ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes all size bytes; short writes go on where they stopped.
inline bool WriteAll(int fd, const void *data, std::size_t size)
{
    const auto *bytes = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A new file of the benchmark's own (never an existing one, never through a link), mode 0600.
inline int CreateNewFile(const std::string &path)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

inline void PutLE(std::vector<uint8_t> &bytes, std::size_t at, uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// The smallest of runs calls of run() (each returns its seconds).
template <typename Run>
double BestOf(int runs, Run &&run)
{
    double best = 1e100;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, run(i));
    return best;
}

// Windows of a benchmark need no screen, unless the caller chose a platform.
inline void UseOffscreenPlatform()
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// A window run keeps its settings (and, when asked, its temporary files) inside the scratch
// folder, away from the user's, and needs no screen.
inline bool PrepareWindowEnvironment(const ScratchFolder &folder, bool privateTemp)
{
    std::error_code failed;
    const std::string config = folder.Path() + "/config";
    std::filesystem::create_directory(config, failed);
    if (failed)
        return false;
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    if (privateTemp) {
        const std::string temp = folder.Path() + "/tmp";
        std::filesystem::create_directory(temp, failed);
        if (failed)
            return false;
        ::setenv("TMPDIR", temp.c_str(), 1);
    }
    UseOffscreenPlatform();
    return true;
}

// The DBF benchmarks' table: dBASE III, six fields, 122-byte records, every record alike.
struct DbfBenchField {
    const char *name;
    char type;
    uint8_t length;
};
inline constexpr DbfBenchField kDbfBenchFields[] = {{"NAME", 'C', 40}, {"CITY", 'C', 30}, {"AMOUNT", 'N', 12},
                                                    {"BORN", 'D', 8},  {"ACTIVE", 'L', 1}, {"NOTE", 'C', 30}};

struct DbfBenchTable {
    uint32_t records = 0;
    uint32_t recordLength = 0;
    uint32_t headerLength = 0; // where the first record starts
};

// Writes the table of at least wantedBytes (header, records, end mark 0x1A) to a new file.
inline bool WriteDbfBenchTable(const std::string &path, uint64_t wantedBytes, DbfBenchTable &table)
{
    table.recordLength = 1;
    for (const DbfBenchField &field : kDbfBenchFields)
        table.recordLength += field.length;
    const uint32_t headerLength = 32 + 32 * static_cast<uint32_t>(std::size(kDbfBenchFields)) + 1;
    table.headerLength = headerLength;
    table.records = static_cast<uint32_t>((wantedBytes - headerLength) / table.recordLength + 1);

    std::vector<uint8_t> header(headerLength, 0);
    header[0] = 0x03;
    PutLE(header, 4, table.records, 4);
    PutLE(header, 8, headerLength, 2);
    PutLE(header, 10, table.recordLength, 2);
    for (std::size_t i = 0; i < std::size(kDbfBenchFields); ++i) {
        uint8_t *descriptor = header.data() + 32 + 32 * i;
        std::memcpy(descriptor, kDbfBenchFields[i].name, std::strlen(kDbfBenchFields[i].name));
        descriptor[11] = static_cast<uint8_t>(kDbfBenchFields[i].type);
        descriptor[16] = kDbfBenchFields[i].length;
    }
    header.back() = 0x0D;

    const int fd = CreateNewFile(path);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, header.data(), header.size());
    std::string record = " Anna Example                            Springfield                         1234.50"
                         "19700101TSome note about the customer    ";
    record.resize(table.recordLength, ' ');
    std::vector<uint8_t> chunk;
    chunk.reserve(4u << 20);
    for (uint32_t i = 0; ok && i < table.records; ++i) {
        chunk.insert(chunk.end(), record.begin(), record.end());
        const bool last = i + 1 == table.records;
        if (chunk.size() + table.recordLength > chunk.capacity() || last) {
            if (last)
                chunk.push_back(0x1A);
            ok = WriteAll(fd, chunk.data(), chunk.size());
            chunk.clear();
        }
    }
    return ::close(fd) == 0 && ok;
}

// The Jet 4 database the Access benchmarks repeat: the corpus' northwind.mdb.
inline std::string NorthwindPath()
{
#ifdef SUITE_SOURCE_DIR
    return std::string(SUITE_SOURCE_DIR) + "/../shared/corpus/mdb/jet4/northwind.mdb";
#else
    return "northwind.mdb";
#endif
}

// How WriteDatabaseCopies lays the copies of a database out:
//   Shifted  copy 0 on the page grid (its catalog and relations where a real file has them),
//            then copies that each start 37 x copy bytes (mod 4096) after the one before ends;
//   Grid     leadPages empty pages, then copies back to back on the page grid, as a disk image
//            that holds several copies of a database.
enum class DatabaseLayout { Shifted, Grid };

// Writes size bytes of copies of source in the layout to a new file at path (the last copy cut
// where the size ends).
inline bool WriteDatabaseCopies(const std::string &path, const std::vector<char> &source, uint64_t size,
                                DatabaseLayout layout, uint32_t leadPages = 0)
{
    const int fd = CreateNewFile(path);
    if (fd < 0)
        return false;
    const std::vector<char> gap(4096, 0);
    bool ok = true;
    uint64_t written = 0;
    auto put = [&](const char *data, uint64_t count) {
        const auto n = static_cast<std::size_t>(std::min<uint64_t>(count, size - written));
        ok = ok && WriteAll(fd, data, n);
        written += n;
    };
    if (layout == DatabaseLayout::Grid)
        for (uint32_t i = 0; i < leadPages && written < size; ++i)
            put(gap.data(), gap.size());
    for (uint64_t copy = 0; ok && written < size; ++copy) {
        if (layout == DatabaseLayout::Shifted && copy > 0)
            put(gap.data(), (copy * 37) % 4096);
        put(source.data(), source.size());
    }
    return ::close(fd) == 0 && ok;
}

} // namespace bench
