// TReportForm of MRV, the "Recovered Objects" window, on tables built here and on the tables a
// real repair of a corpus database reports through libMRV.so.
#include "FifoTrap.h"
#include "frontend_common/platform/Dialogs.h"
#include "frontend_common/ReportList.h"
#include "frontend_common/ShownCell.h"
#include "frontend_common/ElidedLabel.h"
#include "frontend_common/ShownText.h"
#include "GuiTestSupport.h"
#include "HoverToolTip.h"
#include "LongNames.h"
#include "mdb_repair/MDBTbl.h"
#include "mdb_repair/ReportFrm.h"
#include "mdb_repair/SpecConsts.h"
#include "mrv.h"
#include "ShownTexts.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBrush>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

using guitest::HeaderTexts;
using guitest::RowTexts;
using guitest::TabTexts;

namespace {

using Cells = QList<QByteArray>;

const QByteArray kLineBreak = QByteArrayLiteral("\r\n");

// A table as the engine sends it: titles, CR LF, rows.
void AddTable(TReportTables &tables, const QString &name, const Cells &cells, bool useTempFile = true)
{
    TMDBTable &table = tables.Add(name, useTempFile);
    for (const QByteArray &cell : cells)
        table.AddCell(cell);
}

TReportList *ViewOf(QTabWidget *tabs, int index)
{
    return tabs->widget(index)->findChild<TReportList *>(QStringLiteral("ReportList"));
}

// Pages get their models when first shown: brings the page, and the outer page that holds its
// page control, into view and gives the model.
const QAbstractItemModel *ShownModel(QTabWidget *tabs, int index)
{
    if (QWidget *page = tabs->parentWidget(); page && page->parentWidget())
        if (auto *outer = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget()))
            outer->setCurrentWidget(page);
    tabs->setCurrentIndex(index);
    return ViewOf(tabs, index)->model();
}

// The tables a repair reports, collected the way the main window does: code 54 starts a table,
// code 45 appends a cell to the last one (dropped before the first table).
struct ReportCollector {
    TReportTables tables;
    bool useTempFile = true;

    static int32_t Callback(int32_t code, const void *data, uintptr_t userData)
    {
        auto *self = reinterpret_cast<ReportCollector *>(userData);
        if (code == CB_TABLE_BEGIN)
            self->tables.Add(QString::fromUtf8(static_cast<const char *>(data)), self->useTempFile);
        else if (code == CB_REPORT_CELL && self->tables.Last())
            self->tables.Last()->AddCell(static_cast<const char *>(data));
        return 0;
    }

    int32_t Repair(const QString &source, uint32_t options)
    {
        const QByteArray sourcePath = source.toUtf8();
        const QByteArray targetPath = sourcePath + "_fixed.mdb";
        EngineArgumentBlock block{reinterpret_cast<uintptr_t>(sourcePath.constData()), 0, options,
                                  reinterpret_cast<uintptr_t>(targetPath.constData()),
                                  reinterpret_cast<uintptr_t>(&ReportCollector::Callback),
                                  reinterpret_cast<uintptr_t>(this)};
        EngineMaskBlock(&block, MRV_BLOCK_MASK);
        return RepairDatabase(&block);
    }
};

// Output of a plain reader from mdbtools; "" when it is not installed or fails.
QByteArray RunReader(const QString &program, const QStringList &arguments)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return {};
    QProcess reader;
    reader.start(program, arguments);
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        return {};
    return reader.readAllStandardOutput();
}

// The column names of mdb-export's header line (names hold no quote or comma in the corpus).
QStringList ExportTitles(const QString &database, const QString &table)
{
    const QByteArray out = RunReader(QStringLiteral("mdb-export"), {database, table});
    const QString header = QString::fromUtf8(out.left(out.indexOf('\n')));
    QStringList titles = header.split(QLatin1Char(','));
    for (QString &title : titles)
        title.remove(QLatin1Char('"'));
    return titles;
}

// One JSON object per row (mdb-json).
QList<QJsonObject> JsonRows(const QString &database, const QString &table)
{
    QList<QJsonObject> rows;
    for (const QByteArray &line : RunReader(QStringLiteral("mdb-json"), {database, table}).split('\n'))
        if (!line.trimmed().isEmpty())
            rows << QJsonDocument::fromJson(line).object();
    return rows;
}

} // namespace

class ReportFormTest : public QObject {
    Q_OBJECT

    guitest::IsolatedEnvironment m_env;

private slots:
    void tabsAndCaptions_data();
    void tabsAndCaptions();
    void cellsFollowTheLayoutRule_data();
    void cellsFollowTheLayoutRule();
    void modelPassesTheTester();
    void columnsFitTitlesAndFirstRows_data();
    void columnsFitTitlesAndFirstRows();
    void relationsFitEveryRow();
    void tabsShowWholeNamesAndTooltips();
    void hostileTableNamesAreShownAsText_data();
    void hostileTableNamesAreShownAsText();
    void thousandsOfTablesAreAllReachable();
    void largeTableReadsOnlyWhatItShows();
    void hugeCellsAreCutWhereTheyAreShown_data();
    void hugeCellsAreCutWhereTheyAreShown();
    void cellsAreShownAsTheyAreSpelled_data();
    void cellsAreShownAsTheyAreSpelled();
    void pagesGetTheirModelsWhenShown();
    void storeFailuresAreShown();
    void closeButtonAndTabOrder();
    void aLongFileNameKeepsTheWindowOnTheScreen_data();
    void aLongFileNameKeepsTheWindowOnTheScreen();
    void recoveredObjectsOfARealDatabase();
};

void ReportFormTest::tabsAndCaptions_data()
{
    QTest::addColumn<QStringList>("announced");
    QTest::addColumn<QStringList>("outerTabs");
    QTest::addColumn<QStringList>("innerTabs");
    QTest::addColumn<QString>("shot"); // "" for none

    QTest::newRow("no tables") << QStringList{} << QStringList{"Tables"} << QStringList{} << QStringLiteral("no-tables");
    QTest::newRow("tables and relations")
        << QStringList{"Orders", "MiravelMSysRelationships", "Fish & Chips", "&&"}
        << QStringList{"Tables", "Relationships"} << QStringList{"Orders", "Fish && Chips", "&&&&"}
        << QStringLiteral("ampersand-captions");
    QTest::newRow("two relation tables give two pages")
        << QStringList{"MiravelMSysRelationships", "A", "MiravelMSysRelationships"}
        << QStringList{"Tables", "Relationships", "Relationships"} << QStringList{"A"} << QString();
    QTest::newRow("only the exact name is the relations")
        << QStringList{"miravelmsysrelationships", "Relationships"} << QStringList{"Tables"}
        << QStringList{"miravelmsysrelationships", "Relationships"} << QString();
}

void ReportFormTest::tabsAndCaptions()
{
    QFETCH(QStringList, announced);
    QFETCH(QStringList, outerTabs);
    QFETCH(QStringList, innerTabs);
    QFETCH(QString, shot);

    TReportTables tables;
    for (const QString &name : announced)
        AddTable(tables, name, {"Title", kLineBreak, QByteArray("value of ") + name.toUtf8()});
    TReportForm form(nullptr, QStringLiteral("/data/some folder/Nord & Wind.mdb"), tables);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.windowTitle(), QStringLiteral("Recovered Objects"));
    auto *labTitle = form.findChild<QLabel *>(QStringLiteral("labTitle"));
    QVERIFY(labTitle);
    QCOMPARE(labTitle->text(), QStringLiteral("Recovered objects in file 'Nord & Wind.mdb':"));
    QCOMPARE(labTitle->textFormat(), Qt::PlainText);

    auto *pageControl = form.findChild<QTabWidget *>(QStringLiteral("PageControl"));
    auto *tablePageControl = form.findChild<QTabWidget *>(QStringLiteral("TablePageControl"));
    QVERIFY(pageControl && tablePageControl);
    QCOMPARE(TabTexts(pageControl), outerTabs);
    QCOMPARE(TabTexts(tablePageControl), innerTabs);
    QCOMPARE(pageControl->currentWidget(), form.findChild<QWidget *>(QStringLiteral("tsTables")));
    QCOMPARE(tablePageControl->parentWidget()->parentWidget()->parentWidget(), pageControl);
    QVERIFY(!pageControl->tabIcon(0).isNull());
    for (int i = 1; i < pageControl->count(); ++i) {
        QVERIFY(!pageControl->tabIcon(i).isNull());
        QCOMPARE(ShownModel(pageControl, i)->index(0, 0).data().toString(),
                 QStringLiteral("value of MiravelMSysRelationships"));
    }
    // Each inner page shows its own table, in the order announced.
    int inner = 0;
    for (const QString &name : announced) {
        if (name == kRelationsTableName)
            continue;
        QVERIFY(tablePageControl->tabIcon(inner).isNull());
        QCOMPARE(ShownModel(tablePageControl, inner)->index(0, 0).data().toString(), QStringLiteral("value of ") + name);
        ++inner;
    }
    if (!shot.isEmpty()) {
        if (tablePageControl->count() > 1)
            tablePageControl->setCurrentIndex(1);
        guitest::SaveShot(&form, QStringLiteral("TReportForm"), shot);
    }
}

void ReportFormTest::cellsFollowTheLayoutRule_data()
{
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<QStringList>>("rows");

    QTest::newRow("no CR LF cell: columns only") << Cells{"a", "b", "c"} << QStringList{"a", "b", "c"}
                                                 << QList<QStringList>{};
    QTest::newRow("titles only") << Cells{"Id", "Name", kLineBreak} << QStringList{"Id", "Name"}
                                 << QList<QStringList>{};
    QTest::newRow("incomplete last row not shown")
        << Cells{"Id", "Name", kLineBreak, "1", "one", "2", "two", "3"} << QStringList{"Id", "Name"}
        << QList<QStringList>{{"1", "one"}, {"2", "two"}};
    QTest::newRow("relations: five titles")
        << Cells{"Relation Name", "Primary Table", "Field in Primary Table", "Foreign Table", "Field in Foreign Table",
                 kLineBreak, "CustomersOrders", "Customers", "CustomerID", "Orders", "CustomerID"}
        << QStringList{"Relation Name", "Primary Table", "Field in Primary Table", "Foreign Table", "Field in Foreign Table"}
        << QList<QStringList>{{"CustomersOrders", "Customers", "CustomerID", "Orders", "CustomerID"}};
    // Texts from the file are plain: markup stays markup, line breaks and tabs are written
    // visibly, so every row keeps one line.
    QTest::newRow("plain text, one line a row")
        << Cells{"<b>Memo</b>", "Value", kLineBreak, "first\r\nsecond", "<i>x</i> &amp;", "tab\there", "", kLineBreak, "\xc3\xa9t\xc3\xa9"}
        << QStringList{"<b>Memo</b>", "Value"}
        << QList<QStringList>{{"first\\r\\nsecond", "<i>x</i> &amp;"}, {"tab\\there", ""}, {"\\r\\n", "\u00e9t\u00e9"}};
}

void ReportFormTest::cellsFollowTheLayoutRule()
{
    QFETCH(Cells, cells);
    QFETCH(QStringList, titles);
    QFETCH(QList<QStringList>, rows);
    for (const bool useTempFile : {false, true}) {
        TReportTables tables;
        AddTable(tables, QStringLiteral("T"), cells, useTempFile);
        TReportForm form(nullptr, QStringLiteral("x.mdb"), tables);
        auto *tablePageControl = form.findChild<QTabWidget *>(QStringLiteral("TablePageControl"));
        QCOMPARE(tablePageControl->count(), 1);
        const QAbstractItemModel *model = ViewOf(tablePageControl, 0)->model();
        QCOMPARE(HeaderTexts(model), titles);
        QCOMPARE(model->rowCount(), rows.size());
        for (int r = 0; r < rows.size(); ++r)
            QCOMPARE(RowTexts(model, r), rows[r]);
        QCOMPARE(model->index(int(rows.size()), 0).isValid(), false);
    }
}

void ReportFormTest::modelPassesTheTester()
{
    TReportTables tables;
    Cells cells{"A", "B", "C", kLineBreak};
    for (int i = 0; i < 300; ++i)
        cells << QByteArray::number(i) << QByteArray("text ") + QByteArray::number(i) << "";
    AddTable(tables, QStringLiteral("memory"), cells, false);
    AddTable(tables, QStringLiteral("file"), cells, true);
    AddTable(tables, QStringLiteral("no rows"), {"only", "titles", kLineBreak}, true);
    AddTable(tables, QStringLiteral("nothing"), {}, true);
    for (const auto &table : tables) {
        TReportTableModel model(*table);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(model.rowCount(), int(table->RowCount()));
        QCOMPARE(model.columnCount(), int(table->ColumnCount()));
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QCOMPARE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable, Qt::ItemFlags());
    }
}

void ReportFormTest::columnsFitTitlesAndFirstRows_data()
{
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<int>("rows");          // rows of the table, each a copy of `row`
    QTest::addColumn<Cells>("row");
    QTest::addColumn<Cells>("farRow");      // the last row: wider, out of sight at first
    QTest::addColumn<QList<int>>("widths"); // 0: fit the first rows; -1: the smallest; else exactly
    QTest::addColumn<bool>("farRowCut");    // the last row's first cell is cut
    QTest::newRow("dates and long titles")
        << Cells{"OrderDate", "CategoriesProducts", "Id", kLineBreak} << 40
        << Cells{"08/04/1994 00:00:00", "Beverages", "1"} << Cells{"x", "y", "z"} << QList<int>{0, 0, -1} << false;
    QTest::newRow("padded values fit without their blanks")
        << Cells{"Status", "Name", kLineBreak} << 40 << Cells{"Plugged                 ", "Row 2999984        "}
        << Cells{"a", "b"} << QList<int>{0, 0} << false;
    QTest::newRow("a wide row out of sight is not measured")
        << Cells{"Name", kLineBreak} << 300 << Cells{"short"} << Cells{QByteArray(120, 'W')} << QList<int>{-1} << true;
    QTest::newRow("a value wider than the bound")
        << Cells{"Memo", kLineBreak} << 5 << Cells{QByteArray(200, 'M')} << Cells{"m"}
        << QList<int>{TReportForm::kMaxColumnWidth} << false;
    QTest::newRow("an empty title, empty values") << Cells{"", kLineBreak} << 5 << Cells{""} << Cells{""}
                                                  << QList<int>{-1} << false;
}

void ReportFormTest::columnsFitTitlesAndFirstRows()
{
    QFETCH(Cells, cells);
    QFETCH(int, rows);
    QFETCH(Cells, row);
    QFETCH(Cells, farRow);
    QFETCH(QList<int>, widths);
    QFETCH(bool, farRowCut);
    for (int r = 0; r + 1 < rows; ++r)
        cells << row;
    cells << farRow;
    TReportTables tables;
    AddTable(tables, QStringLiteral("fitted"), cells);
    const qint64 readsBefore = tables.At(0).CellsRead();
    TReportForm form(nullptr, QStringLiteral("x.mdb"), tables);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TReportList *view = ViewOf(form.findChild<QTabWidget *>(QStringLiteral("TablePageControl")), 0);
    QHeaderView *header = view->horizontalHeader();
    const QFontMetrics metrics = view->viewport()->fontMetrics();
    for (int k = 0; k < int(widths.size()); ++k) {
        const int width = header->sectionSize(k);
        QVERIFY(width >= header->sectionSizeHint(k) || width == TReportForm::kMaxColumnWidth);
        if (widths[k] == -1)
            QCOMPARE(width, std::max(header->sectionSizeHint(k), TReportForm::kMinColumnWidth));
        else if (widths[k] > 0)
            QCOMPARE(width, widths[k]);
        // Every row in sight shows its text whole (without trailing blanks) where the bound
        // allows it.
        for (int r = 0; r <= view->LastVisibleRow(); ++r) {
            const QString text = TReportList::WithoutTrailingBlanks(view->model()->index(r, k).data().toString());
            if (metrics.horizontalAdvance(text) + 8 > TReportForm::kMaxColumnWidth) {
                QVERIFY(view->DrawnText(r, k).endsWith(QChar(0x2026)));
                continue;
            }
            QCOMPARE(view->DrawnText(r, k), text);
            QVERIFY(width >= metrics.horizontalAdvance(text));
        }
    }
    QCOMPARE(view->DrawnText(rows - 1, 0).endsWith(QChar(0x2026)), farRowCut);
    // Only the rows of the window's height were measured and drawn.
    const qint64 columns = tables.At(0).ColumnCount();
    QVERIFY(tables.At(0).CellsRead() - readsBefore <= 3 * (view->RowsFirstShown() + 1) * columns + columns);
    if (QTest::currentDataTag() == QByteArrayLiteral("dates and long titles"))
        guitest::SaveShot(&form, QStringLiteral("TReportForm"), QStringLiteral("fitted-columns"));
    if (QTest::currentDataTag() == QByteArrayLiteral("padded values fit without their blanks"))
        guitest::SaveShot(&form, QStringLiteral("TReportForm"), QStringLiteral("trailing-blanks"));
}

void ReportFormTest::relationsFitEveryRow()
{
    // The relations are all in memory: a wide name far down the list widens its column too.
    TReportTables tables;
    Cells cells{"Relation Name", "Primary Table", "Field in Primary Table", "Foreign Table", "Field in Foreign Table",
                kLineBreak};
    for (int r = 0; r < 80; ++r)
        cells << "CustomersOrders" << "Customers" << "CustomerID" << "Orders" << "CustomerID";
    cells << "CategoriesProductsSuppliersOrderDetails" << "Categories" << "CategoryID" << "Products" << "CategoryID";
    AddTable(tables, kRelationsTableName, cells);
    TReportForm form(nullptr, QStringLiteral("x.mdb"), tables);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *pageControl = form.findChild<QTabWidget *>(QStringLiteral("PageControl"));
    pageControl->setCurrentIndex(1);
    TReportList *view = ViewOf(pageControl, 1);
    QVERIFY(view);
    QCOMPARE(view->DrawnText(80, 0), QStringLiteral("CategoriesProductsSuppliersOrderDetails"));
    QVERIFY(view->horizontalHeader()->sectionSize(0) >=
            view->viewport()->fontMetrics().horizontalAdvance(QStringLiteral("CategoriesProductsSuppliersOrderDetails")));
    for (int k = 0; k < 5; ++k)
        QCOMPARE(view->DrawnText(0, k), view->model()->index(0, k).data().toString());
    // The look of the former table view: no grid, rows in alternating colours, one header.
    QVERIFY(!view->showGrid());
    QVERIFY(view->alternatingRowColors());
    QCOMPARE(view->findChildren<QHeaderView *>().size(), 1);
    QCOMPARE(view->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
}

void ReportFormTest::tabsShowWholeNamesAndTooltips()
{
    const QStringList names{"Categories", "Order Details Extended", "Orders", "Products by Category",
                            "Research & Development", "Customer and Suppliers by City", "R"};
    TReportTables tables;
    for (const QString &name : names)
        AddTable(tables, name, {"Name", kLineBreak, name.toUtf8()});
    AddTable(tables, kRelationsTableName, {"Relation Name", kLineBreak, "R"});
    TReportForm form(nullptr, QStringLiteral("x.mdb"), tables);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (auto *pages : {form.findChild<QTabWidget *>(QStringLiteral("TablePageControl")),
                        form.findChild<QTabWidget *>(QStringLiteral("PageControl"))}) {
        QTabBar *bar = pages->tabBar();
        QCOMPARE(bar->elideMode(), Qt::ElideNone);
        QVERIFY(bar->usesScrollButtons());
        for (int i = 0; i < pages->count(); ++i) {
            const QString shown = guitest::ShownTabNames(pages).at(i);
            QCOMPARE(pages->tabToolTip(i),
                     i == 0 && pages->objectName() == QStringLiteral("PageControl") ? QString() : ShownText::ToolTip(shown));
            // The tab is as wide as its whole caption.
            QVERIFY2(bar->tabRect(i).width() > bar->fontMetrics().horizontalAdvance(shown), qPrintable(shown));
        }
    }
    auto *tablePageControl = form.findChild<QTabWidget *>(QStringLiteral("TablePageControl"));
    QCOMPARE(guitest::ShownTabNames(tablePageControl), names);
    // The bar scrolls to a tab out of sight when it is chosen.
    tablePageControl->setCurrentIndex(int(names.size()) - 2);
    QTabBar *bar = tablePageControl->tabBar();
    QVERIFY(bar->rect().contains(bar->tabRect(int(names.size()) - 2)));
    QCOMPARE(ViewOf(tablePageControl, int(names.size()) - 2)->DrawnText(0, 0), names.at(names.size() - 2));
    tablePageControl->setCurrentIndex(1);
    guitest::SaveShot(&form, QStringLiteral("TReportForm"), QStringLiteral("whole-tab-captions"));
}

// A table name and its field names come from the damaged file and may hold anything. Markup
// whose <img> names a FIFO (as a path, and with '/' as the entity "&#47;"), line breaks and a
// right-to-left override: the tab, its tool tip hovered for real and the column title show the
// name as text with its control characters written visibly, and nothing opens the FIFO.
void ReportFormTest::hostileTableNamesAreShownAsText_data()
{
    QTest::addColumn<QString>("name"); // "FIFO" stands for the trap's path, "ENTITY-FIFO" for it in entities
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("shot"); // "" for no picture
    QTest::newRow("markup naming a FIFO") << "<img src=\"FIFO\">" << "<img src=\"FIFO\">" << "markup-table-name";
    QTest::newRow("markup naming a FIFO in entities") << "<img src=ENTITY-FIFO>" << "<img src=ENTITY-FIFO>" << "";
    QTest::newRow("line breaks and a right-to-left override")
        << "Orders\r\nCreate table 'x'.\u202Etxt" << "Orders\\r\\nCreate table 'x'.\\u202etxt" << "";
}

void ReportFormTest::hostileTableNamesAreShownAsText()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(QString, shot);
    QTemporaryDir folder;
    guitest::FifoTrap trap(folder.path());
    QVERIFY(trap.IsValid());
    const QString entities = QString(trap.Path()).replace(QLatin1Char('/'), QStringLiteral("&#47;"));
    for (QString *text : {&name, &shown}) {
        text->replace(QStringLiteral("ENTITY-FIFO"), entities);
        text->replace(QStringLiteral("FIFO"), trap.Path());
    }
    TReportTables tables;
    AddTable(tables, QStringLiteral("Customers"), {"Id", kLineBreak, "1"});
    AddTable(tables, name, {name.toUtf8(), "Id", kLineBreak, "value", "2"});
    TReportForm form(nullptr, QStringLiteral("x.mdb"), tables);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *pages = form.findChild<QTabWidget *>(QStringLiteral("TablePageControl"));
    QCOMPARE(guitest::ShownTabNames(pages), (QStringList{QStringLiteral("Customers"), shown}));
    pages->setCurrentIndex(1);
    QCOMPARE(HeaderTexts(ViewOf(pages, 1)->model()), (QStringList{shown, QStringLiteral("Id")}));

    QTabBar *bar = pages->tabBar();
    QLabel *tip = nullptr;
    trap.Guard(QStringLiteral("hovering the tab of ") + shown, [&] {
        tip = guitest::HoverForToolTip(bar, bar->tabRect(1).center());
        QTest::qWait(50);
    });
    QVERIFY(!trap.Opened());
    QVERIFY(tip != nullptr);
    QCOMPARE(guitest::ShownTipText(tip), shown);
    if (!shot.isEmpty()) {
        guitest::SaveShot(&form, QStringLiteral("TReportForm"), shot);
        guitest::SaveShot(tip, QStringLiteral("TReportForm"), shot + QStringLiteral("-tooltip"));
    }
    QToolTip::hideText();
}

void ReportFormTest::thousandsOfTablesAreAllReachable()
{
    constexpr int kTables = 1500;
    TReportTables tables;
    for (int t = 0; t < kTables; ++t)
        AddTable(tables, QStringLiteral("Table %1").arg(t), {"Id", kLineBreak, QByteArray::number(t)});
    TReportForm form(nullptr, QStringLiteral("many.mdb"), tables);
    auto *tablePageControl = form.findChild<QTabWidget *>(QStringLiteral("TablePageControl"));
    // The first tabs come with the window, the others while it is open.
    QCOMPARE(tablePageControl->count(), int(TReportForm::kTabsAtOnce));
    QVERIFY(form.IsAddingTabs());
    QSignalSpy allAdded(&form, &TReportForm::AllTabsAdded);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE_WITH_TIMEOUT(allAdded.size(), 1, 120000);
    QVERIFY(!form.IsAddingTabs());
    QCOMPARE(tablePageControl->count(), kTables);
    QTabBar *bar = tablePageControl->tabBar();
    for (int t = 0; t < kTables; ++t) {
        QCOMPARE(tablePageControl->tabText(t), QStringLiteral("Table %1").arg(t));
        QVERIFY(bar->isTabVisible(t));
    }
    // Tabs across the bar and the last one show their own tables; the last is reached by a click.
    for (int t = 0; t < kTables; t += 97) {
        tablePageControl->setCurrentIndex(t);
        QCOMPARE(ViewOf(tablePageControl, t)->DrawnText(0, 0), QString::number(t));
    }
    tablePageControl->setCurrentIndex(kTables - 2);
    QVERIFY(bar->rect().intersects(bar->tabRect(kTables - 1)));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(kTables - 1).center());
    QTRY_COMPARE(tablePageControl->currentIndex(), kTables - 1);
    QCOMPARE(ViewOf(tablePageControl, kTables - 1)->DrawnText(0, 0), QString::number(kTables - 1));
    // Pages never shown were never read.
    QCOMPARE(tables.At(5).CellsRead(), 0);
    guitest::SaveShot(&form, QStringLiteral("TReportForm"), QStringLiteral("thousands-of-tables"));
}

void ReportFormTest::largeTableReadsOnlyWhatItShows()
{
    constexpr int kRows = 200000;
    TReportTables tables;
    TMDBTable &table = tables.Add(QStringLiteral("Order Details"), true);
    for (const char *title : {"OrderID", "ProductID", "UnitPrice", "Quantity"})
        table.AddCell(title);
    table.AddCell(kLineBreak);
    for (int r = 0; r < kRows; ++r)
        for (int k = 0; k < 4; ++k)
            table.AddCell(QByteArray::number(r * 4 + k));
    const qint64 readsBefore = table.CellsRead();

    TReportForm form(nullptr, QStringLiteral("big.mdb"), tables);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TReportList *view = ViewOf(form.findChild<QTabWidget *>(QStringLiteral("TablePageControl")), 0);
    QCOMPARE(view->model()->rowCount(), kRows);
    view->scrollToBottom();
    view->viewport()->repaint();
    QCoreApplication::processEvents();
    const QModelIndex last = view->model()->index(kRows - 1, 3);
    QCOMPARE(last.data().toString(), QString::number(kRows * 4 - 1));
    QCOMPARE(view->LastVisibleRow(), kRows - 1);
    QVERIFY(view->horizontalHeader()->sectionViewportPosition(3) < view->viewport()->width());
    // Only the titles and the rows in view (a few screens at most) were read.
    const qint64 reads = table.CellsRead() - readsBefore;
    QVERIFY2(reads < 4000, qPrintable(QString::number(reads)));
    guitest::SaveShot(&form, QStringLiteral("TReportForm"), QStringLiteral("large-table-last-rows"));
}

// Memo cells of megabytes (a crafted database sends them by the hundred): the report reads,
// measures and draws no more of each than a cell can show, when it opens and when it is
// resized, while the store keeps every byte the engine sent. Each value starts with its row's
// words, then a run of letters (of one or two bytes), and ends with a word that is never shown.
void ReportFormTest::hugeCellsAreCutWhereTheyAreShown_data()
{
    QTest::addColumn<bool>("useTempFile");
    QTest::addColumn<QString>("letter");
    QTest::newRow("memory store") << false << QStringLiteral("m");
    QTest::newRow("file store") << true << QStringLiteral("f");
    QTest::newRow("file store, letters of two bytes") << true << QString(QChar(0x00E9));
}

void ReportFormTest::hugeCellsAreCutWhereTheyAreShown()
{
    QFETCH(bool, useTempFile);
    QFETCH(QString, letter);
    constexpr int kRows = 5;
    constexpr qsizetype kCellBytes = 6 << 20;
    const QByteArray run = letter.toUtf8().repeated(kCellBytes / letter.toUtf8().size());
    TReportTables tables;
    TMDBTable &table = tables.Add(QStringLiteral("Notes"), useTempFile);
    for (const char *cell : {"Id", "Memo", "\r\n"})
        table.AddCell(cell);
    for (int r = 0; r < kRows; ++r) {
        table.AddCell(QByteArray::number(r + 1));
        table.AddCell("row " + QByteArray::number(r + 1) + ": " + run + "THE END");
    }
    table.FlushToFile();
    QCOMPARE(table.HasTempFile(), useTempFile);

    TReportForm form(nullptr, QStringLiteral("memos.mdb"), tables);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TReportList *view = ViewOf(form.findChild<QTabWidget *>(QStringLiteral("TablePageControl")), 0);
    QCOMPARE(view->model()->rowCount(), kRows);
    const auto checkShown = [&] {
        for (int r = 0; r < kRows; ++r) {
            const QString shown = view->model()->index(r, 1).data().toString();
            const QString head = QStringLiteral("row %1: ").arg(r + 1);
            QCOMPARE(shown.size(), ShownCell::kShownLength + ShownCell::kTruncatedMark.size());
            QCOMPARE(shown, head + letter.repeated(ShownCell::kShownLength - head.size()) + ShownCell::kTruncatedMark);
            // Drawn cut to its column, which fits no more than the widest a column is fitted.
            const QString drawn = view->DrawnText(r, 1);
            QVERIFY2(drawn.startsWith(head) && drawn.endsWith(QChar(0x2026)), qPrintable(drawn.left(40)));
            QVERIFY(view->horizontalHeader()->sectionSize(1) <= TReportForm::kMaxColumnWidth);
        }
    };
    checkShown();
    guitest::SaveShot(&form, QStringLiteral("TReportForm"), QStringLiteral("huge-memo-cells"));
    // Every read of a cell gave no more than its first bytes: all the reads of the window, so
    // far, hold fewer bytes than one of the cells.
    QVERIFY(table.BytesRead() <= table.CellsRead() * ShownCell::kHeadBytes);
    QVERIFY2(table.BytesRead() < kCellBytes, qPrintable(QString::number(table.BytesRead())));

    // Resizing repaints every cell in view, again no further than their first bytes.
    const qint64 bytesBefore = table.BytesRead();
    for (const QSize size : {QSize(900, 600), QSize(620, 440), QSize(1200, 700)}) {
        form.resize(size);
        QCoreApplication::processEvents();
        view->viewport()->repaint();
    }
    checkShown();
    QVERIFY(table.BytesRead() - bytesBefore <= (table.CellsRead()) * ShownCell::kHeadBytes);
    QVERIFY2(table.BytesRead() < kCellBytes, qPrintable(QString::number(table.BytesRead())));
    guitest::SaveShot(&form, QStringLiteral("TReportForm"), QStringLiteral("huge-memo-cells-resized"));

    // The store still holds every byte the engine sent.
    for (int r = 0; r < kRows; ++r) {
        QByteArray stored;
        QVERIFY(table.ReadCell(table.ValueIndex(r, 1), stored));
        QCOMPARE(stored.size(), QByteArray("row " + QByteArray::number(r + 1) + ": ").size() + run.size() + 7);
        QVERIFY(stored.endsWith("THE END"));
    }
}

// Cells hold what the file holds, as text: control characters and bidirectional controls are
// written visibly, so "invoice_<U+202E>fdp.exe" is not drawn as "invoice_exe.pdf", a memo's
// lines stay in one row, and markup is drawn as it is spelled.
void ReportFormTest::cellsAreShownAsTheyAreSpelled_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("drawn");
    QTest::addColumn<QString>("shot"); // "" for no picture
    QTest::newRow("a right-to-left override") << QString::fromUtf16(u"invoice_\u202efdp.exe")
                                              << QStringLiteral("invoice_\\u202efdp.exe") << "bidi-cell";
    QTest::newRow("isolates") << QString::fromUtf16(u"a\u2067b\u2069c") << QStringLiteral("a\\u2067b\\u2069c") << "";
    QTest::newRow("a memo's lines and a terminal escape") << QStringLiteral("Dear Sir,\r\n\x1b[2Jthanks")
                                                          << QStringLiteral("Dear Sir,\\r\\n\\x1b[2Jthanks") << "";
    QTest::newRow("markup") << QStringLiteral("<b>bold</b>") << QStringLiteral("<b>bold</b>") << "";
}

void ReportFormTest::cellsAreShownAsTheyAreSpelled()
{
    QFETCH(QString, value);
    QFETCH(QString, drawn);
    QFETCH(QString, shot);
    for (const bool useTempFile : {false, true}) {
        TReportTables tables;
        AddTable(tables, QStringLiteral("Attachments"), {"File", "Size", kLineBreak, value.toUtf8(), "1024"}, useTempFile);
        TReportForm form(nullptr, QStringLiteral("mail.mdb"), tables);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TReportList *view = ViewOf(form.findChild<QTabWidget *>(QStringLiteral("TablePageControl")), 0);
        QCOMPARE(view->DrawnText(0, 0), drawn);
        QCOMPARE(view->DrawnText(0, 1), QStringLiteral("1024"));
        QCOMPARE(tables.At(0).Value(0, 0), value); // stored as sent
        if (!shot.isEmpty() && useTempFile)
            guitest::SaveShot(&form, QStringLiteral("TReportForm"), shot);
    }
}

void ReportFormTest::pagesGetTheirModelsWhenShown()
{
    TReportTables tables;
    for (const QString &name : {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third"), kRelationsTableName}) {
        TMDBTable &table = tables.Add(name, true);
        table.AddCell("Id");
        table.AddCell(kLineBreak);
        for (int r = 0; r < 5000; ++r)
            table.AddCell(QByteArray::number(r));
    }
    TReportForm form(nullptr, QStringLiteral("x.mdb"), tables);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *pageControl = form.findChild<QTabWidget *>(QStringLiteral("PageControl"));
    auto *tablePageControl = form.findChild<QTabWidget *>(QStringLiteral("TablePageControl"));
    QVERIFY(ViewOf(tablePageControl, 0)->model());
    QVERIFY(tables.At(0).CellsRead() > 0);
    // Pages not looked at have no list yet and have read nothing.
    for (int i : {1, 2}) {
        QCOMPARE(ViewOf(tablePageControl, i), nullptr);
        QCOMPARE(tables.At(std::size_t(i)).CellsRead(), 0);
    }
    QCOMPARE(ViewOf(pageControl, 1), nullptr);
    QCOMPARE(tables.At(3).CellsRead(), 0);

    // A click on the third tab shows it with its cells; the second stays untouched.
    QTabBar *bar = tablePageControl->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    QTRY_VERIFY(ViewOf(tablePageControl, 2)->model());
    QCOMPARE(ViewOf(tablePageControl, 2)->model()->rowCount(), 5000);
    QCOMPARE(ViewOf(tablePageControl, 2)->model()->index(4999, 0).data().toString(), QStringLiteral("4999"));
    QCOMPARE(tables.At(1).CellsRead(), 0);
    QCOMPARE(ViewOf(tablePageControl, 1), nullptr);
    // The relations get theirs when the outer page is chosen.
    QTabBar *outerBar = pageControl->tabBar();
    QTest::mouseClick(outerBar, Qt::LeftButton, {}, outerBar->tabRect(1).center());
    QTRY_VERIFY(ViewOf(pageControl, 1)->model());
    QCOMPARE(HeaderTexts(ViewOf(pageControl, 1)->model()), QStringList{"Id"});
}

void ReportFormTest::storeFailuresAreShown()
{
    // A table whose file could not be made (its cells are in memory) and one whose file was cut
    // short behind its back: both say so above their cells; the unreadable cells are marked.
    struct MakerGuard {
        ~MakerGuard() { MDBTblTestSeams::SetFileMaker({}); }
    } guard;
    TReportTables tables;
    int keptFd = -1;
    MDBTblTestSeams::SetFileMaker([](QString &, QString &error) {
        error = QStringLiteral("No space left on device");
        return -1;
    });
    AddTable(tables, QStringLiteral("in memory"), {"Name", kLineBreak, "kept"});
    const QByteArray pattern = QFile::encodeName(m_env.TempDir() + QStringLiteral("/cutXXXXXX"));
    MDBTblTestSeams::SetFileMaker([&keptFd, pattern](QString &fileName, QString &) {
        QByteArray name = pattern;
        const int fd = ::mkstemp(name.data());
        ::unlink(name.constData());
        fileName = QFile::decodeName(name);
        keptFd = ::dup(fd);
        return fd;
    });
    Cells cells{"Name", "<b>Note</b>", kLineBreak};
    // Enough rows (about 190 KB) that the first blocks have gone to the file, the last not yet.
    constexpr int kRows = 12000;
    for (int i = 0; i < kRows; ++i)
        cells << QByteArray("row ") + QByteArray::number(i) << "n";
    AddTable(tables, QStringLiteral("cut <short>"), cells);
    MDBTblTestSeams::SetFileMaker({});
    QVERIFY(keptFd >= 0);
    QCOMPARE(::ftruncate(keptFd, 0), 0);
    ::close(keptFd);
    AddTable(tables, QStringLiteral("healthy"), {"Name", kLineBreak, "fine"});

    TReportForm form(nullptr, QStringLiteral("x.mdb"), tables);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *tablePageControl = form.findChild<QTabWidget *>(QStringLiteral("TablePageControl"));

    auto *memoryError = tablePageControl->widget(0)->findChild<QLabel *>(QStringLiteral("labStoreError"));
    QVERIFY(memoryError);
    QCOMPARE(memoryError->text(), QStringLiteral("The temporary report file of table 'in memory' could not be created "
                                                 "(No space left on device); its cells are kept in memory."));
    QCOMPARE(ViewOf(tablePageControl, 0)->model()->index(0, 0).data().toString(), QStringLiteral("kept"));
    QVERIFY(!tablePageControl->widget(2)->findChild<QLabel *>(QStringLiteral("labStoreError")));

    // The failure shows when the page is first drawn: titles and rows read as marked failures.
    const QAbstractItemModel *model = ShownModel(tablePageControl, 1);
    QCOMPARE(model->index(0, 0).data().toString(), SpecConsts::SCellUnreadable);
    QCOMPARE(model->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    QVERIFY(!model->index(0, 0).data().toString().isEmpty());
    // The blocks not yet written are in memory.
    QCOMPARE(model->index(kRows - 1, 0).data().toString(), QStringLiteral("row %1").arg(kRows - 1));
    QVERIFY(!model->index(kRows - 1, 0).data(Qt::ForegroundRole).isValid());
    QCOMPARE(tables.At(1).Error().isEmpty(), false);

    // A page made after the failure says so (the window is built afresh each time it opens).
    TReportForm again(nullptr, QStringLiteral("x.mdb"), tables);
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    auto *pages = again.findChild<QTabWidget *>(QStringLiteral("TablePageControl"));
    pages->setCurrentIndex(1);
    auto *cutError = pages->widget(1)->findChild<QLabel *>(QStringLiteral("labStoreError"));
    QVERIFY(cutError);
    QCOMPARE(cutError->textFormat(), Qt::PlainText);
    QVERIFY(cutError->text().startsWith(QStringLiteral("Reading the temporary report file of table 'cut <short>' failed")));
    QVERIFY(cutError->isVisible());
    // The marked cells are drawn in red.
    TReportList *cutList = ViewOf(pages, 1);
    cutList->viewport()->repaint();
    const QImage drawn = cutList->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int redPixels = 0;
    for (int y = 0; y < cutList->RowHeight(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb pixel = drawn.pixel(x, y);
            redPixels += qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90 ? 1 : 0;
        }
    QVERIFY2(redPixels > 30, qPrintable(QString::number(redPixels)));
    guitest::SaveShot(&again, QStringLiteral("TReportForm"), QStringLiteral("unreadable-cells"));
}

void ReportFormTest::closeButtonAndTabOrder()
{
    TReportTables tables;
    AddTable(tables, QStringLiteral("A"), {"x", kLineBreak, "1"});
    AddTable(tables, QStringLiteral("B"), {"y", kLineBreak, "2"});
    AddTable(tables, kRelationsTableName, {"Relation Name", kLineBreak, "R"});
    TReportForm form(nullptr, QStringLiteral("x.mdb"), tables);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QApplication::setActiveWindow(&form);

    auto *pageControl = form.findChild<QTabWidget *>(QStringLiteral("PageControl"));
    auto *tablePageControl = form.findChild<QTabWidget *>(QStringLiteral("TablePageControl"));
    auto *btnClose = form.findChild<QPushButton *>(QStringLiteral("btnClose"));
    QVERIFY(btnClose);
    QCOMPARE(btnClose->text(), QStringLiteral("&Close"));
    QVERIFY(btnClose->isDefault());

    // Tab order: the outer pages, the inner pages, the table in view, the button.
    pageControl->tabBar()->setFocus();
    QTRY_VERIFY(pageControl->tabBar()->hasFocus());
    const QList<QWidget *> expected{tablePageControl->tabBar(), ViewOf(tablePageControl, 0), btnClose,
                                    pageControl->tabBar()};
    for (QWidget *next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), next);
    }

    QTest::mouseClick(btnClose, Qt::LeftButton);
    QTRY_VERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(Dialogs::TakeAsked().size(), 0);
}

// The title names the file, and a file name may be 255 bytes without a blank: the title stays
// one line in the window's width, cut in the middle so its start and its closing words stay,
// with the whole text as its tool tip; the window and its button stay on the screen.
void ReportFormTest::aLongFileNameKeepsTheWindowOnTheScreen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("shot"); // "" for none
    QTest::newRow("a short name") << "Nordwind.mdb" << false << "";
    QTest::newRow("200 characters") << QString(196, QLatin1Char('m')) + QStringLiteral(".mdb") << true << "";
    QTest::newRow("255 bytes") << guitest::FileNameOfBytes(255, QLatin1Char('m'), QStringLiteral(".mdb")) << true
                               << "mrv-255-byte-name";
    QTest::newRow("255 bytes that look like markup")
        << QStringLiteral("<img src=x>") + guitest::FileNameOfBytes(244, QLatin1Char('m'), QStringLiteral(".mdb"))
        << true << "";
}

void ReportFormTest::aLongFileNameKeepsTheWindowOnTheScreen()
{
    QFETCH(QString, name);
    QFETCH(bool, cut);
    QFETCH(QString, shot);
    TReportTables tables;
    AddTable(tables, QStringLiteral("Customers"), {"Name", "City", kLineBreak, "Ada", "Berne"});
    AddTable(tables, kRelationsTableName, {"Relation Name", kLineBreak, "R"});
    TReportForm form(nullptr, QStringLiteral("/home/user/databases/") + name, tables);
    guitest::CheckLongTitle(form, QStringLiteral("TReportForm"), shot,
                            QStringLiteral("Recovered objects in file '%1':").arg(name), cut,
                            QStringLiteral("Recovered objects in file '"), QStringLiteral(".mdb':"));
}

void ReportFormTest::recoveredObjectsOfARealDatabase()
{
    const QString corpus = guitest::CorpusDir();
    if (corpus.isEmpty())
        QSKIP("../shared/corpus is absent");
    const QString database = corpus + QStringLiteral("/mdb/jet4/northwind.mdb");
    ReportCollector collector;
    const uint32_t options = MDBOPT_RECOVER_DELETED_TABLES | MDBOPT_RECOVER_DELETED_RECORDS | MDBOPT_MATCH_ORPHAN_PAGES |
                             MDBOPT_RECOVER_INDEXES | MDBOPT_RECOVER_RELATIONS;
    QCOMPARE(collector.Repair(database, options), 1);
    collector.tables.DropWorkTables();
    for (const auto &table : collector.tables) {
        QVERIFY(table->HasTempFile());
        QVERIFY2(table->Error().isEmpty(), qPrintable(table->Error()));
    }

    TReportForm form(nullptr, database, collector.tables);
    form.resize(900, 560);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("labTitle"))->text(),
             QStringLiteral("Recovered objects in file 'northwind.mdb':"));
    auto *pageControl = form.findChild<QTabWidget *>(QStringLiteral("PageControl"));
    auto *tablePageControl = form.findChild<QTabWidget *>(QStringLiteral("TablePageControl"));
    QCOMPARE(TabTexts(pageControl), (QStringList{"Tables", "Relationships"}));
    const QStringList inner = TabTexts(tablePageControl);
    const QStringList userTables{"Categories", "Customers", "Employees", "Order Details", "Orders", "Products",
                                 "Shippers", "Suppliers"};
    for (const QString &name : userTables)
        QVERIFY2(inner.contains(name), qPrintable(name));
    QVERIFY(!inner.contains(kCatalogWorkTableName) && !inner.contains(kRelationsWorkTableName));

    // The relations page: the five titles and one row per recovered relation.
    const QAbstractItemModel *relations = ShownModel(pageControl, 1);
    QCOMPARE(HeaderTexts(relations), (QStringList{"Relation Name", "Primary Table", "Field in Primary Table",
                                                  "Foreign Table", "Field in Foreign Table"}));
    QVERIFY(relations->rowCount() >= 7);
    QStringList relationNames;
    for (int r = 0; r < relations->rowCount(); ++r)
        relationNames << relations->index(r, 0).data().toString();
    QVERIFY2(relationNames.contains(QStringLiteral("CustomersOrders")), qPrintable(relationNames.join(',')));

    // Each user table's page against mdbtools: its titles, its row count, and the texts of a
    // few columns of names (as multisets: the order of the rows is the readers' business).
    const bool haveReaders = !QStandardPaths::findExecutable(QStringLiteral("mdb-json")).isEmpty() &&
                             !QStandardPaths::findExecutable(QStringLiteral("mdb-export")).isEmpty();
    const QList<QPair<QString, QString>> nameColumns{{"Shippers", "CompanyName"}, {"Customers", "CompanyName"},
                                                     {"Customers", "City"},       {"Products", "ProductName"},
                                                     {"Suppliers", "CompanyName"}, {"Employees", "LastName"}};
    for (const QString &name : userTables) {
        const QAbstractItemModel *model = ShownModel(tablePageControl, int(inner.indexOf(name)));
        const TMDBTable &table = static_cast<const TReportTableModel *>(model)->Table();
        QCOMPARE(model->rowCount(), int(table.RowCount()));
        QCOMPARE(RowTexts(model, 0).first(), ShownCell::FromText(table.Value(0, 0)));
        if (!haveReaders)
            continue;
        QCOMPARE(HeaderTexts(model), ExportTitles(database, name));
        const QList<QJsonObject> rows = JsonRows(database, name);
        QCOMPARE(model->rowCount(), rows.size());
        for (const auto &[tableName, column] : nameColumns) {
            if (tableName != name)
                continue;
            const int k = int(HeaderTexts(model).indexOf(column));
            QStringList shown;
            QStringList expected;
            for (int r = 0; r < model->rowCount(); ++r)
                shown << model->index(r, k).data().toString();
            for (const QJsonObject &row : rows)
                expected << ShownCell::FromText(row.value(column).toString());
            shown.sort();
            expected.sort();
            QCOMPARE(shown, expected);
        }
    }
    if (!haveReaders)
        qWarning("mdbtools is not installed: the pages were not compared with mdb-json and mdb-export");

    tablePageControl->setCurrentIndex(int(inner.indexOf(QStringLiteral("Customers"))));
    guitest::SaveShot(&form, QStringLiteral("TReportForm"), QStringLiteral("recovered-objects"));
    pageControl->setCurrentIndex(1);
    guitest::SaveShot(&form, QStringLiteral("TReportForm"), QStringLiteral("relationships"));
}

QTEST_MAIN(ReportFormTest)
#include "ReportFormTest.moc"
