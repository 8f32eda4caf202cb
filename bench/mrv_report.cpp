// mrv_report: the report store and the "Recovered Objects" window of MRV on one large table.
//
//   mrv_report [--rows N] [--store memory|file|both]
//   mrv_report --tables N
//   mrv_report --huge-cells N [--cell-mib M] [--store memory|file|both]
//
// Fills one TMDBTable with N rows (default 10 million) of four short cells, the way the main
// window does from the engine's callbacks, then opens TReportForm on it and jumps to the last
// row. Prints the time to fill, to open the window and to jump, and the process's memory
// (VmRSS, VmHWM of /proc/self/status) against the bytes of the cells. "both" (the default) runs
// each store in a process of its own, so the peaks do not mix.
//
// Goals: the window opens in under 0.5 s and the jump is immediate; the memory store stays
// within 2 x the bytes of the cells, the file store under 50 MiB. The window's own memory is
// reported apart from the store, and beside it, for comparison, what a bare QTableView over as
// many rows takes (its row header keeps 8 bytes per row; the report's list keeps nothing).
//
// --tables N: a report of N small tables (a database of thousands of tables), the file store,
// each table three titles and two rows. Prints the time to open the window (made, shown,
// first drawn), until every tab is there (the tabs past the first few hundred are added while
// the window answers; the longest turn of its event loop is printed), to bring the last tab
// into view, and to choose a tab (a hundred across the bar).
// Goal: a report of 5,000 tables opens in under 0.5 s.
//
// --huge-cells N: one table of N memo cells of M MiB each (default 73), in each store: the time
// to open the window over them and the mean time of a resize, and the bytes of cell text the
// window read. A cell reads, measures and draws only what it can show (ShownCell), so both stay
// the times of a small table. Goal: opening and a resize each under 0.1 s.
#include "BenchSupport.h"
#include "frontend_common/ReportList.h"
#include "mdb_repair/MDBTbl.h"
#include "mdb_repair/platform/PrivateTempFolder.h"
#include "mdb_repair/ReportFrm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QAbstractTableModel>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// A value of /proc/self/status in bytes ("VmRSS:   1234 kB").
double StatusBytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(static_cast<qsizetype>(std::strlen(key))).trimmed().split(' ').first().toDouble() * 1024.0;
    return 0;
}

// What a bare QTableView takes set on a model of as many rows that holds nothing: its row
// header keeps one record per row, the cost the report's own list avoids.
class TEmptyRowsModel : public QAbstractTableModel {
public:
    explicit TEmptyRowsModel(int rows) : m_rows(rows) {}
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex &, int) const override { return {}; }

private:
    int m_rows;
};

double BareViewSeconds(int rows)
{
    QElapsedTimer clock;
    clock.start();
    TEmptyRowsModel model(rows);
    QTableView view;
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->hide();
    view.setModel(&model);
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    QCoreApplication::processEvents();
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

int RunStore(bool useTempFile, qint64 rows)
{
    const double baseRss = StatusBytes("VmRSS:");
    TReportTables tables;
    TMDBTable &table = tables.Add(QStringLiteral("Order Details"), useTempFile);
    for (const char *title : {"OrderID", "Product", "UnitPrice", "Shipped"})
        table.AddCell(title);
    table.AddCell("\r\n");

    QElapsedTimer clock;
    clock.start();
    qint64 cellBytes = 0;
    char cell[64];
    for (qint64 r = 0; r < rows; ++r) {
        const int id = std::snprintf(cell, sizeof cell, "%lld", static_cast<long long>(10248 + r));
        table.AddCell(std::string_view(cell, static_cast<std::size_t>(id)));
        const int product = std::snprintf(cell, sizeof cell, "Item %lld", static_cast<long long>(r % 77));
        table.AddCell(std::string_view(cell, static_cast<std::size_t>(product)));
        const int price = std::snprintf(cell, sizeof cell, "%lld.%02lld", static_cast<long long>(r % 300),
                                        static_cast<long long>(r % 100));
        table.AddCell(std::string_view(cell, static_cast<std::size_t>(price)));
        table.AddCell(r % 3 ? "True" : "False");
        cellBytes += id + product + price + (r % 3 ? 4 : 5);
    }
    const double fillSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const double storeRss = StatusBytes("VmRSS:") - baseRss;

    clock.restart();
    TReportForm form(nullptr, QStringLiteral("/data/large.mdb"), tables);
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    QCoreApplication::processEvents();
    const double openSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const double windowRss = StatusBytes("VmRSS:") - baseRss - storeRss;
    auto *pages = form.findChild<QTabWidget *>(QStringLiteral("TablePageControl"));
    auto *view = pages->widget(0)->findChild<TReportList *>(QStringLiteral("ReportList"));

    const qint64 readsBefore = table.CellsRead();
    clock.restart();
    view->scrollToBottom();
    view->viewport()->repaint();
    QCoreApplication::processEvents();
    const double jumpSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const QString lastValue = view->model()->index(view->model()->rowCount() - 1, 0).data().toString();

    const char *store = useTempFile ? "file" : "memory";
    std::printf("%s store, %lld rows x 4 columns, %.1f MiB of cell text\n", store, static_cast<long long>(rows),
                static_cast<double>(cellBytes) / kMiB);
    std::printf("  fill            %.2f s\n", fillSeconds);
    std::printf("  open window     %.3f s   (goal < 0.5 s)\n", openSeconds);
    std::printf("  jump to last    %.3f s   (%lld cells read; last row shown %d, last OrderID %s)\n", jumpSeconds,
                static_cast<long long>(table.CellsRead() - readsBefore), view->LastVisibleRow() + 1,
                qPrintable(lastValue));
    std::printf("  store heap      %.1f MiB (TMDBTable::MemoryBytes)\n", static_cast<double>(table.MemoryBytes()) / kMiB);
    std::printf("  store RSS       %.1f MiB = %.2f x the cell bytes   (goal: %s)\n", storeRss / kMiB,
                storeRss / static_cast<double>(cellBytes), useTempFile ? "< 50 MiB" : "<= 2 x");
    std::printf("  window RSS      %.1f MiB (the window and its list)\n", windowRss / kMiB);
    std::printf("  VmHWM           %.1f MiB (process peak, Qt included; base RSS %.1f MiB)\n",
                StatusBytes("VmHWM:") / kMiB, baseRss / kMiB);
    if (!table.Error().isEmpty())
        std::printf("  store error: %s\n", qPrintable(table.Error()));
    const int shownRows = view->model()->rowCount();
    form.close();
    std::printf("  QTableView      %.3f s   (for comparison: a bare QTableView set on a model of as many rows)\n",
                BareViewSeconds(shownRows));
    std::fflush(stdout);
    tables.Clear();
    PrivateTempFolder::Remove();
    return 0;
}

// A report of many small tables: the window's cost per tab.
int RunManyTables(int tableCount)
{
    TReportTables tables;
    char name[64];
    for (int t = 0; t < tableCount; ++t) {
        std::snprintf(name, sizeof name, "Table %04d Orders", t);
        TMDBTable &table = tables.Add(QString::fromLatin1(name), true);
        for (const char *cell : {"OrderID", "OrderDate", "ShipName", "\r\n", "10248", "08/04/1994 00:00:00",
                                 "Vins et alcools Chevalier", "10249", "08/05/1994 00:00:00", "Toms Spezialit\xc3\xa4ten"})
            table.AddCell(cell);
        table.FlushToFile();
    }

    QElapsedTimer clock;
    clock.start();
    auto form = std::make_unique<TReportForm>(nullptr, QStringLiteral("/data/many tables.mdb"), tables);
    form->show();
    (void)QTest::qWaitForWindowExposed(form.get());
    QCoreApplication::processEvents();
    const double openSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const int tabsAtOpen = form->findChild<QTabWidget *>(QStringLiteral("TablePageControl"))->count();

    // The rest of the tabs come while the window answers: the longest turn of its event loop.
    double longestTurn = 0;
    while (form->IsAddingTabs()) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        longestTurn = std::max(longestTurn, static_cast<double>(turn.nsecsElapsed()) / 1e9);
    }
    const double allTabsSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;

    auto *pages = form->findChild<QTabWidget *>(QStringLiteral("TablePageControl"));
    clock.restart();
    pages->setCurrentIndex(pages->count() - 1);
    QCoreApplication::processEvents();
    const double lastTabSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;

    // A hundred tabs spread over the bar, each chosen and drawn with its new page.
    const int step = std::max(1, pages->count() / 100);
    int switches = 0;
    clock.restart();
    for (int i = 0; i < pages->count(); i += step, ++switches) {
        pages->setCurrentIndex(i);
        form->repaint();
        QCoreApplication::processEvents();
    }
    const double switchSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9 / std::max(1, switches);

    clock.restart();
    form.reset();
    const double closeSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;

    std::printf("report of %d tables (%d tabs)\n", tableCount, tableCount);
    std::printf("  open window     %.3f s   (goal < 0.5 s for 5,000 tables)\n", openSeconds);
    std::printf("  all tabs        %.3f s   (%d tabs at the opening; the longest turn of the event loop after: %.1f ms)\n",
                allTabsSeconds, tabsAtOpen, longestTurn * 1000.0);
    std::printf("  last tab        %.3f s\n", lastTabSeconds);
    std::printf("  choose a tab    %.2f ms   (the mean of %d tabs across the bar, page made and drawn)\n",
                switchSeconds * 1000.0, switches);
    std::printf("  close window    %.3f s\n", closeSeconds);
    std::fflush(stdout);
    tables.Clear();
    PrivateTempFolder::Remove();
    return 0;
}

// A report of one table of memo cells of many megabytes (a crafted database sends them), in
// one store: the window opening over them (made, shown, first drawn) and a resize, each drawing
// every cell in view, against what the store holds.
int RunHugeCells(bool useTempFile, int cellCount, qint64 cellMiB)
{
    TReportTables tables;
    TMDBTable &table = tables.Add(QStringLiteral("Notes"), useTempFile);
    for (const char *cell : {"Id", "Memo", "\r\n"})
        table.AddCell(cell);
    const QByteArray memo(static_cast<qsizetype>(cellMiB << 20), 'm');
    for (int i = 0; i < cellCount; ++i) {
        table.AddCell(QByteArray::number(i + 1));
        table.AddCell(memo);
    }
    table.FlushToFile();

    QElapsedTimer clock;
    clock.start();
    TReportForm form(nullptr, QStringLiteral("/data/memos.mdb"), tables);
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    QCoreApplication::processEvents();
    const double openSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const qint64 bytesAtOpen = table.BytesRead();

    constexpr int kResizes = 10;
    clock.restart();
    for (int i = 0; i < kResizes; ++i) {
        form.resize(i % 2 ? QSize(538, 425) : QSize(1100, 700));
        QCoreApplication::processEvents();
        form.repaint();
    }
    const double resizeSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9 / kResizes;

    std::printf("%s store, %d memo cells of %lld MiB (%.0f MiB kept)\n", useTempFile ? "file" : "memory", cellCount,
                static_cast<long long>(cellMiB), static_cast<double>(cellCount) * static_cast<double>(cellMiB));
    std::printf("  open window     %.3f s   (%.1f KiB of cell text read)\n", openSeconds,
                static_cast<double>(bytesAtOpen) / 1024.0);
    std::printf("  resize          %.1f ms  (the mean of %d, every cell in view drawn again)\n",
                resizeSeconds * 1000.0, kResizes);
    std::fflush(stdout);
    form.close();
    tables.Clear();
    PrivateTempFolder::Remove();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    bench::UseOffscreenPlatform();
    qint64 rows = 10'000'000;
    QString store = QStringLiteral("both");
    int tableCount = 0;
    int hugeCells = 0;
    qint64 cellMiB = 73;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--huge-cells" && i + 1 < argc) {
            hugeCells = QByteArray(argv[++i]).toInt();
        } else if (arg == "--cell-mib" && i + 1 < argc) {
            cellMiB = QByteArray(argv[++i]).toLongLong();
        } else if (arg == "--rows" && i + 1 < argc) {
            rows = QByteArray(argv[++i]).toLongLong();
        } else if (arg == "--tables" && i + 1 < argc) {
            tableCount = QByteArray(argv[++i]).toInt();
        } else if (arg == "--store" && i + 1 < argc) {
            store = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--rows N] [--store memory|file|both] | --tables N | --huge-cells N [--cell-mib M] "
                         "[--store memory|file|both]\n",
                         argv[0]);
            return 2;
        }
    }
    QApplication app(argc, argv);
    if (tableCount > 0)
        return RunManyTables(tableCount);
    if (hugeCells > 0) {
        int status = 0;
        for (const bool inFile : {false, true})
            if (store == QStringLiteral("both") || store == QLatin1String(inFile ? "file" : "memory"))
                status |= RunHugeCells(inFile, hugeCells, cellMiB);
        return status;
    }
    if (store == QStringLiteral("memory") || store == QStringLiteral("file"))
        return RunStore(store == QStringLiteral("file"), rows);

    // Each store in a process of its own.
    int status = 0;
    for (const char *one : {"memory", "file"}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--rows"), QString::number(rows), QStringLiteral("--store"), QString::fromLatin1(one)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            status = 1;
    }
    return status;
}
