// TReportList, the virtual list of both report windows: it reads only the cells it draws, at
// the top and at the end of 2^31 - 1 rows; clicks and keys move the current row without
// overflowing at the end; cells take the model's foreground colour; grid lines and alternating
// rows; sideways scrolling moves the titles along; a model that goes away leaves an empty list;
// cells drawn without trailing blanks; columns fitted to their first rows. (What text a cell is
// given, one line and cut to what it can show: ShownCellTest.)
#include "frontend_common/ReportList.h"
#include "GuiTestSupport.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// A model of many rows and three columns that counts the cells it is asked for. Rows listed in
// `unreadable` give a foreground colour, as a QBrush or, with `asColor`, a QColor.
class TCountingModel : public QAbstractTableModel {
public:
    explicit TCountingModel(int rows) : m_rows(rows) {}
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::ForegroundRole && unreadable.contains(index.row()))
            return asColor ? QVariant(QColor(Qt::red)) : QVariant(QBrush(Qt::red));
        if (role != Qt::DisplayRole)
            return {};
        asked.append(index.row());
        return text.isEmpty() ? QString::number(index.row()) : text;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
            return QStringLiteral("Column %1").arg(section);
        return {};
    }
    mutable QList<int> asked;
    QList<int> unreadable;
    bool asColor = false;
    QString text;  // every cell's text; "" for the row number

private:
    int m_rows;
};

bool IsRed(QRgb pixel) { return qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90; }

// How many clearly red pixels one row of the viewport holds.
int RedPixelsInRow(const QImage &image, int rowTop, int rowHeight)
{
    int red = 0;
    for (int y = rowTop; y < rowTop + rowHeight && y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            red += IsRed(image.pixel(x, y)) ? 1 : 0;
    return red;
}

QImage Picture(TReportList &list)
{
    list.viewport()->repaint();
    return list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class ReportListTest : public QObject {
    Q_OBJECT

    guitest::IsolatedEnvironment m_environment;

    // A list of 400 x 300 over model, shown.
    static std::unique_ptr<TReportList> ShownList(QAbstractItemModel &model)
    {
        auto list = std::make_unique<TReportList>();
        list->resize(400, 300);
        list->setModel(&model);
        list->show();
        if (!QTest::qWaitForWindowExposed(list.get()))
            qWarning("the list was not exposed");
        return list;
    }

private slots:
    // Padded values are drawn without their trailing blanks, so a value that fits is not cut;
    // the model's value keeps them.
    void trailingBlanksAreNotDrawn_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("drawn");
        QTest::newRow("padded word") << QStringLiteral("Plugged                ") << QStringLiteral("Plugged");
        QTest::newRow("padded number") << QStringLiteral("Row 2999984    ") << QStringLiteral("Row 2999984");
        QTest::newRow("leading blanks stay") << QStringLiteral("      40") << QStringLiteral("      40");
        QTest::newRow("blanks inside stay") << QStringLiteral("a  b  ") << QStringLiteral("a  b");
        QTest::newRow("only blanks") << QStringLiteral("     ") << QString();
        QTest::newRow("tab and blanks at the end") << QStringLiteral("x \t ") << QStringLiteral("x");
    }
    void trailingBlanksAreNotDrawn()
    {
        QFETCH(QString, value);
        QFETCH(QString, drawn);
        TCountingModel model(3);
        model.text = value;
        const auto list = ShownList(model);
        // The column as wide as the list fits it: its drawn text, its padding and the grid line.
        const int textWidth = list->viewport()->fontMetrics().horizontalAdvance(drawn);
        list->horizontalHeader()->resizeSection(0, textWidth + 7);
        QCOMPARE(list->DrawnText(1, 0), drawn);
        QCOMPARE(model.index(1, 0).data().toString(), value);
        QCOMPARE(TReportList::WithoutTrailingBlanks(value), drawn);
        // Narrower, a longer text is cut with an ellipsis.
        if (drawn.size() > 4) {
            list->horizontalHeader()->resizeSection(0, textWidth / 2);
            QVERIFY(list->DrawnText(1, 0).endsWith(QChar(0x2026)));
        }
    }

    // Columns fit their titles and the rows measured, within the bounds; only those rows are read.
    void columnsFitTheirTitlesAndTheRowsMeasured()
    {
        struct TWideRowModel : TCountingModel {
            using TCountingModel::TCountingModel;
            QVariant data(const QModelIndex &index, int role) const override
            {
                if (role == Qt::DisplayRole && index.column() == 1) {
                    asked.append(index.row());
                    return index.row() == 7 ? QStringLiteral("08/04/1994 00:00:00   ") : QStringLiteral("x");
                }
                return TCountingModel::data(index, role);
            }
        } model(100000);
        const auto list = ShownList(model);
        QHeaderView *header = list->horizontalHeader();
        const QFontMetrics metrics = list->viewport()->fontMetrics();
        model.asked.clear();
        list->FitColumns(10, 20, 400);
        QVERIFY(header->sectionSize(1) >= metrics.horizontalAdvance(QStringLiteral("08/04/1994 00:00:00")) + 6);
        QCOMPARE(list->DrawnText(7, 1), QStringLiteral("08/04/1994 00:00:00"));
        QVERIFY(header->sectionSize(0) >= header->sectionSizeHint(0));  // "Column 0" is wider than a row number
        QVERIFY(*std::max_element(model.asked.begin(), model.asked.end()) < 10);
        // The wide row not measured: the column keeps to its title.
        list->FitColumns(5, 20, 400);
        QCOMPARE(header->sectionSize(1), header->sectionSizeHint(1));
        // The bounds hold.
        list->FitColumns(10, 20, 50);
        QCOMPARE(header->sectionSize(1), 50);
        list->FitColumns(0, 300, 400);
        QCOMPARE(header->sectionSize(2), 300);
        // The rows of the window's height.
        QCOMPARE(list->RowsFirstShown(), list->window()->height() / list->RowHeight() + 1);
    }

    void theListReadsOnlyTheCellsItDraws()
    {
        TCountingModel model(INT_MAX);
        const auto list = ShownList(model);
        list->viewport()->repaint();
        const int visible = list->viewport()->height() / list->RowHeight() + 1;
        QVERIFY(!model.asked.isEmpty());
        QVERIFY(model.asked.size() <= 4 * 3 * visible);  // a few paints of one screen at most
        QVERIFY(*std::max_element(model.asked.begin(), model.asked.end()) < visible);
        model.asked.clear();

        list->scrollToBottom();
        list->viewport()->repaint();
        QCOMPARE(list->LastVisibleRow(), INT_MAX - 1);
        QVERIFY(!model.asked.isEmpty());
        QVERIFY(model.asked.size() <= 4 * 3 * visible);
        QVERIFY(*std::min_element(model.asked.begin(), model.asked.end()) >= INT_MAX - visible);
        // Only the horizontal titles: no header keeps anything per row.
        QCOMPARE(list->findChildren<QHeaderView *>().size(), 1);
        QCOMPARE(list->horizontalHeader()->orientation(), Qt::Horizontal);
    }

    void keysAndClicksMoveTheCurrentRow()
    {
        TCountingModel model(1000);
        const auto list = ShownList(model);
        QCOMPARE(list->CurrentRow(), -1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, list->RowHeight() * 2 + 2));
        QCOMPARE(list->CurrentRow(), 2);
        QTest::keyClick(list.get(), Qt::Key_Down);
        QCOMPARE(list->CurrentRow(), 3);
        QTest::keyClick(list.get(), Qt::Key_End);
        QCOMPARE(list->CurrentRow(), 999);
        QCOMPARE(list->LastVisibleRow(), 999);
        QTest::keyClick(list.get(), Qt::Key_Down);
        QCOMPARE(list->CurrentRow(), 999);
        QTest::keyClick(list.get(), Qt::Key_PageUp);
        const int page = list->LastVisibleRow() - list->FirstVisibleRow() + 1;
        QCOMPARE(list->CurrentRow(), 999 - page);
        QTest::keyClick(list.get(), Qt::Key_Home);
        QCOMPARE(list->CurrentRow(), 0);
        QCOMPARE(list->FirstVisibleRow(), 0);
        QTest::keyClick(list.get(), Qt::Key_Up);
        QCOMPARE(list->CurrentRow(), 0);
        QTest::keyClick(list.get(), Qt::Key_PageDown);
        QCOMPARE(list->CurrentRow(), page);
        QVERIFY(list->FirstVisibleRow() > 0);
        // A click below the last row selects nothing new.
        TCountingModel few(2);
        list->setModel(&few);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, list->RowHeight() * 5));
        QCOMPARE(list->CurrentRow(), -1);
    }

    // At the end of the most rows a view can count, a step or a page further stays on the last
    // row (the sums are past INT_MAX).
    void theLastOfTheMostRowsStaysTheLast_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("down") << int(Qt::Key_Down);
        QTest::newRow("page down") << int(Qt::Key_PageDown);
        QTest::newRow("end") << int(Qt::Key_End);
    }
    void theLastOfTheMostRowsStaysTheLast()
    {
        QFETCH(int, key);
        TCountingModel model(INT_MAX);
        const auto list = ShownList(model);
        QTest::keyClick(list.get(), Qt::Key_End);
        QCOMPARE(list->CurrentRow(), INT_MAX - 1);
        QTest::keyClick(list.get(), Qt::Key(key));
        QCOMPARE(list->CurrentRow(), INT_MAX - 1);
        QCOMPARE(list->LastVisibleRow(), INT_MAX - 1);
        QTest::keyClick(list.get(), Qt::Key_PageUp);
        QVERIFY(list->CurrentRow() < INT_MAX - 1);
        QVERIFY(list->CurrentRow() >= list->FirstVisibleRow());
    }

    void cellsTakeTheModelsForeground_data()
    {
        QTest::addColumn<bool>("asColor");
        QTest::newRow("a brush") << false;
        QTest::newRow("a colour") << true;
    }
    void cellsTakeTheModelsForeground()
    {
        QFETCH(bool, asColor);
        TCountingModel model(50);
        model.text = QStringLiteral("MMMMMMMM");
        model.unreadable = {1, 3};
        model.asColor = asColor;
        const auto list = ShownList(model);
        const int height = list->RowHeight();
        QImage image = Picture(*list);
        QCOMPARE(RedPixelsInRow(image, 0, height), 0);
        QVERIFY(RedPixelsInRow(image, height, height) > 30);
        QCOMPARE(RedPixelsInRow(image, 2 * height, height), 0);
        QVERIFY(RedPixelsInRow(image, 3 * height, height) > 30);
        // The current row is drawn in the highlight colours, whatever the model's colour.
        list->SetCurrentRow(1);
        image = Picture(*list);
        QCOMPARE(RedPixelsInRow(image, height, height), 0);
        QVERIFY(RedPixelsInRow(image, 3 * height, height) > 30);
        if (!asColor)
            guitest::SaveShot(list.get(), QStringLiteral("TReportList"), QStringLiteral("foreground-and-current-row"));
    }

    // Beyond the columns (300 of 400 pixels) a row shows its background and the line below it.
    void gridLinesAndAlternatingRows_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::addColumn<bool>("alternating");
        QTest::newRow("defaults: grid, one colour") << true << false;
        QTest::newRow("no grid, alternating") << false << true;
        QTest::newRow("both") << true << true;
    }
    void gridLinesAndAlternatingRows()
    {
        QFETCH(bool, grid);
        QFETCH(bool, alternating);
        TCountingModel model(50);
        const auto list = ShownList(model);
        QVERIFY(list->showGrid());
        QVERIFY(!list->alternatingRowColors());
        list->setShowGrid(grid);
        list->setAlternatingRowColors(alternating);
        const QImage image = Picture(*list);
        const QPalette &colours = list->palette();
        const QColor base = colours.color(QPalette::Inactive, QPalette::Base);
        const QColor alternate = colours.color(QPalette::Inactive, QPalette::AlternateBase);
        QVERIFY(base != alternate);
        const int x = 380;
        const int height = list->RowHeight();
        QCOMPARE(image.pixel(x, height / 2), base.rgb());
        QCOMPARE(image.pixel(x, height + height / 2), (alternating ? alternate : base).rgb());
        QCOMPARE(image.pixel(x, 2 * height + height / 2), base.rgb());
        QCOMPARE(image.pixel(x, height - 1), (grid ? colours.color(QPalette::Mid) : base).rgb());
    }

    void leftAndRightScrollTheColumnsAndTheirTitles()
    {
        TCountingModel model(10);
        const auto list = ShownList(model);
        list->horizontalHeader()->resizeSection(0, 600);
        QVERIFY(list->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(list->horizontalHeader()->offset(), 0);
        QTest::keyClick(list.get(), Qt::Key_Right);
        QCOMPARE(list->horizontalScrollBar()->value(), 20);
        QCOMPARE(list->horizontalHeader()->offset(), 20);
        QCOMPARE(list->horizontalHeader()->sectionViewportPosition(0), -20);
        QTest::keyClick(list.get(), Qt::Key_Left);
        QTest::keyClick(list.get(), Qt::Key_Left);
        QCOMPARE(list->horizontalScrollBar()->value(), 0);
        QCOMPARE(list->horizontalHeader()->offset(), 0);
        // The vertical position is untouched.
        QCOMPARE(list->FirstVisibleRow(), 0);
    }

    void aModelThatGoesAwayLeavesAnEmptyList()
    {
        auto model = std::make_unique<TCountingModel>(500);
        const auto list = ShownList(*model);
        QTest::keyClick(list.get(), Qt::Key_End);
        QCOMPARE(list->CurrentRow(), 499);
        model.reset();
        QCOMPARE(list->model(), nullptr);
        QCOMPARE(list->CurrentRow(), -1);
        QCOMPARE(list->LastVisibleRow(), -1);
        QCOMPARE(list->verticalScrollBar()->maximum(), 0);
        list->viewport()->repaint();
        QTest::keyClick(list.get(), Qt::Key_Down);
        QCOMPARE(list->CurrentRow(), -1);

        // A model owned by the list goes with it.
        auto owner = std::make_unique<TReportList>();
        QPointer<TCountingModel> owned = new TCountingModel(5);
        owned->setParent(owner.get());
        owner->setModel(owned);
        owner.reset();
        QVERIFY(owned.isNull());
    }

    void aResetModelKeepsTheCurrentRowInRange()
    {
        struct TShrinkingModel : TCountingModel {
            using TCountingModel::TCountingModel;
            void Shrink(int rows)
            {
                beginResetModel();
                m_shown = rows;
                endResetModel();
            }
            int rowCount(const QModelIndex &parent = QModelIndex()) const override
            {
                return parent.isValid() ? 0 : m_shown;
            }
            int m_shown = 100;
        } model(100);
        const auto list = ShownList(model);
        QTest::keyClick(list.get(), Qt::Key_End);
        QCOMPARE(list->CurrentRow(), 99);
        model.Shrink(10);
        QCOMPARE(list->CurrentRow(), 9);
        QCOMPARE(list->verticalScrollBar()->maximum(), 0);
        QCOMPARE(list->LastVisibleRow(), 9);
    }
};

QTEST_MAIN(ReportListTest)
#include "ReportListTest.moc"
