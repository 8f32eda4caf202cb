// The report store of MRV: TMDBTable in memory and in its temporary file, the shown values read
// no further than a cell shows, TReportTables, and the private temporary folder.
#include "frontend_common/KestroUtils.h"
#include "frontend_common/ShownCell.h"
#include "GuiTestSupport.h"
#include "mdb_repair/CellRecords.h"
#include "mdb_repair/MDBTbl.h"
#include "mdb_repair/platform/PrivateTempFolder.h"
#include "mdb_repair/SpecConsts.h"

#include "RunFolders.h"
// Header-only: the limits it sets need nothing of the test support library.
#include "../support/ResourceLimits.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

using Cells = QList<QByteArray>;

const QByteArray kLineBreak = QByteArrayLiteral("\r\n");
constexpr qint64 kFourGiB = qint64(4) << 30;

// One table of each store filled with the same cells.
struct StorePair {
    TMDBTable memory{QStringLiteral("memory"), false};
    TMDBTable file{QStringLiteral("file"), true};

    void Add(const Cells &cells)
    {
        for (const QByteArray &cell : cells) {
            memory.AddCell(cell);
            file.AddCell(cell);
        }
    }
};

QByteArray Filled(qsizetype size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (seed + i) % 26);
    return bytes;
}

// Cells that cross every limit of the store: texts in several scripts, CR LF as a value, control
// bytes, bytes that are not UTF-8, empty runs, prefix sizes (127/128, 16383/16384), cells at the
// 64 KiB block bound and one of over 1 MiB, and more than 256 cells per block.
Cells AwkwardCells()
{
    Cells cells{"Name", QByteArray("Stra\xc3\x9f" "e"), QByteArray("\xe5\x88\x97"), "", kLineBreak};
    cells << kLineBreak << QByteArray("line one\r\nline two") << QByteArray("\x01\x02\t\x1f\x7f", 5)
          << QByteArray("\xf0\x9f\x98\x80 smile") << QByteArray("\xff\xfe not UTF-8") << "";
    for (const qsizetype size : {127, 128, 16383, 16384, 65535 - 3, 65535 - 2, 65536, 70000, (1 << 20) + 3})
        cells << Filled(size, static_cast<char>(size % 26));
    for (int i = 0; i < 300; ++i)
        cells << QByteArray();
    for (int i = 0; i < 1000; ++i)
        cells << QByteArray::number(i * 7919);
    cells << Filled(65000, 3) << Filled(1000, 4) << Filled(65000, 5);
    return cells;
}

void ExpectCells(const TMDBTable &table, const Cells &expected, const char *store)
{
    QCOMPARE(table.Count(), expected.size());
    QVERIFY2(table.Error().isEmpty(), qPrintable(table.Error()));
    // Forward, backward and by strides, so blocks are read in and out of the cache.
    QList<qsizetype> order;
    for (qsizetype i = 0; i < expected.size(); ++i)
        order << i;
    for (qsizetype i = expected.size(); i-- > 0;)
        order << i;
    for (qsizetype i = 0; i < expected.size(); i += 97)
        order << i << expected.size() - 1 - i;
    for (const qsizetype i : order) {
        QByteArray bytes;
        QVERIFY2(table.ReadCell(i, bytes), store);
        if (bytes != expected[i])
            QFAIL(qPrintable(QStringLiteral("%1 store, cell %2 differs").arg(QLatin1String(store)).arg(i)));
    }
    for (qsizetype i = 0; i < expected.size(); i += 13)
        QCOMPARE(table.Cell(i), QString::fromUtf8(expected[i]));
}

struct FilledTable {
    QString name;
    Cells cells;
};

// Titles, the CR LF cell and rows of the cells row(r) gives.
template <typename RowOf>
Cells TableCells(const QList<QByteArray> &titles, int rows, RowOf row)
{
    Cells cells = titles;
    cells << kLineBreak;
    for (int r = 0; r < rows; ++r)
        cells << row(r);
    return cells;
}

// Fills the list as the main window does: each table announced writes the one before it to the
// file; before is called ahead of each table with its number.
template <typename Before>
void FillAsTheWindowDoes(TReportTables &tables, const QList<FilledTable> &run, Before before)
{
    for (qsizetype t = 0; t < run.size(); ++t) {
        before(t);
        if (TMDBTable *finished = tables.Last())
            finished->FlushToFile();
        TMDBTable &table = tables.Add(run[t].name, true);
        for (const QByteArray &cell : run[t].cells)
            table.AddCell(cell);
    }
    if (TMDBTable *last = tables.Last())
        last->FlushToFile();
}

// The relations the engine sends last, one row per table of the run.
FilledTable RelationsOf(const QList<FilledTable> &run)
{
    const Cells cells = TableCells({"Relation Name", "Primary Table", "Field in Primary Table", "Foreign Table",
                                    "Field in Foreign Table"},
                                   int(run.size()), [&run](int r) {
                                       const QByteArray table = run[r].name.toUtf8();
                                       return Cells{table + "Orders", table, "Id", "Orders", table + "Id"};
                                   });
    return {QStringLiteral("MiravelMSysRelationships"), cells};
}

// Puts the private folder back in the test's temporary folder however a test ends.
struct FolderBaseGuard {
    explicit FolderBaseGuard(const QString &base)
    {
        PrivateTempFolder::Remove();
        PrivateTempFolder::SetBaseForTest(base);
    }
    ~FolderBaseGuard() { PrivateTempFolder::SetBaseForTest({}); }
};

struct FileMakerGuard {
    ~FileMakerGuard()
    {
        MDBTblTestSeams::SetFileMaker({});
        MDBTblTestSeams::SetFileStart(0);
        MDBTblTestSeams::SetFileShare(-1);
    }
};

int OpenFullDisk(QString &fileName, QString &error)
{
    fileName = QStringLiteral("/dev/full");
    const int fd = ::open("/dev/full", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        error = QString::fromLocal8Bit(std::strerror(errno));
    return fd;
}

QStringList EntriesOf(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    return entries;
}

int OpenDescriptors()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd"))
                                .entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files | QDir::Dirs)
                                .size());
}

// Started again with MRV_STORE_CHILD set, the program fills tables with temporary files, prints
// its private folder and ends the way the variable says, before the test object's isolated
// environment exists: "exit" (std::exit with the tables still alive), "throw" (an exception
// nobody catches), "kill" (SIGKILL).
void RunChildIfAsked()
{
    const char *mode = std::getenv("MRV_STORE_CHILD");
    if (!mode)
        return;
    // Reachable from a static, never freed: the main window's list at a sudden end.
    static TReportTables *tables = new TReportTables;
    for (int t = 0; t < 3; ++t) {
        TMDBTable &table = tables->Add(QStringLiteral("Table%1").arg(t), true);
        for (int i = 0; i < 5000; ++i)
            table.AddCell(Filled(40, static_cast<char>(i)));
    }
    std::printf("%s\n", qPrintable(PrivateTempFolder::Path()));
    std::fflush(stdout);
    const QByteArray how(mode);
    if (how == "exit")
        std::exit(0);
    if (how == "kill")
        ::raise(SIGKILL);
    if (how == "throw")
        throw std::runtime_error("nobody catches this");
    std::exit(3);
}

struct ChildRunner {
    ChildRunner() { RunChildIfAsked(); }
};

} // namespace

class ReportStoreTest : public QObject {
    Q_OBJECT

    ChildRunner m_child; // first: a child run ends here, before the isolated environment is made
    guitest::IsolatedEnvironment m_env;

private slots:
    void layoutRule_data();
    void layoutRule();
    void bothStoresGiveTheSameCells();
    void flushedTableKeepsItsCells();
    void shownValuesReadOnlyTheirHead_data();
    void shownValuesReadOnlyTheirHead();
    void badIndexIsAListIndexError();
    void filePositionsAre64Bit();
    void failedWriteKeepsEveryCell_data();
    void failedWriteKeepsEveryCell();
    void unreadableCellIsMarked();
    void unmakeableFolderFallsBackToMemory();
    void storesAreCompact();
    void reportTablesOwnTheirTables();
    void hundredsOfTablesUnderALowDescriptorLimit();
    void failedFileKeepsEveryTable_data();
    void failedFileKeepsEveryTable();
    void dropWorkTables_data();
    void dropWorkTables();
    void privateFolderAndNames();
    void nothingLeftWhenTablesAreFreed();
    void leftoversWhenTheProgramEnds_data();
    void leftoversWhenTheProgramEnds();
};

void ReportStoreTest::layoutRule_data()
{
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<qint64>("columns");
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("values"); // row by row

    QTest::newRow("no cells") << Cells{} << qint64(0) << qint64(0) << QStringList{} << QStringList{};
    QTest::newRow("no CR LF cell: every cell a title") << Cells{"a", "b", "c"} << qint64(3) << qint64(0)
                                                       << QStringList{"a", "b", "c"} << QStringList{};
    QTest::newRow("CR LF first: no columns") << Cells{kLineBreak, "x", "y"} << qint64(0) << qint64(0)
                                             << QStringList{} << QStringList{};
    QTest::newRow("titles only") << Cells{"a", "b", kLineBreak} << qint64(2) << qint64(0)
                                 << QStringList{"a", "b"} << QStringList{};
    QTest::newRow("complete rows") << Cells{"a", "b", kLineBreak, "1", "2", "3", "4"} << qint64(2) << qint64(2)
                                   << QStringList{"a", "b"} << QStringList{"1", "2", "3", "4"};
    QTest::newRow("trailing partial row not counted")
        << Cells{"a", "b", kLineBreak, "1", "2", "3"} << qint64(2) << qint64(1) << QStringList{"a", "b"}
        << QStringList{"1", "2"};
    QTest::newRow("later CR LF cells are values")
        << Cells{"a", kLineBreak, "x", kLineBreak, "", "y"} << qint64(1) << qint64(4) << QStringList{"a"}
        << QStringList{"x", "\r\n", "", "y"};
    QTest::newRow("empty titles") << Cells{"", "", kLineBreak, "v", ""} << qint64(2) << qint64(1)
                                  << QStringList{"", ""} << QStringList{"v", ""};
}

void ReportStoreTest::layoutRule()
{
    QFETCH(Cells, cells);
    QFETCH(qint64, columns);
    QFETCH(qint64, rows);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, values);

    StorePair stores;
    stores.Add(cells);
    for (const TMDBTable *table : {&stores.memory, &stores.file}) {
        QCOMPARE(table->Count(), cells.size());
        QCOMPARE(table->ColumnCount(), columns);
        QCOMPARE(table->RowCount(), rows);
        for (qint64 k = 0; k < columns; ++k)
            QCOMPARE(table->Title(k), titles[k]);
        QCOMPARE(table->Title(columns), QString());
        for (qint64 r = 0; r < rows; ++r)
            for (qint64 k = 0; k < columns; ++k) {
                QCOMPARE(table->ValueIndex(r, k), columns * r + columns + 1 + k);
                QCOMPARE(table->Value(r, k), values[r * columns + k]);
            }
        // Past the last complete row the values read as empty, never as an error.
        bool ok = false;
        QCOMPARE(table->Value(rows + 5, 0, &ok), QString());
        QVERIFY(ok);
    }
}

void ReportStoreTest::bothStoresGiveTheSameCells()
{
    const Cells cells = AwkwardCells();
    StorePair stores;
    QVERIFY(stores.file.HasTempFile());
    // Read while cells are still being added too: the block being filled answers from memory.
    for (qsizetype i = 0; i < cells.size(); ++i) {
        QCOMPARE(stores.memory.AddCell(cells[i]), qint64(i));
        QCOMPARE(stores.file.AddCell(cells[i]), qint64(i));
        if (i % 211 == 0) {
            QCOMPARE(stores.file.Cell(i), QString::fromUtf8(cells[i]));
            QCOMPARE(stores.file.Cell(i / 2), QString::fromUtf8(cells[i / 2]));
        }
    }
    ExpectCells(stores.memory, cells, "memory");
    if (QTest::currentTestFailed())
        return;
    ExpectCells(stores.file, cells, "file");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(stores.file.FileCellCount(), stores.file.Count());
    QCOMPARE(stores.memory.FileCellCount(), qint64(0));
    // The first CR LF cell ends the titles in both.
    QCOMPARE(stores.memory.ColumnCount(), 4);
    QCOMPARE(stores.file.ColumnCount(), 4);
    // The engine's texts arrive as zero-terminated bytes; nullptr is an empty cell.
    TMDBTable table(QStringLiteral("t"), true);
    table.AddCell(static_cast<const char *>(nullptr));
    table.AddCell("caf\xc3\xa9");
    table.AddCell(QStringLiteral("\u00e9t\u00e9"));
    QCOMPARE(table.Cell(0), QString());
    QCOMPARE(table.Cell(1), QStringLiteral("caf\u00e9"));
    QCOMPARE(table.Cell(2), QStringLiteral("\u00e9t\u00e9"));
}

// What a report cell shows of a value is read no further than its first ShownCell::kHeadBytes
// from either store, whether the cell lies in a block with others, in a block of its own (a
// cell larger than a block), still in the write buffer or in memory; the value itself still
// reads back whole, and the shown text is the one the whole value gives.
void ReportStoreTest::shownValuesReadOnlyTheirHead_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("flushed");
    const qsizetype head = ShownCell::kHeadBytes;
    for (const bool flushed : {true, false}) {
        const char *where = flushed ? "written" : "in the write buffer";
        for (const qsizetype size : {qsizetype{0}, qsizetype{10}, head - 1, head, head + 1, qsizetype{200} << 10,
                                     qsizetype{3} << 20})
            QTest::addRow("%lld bytes, %s", static_cast<long long>(size), where) << size << flushed;
    }
}

void ReportStoreTest::shownValuesReadOnlyTheirHead()
{
    QFETCH(qsizetype, size);
    QFETCH(bool, flushed);
    // A value of letters with a line break and a right-to-left override in its head.
    QByteArray value = Filled(size, 3);
    if (size > 20)
        value.replace(5, 5, QByteArray("\r\n\xe2\x80\xae"));
    StorePair stores;
    stores.Add({"Memo", kLineBreak, "before", value, "after"});
    if (flushed)
        stores.file.FlushToFile();
    const QString shown = ShownCell::FromUtf8Head(value, false);
    for (const TMDBTable *table : {&stores.memory, &stores.file}) {
        const qint64 bytesBefore = table->BytesRead();
        bool ok = false;
        QCOMPARE(table->ShownValue(1, 0, &ok), shown);
        QVERIFY(ok);
        QCOMPARE(table->BytesRead() - bytesBefore, std::min(size, ShownCell::kHeadBytes));
        QCOMPARE(table->ShownValue(0, 0), QStringLiteral("before"));
        QCOMPARE(table->ShownValue(2, 0), QStringLiteral("after"));
        QCOMPARE(table->Value(1, 0).toUtf8(), value);
    }
}

void ReportStoreTest::flushedTableKeepsItsCells()
{
    // The main window flushes a table when the engine announces the next one: the part-filled
    // block goes to the file and its buffer is freed; cells added later start a new block.
    const Cells cells = AwkwardCells();
    TMDBTable table(QStringLiteral("flushed"), true);
    QVERIFY(table.HasTempFile());
    const qsizetype half = cells.size() / 2;
    for (qsizetype i = 0; i < half; ++i)
        table.AddCell(cells[i]);
    const std::size_t beforeFlush = table.MemoryBytes();
    table.FlushToFile();
    QCOMPARE(table.FileCellCount(), qint64(half));
    QVERIFY2(table.MemoryBytes() < beforeFlush,
             qPrintable(QStringLiteral("%1 bytes before, %2 after").arg(beforeFlush).arg(table.MemoryBytes())));
    table.FlushToFile(); // nothing new: nothing changes
    QCOMPARE(table.FileCellCount(), qint64(half));
    ExpectCells(table, cells.mid(0, half), "flushed half");
    if (QTest::currentTestFailed())
        return;
    for (qsizetype i = half; i < cells.size(); ++i)
        table.AddCell(cells[i]);
    table.FlushToFile();
    QCOMPARE(table.FileCellCount(), table.Count());
    ExpectCells(table, cells, "flushed twice");
    if (QTest::currentTestFailed())
        return;

    // The memory store has nothing to write.
    TMDBTable memory(QStringLiteral("memory"), false);
    memory.AddCell("a");
    memory.FlushToFile();
    QCOMPARE(memory.FileCellCount(), qint64(0));
    QCOMPARE(memory.Cell(0), QStringLiteral("a"));
}

void ReportStoreTest::badIndexIsAListIndexError()
{
    StorePair stores;
    stores.Add({"a", kLineBreak, "b"});
    for (const TMDBTable *table : {&stores.memory, &stores.file})
        for (const qint64 index : {qint64(-1), table->Count(), qint64(1) << 40}) {
            try {
                table->Cell(index);
                QFAIL("no exception");
            } catch (const std::out_of_range &error) {
                QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("List index out of bounds (%1)").arg(index));
            }
            QByteArray bytes;
            QVERIFY_THROWS_EXCEPTION(std::out_of_range, table->ReadCell(index, bytes));
            QVERIFY_THROWS_EXCEPTION(std::out_of_range, table->CellRef(index));
        }
}

void ReportStoreTest::filePositionsAre64Bit()
{
    static_assert(sizeof(TCellRef::Position) == 8 && sizeof(TCellRef::Length) == 8);
    FileMakerGuard guard;
    // The file is kept under a name here, so its size and its blocks on disk can be checked.
    QString path;
    MDBTblTestSeams::SetFileMaker([&path](QString &fileName, QString &error) {
        const int fd = PrivateTempFolder::CreateTempFile(fileName, error);
        path = fileName;
        return fd;
    });
    const qint64 start = kFourGiB + 5;
    MDBTblTestSeams::SetFileStart(start);

    Cells cells;
    for (int i = 0; i < 600; ++i)
        cells << QByteArray::number(i);
    cells << Filled(200000, 1) << "after the large cell" << "" << kLineBreak;
    TMDBTable table(QStringLiteral("big"), true);
    for (const QByteArray &cell : cells)
        table.AddCell(cell);
    ExpectCells(table, cells, "file past 4 GiB");
    if (QTest::currentTestFailed())
        return;
    // The cells after the large one are not written yet: they have no place in the file.
    QVERIFY(!table.CellRef(table.Count() - 1).has_value());
    table.FlushToFile();

    // Records lie back to back from the start: a one-byte prefix below 128 bytes, three bytes
    // for the 200000-byte cell.
    qint64 expected = start;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const std::optional<TCellRef> ref = table.CellRef(i);
        QVERIFY(ref.has_value());
        const qint64 prefix = cells[i].size() < 128 ? 1 : 3;
        QCOMPARE(ref->Position, expected + prefix);
        QCOMPARE(ref->Length, cells[i].size());
        QVERIFY(ref->Position > kFourGiB);
        expected = ref->Position + ref->Length;
    }
    // Every complete block is in the file past 4 GiB; the file is sparse below it.
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
    QVERIFY(status.st_size > kFourGiB);
    QVERIFY(status.st_size <= expected);
    QVERIFY2(qint64(status.st_blocks) * 512 < qint64(16) << 20, "the file should use almost no disk");
    ::unlink(QFile::encodeName(path).constData());
}

void ReportStoreTest::failedWriteKeepsEveryCell_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    // A disk that is full from the first write; a file size limit that a write crosses halfway
    // (a short write, then EFBIG).
    QTest::newRow("full disk") << QStringLiteral("/dev/full") << QString::fromLocal8Bit(std::strerror(ENOSPC));
    QTest::newRow("file size limit") << QStringLiteral("limit") << QString::fromLocal8Bit(std::strerror(EFBIG));
}

void ReportStoreTest::failedWriteKeepsEveryCell()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    FileMakerGuard guard;
    std::unique_ptr<testsupport::FileSizeLimit> limit;
    if (fault == QStringLiteral("/dev/full")) {
        MDBTblTestSeams::SetFileMaker(OpenFullDisk);
    } else {
        limit = std::make_unique<testsupport::FileSizeLimit>(300 * 1000);
        QVERIFY(limit->IsSet());
    }

    Cells cells{"Id", "Memo", kLineBreak};
    for (int i = 0; i < 4000; ++i)
        cells << QByteArray::number(i) << Filled(100 + i % 300, static_cast<char>(i));
    cells << Filled(100000, 7) << "last";
    TMDBTable table(QStringLiteral("Orders"), true);
    for (const QByteArray &cell : cells)
        table.AddCell(cell); // never throws, never refuses a cell
    limit.reset();

    QVERIFY(table.HasTempFile());
    QVERIFY(table.FileCellCount() < table.Count());
    if (fault == QStringLiteral("limit"))
        QVERIFY2(table.FileCellCount() > 0, "the cells before the limit stay in the file");
    const QString error = table.Error();
    QVERIFY(error.startsWith(QStringLiteral("Writing the temporary report file of table 'Orders' failed (")));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("from number %1 on").arg(table.FileCellCount())), qPrintable(error));
    // No cell is lost or shown empty: the ones that could not be written are kept in memory.
    QCOMPARE(table.Count(), cells.size());
    for (qsizetype i = 0; i < cells.size(); ++i) {
        QByteArray bytes;
        QVERIFY(table.ReadCell(i, bytes));
        QCOMPARE(bytes, cells[i]);
    }
    // 4000 rows of two, then the large cell and "last" as one more.
    QCOMPARE(table.RowCount(), qint64(4001));
    QCOMPARE(table.Value(3999, 0), QStringLiteral("3999"));
    QCOMPARE(table.Value(4000, 1), QStringLiteral("last"));
}

void ReportStoreTest::unreadableCellIsMarked()
{
    FileMakerGuard guard;
    int keptFd = -1;
    MDBTblTestSeams::SetFileMaker([&keptFd](QString &fileName, QString &error) {
        const int fd = PrivateTempFolder::CreateTempFile(fileName, error);
        ::unlink(QFile::encodeName(fileName).constData());
        keptFd = ::dup(fd);
        return fd;
    });
    TMDBTable table(QStringLiteral("Customers"), true);
    table.AddCell("Name");
    table.AddCell(kLineBreak);
    // Enough cells (about 280 KB) that the first blocks have gone to the file, the last not yet.
    constexpr int kCustomers = 20000;
    for (int i = 0; i < kCustomers; ++i)
        table.AddCell(QByteArray("customer ") + QByteArray::number(i));
    QVERIFY(keptFd >= 0);
    QVERIFY(table.Error().isEmpty());
    // Something cuts the file short behind the table's back (a failing disk would do the same).
    QCOMPARE(::ftruncate(keptFd, 0), 0);
    ::close(keptFd);

    QByteArray bytes("stale");
    QVERIFY(!table.ReadCell(5, bytes));
    QVERIFY(bytes.isEmpty());
    QCOMPARE(table.Cell(5), SpecConsts::SCellUnreadable);
    bool ok = true;
    QCOMPARE(table.Value(3, 0, &ok), SpecConsts::SCellUnreadable);
    QVERIFY(!ok);
    QVERIFY(!table.CellRef(5).has_value());
    QCOMPARE(table.Error(), QStringLiteral("Reading the temporary report file of table 'Customers' failed "
                                           "(unexpected end of file); the cells that could not be read are "
                                           "shown as \"<unreadable>\"."));
    // The blocks not yet written are in memory and read as they were.
    QCOMPARE(table.Value(kCustomers - 1, 0), QStringLiteral("customer %1").arg(kCustomers - 1));
}

void ReportStoreTest::unmakeableFolderFallsBackToMemory()
{
    // A folder inside a device file cannot be made, not even by root.
    std::optional<FolderBaseGuard> base(std::in_place, QStringLiteral("/dev/null/"));
    QString folderError;
    QCOMPARE(PrivateTempFolder::Path(&folderError), QString());
    const QString templateName = QStringLiteral("/dev/null/") + QString::fromStdString(engine::RunFolderPrefix()) +
                                 QStringLiteral("XXXXXX");
    QVERIFY2(folderError.endsWith(QStringLiteral(": ") + templateName), qPrintable(folderError));
    QCOMPARE(PrivateTempFolder::MakeTempFileName(), QString());

    TMDBTable table(QStringLiteral("A&B"), true);
    base.reset();
    QVERIFY(table.UseTempFile());
    QVERIFY(!table.HasTempFile());
    QCOMPARE(table.TempFileName(), QString());
    QCOMPARE(table.Error(), QStringLiteral("The temporary report file of table 'A&B' could not be created (%1); "
                                           "its cells are kept in memory.")
                                .arg(folderError));
    const Cells cells = {"x", kLineBreak, "1", "", "3"};
    for (const QByteArray &cell : cells)
        table.AddCell(cell);
    QCOMPARE(table.RowCount(), qint64(3));
    for (qsizetype i = 0; i < cells.size(); ++i)
        QCOMPARE(table.Cell(i), QString::fromUtf8(cells[i]));
}

void ReportStoreTest::storesAreCompact()
{
    // Four short columns, as the rows of a large table look: 8 to 11 bytes a cell.
    constexpr int kRows = 100000;
    StorePair stores;
    std::size_t cellBytes = 0;
    for (const char *title : {"OrderID", "CustomerID", "Amount", "Shipped"}) {
        stores.memory.AddCell(title);
        stores.file.AddCell(title);
    }
    stores.memory.AddCell(kLineBreak);
    stores.file.AddCell(kLineBreak);
    for (int r = 0; r < kRows; ++r)
        for (int k = 0; k < 4; ++k) {
            const QByteArray cell = QByteArray::number(10000000 + r * 4 + k);
            cellBytes += static_cast<std::size_t>(cell.size());
            stores.memory.AddCell(cell);
            stores.file.AddCell(cell);
        }
    QCOMPARE(stores.file.RowCount(), qint64(kRows));
    QVERIFY2(stores.memory.MemoryBytes() <= 2 * cellBytes,
             qPrintable(QStringLiteral("%1 bytes for %2").arg(stores.memory.MemoryBytes()).arg(cellBytes)));
    // The file store keeps 16 bytes per block of 256 cells, a write buffer and a block buffer.
    QVERIFY2(stores.file.MemoryBytes() <= 400 * 1024, qPrintable(QString::number(stores.file.MemoryBytes())));
    QCOMPARE(stores.file.Value(kRows - 1, 3), QString::number(10000000 + kRows * 4 - 1));
}

void ReportStoreTest::reportTablesOwnTheirTables()
{
    const QString folder = PrivateTempFolder::Path();
    QVERIFY(!folder.isEmpty());
    const int descriptorsBefore = OpenDescriptors();
    {
        TReportTables tables;
        QVERIFY(tables.IsEmpty());
        QCOMPARE(tables.Last(), nullptr);
        TMDBTable &first = tables.Add(QStringLiteral("first"), true);
        tables.Add(QStringLiteral("second"), false);
        TMDBTable &third = tables.Add(QStringLiteral("third"), true);
        QCOMPARE(tables.Count(), std::size_t(3));
        QCOMPARE(tables.Last(), &third);
        QCOMPARE(&tables.At(0), &first);
        QVERIFY(first.HasTempFile());
        QVERIFY(third.HasTempFile());
        QVERIFY(!tables.At(1).HasTempFile());
        // The tables of the file store share one file, which has no name: nothing in the folder
        // leads to it.
        QCOMPARE(OpenDescriptors(), descriptorsBefore + 1);
        QCOMPARE(EntriesOf(folder), QStringList());

        tables.Delete(0);
        tables.Delete(7); // ignored
        QCOMPARE(tables.Count(), std::size_t(2));
        QCOMPARE(tables.At(0).Name(), QStringLiteral("second"));
        QCOMPARE(OpenDescriptors(), descriptorsBefore + 1); // the third table still holds it
        tables.Clear();
        QVERIFY(tables.IsEmpty());
        QCOMPARE(OpenDescriptors(), descriptorsBefore);

        tables.Add(QStringLiteral("freed with the list"), true);
        QCOMPARE(OpenDescriptors(), descriptorsBefore + 1);
    }
    QCOMPARE(OpenDescriptors(), descriptorsBefore);
    // A table made on its own has a file of its own.
    {
        TMDBTable alone(QStringLiteral("alone"), true);
        TMDBTable another(QStringLiteral("another"), true);
        QCOMPARE(OpenDescriptors(), descriptorsBefore + 2);
    }
    QCOMPARE(OpenDescriptors(), descriptorsBefore);
}

void ReportStoreTest::hundredsOfTablesUnderALowDescriptorLimit()
{
    // A database of hundreds of tables repaired with a soft limit far below their number: the
    // store takes one descriptor for all of them, and the engine, which opens its work
    // databases during the same run, still finds descriptors free.
    constexpr int kTables = 500;
    constexpr int kRows = 20;
    QList<FilledTable> run;
    for (int t = 0; t < kTables; ++t) {
        const QByteArray name = "Table" + QByteArray::number(t);
        run.append({QString::fromLatin1(name), TableCells({"Id", "Name", "Note"}, kRows, [&](int r) {
                        return Cells{QByteArray::number(t * 1000 + r), name + " row " + QByteArray::number(r),
                                     Filled(20 + (t + r) % 50, static_cast<char>(t + r))};
                    })});
    }
    run.append(RelationsOf(run));

    QVERIFY(!PrivateTempFolder::Path().isEmpty());
    const int descriptorsBefore = OpenDescriptors();
    constexpr int kLimit = 64;
    QVERIFY2(descriptorsBefore + 20 < kLimit, qPrintable(QString::number(descriptorsBefore)));
    TReportTables tables;
    {
        testsupport::ResourceLimit limit(RLIMIT_NOFILE, kLimit);
        QVERIFY(limit.IsSet());
        FillAsTheWindowDoes(tables, run, [](qsizetype) {});
        QCOMPARE(OpenDescriptors(), descriptorsBefore + 1);
        // What the engine opens beside the store.
        std::vector<int> engineFiles;
        for (int i = 0; i < 16; ++i)
            engineFiles.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        for (const int fd : engineFiles) {
            QVERIFY(fd >= 0);
            ::close(fd);
        }
    }

    QCOMPARE(tables.Count(), std::size_t(kTables + 1));
    for (qsizetype t = 0; t < run.size(); ++t) {
        const TMDBTable &table = tables.At(std::size_t(t));
        QCOMPARE(table.Name(), run[t].name);
        QVERIFY2(table.Error().isEmpty(), qPrintable(table.Error()));
        QVERIFY(table.HasTempFile());
        QCOMPARE(table.Count(), run[t].cells.size());
        QCOMPARE(table.FileCellCount(), table.Count());
    }
    QCOMPARE(tables.At(kTables).RowCount(), qint64(kTables));
    QCOMPARE(tables.At(0).RowCount(), qint64(kRows));
    // Cell by cell across the tables, so every read goes to another table's blocks.
    for (qsizetype i = 0; i < run.last().cells.size(); ++i)
        for (qsizetype t = 0; t < run.size(); ++t) {
            if (i >= run[t].cells.size())
                continue;
            QByteArray bytes;
            QVERIFY(tables.At(std::size_t(t)).ReadCell(i, bytes));
            if (bytes != run[t].cells[i])
                QFAIL(qPrintable(QStringLiteral("table %1, cell %2 differs").arg(t).arg(i)));
        }
    QCOMPARE(tables.At(kTables).Value(kTables - 1, 1), QStringLiteral("Table%1").arg(kTables - 1));
}

void ReportStoreTest::failedFileKeepsEveryTable_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");     // in every failure's text
    QTest::addColumn<bool>("fileAgain");     // the tables after the fault has gone are in the file
    QTest::newRow("full disk from the first write") << QStringLiteral("full disk")
                                                    << QString::fromLocal8Bit(std::strerror(ENOSPC)) << false;
    QTest::newRow("share of the free space passed halfway")
        << QStringLiteral("share") << QStringLiteral("half of the space that was free in its folder") << false;
    QTest::newRow("file size limit passed halfway") << QStringLiteral("file size")
                                                    << QString::fromLocal8Bit(std::strerror(EFBIG)) << false;
    QTest::newRow("no descriptor left for a while") << QStringLiteral("descriptors")
                                                    << QString::fromLocal8Bit(std::strerror(EMFILE)) << true;
}

void ReportStoreTest::failedFileKeepsEveryTable()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QFETCH(bool, fileAgain);
    constexpr int kTables = 60;
    constexpr int kRows = 100;
    constexpr qint64 kBytes = 150000; // the share or the size limit: room for about a third
    constexpr qsizetype kFaultEnds = 10; // the descriptors come back before this table
    QList<FilledTable> run;
    for (int t = 0; t < kTables; ++t)
        run.append({QStringLiteral("T%1").arg(t), TableCells({"Id", "Memo"}, kRows, [t](int r) {
                        return Cells{QByteArray::number(r), Filled(60, static_cast<char>(t * 7 + r))};
                    })});
    run.append(RelationsOf(run));

    FileMakerGuard guard;
    std::unique_ptr<testsupport::FileSizeLimit> sizeLimit;
    std::unique_ptr<testsupport::ResourceLimit> descriptorLimit;
    QVERIFY(!PrivateTempFolder::Path().isEmpty());
    if (fault == QStringLiteral("full disk")) {
        MDBTblTestSeams::SetFileMaker(OpenFullDisk);
    } else if (fault == QStringLiteral("share")) {
        MDBTblTestSeams::SetFileShare(kBytes);
    } else if (fault == QStringLiteral("file size")) {
        sizeLimit = std::make_unique<testsupport::FileSizeLimit>(kBytes);
        QVERIFY(sizeLimit->IsSet());
    } else {
        // A new descriptor takes the lowest free number: a limit at that number refuses it.
        const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        QVERIFY(lowestFree >= 0);
        ::close(lowestFree);
        descriptorLimit = std::make_unique<testsupport::ResourceLimit>(RLIMIT_NOFILE, rlim_t(lowestFree));
        QVERIFY(descriptorLimit->IsSet());
    }
    TReportTables tables;
    FillAsTheWindowDoes(tables, run, [&](qsizetype t) {
        if (t == kFaultEnds)
            descriptorLimit.reset();
    });
    sizeLimit.reset();
    descriptorLimit.reset();

    // Every table keeps every cell, wherever it went.
    QCOMPARE(tables.Count(), std::size_t(run.size()));
    qsizetype firstFailed = -1;
    qint64 bytesInFile = 0;
    for (qsizetype t = 0; t < run.size(); ++t) {
        const TMDBTable &table = tables.At(std::size_t(t));
        QCOMPARE(table.Count(), run[t].cells.size());
        for (qsizetype i = 0; i < run[t].cells.size(); ++i) {
            QByteArray bytes;
            QVERIFY(table.ReadCell(i, bytes));
            if (bytes != run[t].cells[i])
                QFAIL(qPrintable(QStringLiteral("table %1, cell %2 differs").arg(t).arg(i)));
            if (i < table.FileCellCount())
                bytesInFile += qint64(CellRecords::RecordSize(std::uint64_t(bytes.size())));
        }
        QCOMPARE(table.RowCount(), qint64(t < kTables ? kRows : kTables));
        if (table.StoreFailure().isEmpty()) {
            QVERIFY2(table.Error().isEmpty(), qPrintable(table.Error()));
            QCOMPARE(table.FileCellCount(), table.Count());
            QVERIFY2(firstFailed < 0 || fileAgain, qPrintable(table.Name())); // the file takes no more writes
            continue;
        }
        // A failure says what happened and from which cell on the cells are in memory.
        if (firstFailed < 0)
            firstFailed = t;
        QVERIFY2(table.StoreFailure().contains(reason), qPrintable(table.StoreFailure()));
        const QString expected =
            table.HasTempFile() || fault != QStringLiteral("descriptors")
                ? KestroUtils::Format(SpecConsts::SReportFileWriteFailed,
                                      {table.Name(), table.StoreFailure(), table.FileCellCount()})
                : KestroUtils::Format(SpecConsts::SReportFileNotCreated, {table.Name(), table.StoreFailure()});
        QCOMPARE(table.Error(), expected);
        QVERIFY(table.FileCellCount() < table.Count());
    }
    QVERIFY2(firstFailed >= 0, "the fault should have been met");
    if (fault == QStringLiteral("full disk") || fault == QStringLiteral("descriptors"))
        QCOMPARE(firstFailed, qsizetype(0));
    else
        QVERIFY2(firstFailed > 0 && bytesInFile > kBytes / 2 && bytesInFile <= kBytes, // most of the room used
                 qPrintable(QStringLiteral("%1 bytes from table %2 on").arg(bytesInFile).arg(firstFailed)));
    if (fileAgain) {
        QVERIFY(tables.At(kFaultEnds - 1).StoreFailure().contains(reason));
        QVERIFY(tables.At(kFaultEnds).StoreFailure().isEmpty());
        QVERIFY(tables.Last()->HasTempFile());
    }
}

void ReportStoreTest::dropWorkTables_data()
{
    QTest::addColumn<QStringList>("announced");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("work tables first, as a run sends them")
        << QStringList{"TempMSysObjects", "TempMSysRelationships", "Orders", "MiravelMSysRelationships"}
        << QStringList{"Orders", "MiravelMSysRelationships"};
    QTest::newRow("wherever they stand, twice")
        << QStringList{"A", "TempMSysRelationships", "B", "TempMSysObjects", "TempMSysObjects"}
        << QStringList{"A", "B"};
    QTest::newRow("letter case counts")
        << QStringList{"tempmsysobjects", "TEMPMSYSRELATIONSHIPS", "TempMSysObjects "}
        << QStringList{"tempmsysobjects", "TEMPMSYSRELATIONSHIPS", "TempMSysObjects "};
    QTest::newRow("only work tables") << QStringList{"TempMSysObjects", "TempMSysRelationships"} << QStringList{};
}

void ReportStoreTest::dropWorkTables()
{
    QFETCH(QStringList, announced);
    QFETCH(QStringList, kept);
    TReportTables tables;
    for (const QString &name : announced)
        tables.Add(name, true).AddCell("cell");
    tables.DropWorkTables();
    QStringList names;
    for (const auto &table : tables)
        names << table->Name();
    QCOMPARE(names, kept);
}

void ReportStoreTest::privateFolderAndNames()
{
    PrivateTempFolder::Remove();
    const QString folder = PrivateTempFolder::Path();
    QVERIFY(!folder.isEmpty());
    QCOMPARE(QFileInfo(folder).absolutePath() + QLatin1Char('/'), m_env.TempDir() + QLatin1Char('/'));
    // Named as the engine's work folders: "ZPK<pid>-<start time>-" and six random characters.
    const QString prefix = QString::fromStdString(engine::RunFolderPrefix());
    QVERIFY(QFileInfo(folder).fileName().startsWith(prefix));
    QCOMPARE(QFileInfo(folder).fileName().size(), prefix.size() + 6);
    struct stat status {};
    QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &status), 0);
    QVERIFY(S_ISDIR(status.st_mode));
    QCOMPARE(status.st_mode & 0777, 0700u);
    QCOMPARE(PrivateTempFolder::Path(), folder); // made once

    const QString a = PrivateTempFolder::MakeTempFileName();
    const QString b = PrivateTempFolder::MakeTempFileName();
    QVERIFY(a.startsWith(folder + QStringLiteral("/ZPK")));
    QVERIFY(a != b);
    QVERIFY(!QFileInfo::exists(a));
    QCOMPARE(EntriesOf(folder), QStringList()); // names only, no files

    QString name;
    QString error;
    const int fd = PrivateTempFolder::CreateTempFile(name, error);
    QVERIFY2(fd >= 0, qPrintable(error));
    QCOMPARE(::fstat(fd, &status), 0);
    QCOMPARE(status.st_mode & 0777, 0600u);
    QVERIFY((::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(name));

    // The report store's files: inside the folder, private, and never with a name there.
    const QStringList entriesBefore = EntriesOf(folder);
    const int unnamed = PrivateTempFolder::CreateUnnamedTempFile(error);
    QVERIFY2(unnamed >= 0, qPrintable(error));
    QCOMPARE(::fstat(unnamed, &status), 0);
    QCOMPARE(status.st_mode & 0777, 0600u);
    QVERIFY((::fcntl(unnamed, F_GETFD) & FD_CLOEXEC) != 0);
    const QString where = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(unnamed)).symLinkTarget();
    QVERIFY2(where.startsWith(folder + QLatin1Char('/')), qPrintable(where));
    QCOMPARE(::write(unnamed, "cell", 4), ssize_t(4));
    QCOMPARE(EntriesOf(folder), entriesBefore);
    ::close(unnamed);

    // Remove takes the folder with whatever is in it; the next use makes a new one.
    PrivateTempFolder::Remove();
    QVERIFY(!QFileInfo::exists(folder));
    const QString again = PrivateTempFolder::Path();
    QVERIFY(!again.isEmpty());
    QVERIFY(again != folder);
}

void ReportStoreTest::nothingLeftWhenTablesAreFreed()
{
    const QString folder = PrivateTempFolder::Path();
    // An exception unwinds through the owner of the tables.
    try {
        TReportTables tables;
        for (int t = 0; t < 4; ++t) {
            TMDBTable &table = tables.Add(QStringLiteral("t%1").arg(t), true);
            for (int i = 0; i < 3000; ++i)
                table.AddCell(Filled(50, static_cast<char>(i)));
        }
        throw std::runtime_error("a step of the road failed");
    } catch (const std::runtime_error &) {
    }
    QCOMPARE(EntriesOf(folder), QStringList());
    PrivateTempFolder::Remove();
    QCOMPARE(m_env.LeftInTempDir(), QStringList());
}

void ReportStoreTest::leftoversWhenTheProgramEnds_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("crashes");
    QTest::addColumn<bool>("folderLeft");
    QTest::newRow("exit with tables alive") << QStringLiteral("exit") << false << false;
    QTest::newRow("exception nobody catches") << QStringLiteral("throw") << true << false;
    // A killed process runs no code: its empty folder stays (the files were unlinked at once).
    QTest::newRow("killed") << QStringLiteral("kill") << true << true;
}

void ReportStoreTest::leftoversWhenTheProgramEnds()
{
    QFETCH(QString, mode);
    QFETCH(bool, crashes);
    QFETCH(bool, folderLeft);
    QTemporaryDir tmp(m_env.TempDir() + QStringLiteral("/child-XXXXXX"));
    QVERIFY(tmp.isValid());

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MRV_STORE_CHILD"), mode);
    environment.insert(QStringLiteral("TMPDIR"), tmp.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(120000));
    const QString folder = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
    QVERIFY2(folder.startsWith(tmp.path() + QStringLiteral("/ZPK")), qPrintable(folder));
    QCOMPARE(child.exitStatus() == QProcess::CrashExit, crashes);
    if (!crashes)
        QCOMPARE(child.exitCode(), 0);

    const QStringList left = EntriesOf(tmp.path());
    if (folderLeft)
        QCOMPARE(left, QStringList{QDir(tmp.path()).relativeFilePath(folder)});
    else
        QCOMPARE(left, QStringList());
}

QTEST_GUILESS_MAIN(ReportStoreTest)
#include "ReportStoreTest.moc"
