// What MRV's main window adds to a repair: the engine's own RepairDatabase of a generated
// database with a callback that only counts, against a single repair of the same file through
// the real TMainForm (offscreen: log, gauge, messages processed at most every 15 ms, every
// recovered cell kept in a report table, the result window closed at once). Prints both times
// and their ratio; the goal is at most 1.2. Runs once with the report in temporary files and
// once with it in memory.
//
// The database: the corpus' northwind.mdb once on the page grid (its catalog and relations
// where a real file has them), then copies of its pages again and again, each copy shifted off
// the grid by a few bytes, until the size is reached; every copy's rows come back as tables of
// their own, so the window stores many cells. It sits in a private temporary folder that is
// removed on every path out, with the window's settings, the engine's work databases and the
// report files inside it. Every time is the best of three runs after one run that brings the
// file into the page cache.
//
// Usage: mrv_window_repair [size in MiB, default 64] [--source FILE]
#include "DragEdit.h"
#include "MainFrm.h"
#include "mrv.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// A private folder that is removed with everything in it, on every path out of main.
class ScratchFolder {
public:
    ScratchFolder()
    {
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/mrv_window_repair-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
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

std::string DefaultSource()
{
#ifdef SUITE_SOURCE_DIR
    return std::string(SUITE_SOURCE_DIR) + "/../shared/corpus/mdb/jet4/northwind.mdb";
#else
    return "northwind.mdb";
#endif
}

std::vector<char> ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The source once on the grid, then copies shifted by 37 x copy bytes (mod 4096), to size bytes.
bool Generate(const std::string &path, const std::vector<char> &source, uint64_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::vector<char> gap(4096, 0);
    bool ok = true;
    uint64_t written = 0;
    for (uint64_t copy = 0; ok && written < size; ++copy) {
        const std::size_t shift = copy == 0 ? 0 : static_cast<std::size_t>((copy * 37) % 4096);
        const std::size_t head = static_cast<std::size_t>(std::min<uint64_t>(shift, size - written));
        ok = WriteAll(fd, gap.data(), head);
        written += head;
        const std::size_t body = static_cast<std::size_t>(std::min<uint64_t>(source.size(), size - written));
        ok = ok && WriteAll(fd, source.data(), body);
        written += body;
    }
    return ::close(fd) == 0 && ok;
}

struct Counts {
    uint64_t calls = 0;
    uint64_t tables = 0;
    uint64_t cells = 0;
};

int32_t CountingCallback(int32_t code, const void *data, uintptr_t userData)
{
    static_cast<void>(data);
    auto *counts = reinterpret_cast<Counts *>(userData);
    ++counts->calls;
    counts->tables += code == CB_TABLE_BEGIN ? 1 : 0;
    counts->cells += code == CB_REPORT_CELL ? 1 : 0;
    return 0;
}

// The options the window sends: every box of "&Options" checked, format "Automatically
// Determined".
constexpr uint32_t kOptions = MDBOPT_RECOVER_DELETED_TABLES | MDBOPT_RECOVER_DELETED_RECORDS
                              | MDBOPT_MATCH_ORPHAN_PAGES | MDBOPT_RECOVER_INDEXES | MDBOPT_RECOVER_RELATIONS;

double EngineAlone(const std::string &path, Counts &counts)
{
    EngineArgumentBlock block{};
    block.sourcePath = reinterpret_cast<uintptr_t>(path.c_str());
    block.options = kOptions;
    block.callback = reinterpret_cast<uintptr_t>(&CountingCallback);
    block.userData = reinterpret_cast<uintptr_t>(&counts);
    EngineMaskBlock(&block, MRV_BLOCK_MASK);
    const auto start = Clock::now();
    const int32_t result = RepairDatabase(&block);
    const double seconds = Seconds(start);
    if (result != 1)
        std::fprintf(stderr, "RepairDatabase returned %d\n", result);
    return seconds;
}

// One press of "&Start Repair"; the road runs inside the click and returns when it is over.
double ThroughWindow(TMainForm &window)
{
    const auto start = Clock::now();
    window.btnRepair->click();
    const double seconds = Seconds(start);
    if (window.LastOutcome() != TRepairMainForm::RepairOutcome::Succeeded)
        std::fprintf(stderr, "the repair through the window did not succeed\n");
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    uint64_t mebibytes = 64;
    std::string sourcePath = DefaultSource();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--source" && i + 1 < argc) {
            sourcePath = argv[++i];
        } else if (arg == "--help") {
            std::printf("mrv_window_repair [size in MiB, default 64] [--source FILE]\n");
            return 0;
        } else {
            mebibytes = std::strtoull(arg.c_str(), nullptr, 10);
        }
    }
    const std::vector<char> source = ReadAll(sourcePath);
    if (source.empty()) {
        std::fprintf(stderr, "cannot read the source pages from %s\n", sourcePath.c_str());
        return 1;
    }
    ScratchFolder folder;
    if (folder.Path().empty()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    // Settings, work databases and report files all stay inside the scratch folder.
    const std::string config = folder.Path() + "/config";
    const std::string temp = folder.Path() + "/tmp";
    std::filesystem::create_directory(config);
    std::filesystem::create_directory(temp);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("TMPDIR", temp.c_str(), 1);
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const std::string path = folder.Path() + "/generated.mdb";
    if (!Generate(path, source, mebibytes << 20)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("database: %llu MiB of %s pages, copies shifted off the grid\n",
                static_cast<unsigned long long>(mebibytes), sourcePath.c_str());

    QApplication application(argc, argv);
    Dialogs::SetTestMode(true); // a box nobody answers must not stop the measurement
    TRepairMainFormHooks hooks;
    uint64_t cellsKept = 0;
    TMainForm *shown = nullptr;
    hooks.execModal = [&](QDialog &) {
        // The result window: count what the report holds, then close it at once.
        cellsKept = 0;
        for (const auto &table : shown->ReportTables())
            cellsKept += static_cast<uint64_t>(table->Count());
        return static_cast<int>(QDialog::Rejected);
    };
    TMainForm window({}, hooks);
    shown = &window;
    window.show();
    for (QCheckBox *box : {window.chkRecoverDelTable, window.chkRecoverDelRec, window.chkRecoverIndex,
                           window.chkRecoverRelation})
        box->setChecked(true);
    window.txtSrcFile->setText(QString::fromStdString(path));
    if (window.GetRepairOptions() != kOptions)
        std::fprintf(stderr, "the window's option word differs: 0x%08X\n", window.GetRepairOptions());

    Counts warm;
    EngineAlone(path, warm); // brings the file into the page cache
    std::printf("engine: %llu callbacks, %llu tables, %llu cells\n", static_cast<unsigned long long>(warm.calls),
                static_cast<unsigned long long>(warm.tables), static_cast<unsigned long long>(warm.cells));
    for (const bool inFile : {true, false}) {
        window.chkUseTempFileInReport->setChecked(inFile);
        double engineBest = 1e9;
        double windowBest = 1e9;
        for (int i = 0; i < 3; ++i) {
            Counts counts;
            engineBest = std::min(engineBest, EngineAlone(path, counts));
            windowBest = std::min(windowBest, ThroughWindow(window));
        }
        std::printf("report in %-8s engine alone %.3f s, through the window %.3f s (%llu cells kept), "
                    "ratio %.3f (goal at most 1.2)\n",
                    inFile ? "files:" : "memory:", engineBest, windowBest, static_cast<unsigned long long>(cellsKept),
                    windowBest / engineBest);
    }
    for (const Dialogs::Asked &box : Dialogs::TakeAsked())
        std::fprintf(stderr, "unexpected box: %s\n", box.text.toUtf8().constData());
    return 0;
}
