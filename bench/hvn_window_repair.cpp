// What HVN's main window adds to a repair: the engine's own AnalyzeTable of a generated table of
// 1 GiB (122-byte records) with a callback that only counts, against a single repair of the same table through the
// real TMainForm (offscreen: log, gauge, messages processed at most every 15 ms, the result
// window closed at once). Prints both times and their ratio; the goal is at most 1.2.
//
// The table sits in a private temporary folder, removed on every path out; the window's
// settings go to a private configuration folder inside it. Every time is the best of three
// runs after one run that brings the file into the page cache.
//
// Usage: hvn_window_repair [size in MiB, default 1024]
#include "DragEdit.h"
#include "MainFrm.h"
#include "hvn.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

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
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    const std::string &Path() const { return m_path; }

private:
    std::string m_path;
};

// A dBASE III table of six fields (122-byte records, the layout of dbf_analyze_bench) of at least
// wantedBytes.
bool WriteTable(const std::string &path, uint64_t wantedBytes, uint32_t &records)
{
    struct Field {
        const char *name;
        char type;
        uint8_t length;
    };
    constexpr Field fields[] = {{"NAME", 'C', 40}, {"CITY", 'C', 30}, {"AMOUNT", 'N', 12},
                                {"BORN", 'D', 8},  {"ACTIVE", 'L', 1}, {"NOTE", 'C', 30}};
    uint32_t recordLength = 1;
    for (const Field &field : fields)
        recordLength += field.length;
    const uint32_t headerLength = 32 + 32 * static_cast<uint32_t>(std::size(fields)) + 1;
    records = static_cast<uint32_t>((wantedBytes - headerLength) / recordLength + 1);

    std::vector<uint8_t> header(headerLength, 0);
    header[0] = 0x03;
    for (int i = 0; i < 4; ++i)
        header[4 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(records >> (8 * i));
    header[8] = static_cast<uint8_t>(headerLength);
    header[9] = static_cast<uint8_t>(headerLength >> 8);
    header[10] = static_cast<uint8_t>(recordLength);
    header[11] = static_cast<uint8_t>(recordLength >> 8);
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        uint8_t *descriptor = header.data() + 32 + 32 * i;
        std::memcpy(descriptor, fields[i].name, std::strlen(fields[i].name));
        descriptor[11] = static_cast<uint8_t>(fields[i].type);
        descriptor[16] = fields[i].length;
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
    return ::close(fd) == 0 && ok;
}

int32_t CountingCallback(int32_t code, const void *data, uintptr_t userData)
{
    static_cast<void>(code);
    static_cast<void>(data);
    ++*reinterpret_cast<uint64_t *>(userData);
    return 0;
}

double EngineAlone(const std::string &path, uint64_t &callbacks)
{
    EngineArgumentBlock block{};
    block.sourcePath = reinterpret_cast<uintptr_t>(path.c_str());
    block.options = DBFOPT_DEFAULT;
    block.callback = reinterpret_cast<uintptr_t>(&CountingCallback);
    block.userData = reinterpret_cast<uintptr_t>(&callbacks);
    EngineMaskBlock(&block, HVN_BLOCK_MASK);
    const auto start = std::chrono::steady_clock::now();
    const int32_t result = AnalyzeTable(&block);
    const auto stop = std::chrono::steady_clock::now();
    if (result != 1)
        std::fprintf(stderr, "AnalyzeTable returned %d\n", result);
    return std::chrono::duration<double>(stop - start).count();
}

// One press of "&Start Repair"; the road runs inside the click and returns when it is over.
double ThroughWindow(TMainForm &window)
{
    const auto start = std::chrono::steady_clock::now();
    window.btnRepair->click();
    const auto stop = std::chrono::steady_clock::now();
    if (window.LastOutcome() != TRepairMainForm::RepairOutcome::Succeeded)
        std::fprintf(stderr, "the repair through the window did not succeed\n");
    return std::chrono::duration<double>(stop - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    const uint64_t mebibytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
    ScratchFolder folder;
    if (folder.Path().empty()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    // The window keeps its settings away from the user's, and runs without a screen.
    const std::string config = folder.Path() + "/config";
    std::filesystem::create_directory(config);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const std::string path = folder.Path() + "/bench.dbf";
    uint32_t records = 0;
    if (!WriteTable(path, mebibytes << 20, records)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    const double bytes = static_cast<double>(std::filesystem::file_size(path));
    std::printf("table: %.0f bytes (%.2f GiB), %u records\n", bytes, bytes / (1u << 30), records);

    QApplication application(argc, argv);
    Dialogs::SetTestMode(true); // a box nobody answers must not stop the measurement
    TRepairMainFormHooks hooks;
    hooks.execModal = [](QDialog &) { return static_cast<int>(QDialog::Rejected); }; // closed at once
    TMainForm window({}, hooks);
    window.show();
    window.txtSrcFile->setText(QString::fromStdString(path));

    uint64_t warm = 0;
    EngineAlone(path, warm); // brings the file into the page cache
    double engineBest = 1e9;
    double windowBest = 1e9;
    for (int i = 0; i < 3; ++i) {
        uint64_t callbacks = 0;
        const double engine = EngineAlone(path, callbacks);
        const double through = ThroughWindow(window);
        engineBest = std::min(engineBest, engine);
        windowBest = std::min(windowBest, through);
        std::printf("run %d: engine %.3f s (%llu callbacks), window %.3f s (%lld log lines)\n", i + 1, engine,
                    static_cast<unsigned long long>(callbacks), through,
                    static_cast<long long>(window.LogLines().size()));
    }
    const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
    for (const Dialogs::Asked &box : asked)
        std::fprintf(stderr, "unexpected box: %s\n", box.text.toUtf8().constData());
    std::printf("engine alone:       %.3f s  %.2f GB/s\n", engineBest, bytes / engineBest / 1e9);
    std::printf("through the window: %.3f s  %.2f GB/s\n", windowBest, bytes / windowBest / 1e9);
    std::printf("ratio:              %.3f (goal at most 1.2)\n", windowBest / engineBest);
    // The engine calls back twice per record (progress and stop query); what the window spends
    // on each call is what the ratio shows.
    std::printf("window per callback: %.1f ns\n",
                (windowBest - engineBest) * 1e9 / (2.0 * static_cast<double>(records)));
    return 0;
}
