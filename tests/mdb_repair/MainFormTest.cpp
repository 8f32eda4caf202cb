// MRV's main window driven as a user drives it: the single repair road on the corpus databases
// with the real engine (log, result window, "Recovered Objects" against mdbtools), user tables
// under the names of the engine's own tables, stops during a scan, both report stores giving the
// same cells, and with a fake engine a stop during a pass that reports no progress, a store that
// runs out of memory, the callback rules
// (work tables, their log lines, error texts, cells without a table), the option word, the
// store chosen while a run goes on, tab captions with '&', a full disk, a report file that fails
// during a run, and the pages.
#include "GuiTestSupport.h"
#include "JetDatabaseBuilder.h"
#include "MainFormHarness.h"
#include "TestFiles.h"

#include "frontend_common/Animate.h"
#include "frontend_common/DragEdit.h"
#include "frontend_common/HelpFrm.h"
#include "frontend_common/KestroTypes.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/MsgFrm.h"
#include "frontend_common/platform/Dialogs.h"
#include "frontend_common/platform/ProgramStart.h"
#include "frontend_common/platform/RegistryStore.h"
#include "mdb_repair/CellBudget.h"
#include "mdb_repair/MDBTbl.h"
#include "mdb_repair/platform/PrivateTempFolder.h"
#include "mdb_repair/ReportFrm.h"
#include "mdb_repair/SpecConsts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

using namespace harness;
namespace Texts = KestroTypes;

// Registers the call list as a metatype, so callbackRules_data can hold it in a QTest column.
Q_DECLARE_METATYPE(std::vector<harness::FakeCall>)

namespace {

// A report file maker whose every file lies on a disk that is full from its first byte.
int FullDiskFile(QString &fileName, QString &error)
{
    // The name is set even when opening fails. The caller gets either a descriptor, or -1 with
    // error holding strerror's text for errno. Every write to /dev/full fails with ENOSPC, which
    // the full-disk checks look for.
    fileName = QStringLiteral("/dev/full");
    const int fd = ::open("/dev/full", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        error = QString::fromLocal8Bit(std::strerror(errno));
    return fd;
}

constexpr uint32_t kAllOptions = MDBOPT_RECOVER_DELETED_TABLES | MDBOPT_RECOVER_DELETED_RECORDS
                                 | MDBOPT_MATCH_ORPHAN_PAGES | MDBOPT_RECOVER_INDEXES | MDBOPT_RECOVER_RELATIONS;

// What "Recovered Objects" showed: the pages and, per page, the titles and rows.
struct ShownPage {
    QString name;     // as the user reads the tab
    // The column titles, taken from the model's header.
    QStringList titles;
    // One list per row. Rows past ReadPage's limit are empty lists that only keep the count.
    QList<QStringList> rows;
};

struct ShownReport {
    QString title;
    // The outer captions, "Tables" first. The tests expect "Relationships" after it only when
    // relations are recovered.
    QStringList outerTabs;
    // One page per inner tab, in tab order, each named as ShownTabNames gives it.
    QList<ShownPage> tables;
    // One page per outer tab after the first, each read in full.
    QList<ShownPage> relations;
    QStringList storeErrors; // the texts of the pages' store-error labels
};

ShownPage ReadPage(const QAbstractItemModel *model, const QString &name, int maxRows)
{
    ShownPage page;
    page.name = name;
    // A page without a model logs a warning and comes back with a name but no titles or rows. The
    // comparisons then fail on it instead of crashing.
    if (model == nullptr) {
        qWarning("page %s shows no table", qPrintable(name));
        return page;
    }
    page.titles = HeaderTexts(model);
    // A negative maxRows reads every row. Example: a model of 91 rows read with maxRows 3 gives 3
    // rows of texts plus 88 empty lists, 91 in all. This keeps row counts comparable with
    // mdbtools'.
    const int rows = maxRows < 0 ? model->rowCount() : std::min(model->rowCount(), maxRows);
    for (int row = 0; row < rows; ++row)
        page.rows << RowTexts(model, row);
    // The row count even when not every row was read.
    for (int row = rows; row < model->rowCount(); ++row)
        page.rows << QStringList();
    return page;
}

// Every page, brought into view one after the other as a user clicks through the tabs (a page
// reads its table only once it is shown).
ShownReport ReadReport(QDialog &dialog, int maxRows = -1)
{
    ShownReport report;
    report.title = Child<QLabel>(&dialog, "labTitle")->text();
    auto *outer = Child<QTabWidget>(&dialog, "PageControl");
    auto *inner = Child<QTabWidget>(&dialog, "TablePageControl");
    report.outerTabs = TabTexts(outer);
    const QStringList innerNames = ShownTabNames(inner);
    for (int i = 0; i < inner->count(); ++i) {
        inner->setCurrentIndex(i);
        report.tables << ReadPage(ModelOf(inner, i), innerNames.at(i), maxRows);
    }
    // Outer tab 0 holds the table tabs, so every later outer tab is read as a relations page. Each
    // is read in full, whatever maxRows says.
    for (int i = 1; i < outer->count(); ++i) {
        outer->setCurrentIndex(i);
        report.relations << ReadPage(ModelOf(outer, i), outer->tabText(i), -1);
    }
    // Leaves both tab widgets on their first tab, as the dialog was before the reading.
    outer->setCurrentIndex(0);
    inner->setCurrentIndex(0);
    // Labels named labStoreError are collected from the whole dialog. Their count is set against
    // the tables whose store failed.
    for (QLabel *label : dialog.findChildren<QLabel *>(QStringLiteral("labStoreError")))
        report.storeErrors << label->text();
    return report;
}

// Every cell of every table the window holds, as bytes, in order.
struct StoredTable {
    QString name;
    bool inFile = false;
    QList<QByteArray> cells;
    // inFile is left out of the comparison. So a run in the memory store and a run in the file
    // store compare equal when their names and cells match.
    bool operator==(const StoredTable &other) const { return name == other.name && cells == other.cells; }
};

QList<StoredTable> StoredCells(const TReportTables &tables)
{
    QList<StoredTable> stored;
    for (const auto &table : tables) {
        StoredTable copy;
        copy.name = table->Name();
        copy.inFile = table->HasTempFile();
        // Reads the cells by index from 0 to Count() - 1.
        for (qint64 i = 0; i < table->Count(); ++i) {
            QByteArray bytes;
            // A cell that cannot be read becomes a fixed marker. A comparison then shows where the
            // stores differ, instead of the loop stopping.
            if (!table->ReadCell(i, bytes))
                bytes = QByteArrayLiteral("<unreadable>");
            copy.cells << bytes;
        }
        stored << copy;
    }
    return stored;
}

QStringList CorpusDatabases() { return guitest::CorpusFiles(QStringLiteral("mdb"), QStringLiteral("*.mdb")); }

// The relative path is taken under the corpus's mdb folder, as in "jet4/northwind.mdb".
QString CorpusFile(const QString &relative) { return guitest::CorpusDir() + QStringLiteral("/mdb/") + relative; }

// The column names of mdb-export's header line.
QStringList OracleTitles(const QString &database, const QString &table)
{
    // The header is the first line of mdb-export's output. Its names are split on commas and have
    // their double quotes removed.
    const QByteArray out = RunReader(QStringLiteral("mdb-export"), {database, table});
    QStringList titles = QString::fromUtf8(out.left(out.indexOf('\n'))).split(QLatin1Char(','));
    for (QString &title : titles)
        title.remove(QLatin1Char('"'));
    return titles;
}

} // namespace

class MainFormTest : public QObject {
    Q_OBJECT

private:
    guitest::IsolatedEnvironment m_environment;
    // Beside the temporary folder, not in it: what is left there is checked.
    QTemporaryDir m_work{QDir::cleanPath(m_environment.ConfigHome() + QStringLiteral("/../work-XXXXXX"))};

    QString WorkFile(const QString &name) const { return m_work.filePath(name); }

    std::unique_ptr<TMainForm> NewWindow(bool fakeEngine = true, const QStringList &parameters = {})
    {
        auto window = std::make_unique<TMainForm>(Arguments(parameters), Hooks(fakeEngine));
        window->show();
        return window;
    }

    // An empty file to hand to the fake engine (the window logs its size).
    QString FakeSource(const QString &name = QStringLiteral("fake.mdb"))
    {
        QFile file(WorkFile(name));
        file.open(QIODevice::WriteOnly);
        file.write("fake");
        return file.fileName();
    }

    // Nothing of the report store is left: no private folder, no file in the temporary folder.
    void VerifyNothingLeft()
    {
        // The leftovers are compared as one joined string, so a failure prints the names that were
        // left.
        QCOMPARE(PrivateFolders(m_environment.TempDir()), QStringList());
        QCOMPARE(m_environment.LeftInTempDir().join(QLatin1Char(',')), QString());
    }

    void SetStoredOptions(bool relations, bool tempFile)
    {
        // Written before any window is made, because the window reads the store when it starts.
        RegistryIniFile store(ProgramSettingsKey());
        store.WriteBool(kSettingSection, QStringLiteral("RecoverRelation"), relations);
        store.WriteBool(kSettingSection, QStringLiteral("UseTempFileInReport"), tempFile);
    }

private slots:
    void initTestCase() { QVERIFY(m_work.isValid()); }

    void init()
    {
        StartAfresh(m_environment, m_work.path());
        // Gives each test an engine script and record of its own. The tests fill the script and
        // read the record after the run.
        ResetEngine();
    }

    void cleanup()
    {
        // The seams are reset here because cleanup also runs after a failed check, when a test's
        // own reset was never reached. The defaults are an empty file maker and -1 for the share
        // and the budget.
        MDBTblTestSeams::SetFileMaker({});
        MDBTblTestSeams::SetFileShare(-1);
        MDBTblTestSeams::SetCellBudget(-1);
        VerifyNoUnexpectedBoxes();
    }

    // --- The real engine on the corpus ---------------------------------------------------------

    void singleRoadOnCorpusDatabases_data()
    {
        QTest::addColumn<QString>("database");
        for (const QString &path : CorpusDatabases())
            QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
    }

    void singleRoadOnCorpusDatabases()
    {
        if (guitest::CorpusDir().isEmpty())
            QSKIP("the corpus (../shared/corpus) is absent");
        if (!HaveMdbTools())
            QSKIP("mdbtools (mdb-json, mdb-tables) is not installed");
        QFETCH(QString, database);
        // northwind alone takes the command-line road and the screenshots. Every other database
        // goes through the source field and the button.
        const bool northwind = QFileInfo(database).fileName() == QLatin1String("northwind.mdb");
        // Relations on and the report's temporary file on. So every table is expected in a file,
        // and a Relationships page is expected wherever mdbtools finds relations.
        SetStoredOptions(true, true);

        QString message;
        qint64 tablesWhileShown = -1;
        bool everyTableInAFile = true;
        ShownReport shown;
        // Runs while the result window is up, before the report. The tables are still held at that
        // point, which is the only moment their count and stores can be seen: they are freed when
        // the road ends.
        auto lookAtResult = [&](TMsgForm &result) {
            message = Child<QLabel>(&result, "labMsg")->text();
            auto *main = qobject_cast<TMainForm *>(result.parentWidget());
            tablesWhileShown = static_cast<qint64>(main->ReportTables().Count());
            for (const auto &table : main->ReportTables())
                everyTableInAFile = everyTableInAFile && table->HasTempFile() && table->Error().isEmpty();
            if (northwind)
                guitest::SaveShot(&result, QStringLiteral("TMsgForm"), QStringLiteral("mrv-result"));
        };
        Modals().handler = ThroughReport(lookAtResult, [&](QDialog &dialog) {
            if (qobject_cast<TReportForm *>(&dialog) == nullptr)
                return;
            // Reads only three rows per table. ReadPage still gives the full row count for the
            // comparison with mdbtools.
            shown = ReadReport(dialog, 3);
            if (northwind) {
                dialog.resize(900, 560);
                auto *inner = Child<QTabWidget>(&dialog, "TablePageControl");
                inner->setCurrentIndex(int(ShownTabNames(inner).indexOf(QStringLiteral("Customers"))));
                QCoreApplication::processEvents();
                guitest::SaveShot(&dialog, QStringLiteral("TReportForm"), QStringLiteral("mrv-recovered-objects"));
            }
        });

        // northwind comes from the command line, the others from the typed name and the button.
        std::unique_ptr<TMainForm> window;
        if (northwind) {
            window = NewWindow(false, {QStringLiteral("-E"), database});
            // Exit status 0 is already set when NewWindow returns, since the command-line repair
            // ran during construction.
            QCOMPARE(window->CommandLineExitStatus(), std::optional<int>(0));
        } else {
            window = NewWindow(false);
            StartRepair(*window, database);
        }
        // The result window and then the report, and no other modal dialog.
        QCOMPARE(Modals().shown, (QStringList{QStringLiteral("MsgForm"), QStringLiteral("ReportForm")}));
        QVERIFY(everyTableInAFile);

        // The log: the window's lines around the engine's, the success line last.
        const QStringList log = window->LogLines();
        const QString success = QStringLiteral("File '%1' has been repaired successfully.").arg(database);
        // The first five lines are the window's own: the start line, a separator, the source with
        // its size in the locale's number format, the fixed file's name, and another separator.
        QCOMPARE(log.mid(0, 5),
                 (QStringList{Texts::SStartRepairProcess, Texts::SSeparatorLine,
                              QStringLiteral("File to be repaired: '%1'; File size = %2 bytes")
                                  .arg(database, QLocale().toString(QFileInfo(database).size())),
                              QStringLiteral("Output fixed file as: '%1'")
                                  .arg(KestroUtils::GetFixedFileName(database)),
                              Texts::SSeparatorLine}));
        QCOMPARE(log.last(), success);
        // The result window's message is the success line followed directly by the hint.
        QCOMPARE(message, success + SpecConsts::SResultHint);
        // EngineLines keeps only the engine's part of the log. No line in it may name a work
        // table.
        const QStringList engineLines = EngineLines(log);
        QVERIFY(engineLines.contains(QStringLiteral("Analyzing the source file...")));
        for (const QString &line : engineLines)
            QVERIFY2(!line.contains(kCatalogWorkTableName) && !line.contains(kRelationsWorkTableName), qPrintable(line));

        // "Recovered Objects": every table mdbtools lists, once, with its titles and its rows;
        // no work table; the relations mdbtools reads.
        QCOMPARE(shown.title, QStringLiteral("Recovered objects in file '%1':").arg(QFileInfo(database).fileName()));
        QStringList names;
        for (const ShownPage &page : shown.tables)
            names << page.name;
        QVERIFY(!names.contains(kCatalogWorkTableName));
        QVERIFY(!names.contains(kRelationsWorkTableName));
        // Each table mdbtools lists must appear exactly once, with mdb-export's titles, the same
        // row count, and a "Create table" line in the log.
        for (const QString &table : OracleTables(database)) {
            QCOMPARE(names.count(table), 1);
            const ShownPage &page = shown.tables.at(names.indexOf(table));
            QCOMPARE(page.titles, OracleTitles(database, table));
            QCOMPARE(page.rows.size(), OracleRows(database, table).size());
            QVERIFY2(engineLines.contains(QStringLiteral("Create table '%1'.").arg(table)), qPrintable(table));
        }
        const QList<QStringList> relations = OracleRelations(database);
        if (!relations.isEmpty()) {
            QCOMPARE(shown.outerTabs, (QStringList{QStringLiteral("Tables"), QStringLiteral("Relationships")}));
            QCOMPARE(shown.relations.at(0).titles,
                     (QStringList{QStringLiteral("Relation Name"), QStringLiteral("Primary Table"),
                                  QStringLiteral("Field in Primary Table"), QStringLiteral("Foreign Table"),
                                  QStringLiteral("Field in Foreign Table")}));
            QList<QStringList> rows = shown.relations.at(0).rows;
            // The rows are sorted before the comparison, so their content is checked but not the
            // page's order.
            std::sort(rows.begin(), rows.end());
            QCOMPARE(rows, relations);
        }
        // Runs over every relations page. When mdbtools finds no relations, any such page must be
        // empty.
        for (const ShownPage &page : shown.relations)
            QCOMPARE(page.rows.size(), relations.size());
        // The window may hold more tables than mdbtools lists, but never fewer.
        QVERIFY(tablesWhileShown >= OracleTables(database).size());

        if (northwind)
            guitest::SaveShot(window.get(), QStringLiteral("TMainForm"), QStringLiteral("mrv-repair-log"));
        // After the road: the tables are freed with their files and folder; nothing written.
        QVERIFY(window->ReportTables().IsEmpty());
        QVERIFY(!QFileInfo::exists(KestroUtils::GetFixedFileName(database)));
        VerifyNothingLeft();
        QVERIFY(!window->Busy());
        QCOMPARE(window->btnRepair->text(), Texts::SStartRepair);
    }

    // A database whose user tables bear the names the engine gives its work tables and the
    // relations: "Recovered Objects" shows each of them, with its rows, under a generated name;
    // no table of the user's is dropped, and only the relations fill the "Relationships" page,
    // which is there only when "Recover relations" is ticked.
    void userTablesUnderTheWorkTablesNames_data()
    {
        QTest::addColumn<bool>("relations");
        QTest::newRow("relations off") << false;
        QTest::newRow("relations on") << true;
    }

    void userTablesUnderTheWorkTablesNames()
    {
        QFETCH(bool, relations);
        testsupport::JetDatabaseBuilder builder(testsupport::JetVersion::kJet4);
        builder.AddTable({"Customers", {{"ID", 4, 4}, {"Name", 10, 50}}, {{"1", "Alice"}, {"2", "Bob"}}});
        const QStringList hostile{kCatalogWorkTableName, kRelationsWorkTableName.toLower(), kRelationsTableName};
        for (const QString &name : hostile)
            builder.AddTable({name.toStdString(), {{"Value", 10, 50}}, {{(name + QStringLiteral(" row")).toStdString()}}});
        // The builder's field order differs from the page's. The page shows this relation as
        // CustomersOrders, Customers, ID, Orders, CustomerID, as checked below.
        builder.AddRelations({{"CustomersOrders", "Orders", "CustomerID", "Customers", "ID"}});
        const std::vector<uint8_t> bytes = builder.Build().Bytes();
        const QString database = WorkFile(QStringLiteral("hostile-names.mdb"));
        {
            QFile file(database);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The write must take every byte, or the engine would read a shortened database.
            QCOMPARE(file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size())), qint64(bytes.size()));
        }
        SetStoredOptions(relations, true);

        ShownReport shown;
        Modals().handler = ThroughReport([](TMsgForm &) {}, [&](QDialog &dialog) {
            if (qobject_cast<TReportForm *>(&dialog) == nullptr)
                return;
            shown = ReadReport(dialog);
            if (relations) {
                // The user's own "TempMSysObjects", under its generated name.
                dialog.resize(900, 480);
                Child<QTabWidget>(&dialog, "TablePageControl")->setCurrentIndex(1);
                QCoreApplication::processEvents();
                guitest::SaveShot(&dialog, QStringLiteral("TReportForm"), QStringLiteral("user-tables-under-work-table-names"));
            }
        });
        auto window = NewWindow(false);
        StartRepair(*window, database);
        QCOMPARE(Modals().shown, (QStringList{QStringLiteral("MsgForm"), QStringLiteral("ReportForm")}));

        QStringList expectedTabs{QStringLiteral("Tables")};
        if (relations)
            expectedTabs << QStringLiteral("Relationships");
        QCOMPARE(shown.outerTabs, expectedTabs);
        // Customers comes first, then one page per hostile table in the order they were added.
        // Each hostile table appears under a name beginning "Recovered_Table".
        QCOMPARE(shown.tables.size(), 1 + hostile.size());
        QCOMPARE(shown.tables.at(0).name, QStringLiteral("Customers"));
        for (int i = 0; i < hostile.size(); ++i) {
            const ShownPage &page = shown.tables.at(1 + i);
            QVERIFY2(page.name.startsWith(QStringLiteral("Recovered_Table")), qPrintable(page.name));
            QCOMPARE(page.titles, QStringList{QStringLiteral("Value")});
            QCOMPARE(page.rows, QList<QStringList>{QStringList{hostile.at(i) + QStringLiteral(" row")}});
        }
        if (relations) {
            QCOMPARE(shown.relations.size(), 1);
            QCOMPARE(shown.relations.at(0).rows,
                     (QList<QStringList>{{QStringLiteral("CustomersOrders"), QStringLiteral("Customers"), QStringLiteral("ID"),
                                          QStringLiteral("Orders"), QStringLiteral("CustomerID")}}));
        }
        VerifyNothingLeft();
    }

    // --- Both stores ---------------------------------------------------------------------------

    void bothStoresGiveTheSameCells_data()
    {
        QTest::addColumn<QString>("database");
        QTest::newRow("northwind (Jet 4, memos, pictures)") << QStringLiteral("jet4/northwind.mdb");
        QTest::newRow("overflow (Jet 4, long values)") << QStringLiteral("jet4/overflowTestV2000.mdb");
        QTest::newRow("testV1997 (Jet 3)") << QStringLiteral("jet3/testV1997.mdb");
    }

    void bothStoresGiveTheSameCells()
    {
        if (guitest::CorpusDir().isEmpty())
            QSKIP("the corpus (../shared/corpus) is absent");
        QFETCH(QString, database);
        const QString source = CorpusFile(database);
        // Index 0 holds the memory store's run, and index 1 the file store's.
        QList<StoredTable> runs[2];
        ShownReport reports[2];
        for (int useFile = 0; useFile < 2; ++useFile) {
            auto window = NewWindow(false);
            ClickTab(window->pcMain, 3);
            SetChecked(window->chkUseTempFileInReport, useFile == 1);
            Modals().handler = ThroughReport(
                [&, useFile](TMsgForm &result) {
                    runs[useFile] = StoredCells(qobject_cast<TMainForm *>(result.parentWidget())->ReportTables());
                },
                [&, useFile](QDialog &dialog) { reports[useFile] = ReadReport(dialog); });
            StartRepair(*window, source);
            // Both passes must succeed, or the cells would not be comparable.
            QCOMPARE(window->LastOutcome(), TRepairMainForm::RepairOutcome::Succeeded);
        }
        // A run with no tables would let the comparisons below pass on nothing.
        QVERIFY(!runs[0].isEmpty());
        for (const StoredTable &table : runs[0])
            QVERIFY2(!table.inFile, qPrintable(table.name));
        for (const StoredTable &table : runs[1])
            QVERIFY2(table.inFile, qPrintable(table.name));
        // The same cells, byte for byte, the CR LF cell of every title row included.
        QCOMPARE(runs[1], runs[0]);
        // Only runs[0] is searched for the CR LF cell, since runs[1] was just found equal to it.
        for (const StoredTable &table : runs[0])
            QVERIFY2(table.cells.contains(QByteArrayLiteral("\r\n")), qPrintable(table.name));
        // The report shows the same titles and rows from either store.
        QCOMPARE(reports[1].tables.size(), reports[0].tables.size());
        for (qsizetype i = 0; i < reports[0].tables.size(); ++i) {
            QCOMPARE(reports[1].tables.at(i).titles, reports[0].tables.at(i).titles);
            QCOMPARE(reports[1].tables.at(i).rows, reports[0].tables.at(i).rows);
        }
        VerifyNothingLeft();
    }

    void bothStoresKeepAnyText()
    {
        // Cells that hold line breaks, CR LF alone, nothing, other scripts, and a large text.
        const std::string large(200000, 'x');
        const std::vector<std::string> values{"a\r\nb", "\r\n", "", "Grüße, 東京 — ok", large, "tab\there"};
        // One table, with three titles and two rows of three cells.
        std::vector<FakeCall> calls = TableCalls("Texts", {"One", "Two", "Three"},
                                                 {{values[0], values[1], values[2]}, {values[3], values[4], values[5]}});
        QList<StoredTable> runs[2];
        for (int useFile = 0; useFile < 2; ++useFile) {
            // ResetEngine runs on each pass because the script and the record are shared. The same
            // calls are queued again for the second pass.
            ResetEngine();
            Engine().script.calls = calls;
            auto window = NewWindow();
            ClickTab(window->pcMain, 3);
            SetChecked(window->chkUseTempFileInReport, useFile == 1);
            Modals().handler = [&, useFile](QDialog &dialog) {
                if (auto *result = qobject_cast<TMsgForm *>(&dialog))
                    runs[useFile] = StoredCells(qobject_cast<TMainForm *>(result->parentWidget())->ReportTables());
            };
            StartRepair(*window, FakeSource());
        }
        QCOMPARE(runs[0].size(), 1);
        QCOMPARE(runs[1], runs[0]);
        // The second run did use its file even with the 200 000-byte cell, so the equality above
        // compares the two stores.
        QCOMPARE(runs[1].at(0).inFile, true);
        // The stored order is the three titles, one CR LF cell that ends the title row, and then
        // the six values back to back, with no cell between the rows.
        QList<QByteArray> expected{"One", "Two", "Three", "\r\n"};
        for (const std::string &value : values)
            expected << QByteArray::fromStdString(value);
        QCOMPARE(runs[0].at(0).cells, expected);
        VerifyNothingLeft();
    }

    // --- Stop requests -------------------------------------------------------------------------

    void stopDuringAScanOfTheRealEngine()
    {
        if (guitest::CorpusDir().isEmpty())
            QSKIP("the corpus (../shared/corpus) is absent");
        // A large database: northwind's pages, then a long tail of bytes that begin no page,
        // which the scan must cross offset by offset (a hole of a sparse file it would leave out).
        const QString source = WorkFile(QStringLiteral("large.mdb"));
        QVERIFY(QFile::copy(CorpusFile(QStringLiteral("jet4/northwind.mdb")), source));
        // Owner read and write lets the tail be appended and the copy removed at the end, whatever
        // the corpus file's permissions were.
        QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner);
        {
            QFile tail(source);
            QVERIFY(tail.open(QIODevice::Append));
            // Sixty-four blocks of 1 MiB are written out, 64 MiB in all.
            const QByteArray mebibyte(1 << 20, '\xFF');
            for (int i = 0; i < 64; ++i)
                QCOMPARE(tail.write(mebibyte), mebibyte.size());
        }

        auto window = NewWindow(false);
        TMainForm *form = window.get();
        int gaugeAtStop = -1;
        QString captionAtStop;
        QTimer watcher;
        watcher.setInterval(5);
        // The timer fires only while the repair processes events. The gaugeAtStop < 0 test limits
        // it to a single click.
        connect(&watcher, &QTimer::timeout, form, [&] {
            // The user presses "&Stop Repair" once the scan has visibly begun.
            if (form->Busy() && form->Gauge->value() >= 1 && gaugeAtStop < 0) {
                gaugeAtStop = form->Gauge->value();
                captionAtStop = form->btnRepair->text();
                QTest::mouseClick(form->btnRepair, Qt::LeftButton);
            }
        });
        watcher.start();
        // The answer for the box that reports the abort.
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        StartRepair(*window, source);
        watcher.stop();

        // The stop must come early: the gauge is at least 1 and below 33 when the button is
        // clicked.
        QVERIFY2(gaugeAtStop >= 1 && gaugeAtStop < 33, qPrintable(QString::number(gaugeAtStop)));
        QCOMPARE(captionAtStop, Texts::SStopRepair);
        QCOMPARE(window->LastOutcome(), TRepairMainForm::RepairOutcome::Stopped);
        QCOMPARE(window->LogLines().last(), Texts::SUserAbortsRepair);
        // Exactly one box was asked: the abort notice, with the information caption.
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).text, Texts::SUserAbortsRepair);
        QCOMPARE(asked.at(0).caption, Texts::SCaptionInformation);
        QVERIFY(Modals().shown.isEmpty());
        QVERIFY(window->ReportTables().IsEmpty());
        QFile::remove(source);
        VerifyNothingLeft();
    }

    void stopDiscardsTheAnnouncedTables()
    {
        // The engine has announced tables (one in a file) before the user stops: they are
        // discarded with their files, and no report is offered although the engine says success.
        // Every way of stopping ends the run on the same road (the base clears Busy; the end of
        // that road frees the tables and the private folder), so one stands for all: closing the
        // window, the one after which the window closes too (its settings are saved) and is then
        // destroyed. The stop kinds themselves are the base's (frontend_common/RepairRoadTest).
        auto window = NewWindow();
        TMainForm *form = window.get();
        Engine().script.calls = TableCalls("Orders", {"Id"}, {{"1"}, {"2"}});
        Engine().script.runUntilStopped = true;
        Engine().script.result = 1;
        qint64 tablesDuringRun = -1;
        QStringList foldersDuringRun;
        // At step 1 the engine has announced the table, so exactly one table is held and one
        // private folder exists. Then a close is set to run once events are processed.
        Engine().script.duringRun = [&](int step) {
            if (step != 1)
                return;
            tablesDuringRun = static_cast<qint64>(form->ReportTables().Count());
            foldersDuringRun = PrivateFolders(m_environment.TempDir());
            StopWhenMessagesRun(*form, StopBy::Closing);
        };
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        StartRepair(*window, FakeSource());

        // The engine ended because a stop query answered it, not because it ran out of calls.
        QVERIFY(Engine().record.stoppedByQuery);
        QCOMPARE(tablesDuringRun, qint64(1));
        QCOMPARE(foldersDuringRun.size(), 1);
        QCOMPARE(Dialogs::TakeAsked().size(), 1);
        QVERIFY(Modals().shown.isEmpty());
        QVERIFY(window->ReportTables().IsEmpty());
        QVERIFY(window->WindowClosed());
        VerifyNothingLeft();
        // Destroying the window must not leave anything either, so the check runs both before and
        // after it.
        window.reset();
        VerifyNothingLeft();
    }

    // A pass of the engine that reports no progress for a long time and only asks whether to
    // stop (matching orphan pages, judging where records start): the user clicks "&Stop
    // Repair" once the pass runs, the window takes it at one of the pass's stop queries, long
    // before the pass would end, and the run says it was aborted, never that the database was
    // repaired, although the engine would report success; the tables it announced go.
    void stopDuringAPassWithoutProgress()
    {
        // A step limit far beyond what the run reaches before the click. The check below needs
        // stoppedAtStep under kSteps - 1, which shows the pass did not run to its end.
        constexpr int kSteps = 100000000;
        auto window = NewWindow();
        TMainForm *form = window.get();
        Engine().script.calls = TableCalls("Orders", {"Id"}, {{"1"}, {"2"}});
        Engine().script.runUntilStopped = true;
        Engine().script.stopQueriesOnly = true;
        Engine().script.stepLimit = kSteps;
        Engine().script.result = 1;
        bool passRunning = false;
        // Set at every step, so the first step of the pass is enough to release the simulated
        // user.
        Engine().script.duringRun = [&](int) { passRunning = true; };
        QString captionAtClick;
        QTimer user;
        user.setInterval(5);
        connect(&user, &QTimer::timeout, form, [&] {
            // Clicks only once, when the pass has begun and the window is still busy.
            if (passRunning && form->Busy() && captionAtClick.isEmpty()) {
                captionAtClick = form->btnRepair->text();
                QTest::mouseClick(form->btnRepair, Qt::LeftButton);
            }
        });
        user.start();
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        const QString source = FakeSource();
        StartRepair(*window, source);
        user.stop();

        QCOMPARE(captionAtClick, Texts::SStopRepair);
        QVERIFY(Engine().record.stoppedByQuery);
        QVERIFY2(Engine().record.stoppedAtStep < kSteps - 1, qPrintable(QString::number(Engine().record.stoppedAtStep)));
        QCOMPARE(window->LastOutcome(), TRepairMainForm::RepairOutcome::Stopped);
        QCOMPARE(window->LogLines().last(), Texts::SUserAbortsRepair);
        // The log holds no success line for this source, even though the engine's result is 1.
        QVERIFY(!window->LogLines().contains(KestroUtils::Format(SpecConsts::SProgramTexts.repairSucceeded, {source})));
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).text, Texts::SUserAbortsRepair);
        QVERIFY(Modals().shown.isEmpty());
        QVERIFY(window->ReportTables().IsEmpty());
        guitest::SaveShot(window.get(), QStringLiteral("TMainForm"), QStringLiteral("mrv-stopped-during-a-pass"));
        VerifyNothingLeft();
    }

    // The store runs out of memory while it keeps the cells of the second table (a cell of a
    // megabyte in memory; the write buffer of the report file): the engine stops at its next
    // stop query, the run ends as failed with "Out of memory." in the log, no report is offered
    // (neither the half table nor the complete one), and nothing is left in the temporary
    // folder. The allocations fail through the store's budget seam.
    void outOfMemoryWhileStoringCells_data()
    {
        QTest::addColumn<bool>("useTempFile");
        QTest::newRow("memory store") << false;
        QTest::newRow("file store") << true;
    }

    void outOfMemoryWhileStoringCells()
    {
        QFETCH(bool, useTempFile);
        auto window = NewWindow();
        ClickTab(window->pcMain, 3);
        SetChecked(window->chkUseTempFileInReport, useTempFile);
        std::vector<FakeCall> calls = TableCalls("Complete", {"Id", "Name"}, {{"1", "one"}, {"2", "two"}});
        // The second table's second row holds a 1 MiB memo, which goes past the budget set below.
        calls += TableCalls("Half", {"Id", "Memo"}, {{"1", "short"}, {"2", std::string(1 << 20, 'm')}, {"3", "after"}});
        Engine().script.calls = calls;
        Engine().script.runUntilStopped = true;
        Engine().script.stepLimit = 1000;
        Engine().script.result = 1;
        QStringList foldersDuringRun;
        // At step 0 the file store already has its private folder, while the memory store has
        // none.
        Engine().script.duringRun = [&](int step) {
            if (step == 0)
                foldersDuringRun = PrivateFolders(m_environment.TempDir());
        };
        // Room for the first table's cells, not for the second's: the memory store's chunks of
        // 4 KiB and the megabyte cell; the file store's 128 KiB write buffer of each table.
        MDBTblTestSeams::SetCellBudget(192 * 1024);
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        const QString source = FakeSource();
        StartRepair(*window, source);
        // The budget is reset straight after the run, so the work after it, such as the
        // screenshot, is not limited.
        MDBTblTestSeams::SetCellBudget(-1);

        QVERIFY(Engine().record.stoppedByQuery);
        // The stop came at the engine's first stop query, step 0.
        QCOMPARE(Engine().record.stoppedAtStep, 0);
        QCOMPARE(foldersDuringRun.size(), useTempFile ? 1 : 0);
        QCOMPARE(window->LastOutcome(), TRepairMainForm::RepairOutcome::Failed);
        const QStringList log = window->LogLines();
        // The out-of-memory line sits between two separators, somewhere after the first line. The
        // last line is the failure, and that same text is the only box asked.
        const qsizetype memory = log.indexOf(Texts::SOutOfMemory);
        QVERIFY2(memory > 0, qPrintable(log.join(QLatin1Char('\n'))));
        QCOMPARE(log.at(memory - 1), Texts::SSeparatorLine);
        QCOMPARE(log.at(memory + 1), Texts::SSeparatorLine);
        const QString failure = KestroUtils::Format(Texts::SFailToRepairFile, {source});
        QCOMPARE(log.last(), failure);
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).text, failure);
        QVERIFY(Modals().shown.isEmpty());
        QVERIFY(window->ReportTables().IsEmpty());
        VerifyNothingLeft();
        // The picture shows the line, as a user scrolls back to it.
        window->txtRepairLog->moveCursor(QTextCursor::Start);
        QVERIFY(window->txtRepairLog->find(Texts::SOutOfMemory));
        guitest::SaveShot(window.get(), QStringLiteral("TMainForm"), QStringLiteral("mrv-out-of-memory"));
    }

    // --- Callback rules --------------------------------------------------------------------------

    void callbackRules_data()
    {
        QTest::addColumn<std::vector<FakeCall>>("calls");
        QTest::addColumn<QStringList>("logged");
        QTest::addColumn<QStringList>("tables");
        const QString sep = Texts::SSeparatorLine;

        // Trace: "before" and the first "-" show. Once TempMSysObjects is announced, its "-" still
        // shows as a separator, "Create table" and "Add 1 records." are dropped, the error text
        // shows, and "still hidden" is dropped. After Orders is announced, its "Add 1 records."
        // shows.
        std::vector<FakeCall> hidden{Log("before"), Log("-")};
        hidden += TableCalls("TempMSysObjects", {"Name"}, {{"x"}});
        hidden += {Log("-"), Log("Create table 'TempMSysObjects'."), Log("Add 1 records."),
                   ErrorText("Error 2: General error. disk"), Log("still hidden")};
        hidden += TableCalls("Orders", {"Id"}, {{"7"}});
        hidden += {Log("Add 1 records.")};
        QTest::newRow("lines of a work table are dropped, errors are not")
            << hidden
            << QStringList{"before", sep, sep, "Error 2: General error. disk", sep, "Add 1 records."}
            << QStringList{"Orders"};

        // The relations work table hides the line after it. The relations table announced next
        // makes no page on the Tables tab, and the log lines that follow it show again.
        std::vector<FakeCall> relations = TableCalls("TempMSysRelationships", {"szObject"}, {{"Orders"}});
        relations += {Log("hidden")};
        relations += TableCalls("MiravelMSysRelationships", {"Relation Name"}, {{"R1"}});
        relations += {Log("-"), Log("Create relation 'R1'.")};
        QTest::newRow("the relations' work table hides its lines, the relations come back")
            << relations << QStringList{sep, "Create relation 'R1'."} << QStringList{};

        // Names that match the work tables only when letter case is ignored are kept as ordinary
        // tables, and their lines show.
        std::vector<FakeCall> letterCase = TableCalls("tempmsysobjects", {"A"}, {{"1"}});
        letterCase += {Log("shown")};
        letterCase += TableCalls("TEMPMSYSRELATIONSHIPS", {"B"}, {{"2"}});
        letterCase += {Log("shown too")};
        QTest::newRow("names that differ in letter case are ordinary tables")
            << letterCase << QStringList{"shown", "shown too"}
            << QStringList{"tempmsysobjects", "TEMPMSYSRELATIONSHIPS"};

        // The cell and its CR LF, sent before any table, have no table to go into and are dropped.
        std::vector<FakeCall> order{CellOf("orphan cell"), CellOf("\r\n")};
        order += TableCalls("First", {"A"}, {{"1"}});
        order += TableCalls("TempMSysObjects", {"B"}, {{"2"}});
        order += TableCalls("Second", {"C"}, {{"3"}});
        order += TableCalls("TempMSysRelationships", {"D"}, {{"4"}});
        order += TableCalls("Third", {"E"}, {{"5"}});
        order += TableCalls("TempMSysObjects", {"F"}, {{"6"}});
        // The log line after the last work table is dropped too, so this row logs nothing.
        order += {Log("dropped at the end")};
        QTest::newRow("work tables are dropped wherever they stand; a cell before any table too")
            << order << QStringList{} << QStringList{"First", "Second", "Third"};

        // Codes the window does not use, 99 and -1 among them, leave the log and the tables as
        // they were. Only a line that is exactly "-" becomes the separator line, so "--" and " -"
        // are logged as written.
        QTest::newRow("codes the window does not use change nothing")
            << std::vector<FakeCall>{Bare(CB_SOURCE_FILE), Bare(99), Bare(-1), Bare(CB_QUERY_CANCEL),
                                     Log("-"), Log("--"), Log(" -")}
            << QStringList{sep, "--", " -"} << QStringList{};
    }

    void callbackRules()
    {
        QFETCH(std::vector<FakeCall>, calls);
        QFETCH(QStringList, logged);
        QFETCH(QStringList, tables);
        auto window = NewWindow();
        Engine().script.calls = calls;
        ShownReport shown;
        QList<StoredTable> kept;
        // The kept cells are taken while the result window is up, before the tables are freed.
        Modals().handler = ThroughReport([&](TMsgForm &) { kept = StoredCells(window->ReportTables()); },
                                         [&](QDialog &dialog) { shown = ReadReport(dialog); });
        StartRepair(*window, FakeSource());

        QCOMPARE(EngineLines(window->LogLines()), logged);
        // In these runs, every answer the window gave to the engine's callbacks is 0.
        for (int32_t answer : Engine().record.answers)
            QCOMPARE(answer, 0);
        QStringList keptNames;
        for (const StoredTable &table : kept)
            keptNames << table.name;
        QStringList shownNames;
        for (const ShownPage &page : shown.tables)
            shownNames << page.name;
        QCOMPARE(shownNames, tables);
        // No kept table may be a work table by TReportTables::IsWorkTableName.
        for (const QString &name : keptNames)
            QVERIFY2(!TReportTables::IsWorkTableName(name), qPrintable(name));
        // Each table got its own cells, none of the cell sent before the first table.
        for (const StoredTable &table : kept)
            QVERIFY(!table.cells.contains(QByteArrayLiteral("orphan cell")));
        for (const ShownPage &page : shown.tables)
            QCOMPARE(page.rows.size(), 1);
        VerifyNothingLeft();
    }

    // --- The option word -------------------------------------------------------------------------

    void optionWord_data()
    {
        QTest::addColumn<bool>("deletedTables");
        QTest::addColumn<bool>("deletedRecords");
        QTest::addColumn<bool>("indexes");
        QTest::addColumn<bool>("relations");
        QTest::addColumn<int>("format");
        QTest::addColumn<uint>("word");
        // The bits as these rows give them: deleted tables 0x1, deleted records 0x2, orphan
        // matching 0x4 in every row, indexes 0x8, relations 0x10, and the format index in the
        // upper 16 bits. Example: the relations row has records 0x2, forced indexes 0x8, relations
        // 0x10 and orphans 0x4, which make 0x1E; format 2 then gives 0x0002001E.
        QTest::newRow("first start") << true << true << false << false << 0 << 0x00000007u;
        QTest::newRow("nothing checked: orphan matching stays") << false << false << false << false << 0 << 0x00000004u;
        QTest::newRow("indexes, Access 95/97") << false << false << true << false << 1 << 0x0001000Cu;
        QTest::newRow("relations force the indexes, Access 2000") << false << true << false << true << 2 << 0x0002001Eu;
        QTest::newRow("everything, automatic") << true << true << true << true << 0 << 0x0000001Fu;
    }

    void optionWord()
    {
        QFETCH(bool, deletedTables);
        QFETCH(bool, deletedRecords);
        QFETCH(bool, indexes);
        QFETCH(bool, relations);
        QFETCH(int, format);
        QFETCH(uint, word);
        auto window = NewWindow();

        ClickTab(window->pcMain, 2);
        SetChecked(window->chkRecoverDelTable, deletedTables);
        SetChecked(window->chkRecoverDelRec, deletedRecords);
        SetChecked(window->chkRecoverIndex, indexes);
        SetChecked(window->chkRecoverRelation, relations);
        // Relations need the indexes: checked and locked while relations are on.
        QCOMPARE(window->chkRecoverIndex->isChecked(), indexes || relations);
        QCOMPARE(window->chkRecoverIndex->isEnabled(), !relations);

        ClickTab(window->pcMain, 3);
        window->cmbJetVersion->setFocus();
        // Key_Home first, so the number of Down presses equals the wanted index.
        QTest::keyClick(window->cmbJetVersion, Qt::Key_Home);
        for (int i = 0; i < format; ++i)
            QTest::keyClick(window->cmbJetVersion, Qt::Key_Down);
        QCOMPARE(window->cmbJetVersion->currentIndex(), format);
        QCOMPARE(window->GetRepairOptions(), static_cast<uint32_t>(word));

        // Result 0 makes the fake engine fail, so the run ends with the failure box.
        Engine().script.result = 0;
        Dialogs::QueueAnswer(Dialogs::Button::Ok); // "Fail to repair file"
        const QString source = FakeSource();
        StartRepair(*window, source);
        // One engine call, carrying the word the window computed, the source, and the fixed file
        // name as its target.
        QCOMPARE(Engine().record.calls, 1);
        QCOMPARE(Engine().record.options.at(0), static_cast<uint32_t>(word));
        QCOMPARE(QString::fromStdString(Engine().record.sources.at(0)), source);
        QCOMPARE(QString::fromStdString(Engine().record.targets.at(0)), KestroUtils::GetFixedFileName(source));
        QCOMPARE(Dialogs::TakeAsked().at(0).text, QStringLiteral("Fail to repair file '%1'!").arg(source));

        // Clearing relations frees the index box and leaves its mark.
        ClickTab(window->pcMain, 2);
        if (relations) {
            SetChecked(window->chkRecoverRelation, false);
            QVERIFY(window->chkRecoverIndex->isEnabled());
            QVERIFY(window->chkRecoverIndex->isChecked());
        }
    }

    // --- The store of each table -----------------------------------------------------------------

    void storeFollowsTheBoxWhileTheEngineRuns()
    {
        auto window = NewWindow();
        TMainForm *form = window.get();
        std::vector<FakeCall> calls = TableCalls("InFile", {"A"}, {{"1"}});
        // The index of the first table's last call. The box is unticked right after it.
        const std::size_t firstEnds = calls.size() - 1;
        calls += TableCalls("InMemory", {"B"}, {{"2"}});
        Engine().script.calls = calls;
        Engine().script.afterCall = [form, firstEnds](std::size_t index) {
            if (index != firstEnds)
                return;
            // The user turns the file store off while the engine runs.
            ClickTab(form->pcMain, 3);
            ClickCheckBox(form->chkUseTempFileInReport);
        };
        QList<StoredTable> kept;
        Modals().handler = [&](QDialog &dialog) {
            if (qobject_cast<TMsgForm *>(&dialog) != nullptr)
                kept = StoredCells(form->ReportTables());
        };
        // The box starts ticked, as in the first-start defaults.
        QVERIFY(window->chkUseTempFileInReport->isChecked());
        StartRepair(*window, FakeSource());
        // Each table keeps the store chosen when it was announced: the first in a file, and the
        // second, announced after the click, in memory.
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.at(0).name, QStringLiteral("InFile"));
        QVERIFY(kept.at(0).inFile);
        QCOMPARE(kept.at(1).name, QStringLiteral("InMemory"));
        QVERIFY(!kept.at(1).inFile);
        VerifyNothingLeft();
    }

    void fullDiskIsShownNotEmptyCells()
    {
        // Every report file lies on a disk that is full from its first byte.
        MDBTblTestSeams::SetFileMaker(FullDiskFile);
        std::vector<std::vector<std::string>> rows;
        for (int r = 0; r < 3000; ++r)
            rows.push_back({std::to_string(r), "name " + std::to_string(r)});
        Engine().script.calls = TableCalls("Customers", {"Id", "Name"}, rows);
        auto window = NewWindow();
        QString error;
        ShownReport shown;
        Modals().handler = ThroughReport([&](TMsgForm &) { error = window->ReportTables().At(0).Error(); },
                                         [&](QDialog &dialog) { shown = ReadReport(dialog); });
        StartRepair(*window, FakeSource());
        // The table's error contains ENOSPC's text. That exact text is the report's one
        // store-error label.
        QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(error));
        QCOMPARE(shown.storeErrors, QStringList{error});
        QCOMPARE(shown.tables.size(), 1);
        // All 3000 rows still reach the page. Every 499th row, from 0 to 2994, is checked in full.
        QCOMPARE(shown.tables.at(0).rows.size(), 3000);
        for (int r = 0; r < 3000; r += 499)
            QCOMPARE(shown.tables.at(0).rows.at(r),
                     (QStringList{QString::number(r), QStringLiteral("name %1").arg(r)}));
        VerifyNothingLeft();
    }

    void storeFailureDuringARepairLosesNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << QStringLiteral("full disk") << QString::fromLocal8Bit(std::strerror(ENOSPC));
        // The share row expects a fixed text, and the other two rows expect strerror texts.
        QTest::newRow("share of the free space passed halfway")
            << QStringLiteral("share") << QStringLiteral("half of the space that was free in its folder");
        QTest::newRow("no descriptor left") << QStringLiteral("descriptors")
                                            << QString::fromLocal8Bit(std::strerror(EMFILE));
    }

    void storeFailureDuringARepairLosesNothing()
    {
        // The report file fails while the engine announces its tables: every table, every row
        // and the relations still reach "Recovered Objects", and the success says what failed.
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        if (fault == QStringLiteral("full disk")) {
            MDBTblTestSeams::SetFileMaker(FullDiskFile);
        } else if (fault == QStringLiteral("share")) {
            MDBTblTestSeams::SetFileShare(20000); // room for the first few tables
        } else {
            // A file maker that never opens a file, returns -1 and reports EMFILE.
            MDBTblTestSeams::SetFileMaker([](QString &, QString &error) {
                error = QString::fromLocal8Bit(std::strerror(EMFILE));
                return -1;
            });
        }
        constexpr int kTables = 30;
        constexpr int kRows = 200;
        // The run begins with the catalog work table. Then come 30 tables of 200 rows, and finally
        // the two relations tables, whose last one has a row per table.
        std::vector<FakeCall> calls = TableCalls("TempMSysObjects", {"Id", "Name"}, {{"1", "Orders"}});
        std::vector<std::vector<std::string>> relations;
        QStringList names;
        for (int t = 0; t < kTables; ++t) {
            const std::string name = "Table" + std::to_string(t);
            std::vector<std::vector<std::string>> rows;
            for (int r = 0; r < kRows; ++r)
                rows.push_back({std::to_string(r), name + " value " + std::to_string(r)});
            calls += TableCalls(name, {"Id", "Value"}, rows);
            // Relation t is named Table<t>Orders and links Table<t>.Id to Orders.Table<t>Id. It is
            // checked below for t = 29.
            relations.push_back({name + "Orders", name, "Id", "Orders", name + "Id"});
            names << QString::fromStdString(name);
        }
        calls += TableCalls("TempMSysRelationships", {"szObject"}, {{"Orders"}});
        calls += TableCalls("MiravelMSysRelationships",
                            {"Relation Name", "Primary Table", "Field in Primary Table", "Foreign Table",
                             "Field in Foreign Table"},
                            relations);
        Engine().script.calls = calls;

        auto window = NewWindow();
        ClickTab(window->pcMain, 3);
        SetChecked(window->chkUseTempFileInReport, true);
        ClickTab(window->pcMain, 0);
        QString message;
        qlonglong failedTables = 0;
        QString firstReason;
        ShownReport shown;
        Modals().handler = ThroughReport(
            [&](TMsgForm &result) {
                message = Child<QLabel>(&result, "labMsg")->text();
                // Counts the held tables whose store failed and keeps the first reason. In the
                // full-disk and descriptor rows, all kTables + 1 held tables fail, one more than
                // the pages on the Tables tab.
                for (const auto &table : window->ReportTables()) {
                    if (table->StoreFailure().isEmpty())
                        continue;
                    if (failedTables++ == 0)
                        firstReason = table->StoreFailure();
                }
                if (fault == QStringLiteral("share"))
                    guitest::SaveShot(&result, QStringLiteral("TMsgForm"), QStringLiteral("mrv-store-failed"));
            },
            [&](QDialog &dialog) {
                shown = ReadReport(dialog);
                if (fault == QStringLiteral("share")) {
                    dialog.resize(700, 420);
                    auto *inner = Child<QTabWidget>(&dialog, "TablePageControl");
                    inner->setCurrentIndex(kTables - 1);
                    QCoreApplication::processEvents();
                    guitest::SaveShot(&dialog, QStringLiteral("TReportForm"), QStringLiteral("mrv-store-failed"));
                }
            });
        const QString source = FakeSource();
        StartRepair(*window, source);
        QCOMPARE(window->LastOutcome(), TRepairMainForm::RepairOutcome::Succeeded);

        // Nothing is lost: every table with every row, and the relations on their own tab.
        QStringList shownNames;
        for (const ShownPage &page : shown.tables)
            shownNames << page.name;
        QCOMPARE(shownNames, names);
        for (int t = 0; t < kTables; ++t) {
            QCOMPARE(shown.tables.at(t).rows.size(), kRows);
            QCOMPARE(shown.tables.at(t).rows.at(kRows - 1),
                     (QStringList{QString::number(kRows - 1), QStringLiteral("Table%1 value %2").arg(t).arg(kRows - 1)}));
        }
        QCOMPARE(shown.outerTabs, (QStringList{QStringLiteral("Tables"), QStringLiteral("Relationships")}));
        QCOMPARE(shown.relations.size(), 1);
        QCOMPARE(shown.relations.at(0).rows.size(), kTables);
        QCOMPARE(shown.relations.at(0).rows.at(kTables - 1),
                 (QStringList{QStringLiteral("Table%1Orders").arg(kTables - 1), QStringLiteral("Table%1").arg(kTables - 1),
                              QStringLiteral("Id"), QStringLiteral("Orders"), QStringLiteral("Table%1Id").arg(kTables - 1)}));

        // The failure is shown: on each page it touched, in the log before the outcome line and
        // in the result's message, never a bare success.
        QVERIFY(failedTables > 0);
        // With a share, the first tables fit and only later ones fail. With the other faults,
        // every table fails.
        if (fault == QStringLiteral("share"))
            QVERIFY2(failedTables < kTables + 1, "the first tables fit in the share");
        else
            QCOMPARE(failedTables, qlonglong(kTables + 1));
        QVERIFY2(firstReason.contains(reason), qPrintable(firstReason));
        QCOMPARE(shown.storeErrors.size(), failedTables);
        const QString success = QStringLiteral("File '%1' has been repaired successfully.").arg(source);
        // Example for the descriptor row: "The temporary report file failed for 31 of the 31
        // recovered tables (<EMFILE text>); their cells are kept in memory and none is lost."
        const QString failure = QStringLiteral("The temporary report file failed for %1 of the %2 recovered tables "
                                               "(%3); their cells are kept in memory and none is lost.")
                                    .arg(failedTables)
                                    .arg(kTables + 1)
                                    .arg(firstReason);
        const QStringList log = window->LogLines();
        QCOMPARE(log.last(), success);
        // The failure line comes right before the success line. The message joins the two with one
        // space and ends with the hint.
        QCOMPARE(log.at(log.size() - 2), failure);
        QCOMPARE(message, success + QLatin1Char(' ') + failure + SpecConsts::SResultHint);
        VerifyNothingLeft();
    }

    void ampersandsInNamesStayCharacters()
    {
        std::vector<FakeCall> calls = TableCalls("Sales & Costs", {"A&B"}, {{"1"}});
        calls += TableCalls("R&&D", {"C"}, {{"2"}});
        Engine().script.calls = calls;
        auto window = NewWindow();
        QStringList tabTexts;
        QStringList titles;
        Modals().handler = ThroughReport({}, [&](QDialog &dialog) {
            auto *inner = Child<QTabWidget>(&dialog, "TablePageControl");
            tabTexts = TabTexts(inner);
            titles = HeaderTexts(ModelOf(inner, 0));
        });
        StartRepair(*window, FakeSource());
        // A tab caption's '&' marks a shortcut: each one is doubled, so the name shows as it is.
        QCOMPARE(tabTexts, (QStringList{QStringLiteral("Sales && Costs"), QStringLiteral("R&&&&D")}));
        // Column titles are not shortcut texts, so "A&B" stays as it is.
        QCOMPARE(titles, QStringList{QStringLiteral("A&B")});
    }

    // --- The window and its pages ----------------------------------------------------------------

    void pagesAndControls()
    {
        auto window = NewWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->width() >= 479 && window->height() >= 349);
        // Only the part before " v" is compared, so whatever follows it in the title is not
        // checked.
        QCOMPARE(window->windowTitle().section(QStringLiteral(" v"), 0, 0), QStringLiteral("Miravel"));
        QCOMPARE(TabTexts(window->pcMain),
                 (QStringList{"&Repair", "&Batch Repair", "&Options", "Advanced Options", "&About"}));
        QCOMPARE(window->labSelSrcFile->text(), QStringLiteral("Select &MDB file to be repaired:"));
        QCOMPARE(window->labTitle->text(), QStringLiteral("Miravel"));
        // Neither search button may exist in the window at all.
        QVERIFY(window->findChild<QWidget *>(QStringLiteral("btnSearchFiles")) == nullptr);
        QVERIFY(window->findChild<QWidget *>(QStringLiteral("btnSrcSearch")) == nullptr);

        // The batch list: one row at a time, the three columns.
        QCOMPARE(window->FileList->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(window->FileList->header()->sectionResizeMode(0), QHeaderView::Stretch);
        QCOMPARE(window->FileList->header()->sectionResizeMode(1), QHeaderView::Stretch);
        // Column 2 is its header's size hint wide, never less than 80, and wider than its "Repair
        // Status" caption.
        QCOMPARE(window->FileList->columnWidth(2), std::max(80, window->FileList->header()->sectionSizeHint(2)));
        QVERIFY(window->FileList->columnWidth(2) >
                window->FileList->header()->fontMetrics().horizontalAdvance(QStringLiteral("Repair Status")));

        // Options, in order; the heuristic box never shows.
        ClickTab(window->pcMain, 2);
        QCOMPARE(window->chkOpenFixed->text(), QStringLiteral("O&pen or Run the fixed file when finished"));
        QCOMPARE(window->chkRecoverDelTable->text(), QStringLiteral("Recover &deleted tables"));
        QCOMPARE(window->chkRecoverDelRec->text(), QStringLiteral("Recover &deleted records"));
        QCOMPARE(window->chkRecoverIndex->text(), QStringLiteral("Recover &indexes"));
        QCOMPARE(window->chkRecoverRelation->text(), QStringLiteral("Recover &relations"));
        QCOMPARE(window->chkBroadMatching->text(), QStringLiteral("&Heuristic recovery algorithm"));
        // The heuristic box, the animation and Panel2 are hidden on the Options page. The last two
        // show on Batch Repair.
        QVERIFY(!window->chkBroadMatching->isVisible());
        QVERIFY(!window->Animate->isVisible());
        QVERIFY(!window->Panel2->isVisible());
        window->chkOpenFixed->setFocus();
        // Tab moves the focus through the four recovery boxes in this order.
        for (QCheckBox *next : {window->chkRecoverDelTable, window->chkRecoverDelRec, window->chkRecoverIndex,
                                window->chkRecoverRelation}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        guitest::SaveShot(window.get(), QStringLiteral("TMainForm"), QStringLiteral("mrv-options"));

        ClickTab(window->pcMain, 3);
        QCOMPARE(window->labDatabaseFormat->text(), QStringLiteral("Output database &format:"));
        QCOMPARE(window->labDatabaseFormat->buddy(), window->cmbJetVersion);
        QStringList items;
        for (int i = 0; i < window->cmbJetVersion->count(); ++i)
            items << window->cmbJetVersion->itemText(i);
        // The combo box's items are exactly the names DatabaseFormatNames gives, which are these
        // three.
        QCOMPARE(items, TMainForm::DatabaseFormatNames());
        QCOMPARE(items, (QStringList{"Automatically Determined", "Microsoft Access 95/97 format",
                                     "Microsoft Access 2000 format"}));
        QCOMPARE(window->chkUseTempFileInReport->text(), QStringLiteral("Use temporary file in report"));
        // The spin box's range, 1 to 32767, is the range stored buffer sizes are clamped to.
        QCOMPARE(window->udBufSize->minimum(), 1);
        QCOMPARE(window->udBufSize->maximum(), 32767);
        window->cmbJetVersion->setFocus();
        // Tab order on Advanced Options: from the format to the folder field, its button, the
        // buffer size and the report-file box.
        for (QWidget *next : std::initializer_list<QWidget *>{window->txtTempDir, window->btnMoreDir,
                                                              window->udBufSize, window->chkUseTempFileInReport}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        guitest::SaveShot(window.get(), QStringLiteral("TMainForm"), QStringLiteral("mrv-advanced"));

        ClickTab(window->pcMain, 1);
        QVERIFY(window->Animate->isVisible());
        QVERIFY(window->Panel2->isVisible());
        ClickTab(window->pcMain, 4);
        guitest::SaveShot(window.get(), QStringLiteral("TMainForm"), QStringLiteral("mrv-about"));
    }

    void helpOpensTheProgramsHelpText()
    {
        const QString helpFile = guitest::OutputDir() + QStringLiteral("/MRV/MRV.hlp");
        if (!QFileInfo::exists(helpFile))
            QSKIP("the program's help text is not built");
        auto window = NewWindow();
        window->SetHelpFile(helpFile);
        QTest::mouseClick(window->btnHelp, Qt::LeftButton);
        THelpForm *help = window->findChild<THelpForm *>();
        QVERIFY(help != nullptr);
        // QTRY_VERIFY waits, because the help window may become visible only after the click has
        // returned.
        QTRY_VERIFY(help->isVisible());
        const QString text = help->Browser()->toPlainText();
        for (const char *part : {"Miravel never writes a fixed file.", "The Repair page", "The Batch Repair page",
                                 "Recovered Objects", "The command line", "What Miravel does not do"})
            QVERIFY2(text.contains(QLatin1String(part)), part);
        help->close();
    }

    // --- Names that are not UTF-8, and names that are no regular file ----------------------------

    // A database named in Latin-1 bytes, given on the command line as the shell hands it over:
    // the engine gets the very bytes, the fields, the log and the result window show U+FFFD.
    void commandLineNameThatIsNotUtf8()
    {
        guitest::NativeTempDir folder;
        const QByteArray native = KestroUtils::NativePath(folder.path()) + "/caf\xe9.mdb";
        QVERIFY(guitest::WriteWholeFile(KestroUtils::PathFromNative(native), {'f', 'a', 'k', 'e'}));
        const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
        // argc 3 counts the program, the name and "/E". The list ends with a null pointer, as argv
        // does.
        const std::vector<const char *> argv{program.constData(), native.constData(), "/E", nullptr};
        QString resultText;
        Modals().handler = [&](QDialog &dialog) {
            if (auto *label = dialog.findChild<QLabel *>(QStringLiteral("labMsg")))
                resultText = label->text();
        };

        // The repair runs while the window is constructed, so the checks that follow read its
        // result directly.
        TMainForm window(ProgramStart::ArgumentsFromArgv(3, argv.data()), Hooks(true));
        const QString shown = folder.path() + QStringLiteral("/caf\uFFFD.mdb");
        QCOMPARE(Engine().record.calls, 1);
        // The engine gets the name's bytes as given. The target is the same bytes with "_fixed"
        // before the extension.
        QCOMPARE(QByteArray::fromStdString(Engine().record.sources.at(0)), native);
        QCOMPARE(QByteArray::fromStdString(Engine().record.targets.at(0)),
                 KestroUtils::NativePath(folder.path()) + "/caf\xe9_fixed.mdb");
        // The fields, the log and the message show the name decoded, with U+FFFD in place of the
        // byte that is not UTF-8.
        QCOMPARE(window.txtSrcFile->text(), shown);
        QCOMPARE(window.txtDstFile->text(), folder.path() + QStringLiteral("/caf\uFFFD_fixed.mdb"));
        QCOMPARE(window.LogLines().at(2), QStringLiteral("File to be repaired: '%1'; File size = 4 bytes").arg(shown));
        QCOMPARE(window.CommandLineExitStatus(), std::optional<int>(0));
        QCOMPARE(Modals().shown, QStringList{QStringLiteral("MsgForm")});
        QVERIFY2(resultText.contains(shown), qPrintable(resultText));
        // A successful command-line run asks no box.
        QVERIFY(Dialogs::TakeAsked().isEmpty());
    }

    // Only a regular file is repaired: a folder, a FIFO or a name of no file, named on the
    // command line or in the source field, is refused before the engine is called, and never
    // opened.
    void notARegularFileIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("commandLine");
        QTest::newRow("FIFO on the command line") << "fifo" << true;
        QTest::newRow("folder on the command line") << "folder" << true;
        QTest::newRow("FIFO in the source field") << "fifo" << false;
        QTest::newRow("folder in the source field") << "folder" << false;
        QTest::newRow("FIFO named in Latin-1 in the source field") << "latin1 fifo" << false;
        QTest::newRow("no such file on the command line") << "missing" << true;
        QTest::newRow("no such file in the source field") << "missing" << false;
        QTest::newRow("a link to nothing in the source field") << "dangling link" << false;
    }
    void notARegularFileIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(bool, commandLine);
        guitest::NativeTempDir folder;
        const QString source = guitest::MakeNonRegularFile(folder, kind, ".mdb");
        QVERIFY(!source.isEmpty());
        // The refusal names the file as DisplayPath shows it.
        const QString refusal = QStringLiteral("Cannot open file %1").arg(KestroUtils::DisplayPath(source));
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        std::unique_ptr<TMainForm> window;
        if (commandLine) {
            window = std::make_unique<TMainForm>(guitest::Arguments({QStringLiteral("-E"), source}), Hooks(true));
            // Exit status 1, and the refused name never reaches the source field.
            QCOMPARE(window->CommandLineExitStatus(), std::optional<int>(1));
            QVERIFY(window->txtSrcFile->text().isEmpty());
        } else {
            window = NewWindow();
            KestroUtils::SetPathText(window->txtSrcFile, source);
            QTest::mouseClick(window->btnRepair, Qt::LeftButton);
            // The log holds only the start line, a separator and the refusal.
            QCOMPARE(window->LogLines(), (QStringList{Texts::SStartRepairProcess, Texts::SSeparatorLine, refusal}));
            QCOMPARE(window->LastOutcome(), TRepairMainForm::RepairOutcome::Failed);
        }
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].text, refusal);
        QCOMPARE(asked[0].caption, Texts::SCaptionError);
        // The engine was never called, so the file was never handed on.
        QCOMPARE(Engine().record.calls, 0);
        QVERIFY(!window->Busy());
        // The box belongs to the main window, which the command line's road shows first.
        QCOMPARE(asked[0].parent.data(), static_cast<QWidget *>(window.get()));
        // On the command line, the box's parent must already be on screen when the box is asked.
        if (commandLine)
            QVERIFY(asked[0].parentOnScreen);
    }
};

QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
