// The search window's result model on its own, under QAbstractItemModelTester: the cells of a
// row (names that are not UTF-8, 64-bit sizes, missing times), the titles and alignment, and
// rows arriving in batches, one insertion each, then cleared.
#include "dbf_repair/FoundFilesModel.h"
#include "frontend_common/NativePath.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A fixed format, so the cells do not depend on the user's locale settings.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// No time spec is passed, so the value is local time, and kTimeFormat turns it back into exactly
// these digits.
QDateTime Local(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// Only folder, name and size are set; the three times stay null QDateTime values, which show as
// empty cells.
TLMDSPFileRecord File(const QString &folder, const QString &name, qint64 size = 0)
{
    TLMDSPFileRecord file;
    file.Dirname = folder;
    file.Filename = name;
    file.Size = size;
    return file;
}

} // namespace

// Lets a QTest data column hold a whole record, so QFETCH in cells() can take it out again.
Q_DECLARE_METATYPE(TLMDSPFileRecord)

class FoundFilesModelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TFoundFilesModel> m_model;

    // The helper's vector is checked to be empty after the call, so this test requires the model's
    // Append to take the rows out of the vector it is given. A failing QVERIFY here returns only
    // from this helper, not from the test.
    void Append(std::vector<TLMDSPFileRecord> rows)
    {
        m_model->Append(rows);
        QVERIFY(rows.empty());
    }

    // Reads one cell as text. An index outside the model gives an invalid QVariant, which turns
    // into an empty string.
    QString Cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return m_model->data(m_model->index(row, column), role).toString();
    }

private slots:
    // Runs before every test function, so each one starts with an empty model. The tester is
    // parented to the model, so it is destroyed whenever m_model is replaced, and it checks every
    // change the model signals.
    void init()
    {
        m_model = std::make_unique<TFoundFilesModel>(kTimeFormat, nullptr);
        new QAbstractItemModelTester(m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     m_model.get());
    }

    void cells_data()
    {
        QTest::addColumn<TLMDSPFileRecord>("file");
        QTest::addColumn<QStringList>("texts"); // the six columns, in order

        TLMDSPFileRecord plain = File(QStringLiteral("/data/shop"), QStringLiteral("ORDERS.DBF"), 4096);
        plain.CreationTime = Local(2019, 3, 1, 8, 0, 0);
        plain.LastAccessTime = Local(2020, 6, 15, 12, 5, 9);
        plain.LastWriteTime = Local(2001, 1, 1, 10, 30, 0);
        QTest::newRow("plain file") << plain
                                    << QStringList{"ORDERS.DBF", "/data/shop", "4096", "2019-03-01 08:00:00",
                                                   "2020-06-15 12:05:09", "2001-01-01 10:30:00"};

        // 5000000000 is above 4294967296 (2^32), so a size cut to 32 bits would show a different
        // number.
        QTest::newRow("size beyond 32 bits, no times")
            << File(QStringLiteral("/"), QStringLiteral("big.dbf"), Q_INT64_C(5000000000))
            << QStringList{"big.dbf", "/", "5000000000", "", "", ""};

        // Each byte that is not valid UTF-8 becomes one U+FFFD in the display text, while the row
        // itself keeps the original bytes.
        QTest::newRow("names that are not UTF-8 show U+FFFD")
            << File(KestroUtils::PathFromNative("/data/caf\xe9"), KestroUtils::PathFromNative("t\xff.dbf"), 1)
            << QStringList{QStringLiteral("t\uFFFD.dbf"), QStringLiteral("/data/caf\uFFFD"), "1", "", "", ""};
    }

    void cells()
    {
        QFETCH(TLMDSPFileRecord, file);
        QFETCH(QStringList, texts);
        Append({file});
        QCOMPARE(m_model->rowCount(), 1);
        QCOMPARE(m_model->columnCount(), int(TFoundFilesModel::ColumnCount));
        for (int column = 0; column < TFoundFilesModel::ColumnCount; ++column)
            QCOMPARE(Cell(0, column), texts.at(column));
        // The row keeps the path itself, bytes and all; only the cells show the display form.
        QCOMPARE(m_model->Row(0).Filename, file.Filename);
        QCOMPARE(m_model->Row(0).Dirname, file.Dirname);
    }

    void headersAndAlignment()
    {
        const QStringList titles{"Name", "Directory", "Size(bytes)", "Created", "Last Accessed", "Last Modified"};
        Append({File(QStringLiteral("/a"), QStringLiteral("x.dbf"), 7)});
        const QVariant right = QVariant(Qt::AlignRight | Qt::AlignVCenter);
        for (int column = 0; column < TFoundFilesModel::ColumnCount; ++column) {
            QCOMPARE(m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), titles.at(column));
            // Only the Size column gives right and vertical-centre alignment; every other column
            // gives an invalid QVariant, for headers and cells alike.
            const bool isSize = column == TFoundFilesModel::Size;
            QCOMPARE(m_model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole), isSize ? right : QVariant());
            QCOMPARE(m_model->data(m_model->index(0, column), Qt::TextAlignmentRole), isSize ? right : QVariant());
        }
        // There are no vertical headers, and column ColumnCount is one past the last column, so
        // both give an invalid QVariant.
        QVERIFY(!m_model->headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
        QVERIFY(!m_model->headerData(TFoundFilesModel::ColumnCount, Qt::Horizontal, Qt::DisplayRole).isValid());
    }

    void batchesAreOneInsertionEach()
    {
        QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);

        // An empty batch must emit no rowsInserted at all.
        Append({});
        QCOMPARE(inserted.size(), 0);

        Append({File("/a", "1.dbf"), File("/a", "2.dbf"), File("/a", "3.dbf")});
        Append({File("/b", "4.dbf")});
        // The rowsInserted arguments are parent, first and last. The first batch of three gives 0
        // to 2, and the second batch of one gives 3 to 3.
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(inserted.at(0).at(1).toInt(), 0);
        QCOMPARE(inserted.at(0).at(2).toInt(), 2);
        QCOMPARE(inserted.at(1).at(1).toInt(), 3);
        QCOMPARE(inserted.at(1).at(2).toInt(), 3);

        // The order the search reported them in.
        QCOMPARE(m_model->rowCount(), 4);
        for (int row = 0; row < 4; ++row)
            QCOMPARE(Cell(row, TFoundFilesModel::Name), QStringLiteral("%1.dbf").arg(row + 1));

        // Clear empties the model with a single modelReset, after which any index is invalid.
        m_model->Clear();
        QCOMPARE(reset.size(), 1);
        QCOMPARE(m_model->rowCount(), 0);
        QVERIFY(!m_model->data(m_model->index(0, 0), Qt::DisplayRole).isValid());
    }

    void timeTextOfAMissingTimeIsEmpty()
    {
        // A null QDateTime has no text, so a missing time gives an empty string rather than a
        // formatted default.
        QCOMPARE(m_model->TimeText(QDateTime()), QString());
        QCOMPARE(m_model->TimeText(Local(2000, 12, 28, 23, 58, 58)), QStringLiteral("2000-12-28 23:58:58"));
    }
};

// Creates the application object and runs every private slot, with init before each one.
QTEST_MAIN(FoundFilesModelTest)
#include "FoundFilesModelTest.moc"
