// TPathItemDelegate's cut of a path that is wider than its cell: the folder part loses
// characters in its middle and the file name stays whole; a name wider than the cell by itself
// is cut in its middle. Widths are taken in characters of the application's font, so the cases
// hold in any font.
#include "frontend_common/PathItemDelegate.h"
#include "GuiTestSupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QtTest>

namespace {
const QChar kEllipsis(0x2026);
} // namespace

class PathItemDelegateTest : public QObject {
    Q_OBJECT

    guitest::IsolatedEnvironment m_environment;

private slots:
    void cutsTheFolderAndKeepsTheName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("room");     // a text as wide as the cell
        QTest::addColumn<QString>("starts");   // what the drawn text begins with
        QTest::addColumn<QString>("ends");     // what it ends with
        QTest::addColumn<bool>("cut");
        const QString folder = QStringLiteral("/home/user/recovered-tables-of-the-sales-department/2024");
        QTest::newRow("fits: whole") << "/d/sales.dbf" << "/d/sales.dbf" << "/d/sales.dbf" << "/d/sales.dbf" << false;
        QTest::newRow("long folder: the folder is cut, the name stays")
            << folder + QStringLiteral("/sales_07_fixed.dbf") << "/home/user/recovered/sales_07_fixed.dbf"
            << "/home" << QStringLiteral("/sales_07_fixed.dbf") << true;
        QTest::newRow("the folder just too wide")
            << QStringLiteral("/abcdefghij/sales.dbf") << "/abcdefghi/sales.dbf" << "/a" << "/sales.dbf" << true;
        QTest::newRow("a name wider than the cell: cut in its middle after the cut folder")
            << folder + QStringLiteral("/monthly_sales_of_the_branch_office_07_fixed.dbf") << "/home/user/monthly"
            << QStringLiteral("%1/mon").arg(kEllipsis) << ".dbf" << true;
        QTest::newRow("a bare name wider than the cell")
            << QStringLiteral("monthly_sales_of_the_branch_office_07_fixed.dbf") << "monthly_sales_of_the"
            << "mon" << ".dbf" << true;
        QTest::newRow("a name in the root folder") << QStringLiteral("/monthly_sales_of_the_branch_07.dbf")
                                                   << "/monthly_sales" << QStringLiteral("%1/mon").arg(kEllipsis)
                                                   << ".dbf" << true;
    }
    void cutsTheFolderAndKeepsTheName()
    {
        QFETCH(QString, path);
        QFETCH(QString, room);
        QFETCH(QString, starts);
        QFETCH(QString, ends);
        QFETCH(bool, cut);
        const QFontMetrics metrics(QApplication::font());
        const int width = metrics.horizontalAdvance(room);
        const QString drawn = TPathItemDelegate::ElidedPath(path, metrics, width);
        QVERIFY2(drawn.startsWith(starts), qPrintable(drawn));
        QVERIFY2(drawn.endsWith(ends), qPrintable(drawn));
        QCOMPARE(drawn.contains(kEllipsis), cut);
        QVERIFY2(metrics.horizontalAdvance(drawn) <= width, qPrintable(drawn));
    }
};

QTEST_MAIN(PathItemDelegateTest)
#include "PathItemDelegateTest.moc"
