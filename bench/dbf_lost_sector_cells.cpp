// How much of the corpus tables a lost first sector leaves readable: each table of the DBF
// corpus with its first 512 bytes, then its first 4 KiB, zeroed, analysed and read as the DBF
// program reads it, against the same table sound.
//
// A cell of the sound table (a record's field) counts
//   exact     when a field of the damaged reading stands at the same bytes of the file (the
//             same offset and length) and holds them unchanged;
//   by value  when it counts exact, or a field of the damaged reading overlaps its bytes and
//             shows the same text, blanks trimmed (a number found without its leading blanks);
//   shown     when a field of the damaged reading stands at the same bytes and shows the same
//             text, untrimmed: a memo found as a number holds the bytes of its block number
//             (exact), but shows the number, not the memo.
// Printed per table and damage, and over all cells: of every cell of the sound table, and of
// the cells whose bytes the zeros left whole.
//
// Usage: dbf_lost_sector_cells [corpus folder; default: SUITE_CORPUS_DIR or ../shared/corpus
//        beside the source tree]
#include "ProgramReader.h"
#include "TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One cell as the program shows it, with the bytes of the file it stands at.
struct Cell {
    uint64_t from = 0;
    uint64_t to = 0;
    std::string raw;
    std::string shown;   // as the program shows it
    std::string trimmed; // without blanks around it
};

std::string Trimmed(const std::string &text)
{
    const std::size_t from = text.find_first_not_of(' ');
    return from == std::string::npos ? std::string() : text.substr(from, text.find_last_not_of(' ') + 1 - from);
}

// Every cell of the reading, record by record, in field order.
std::vector<Cell> CellsOf(const dbftest::Analysis &analysis, const std::vector<dbftest::ShownRecord> &records)
{
    std::vector<Cell> cells;
    if (analysis.areas.size() != 1)
        return cells;
    uint64_t stride = 1;
    for (const auto &d : analysis.descriptors)
        stride += HvnFieldLength(d.data());
    for (std::size_t r = 0; r < records.size(); ++r) {
        uint64_t at = analysis.areas[0].firstRecord + r * stride + 1;
        for (std::size_t f = 0; f < analysis.descriptors.size(); ++f) {
            const uint64_t length = HvnFieldLength(analysis.descriptors[f].data());
            cells.push_back({at, at + length, records[r].raw[f], records[r].shown[f], Trimmed(records[r].shown[f])});
            at += length;
        }
    }
    return cells;
}

struct Tally {
    uint64_t cells = 0;
    uint64_t exact = 0;
    uint64_t byValue = 0;
    uint64_t shown = 0;
    uint64_t untouched = 0; // cells whose bytes lie behind the zeros
    uint64_t untouchedExact = 0;
    uint64_t untouchedByValue = 0;
    uint64_t untouchedShown = 0;

    void Add(const Tally &other)
    {
        cells += other.cells;
        exact += other.exact;
        byValue += other.byValue;
        shown += other.shown;
        untouched += other.untouched;
        untouchedExact += other.untouchedExact;
        untouchedByValue += other.untouchedByValue;
        untouchedShown += other.untouchedShown;
    }
};

double Percent(uint64_t part, uint64_t whole) { return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole); }

// The sound cells against the damaged ones, both in file order.
Tally Compare(const std::vector<Cell> &sound, const std::vector<Cell> &damaged, uint64_t zeroed)
{
    Tally tally;
    std::size_t first = 0; // the first damaged cell that may overlap the next sound cell
    for (const Cell &cell : sound) {
        while (first < damaged.size() && damaged[first].to <= cell.from)
            ++first;
        bool exact = false;
        bool byValue = false;
        bool shown = false;
        for (std::size_t i = first; i < damaged.size() && damaged[i].from < cell.to; ++i) {
            const Cell &other = damaged[i];
            const bool samePlace = other.from == cell.from && other.to == cell.to;
            exact = exact || (samePlace && other.raw == cell.raw);
            byValue = byValue || other.trimmed == cell.trimmed;
            shown = shown || (samePlace && other.shown == cell.shown);
        }
        byValue = byValue || exact;
        const bool untouched = cell.from >= zeroed;
        ++tally.cells;
        tally.exact += exact ? 1 : 0;
        tally.byValue += byValue ? 1 : 0;
        tally.shown += shown ? 1 : 0;
        tally.untouched += untouched ? 1 : 0;
        tally.untouchedExact += untouched && exact ? 1 : 0;
        tally.untouchedByValue += untouched && byValue ? 1 : 0;
        tally.untouchedShown += untouched && shown ? 1 : 0;
    }
    return tally;
}

void Print(const char *what, const Tally &tally)
{
    std::printf("%-14s %6llu cells: exact %5.1f %%, by value %5.1f %%, shown %5.1f %% | behind the zeros %6llu: "
                "exact %5.1f %%, by value %5.1f %%, shown %5.1f %%\n",
                what, static_cast<unsigned long long>(tally.cells), Percent(tally.exact, tally.cells),
                Percent(tally.byValue, tally.cells), Percent(tally.shown, tally.cells),
                static_cast<unsigned long long>(tally.untouched), Percent(tally.untouchedExact, tally.untouched),
                Percent(tally.untouchedByValue, tally.untouched), Percent(tally.untouchedShown, tally.untouched));
}

std::string CorpusFolder(int argc, char **argv)
{
    if (argc > 1)
        return argv[1];
    const std::string found = testsupport::CorpusDir();
    return found.empty() ? std::string() : found + "/dbf";
}

} // namespace

int main(int argc, char **argv)
{
    const std::string corpus = CorpusFolder(argc, argv);
    if (corpus.empty() || !fs::is_directory(corpus)) {
        std::fprintf(stderr, "no corpus folder (give it, or set SUITE_CORPUS_DIR)\n");
        return 1;
    }
    std::vector<fs::path> tables;
    for (const auto &entry : fs::directory_iterator(corpus)) {
        std::string extension = entry.path().extension().string();
        for (char &c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (entry.is_regular_file() && extension == ".dbf")
            tables.push_back(entry.path());
    }
    std::sort(tables.begin(), tables.end());

    Tally all;
    for (const uint64_t zeroed : {uint64_t{512}, uint64_t{4096}}) {
        for (const fs::path &table : tables) {
            testsupport::TempDir dir;
            // The table and its memo file under their own names.
            for (const auto &entry : fs::directory_iterator(corpus)) {
                if (entry.path().stem() == table.stem())
                    fs::copy_file(entry.path(), dir.File(entry.path().filename().string()));
            }
            const std::string copy = dir.File(table.filename().string());
            fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write);
            const dbftest::Analysis sound = dbftest::AnalyzeFile(copy);
            const std::vector<Cell> soundCells = CellsOf(sound, dbftest::ReadAsTheProgram(copy, sound));

            std::vector<uint8_t> bytes = testsupport::ReadWholeFile(copy);
            std::fill_n(bytes.begin(), std::min<std::size_t>(zeroed, bytes.size()), uint8_t{0});
            dir.Write(table.filename().string(), bytes);
            const dbftest::Analysis damaged = dbftest::AnalyzeFile(copy);
            const std::vector<Cell> damagedCells = CellsOf(damaged, dbftest::ReadAsTheProgram(copy, damaged));

            const Tally tally = Compare(soundCells, damagedCells, zeroed);
            all.Add(tally);
            Print((table.stem().string() + " " + std::to_string(zeroed)).c_str(), tally);
        }
    }
    Print("all", all);
    return 0;
}
