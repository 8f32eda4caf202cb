// Makes the seed corpora of the fuzz targets at run time, one folder per target:
//
//   make_fuzz_seeds OUTPUT_DIR [CORPUS_DIR]
//
// From small tables and databases built in code (the robustness tests' fixture writers) and,
// when CORPUS_DIR (../shared/corpus) is given and exists, from parts of the real files:
//   fuzz_repair_database     per Access file its first pages, and for each table definition a
//                            small file of the header page, the definition and up to two of its
//                            data pages (the engine finds pages at any offset)
//   fuzz_analyze_table       each table's first 32 KB, alone and with its memo file's first
//                            16 KB after the "HVN-MEMO" separator
//   fuzz_repair_field_value  descriptor + option word + bytes of the fields of the first records
//   fuzz_read_memo_text      descriptor + block size + buffer size + flags + field + memo file,
//                            for the memo fields of the first records
// Seeds are never kept in the repository: the scripts make them in their build folder.
#include "DbfFixture.h"
#include "JetFixture.h"
#include "hvn.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Must match the separator fuzz_analyze_table searches for; it is written without its terminating
// NUL.
constexpr char kMemoSeparator[] = "HVN-MEMO";

// A file that cannot be opened yields an empty vector, with no error.
Bytes ReadFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One output folder per fuzz target; Add truncates a file of the same name, and Count counts
// calls, overwrites included.
class SeedFolder {
public:
    SeedFolder(const fs::path &root, const std::string &target) : m_dir(root / target)
    {
        fs::create_directories(m_dir);
    }
    void Add(const std::string &name, const Bytes &bytes)
    {
        std::ofstream out(m_dir / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ++m_count;
    }
    std::size_t Count() const { return m_count; }

private:
    fs::path m_dir;
    std::size_t m_count = 0;
};

// Clamped to the input, so asking for 32 KB of a 5 KB file gives the whole 5 KB.
Bytes Prefix(const Bytes &bytes, std::size_t size) { return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(size, bytes.size()))); }

void Append(Bytes &out, const Bytes &more) { out.insert(out.end(), more.begin(), more.end()); }

// Low byte first: value 0x1234 with size 4 appends 34 12 00 00.
void AppendLe(Bytes &out, uint64_t value, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The caller must ensure at + 3 is inside b; there is no bounds check.
uint32_t ReadLe32(const Bytes &b, std::size_t at)
{
    return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 3]} << 24);
}

// ---- Access ---------------------------------------------------------------------------------

void AccessSeeds(SeedFolder &seeds, const std::string &stem, const Bytes &file)
{
    // Byte 0x14 equal to zero selects 2048-byte pages, anything else 4096; a file of 0x14 bytes or
    // fewer gets 4096.
    const std::size_t pageSize = file.size() > 0x14 && file[0x14] == 0 ? 2048 : 4096;
    // Integer division drops a trailing partial page, so page(n) stays in range for every n below
    // pages.
    const std::size_t pages = file.size() / pageSize;
    const auto page = [&](std::size_t n) {
        return Bytes(file.begin() + static_cast<std::ptrdiff_t>(n * pageSize),
                     file.begin() + static_cast<std::ptrdiff_t>((n + 1) * pageSize));
    };
    seeds.Add(stem + "-head", Prefix(file, 4 * pageSize));
    std::size_t made = 0;
    // Page 0 is the header page and is never taken as a definition; at most 8 table seeds per
    // file.
    for (std::size_t t = 1; t < pages && made < 8; ++t) {
        const Bytes definition = page(t);
        // Only pages whose first two bytes are 2 and 1 are treated as table definitions.
        if (definition[0] != 2 || definition[1] != 1)
            continue;
        Bytes seed = page(0);
        Append(seed, definition);
        std::size_t data = 0;
        for (std::size_t d = 1; d < pages && data < 2; ++d) {
            const Bytes candidate = page(d);
            // A data page is kept when its first byte is 1 and the 32-bit little-endian word at
            // offset 4 equals t, the definition's page number; two at most.
            if (candidate[0] == 1 && ReadLe32(candidate, 4) == t) {
                Append(seed, candidate);
                ++data;
            }
        }
        seeds.Add(stem + "-table" + std::to_string(t), seed);
        ++made;
    }
    // A long-value page, with the header page in front.
    for (std::size_t d = 1; d < pages; ++d) {
        const Bytes candidate = page(d);
        if (candidate[0] == 1 && std::memcmp(&candidate[4], "LVAL", 4) == 0) {
            Bytes seed = page(0);
            Append(seed, candidate);
            seeds.Add(stem + "-lval", seed);
            break;
        }
    }
}

// ---- DBF ------------------------------------------------------------------------------------

Bytes WithMemo(const Bytes &table, const Bytes &memo, bool fpt)
{
    Bytes seed = table;
    seed.insert(seed.end(), kMemoSeparator, kMemoSeparator + std::strlen(kMemoSeparator));
    // Only flag bit 0 is set, so in fuzz_analyze_table the memo name is upper case and
    // DBFOPT_IGNORE_ZERO_MEMO and DBFOPT_READ_MEMO keep their default-derived values.
    seed.push_back(fpt ? 0x01 : 0x00);
    Append(seed, memo);
    return seed;
}

// The descriptor pointers point into the table vector passed to View, so a view must not outlive
// that vector.
struct TableView {
    std::size_t headerLength = 0;
    std::size_t recordLength = 0;
    std::vector<const uint8_t *> descriptors;
};

TableView View(const Bytes &table)
{
    TableView view;
    // A table shorter than 33 bytes gives recordLength 0, which makes FieldSeeds return at once.
    if (table.size() < 33)
        return view;
    view.headerLength = std::size_t{table[8]} | (std::size_t{table[9]} << 8);
    view.recordLength = std::size_t{table[10]} | (std::size_t{table[11]} << 8);
    // 32-byte descriptors from offset 32, stopping at a 0x0D byte, at the header length or at the
    // end of the data, whichever comes first.
    for (std::size_t at = 32; at + 32 <= std::min(table.size(), view.headerLength) && table[at] != 0x0D; at += 32)
        view.descriptors.push_back(&table[at]);
    return view;
}

void FieldSeeds(SeedFolder &values, SeedFolder &memos, const std::string &stem, const Bytes &table, const Bytes &memo,
                bool fpt)
{
    const TableView view = View(table);
    if (view.recordLength == 0)
        return;
    // FoxPro reads a big-endian 16-bit value at bytes 6-7 (default 64), dBASE a little-endian one
    // at 20-21 (default 512); a short memo file takes the default.
    const uint32_t blockSize = fpt ? (memo.size() >= 8 ? (uint32_t{memo[6]} << 8) | memo[7] : 64)
                                   : (memo.size() >= 22 ? memo[20] | (uint32_t{memo[21]} << 8) : 512);
    std::size_t made = 0;
    for (std::size_t record = 0; record < 3; ++record) {
        // The + 1 skips each record's first byte; fields then follow in descriptor order, so at
        // advances by each field's length.
        std::size_t at = view.headerLength + record * view.recordLength + 1;
        for (std::size_t f = 0; f < view.descriptors.size() && made < 60; ++f) {
            const uint8_t *d = view.descriptors[f];
            const std::size_t length = d[16];
            // A record cut off by the end of the file stops that record; later records are still
            // tried and fail the same check.
            if (at + length > table.size())
                break;
            const Bytes fieldBytes(table.begin() + static_cast<std::ptrdiff_t>(at),
                                   table.begin() + static_cast<std::ptrdiff_t>(at + length));
            at += length;
            const bool memoField = HvnIsMemoType(d[11], HvnIsVisualFoxProVersion(table[0])) != 0;
            if (!memoField) {
                Bytes seed(d, d + 32);
                // Same layout fuzz_repair_field_value reads: 32 descriptor bytes, a 4-byte
                // little-endian option word, then the field bytes.
                AppendLe(seed, 0x00FF001Fu, 4);
                Append(seed, fieldBytes);
                values.Add(stem + "-r" + std::to_string(record) + "f" + std::to_string(f), seed);
            } else if (!memo.empty()) {
                Bytes seed(d, d + 32);
                // A block size of 0 is replaced with 512, because fuzz_read_memo_text treats 0 as
                // input that cannot give a text and such a seed would not reach the memo reading.
                AppendLe(seed, blockSize == 0 ? 512 : blockSize, 4);
                AppendLe(seed, 255, 2);
                // Flag byte: bit 0 selects the .FPT path; bits 1-2 zero mean the harness passes
                // its own memo handle.
                seed.push_back(fpt ? 0x01 : 0x00);
                Append(seed, fieldBytes);
                Append(seed, Prefix(memo, 16384));
                memos.Add(stem + "-r" + std::to_string(record) + "f" + std::to_string(f), seed);
            }
            // Counted for every field in the three records, including memo fields skipped for lack
            // of a memo file, so the cap of 60 can be reached before every field gets a seed.
            ++made;
        }
    }
}

void DbfSeeds(SeedFolder &tables, SeedFolder &values, SeedFolder &memos, const std::string &stem, const Bytes &table,
              const Bytes &memo, bool fpt)
{
    // The table alone takes 32 KB; the variant with a memo takes 16 KB of each.
    tables.Add(stem, Prefix(table, 32768));
    if (!memo.empty())
        tables.Add(stem + "-memo", WithMemo(Prefix(table, 16384), Prefix(memo, 16384), fpt));
    FieldSeeds(values, memos, stem, table, memo, fpt);
}

// Stems must match exactly and extensions are compared case-insensitively; the first match in
// directory order wins, and an unreadable folder gives an empty path.
fs::path FindMemoTwin(const fs::path &table)
{
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(table.parent_path(), ec)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (entry.path().stem() == table.stem() && (ext == ".DBT" || ext == ".FPT"))
            return entry.path();
    }
    return {};
}

bool IsFpt(const fs::path &memo)
{
    std::string ext = memo.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return ext == ".FPT";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR [CORPUS_DIR]\n", argv[0]);
        // Exit status 2 for a usage error; nothing is written.
        return 2;
    }
    const fs::path out = argv[1];
    SeedFolder databases(out, "fuzz_repair_database");
    SeedFolder tables(out, "fuzz_analyze_table");
    SeedFolder values(out, "fuzz_repair_field_value");
    SeedFolder memos(out, "fuzz_read_memo_text");

    // Four built databases: versions 3 and 4, each with 1 and 5 rows.
    for (int version : {3, 4})
        for (uint32_t rows : {1u, 5u})
            databases.Add("fixture-jet" + std::to_string(version) + "-" + std::to_string(rows),
                          robustness::MakeJetDatabase(version, rows));
    // An empty input: its size 0 makes fuzz_repair_database run with every option on.
    databases.Add("empty", {});
    for (const auto &[name, fixture] : {std::pair{"fixture-dbase", robustness::MakeDbaseTable(4)},
                                        std::pair{"fixture-foxpro", robustness::MakeFoxProTable(4)},
                                        std::pair{"fixture-level7", robustness::MakeLevel7Table(4)}})
        DbfSeeds(tables, values, memos, name, fixture.table, fixture.memo, fixture.memoExtension == ".fpt");

    // The corpus is optional; a path that is not a folder is ignored without a message.
    if (argc > 2 && fs::is_directory(argv[2])) {
        const fs::path corpus = argv[2];
        std::error_code ec;
        for (const auto &entry : fs::recursive_directory_iterator(corpus, ec)) {
            if (!entry.is_regular_file())
                continue;
            std::string ext = entry.path().extension().string();
            // Lowered so that .MDB and .DBF files match too.
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            const std::string stem = entry.path().stem().string();
            if (ext == ".mdb") {
                AccessSeeds(databases, stem, ReadFile(entry.path()));
            } else if (ext == ".dbf") {
                const fs::path memo = FindMemoTwin(entry.path());
                // Without a memo twin the table gets no memo seeds, and fpt is false.
                DbfSeeds(tables, values, memos, stem, ReadFile(entry.path()), memo.empty() ? Bytes{} : ReadFile(memo),
                         !memo.empty() && IsFpt(memo));
            }
        }
    }
    std::printf("seeds: %zu fuzz_repair_database, %zu fuzz_analyze_table, %zu fuzz_repair_field_value, "
                "%zu fuzz_read_memo_text\n",
                databases.Count(), tables.Count(), values.Count(), memos.Count());
    return 0;
}
