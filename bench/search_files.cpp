// The DBF search window's file search against find(1) over a generated tree.
//
//   search_files_bench [files]     (default 100000)
//
// Builds a temporary tree of empty files (a few thousand of them DBF tables with mixed-case
// extensions, the rest other kinds, in nested folders), then times, best of three after one
// warming run each:
//   - find <tree> -iname '*.dbf'
//   - TLMDSearchFileGrep with "*.dbf" under a live offscreen QApplication whose event loop it
//     pumps while it walks;
//   - the same search reporting every file of the tree (mask "*"), and then the search window
//     itself listing them all, so the cost of a result list of that many rows shows.
// Both searches must find the same number of files; the goal is a ratio of at most 2.
#include "BenchSupport.h"
#include "dbf_repair/platform/SearchFileGrep.h"
#include "dbf_repair/SearchFrm.h"
#include "frontend_common/platform/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int kFilesPerFolder = 100;
constexpr int kSubfoldersPerFolder = 10;
constexpr int kRuns = 3;

struct Tree {
    int files = 0;
    int folders = 0;
    int dbfFiles = 0;
};

// <root>/dNN/sNN/<files>: each leaf folder holds kFilesPerFolder files; one file in 40 is a
// table, its extension spelled in turn as .dbf, .DBF, .Dbf and .dBf.
bool BuildTree(const QString &root, int fileCount, Tree &tree)
{
    static const char *const kOther[] = {".txt", ".dbt", ".cdx", ".dat", ".fpt", ".ndx", ".log", ".csv"};
    static const char *const kDbf[] = {".dbf", ".DBF", ".Dbf", ".dBf"};
    const int leaves = (fileCount + kFilesPerFolder - 1) / kFilesPerFolder;
    for (int leaf = 0; leaf < leaves && tree.files < fileCount; ++leaf) {
        const QString folder = QStringLiteral("%1/d%2/s%3").arg(root).arg(leaf / kSubfoldersPerFolder, 3, 10, QLatin1Char('0'))
                                   .arg(leaf % kSubfoldersPerFolder, 2, 10, QLatin1Char('0'));
        if (!QDir().mkpath(folder))
            return false;
        tree.folders += leaf % kSubfoldersPerFolder == 0 ? 2 : 1;
        const QByteArray prefix = QFile::encodeName(folder) + "/file";
        for (int i = 0; i < kFilesPerFolder && tree.files < fileCount; ++i, ++tree.files) {
            const bool isTable = tree.files % 40 == 0;
            const char *extension = isTable ? kDbf[(tree.files / 40) % 4] : kOther[tree.files % 8];
            const QByteArray path = prefix + QByteArray::number(tree.files) + extension;
            const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd < 0)
                return false;
            ::close(fd);
            tree.dbfFiles += isTable ? 1 : 0;
        }
    }
    tree.folders += 1;
    return true;
}

// Best of kRuns after one warming run; `run` returns the count it found.
double BestSeconds(const std::function<int()> &run, int &count)
{
    count = run();
    return bench::BestOf(kRuns, [&](int) {
        const auto start = bench::Clock::now();
        count = run();
        return bench::Seconds(start);
    });
}

int FindCount(const QString &root)
{
    QProcess find;
    find.start(QStringLiteral("find"), {root, QStringLiteral("-iname"), QStringLiteral("*.dbf")});
    if (!find.waitForFinished(-1) || find.exitCode() != 0)
        return -1;
    return static_cast<int>(find.readAllStandardOutput().count('\n'));
}

} // namespace

int main(int argc, char **argv)
{
    bench::UseOffscreenPlatform();
    QApplication app(argc, argv);
    const int fileCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const QString root = dir.path();
    Tree tree;
    QElapsedTimer building;
    building.start();
    if (!BuildTree(root, fileCount, tree)) {
        std::fprintf(stderr, "cannot build the tree in %s\n", qPrintable(root));
        return 1;
    }
    std::printf("tree: %d files in %d folders, %d DBF tables (mixed case), built in %.1f s\n", tree.files,
                tree.folders, tree.dbfFiles, static_cast<double>(building.elapsed()) / 1000.0);

    int findCount = 0;
    const double findSeconds = BestSeconds([&] { return FindCount(root); }, findCount);
    std::printf("find -iname '*.dbf'      %7d files  %8.3f s\n", findCount, findSeconds);

    // A timer of the event loop, to show that the walk lets window messages run.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    TLMDSearchFileGrep grep;
    grep.FileMasks = QStringLiteral("*.dbf");
    grep.Dirs = root;
    int grepCount = 0;
    const double grepSeconds = BestSeconds([&] {
        int found = 0;
        grep.OnFound = [&](const TLMDSPFileRecord &) { ++found; };
        grep.Search();
        return found;
    }, grepCount);
    ticker.stop();
    std::printf("TLMDSearchFileGrep       %7d files  %8.3f s  (event loop ran %d timer ticks)\n", grepCount,
                grepSeconds, ticks);
    const double ratio = findSeconds > 0 ? grepSeconds / findSeconds : 0;
    std::printf("ratio search/find: %.2f (goal <= 2.00)%s\n", ratio, ratio <= 2.0 ? "" : "  ** above the goal **");

    // Every file of the tree reported, without a window and then by the window, which lists
    // them: the difference is what the result list costs.
    grep.FileMasks = QStringLiteral("*");
    int allCount = 0;
    const double allSeconds = BestSeconds([&] {
        int found = 0;
        grep.OnFound = [&](const TLMDSPFileRecord &) { ++found; };
        grep.Search();
        return found;
    }, allCount);
    std::printf("TLMDSearchFileGrep, \"*\" %7d files  %8.3f s\n", allCount, allSeconds);

    // The window listing every file: the results arrive in batches into one model.
    Dialogs::SetTestMode(true); // the completion box is answered at once
    TSearchForm form;
    form.show();
    auto *masks = form.findChild<QComboBox *>(QStringLiteral("cmbFileName"));
    masks->addItem(QStringLiteral("All files (*)"), QStringLiteral("*"));
    masks->setCurrentIndex(masks->count() - 1);
    auto *look = form.findChild<QComboBox *>(QStringLiteral("cmbDirectory"));
    look->setCurrentIndex(-1);
    look->setEditText(root);
    QElapsedTimer windowClock;
    windowClock.start();
    form.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    const double windowSeconds = static_cast<double>(windowClock.nsecsElapsed()) / 1e9;
    const int rows = form.findChild<QTreeView *>(QStringLiteral("fl"))->model()->rowCount();
    std::printf("TSearchForm, mask \"*\"    %7d rows   %8.3f s\n", rows, windowSeconds);

    if (findCount != grepCount || grepCount != tree.dbfFiles || rows != tree.files) {
        std::fprintf(stderr, "counts differ: find %d, search %d, tables %d; rows %d of %d files\n", findCount,
                     grepCount, tree.dbfFiles, rows, tree.files);
        return 1;
    }
    return 0;
}
