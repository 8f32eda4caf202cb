// TReportForm, the record report: its columns and their widths, the title, the model over no,
// few and many records, plain-text cells, padded values drawn whole, the open-error line,
// closing; and a picture of the report of a corpus table. The list itself (TReportList) has
// its tests in tests/frontend_common/ReportListTest.cpp.
#include "dbf_repair/DBase.h"
#include "dbf_repair/ReportFrm.h"
#include "frontend_common/ElidedLabel.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/ShownText.h"
#include "frontend_common/WrapAnywhereLabel.h"
#include "DbfWriter.h"
#include "frontend_common/Ulvane.h"
#include "GuiTestSupport.h"
#include "hvn.h"
#include "LongNames.h"
#include "NumberedName.h"
#include "TestFiles.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <memory>

using testsupport::DbfWriter;

namespace {

// Callback handed to Ulvane::RunEngine with the address of a TDBase as userData. It routes each
// field descriptor into AddField and the record area into SetRecordArea, so the TDBase is filled
// while the engine reads the table. Any other code is ignored, and every code returns 0.
int32_t FeedReader(int32_t code, const void *data, uintptr_t userData)
{
    // The cast holds only because both callers pass &db as the last argument of RunEngine, so
    // userData is always a live TDBase.
    auto *db = reinterpret_cast<TDBase *>(userData);
    if (code == CB_FIELD_DESCRIPTOR)
        db->AddField(static_cast<const uint8_t *>(data));
    else if (code == CB_RECORD_AREA)
        db->SetRecordArea(static_cast<const uint8_t *>(data));
    return 0;
}

// Adds count character fields of length 5, named by Numbered from "F" and the index; a count of 0
// adds none. Used where only the columns matter and no table is open.
void AddFields(TDBase &db, int count)
{
    for (int i = 0; i < count; ++i)
        db.AddField(testsupport::MakeDescriptor(testsupport::Numbered("F", static_cast<unsigned>(i)), 'C', 5).data());
}

// Finds the report list by its object name and returns null when the form has no such child, which
// the width test checks before using it.
TReportList *ListOf(QWidget &form) { return form.findChild<TReportList *>(QStringLiteral("ReportList")); }

// Reads the horizontal header text of every column in order, so a test can compare the whole
// header row in one QCOMPARE.
QStringList Captions(const QAbstractItemModel &model)
{
    QStringList captions;
    for (int c = 0; c < model.columnCount(); ++c)
        captions << model.headerData(c, Qt::Horizontal).toString();
    return captions;
}

} // namespace

// Each slot builds its own TDBase and TReportForm or TReportModel, so no table or form state
// passes from one test to the next; only the temporary directory is shared.
class ReportFormTest : public QObject {
    Q_OBJECT

private:
    // Held for the life of the test object, so every slot runs inside it.
    guitest::IsolatedEnvironment m_environment;
    // Holds the table files that Write creates; QTemporaryDir removes them when the test object
    // goes.
    QTemporaryDir m_dir;

    // Returns the full path of the written file. A failed write ends the whole run through qFatal,
    // since no test can go on without its file.
    QString Write(const QString &name, const std::vector<uint8_t> &bytes)
    {
        const QString path = m_dir.filePath(name);
        if (!guitest::WriteWholeFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // A table of `records` records with a name, an amount and a memo-free note, opened.
    void OpenPeople(TDBase &db, int records)
    {
        DbfWriter writer;
        writer.AddField("NAME", 'C', 12).AddField("AMOUNT", 'N', 8).AddField("NOTE", 'C', 6);
        for (int i = 0; i < records; ++i)
            writer.AddRecord({"Person " + std::to_string(i + 1), std::to_string(i * 10), i % 2 ? "a\tb" : "ok"});
        for (std::size_t i = 0; i < writer.FieldCount(); ++i)
            db.AddField(writer.Descriptor(i).data());
        db.DataOffset = writer.HeaderLength();
        db.RecordCount = static_cast<uint32_t>(records);
        QVERIFY(db.OpenTable(Write(QStringLiteral("people.dbf"), writer.Bytes())));
    }

private slots:
    void everyColumnGetsTheListWidthShare_data()
    {
        QTest::addColumn<int>("fields");
        QTest::addColumn<int>("width");
        // The width is 408 split over fields + 1 columns, raised to 100: 408/1 = 408, 408/3 = 136,
        // 408/4 = 102, while 408/5 = 81 rises to 100.
        QTest::newRow("no field: one column") << 0 << 408;
        QTest::newRow("one field") << 1 << 204;
        QTest::newRow("two fields") << 2 << 136;
        QTest::newRow("three fields") << 3 << 102;
        QTest::newRow("four fields: at least 100") << 4 << 100;
        QTest::newRow("six fields") << 6 << 100;
        QTest::newRow("145 fields") << 145 << 100;
    }
    void everyColumnGetsTheListWidthShare()
    {
        QFETCH(int, fields);
        QFETCH(int, width);
        // The width rule is checked on its own before the form applies it.
        QCOMPARE(TReportForm::ColumnWidth(408, fields + 1), width);
        TDBase db;
        AddFields(db, fields);
        // No table is opened; a record count is enough for the form to build its rows and size its
        // columns.
        db.RecordCount = 3;
        TReportForm form(nullptr, QStringLiteral("/data/t.dbf"), db);
        TReportList *list = ListOf(form);
        QVERIFY(list);
        QCOMPARE(list->model()->columnCount(), fields + 1);
        for (int c = 0; c <= fields; ++c)
            QCOMPARE(list->horizontalHeader()->sectionSize(c), width);
        // The record-number column stays resizable by the user.
        QCOMPARE(list->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    }

    void columnsAreRecordNumberThenTheFieldNames()
    {
        TDBase db;
        db.AddField(testsupport::MakeDescriptor("ID", 'N', 5).data());
        db.AddField(testsupport::MakeDescriptor("ELEVENCHARS", 'C', 5).data());  // no NUL in bytes 0-10
        db.AddField(testsupport::MakeDescriptor("<b>A&B", 'C', 5).data());
        TReportModel model(db);
        // Field names pass through as text, so "<b>A&B" is neither markup nor a shortcut.
        QCOMPARE(Captions(model), (QStringList{"Record No.", "ID", "ELEVENCHARS", "<b>A&B"}));
        // A column past the end gives an empty QVariant, as does the tool tip role of the
        // record-number column.
        QCOMPARE(model.headerData(4, Qt::Horizontal), QVariant());
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole), QVariant());
    }

    void theTitleNamesTheCountAndTheFile_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<uint>("records");
        QTest::addColumn<QString>("title");
        // The count is printed as an unsigned value, so 3000000000 appears whole; the word stays
        // "records" even for 1, and only the last path component is named.
        QTest::newRow("a path") << "/home/u/data/sales.dbf" << 3u << "3 records in file 'sales.dbf' are recoverable:";
        QTest::newRow("no record") << "/t.dbf" << 0u << "0 records in file 't.dbf' are recoverable:";
        QTest::newRow("more than 2^31") << "x.dbf" << 3000000000u << "3000000000 records in file 'x.dbf' are recoverable:";
        QTest::newRow("markup stays text") << "/d/<b>a&amp;.dbf" << 1u << "1 records in file '<b>a&amp;.dbf' are recoverable:";
    }
    void theTitleNamesTheCountAndTheFile()
    {
        QFETCH(QString, source);
        QFETCH(uint, records);
        QFETCH(QString, title);
        TDBase db;
        db.RecordCount = records;
        TReportForm form(nullptr, source, db);
        QCOMPARE(form.windowTitle(), QStringLiteral("Reparation Reports"));
        auto *label = form.findChild<QLabel *>(QStringLiteral("labTitle"));
        QVERIFY(label);
        QCOMPARE(label->text(), title);
        // Plain text keeps "<b>" and "&amp;" in a file name shown literally.
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void noRecordsGiveAnEmptyList()
    {
        TDBase db;
        AddFields(db, 2);
        TReportForm form(nullptr, QStringLiteral("/t.dbf"), db);
        QCOMPARE(ListOf(form)->model()->rowCount(), 0);
        // The tester checks the empty model for consistency while it lives, that is, to the end of
        // this slot.
        QAbstractItemModelTester tester(ListOf(form)->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void rowsAreNumberedFromOneAndCellsReadOnDemand()
    {
        TDBase db;
        OpenPeople(db, 25);
        // The model is built directly over the TDBase, without a form.
        TReportModel model(db);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 25);
        QCOMPARE(model.columnCount(), 4);
        // An index has no children: the model is a flat table.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("1"));
        QCOMPARE(model.data(model.index(24, 0)).toString(), QStringLiteral("25"));
        // Values keep their stored padding: "Person 5" is followed by four blanks to fill length
        // 12, and 40 is right-aligned in 8.
        QCOMPARE(model.data(model.index(4, 1)).toString(), QStringLiteral("Person 5    "));
        QCOMPARE(model.data(model.index(4, 2)).toString(), QStringLiteral("      40"));
        // A tab (or a line break of a memo) is written visibly: every row keeps one line.
        QCOMPARE(model.data(model.index(1, 3)).toString(), QStringLiteral("a\\tb   "));
        // The edit role gives nothing, and no cell is editable.
        QCOMPARE(model.data(model.index(4, 1), Qt::EditRole), QVariant());
        QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
    }

    // Character fields come padded with blanks to their length; the report draws the value
    // without them, so a value that fits its column is not cut.
    void paddedValuesAreDrawnWhole_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("value");
        QTest::newRow("a word in a wide field") << 40 << QStringLiteral("Plugged");
        QTest::newRow("a number in a long field") << 24 << QStringLiteral("Row 2999984");
        QTest::newRow("an empty value") << 10 << QString();
    }
    void paddedValuesAreDrawnWhole()
    {
        QFETCH(int, length);
        QFETCH(QString, value);
        DbfWriter writer;
        // Seven columns in all, so each gets the narrowest width.
        writer.AddField("STATE", 'C', static_cast<uint8_t>(length));
        // STATE, five 2-wide fields and the record-number column make seven columns, so 408/7 = 58
        // rises to the minimum.
        for (int k = 0; k < 5; ++k)
            writer.AddField(testsupport::Numbered("F", static_cast<unsigned>(k)), 'C', 2);
        for (int r = 0; r < 3; ++r)
            writer.AddRecord({value.toStdString(), "a", "b", "c", "d", "e"});
        TDBase db;
        for (std::size_t i = 0; i < writer.FieldCount(); ++i)
            db.AddField(writer.Descriptor(i).data());
        db.DataOffset = writer.HeaderLength();
        db.RecordCount = 3;
        QVERIFY(db.OpenTable(Write(QStringLiteral("padded.dbf"), writer.Bytes())));
        TReportForm form(nullptr, QStringLiteral("padded.dbf"), db);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TReportList *list = ListOf(form);
        QCOMPARE(list->horizontalHeader()->sectionSize(1), TReportForm::kMinimumColumnWidth);
        // The model still returns the blanks; for example "Plugged" in a 40-wide field is 7
        // letters and 33 blanks, and the empty value is 10 blanks.
        QCOMPARE(list->model()->index(2, 1).data().toString(), value + QString(length - value.size(), QLatin1Char(' ')));
        // The drawn text is the value alone, so an empty value draws as nothing.
        QCOMPARE(list->DrawnText(2, 1), value);
        // Only one row saves a picture.
        if (value == QStringLiteral("Row 2999984"))
            guitest::SaveShot(&form, QStringLiteral("TReportForm"), QStringLiteral("padded-values"));
    }

    void manyRecordsListWithoutReadingThem()
    {
        TDBase db;
        AddFields(db, 3);
        // Ten million records with no table: the count and the record numbers come from the row
        // alone, with nothing read.
        db.RecordCount = 10000000;
        TReportModel model(db);
        QCOMPARE(model.rowCount(), 10000000);
        QCOMPARE(model.data(model.index(9999999, 0)).toString(), QStringLiteral("10000000"));
        // No table is open: the cells are empty.
        QCOMPARE(model.data(model.index(9999999, 3)).toString(), QString());
        // A count past INT_MAX is clamped to INT_MAX rows, and the last row is numbered
        // 2147483647.
        db.RecordCount = 4000000000u;
        const TReportModel most(db);
        QCOMPARE(most.rowCount(), INT_MAX);
        QCOMPARE(most.data(most.index(INT_MAX - 1, 0)).toString(), QStringLiteral("2147483647"));
        {
            // More records than a view can count: the report still opens and reaches its end.
            TReportForm huge(nullptr, QStringLiteral("/huge.dbf"), db);
            huge.show();
            QVERIFY(QTest::qWaitForWindowExposed(&huge));
            ListOf(huge)->scrollToBottom();
            // After scrollToBottom, the last visible row is the last row the clamped model has.
            QCOMPARE(ListOf(huge)->LastVisibleRow(), INT_MAX - 1);
        }

        db.RecordCount = 10000000;
        TReportForm form(nullptr, QStringLiteral("/big.dbf"), db);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TReportList *list = ListOf(form);
        list->scrollToBottom();
        QCOMPARE(list->LastVisibleRow(), 9999999);
        // rowAt(0) agrees with FirstVisibleRow, and the first visible row lies within the last
        // hundred.
        QCOMPARE(list->rowAt(0), list->FirstVisibleRow());
        QVERIFY(list->FirstVisibleRow() > 9999900);
    }

    void anOpenErrorIsSaidAboveTheList()
    {
        TDBase db;
        AddFields(db, 1);
        db.RecordCount = 2;
        // The path is never written, so OpenTable fails on it.
        const QString missing = m_dir.filePath(QStringLiteral("gone.dbf"));
        QVERIFY(!db.OpenTable(missing));
        // The form is built from the TDBase whose open failed, and names that path in the error
        // line.
        TReportForm failed(nullptr, missing, db);
        auto *error = failed.findChild<QLabel *>(QStringLiteral("labOpenError"));
        QVERIFY(error);
        QCOMPARE(error->text(), QStringLiteral("Cannot open file ") + missing);
        QCOMPARE(error->textFormat(), Qt::PlainText);
        // isHidden is used because the form is never shown, so isVisible would be false either
        // way.
        QVERIFY(!error->isHidden());

        TDBase fine;
        OpenPeople(fine, 1);
        TReportForm opened(nullptr, QStringLiteral("people.dbf"), fine);
        // After a successful open, the error line stays hidden.
        QVERIFY(opened.findChild<QLabel *>(QStringLiteral("labOpenError"))->isHidden());
    }

    // The title names the file, and a file name may be 255 bytes without a blank: the title
    // stays one line in the window's width, cut in the middle so the count and the closing
    // words stay, with the whole text as its tool tip; the window and its button stay on the
    // screen.
    void aLongFileNameKeepsTheWindowOnTheScreen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cut");
        // An empty string saves no picture.
        QTest::addColumn<QString>("shot"); // "" for none
        QTest::newRow("a short name") << "sales.dbf" << false << "";
        QTest::newRow("255 bytes") << guitest::FileNameOfBytes(255, QLatin1Char('n'), QStringLiteral(".dbf")) << true
                                   << "hvn-255-byte-name";
        QTest::newRow("255 bytes of two-byte letters")
            << guitest::FileNameOfBytes(255, QChar(0x00E9), QStringLiteral(".dbf")) << true << "";
        QTest::newRow("255 bytes that look like markup")
            << QStringLiteral("<b>") + guitest::FileNameOfBytes(252, QLatin1Char('x'), QStringLiteral(".dbf")) << true
            << "";
        QTest::newRow("255 bytes, its memo file missing")
            << guitest::FileNameOfBytes(255, QLatin1Char('m'), QStringLiteral(".dbf")) << true << "hvn-255-byte-name-no-memo";
    }
    void aLongFileNameKeepsTheWindowOnTheScreen()
    {
        QFETCH(QString, name);
        QFETCH(bool, cut);
        QFETCH(QString, shot);
        TDBase db;
        AddFields(db, 3);
        db.RecordCount = 67;
        const QString source = QStringLiteral("/home/user/tables/") + name;
        // Only the memo row tries to open the sibling .dbt, which does not exist; the test
        // requires that open to fail.
        if (QTest::currentDataTag() == QByteArrayLiteral("255 bytes, its memo file missing"))
            QVERIFY(!db.OpenMemo(KestroUtils::RemoveFileExt(source) + QStringLiteral(".dbt")));
        TReportForm form(nullptr, source, db);
        // Passes the full expected title, whether it must be cut, and the opening and closing
        // words that must stay in sight.
        guitest::CheckLongTitle(form, QStringLiteral("TReportForm"), shot,
                                QStringLiteral("67 records in file '%1' are recoverable:").arg(name), cut,
                                QStringLiteral("67 records in file '"), QStringLiteral(".dbf' are recoverable:"));
        // A failure inside CheckLongTitle returns only from that helper, so the slot stops here
        // itself.
        if (QTest::currentTestFailed())
            return;
        // The open error names the whole path: its lines break inside it, all of it in sight.
        auto *openError = form.findChild<TWrapAnywhereLabel *>(QStringLiteral("labOpenError"));
        QVERIFY(openError);
        // The error line is checked only when shown: it lies inside the form, it is tall enough
        // for its wrapped text, and it spans more than two lines for this long path.
        if (!openError->isHidden()) {
            QVERIFY(form.rect().contains(openError->geometry()));
            QVERIFY(openError->height() >= openError->heightForWidth(openError->width()));
            QVERIFY(openError->height() > 2 * openError->fontMetrics().height());
        }
    }

    void closeEndsTheWindow()
    {
        TDBase db;
        OpenPeople(db, 3);
        TReportForm form(nullptr, QStringLiteral("people.dbf"), db);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *close = form.findChild<QPushButton *>(QStringLiteral("btnClose"));
        QVERIFY(close);
        QCOMPARE(close->text(), QStringLiteral("&Close"));
        // Close is the default button; clicking it hides the dialog with the Rejected result.
        QVERIFY(close->isDefault());
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));

        // The form is shown again so that Escape can be checked as a second way to close it.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::keyClick(&form, Qt::Key_Escape);
        QTRY_VERIFY(!form.isVisible());
    }

    void theReportOfADbase7Table()
    {
        // Level 7: autoincrement IDs, a double, a timestamp and a name longer than 11 characters,
        // whose column shows its first 11.
        DbfWriter writer(0x04);
        writer.WithLevel7Layout()
            .AddField("ID", '+', 4)
            .AddField("CUSTOMER_NAME", 'C', 12)
            .AddField("BALANCE", 'O', 8)
            .AddField("LAST_VISIT", '@', 8);
        // Records 1 to 3 get balances id * -10.5, that is -10.5, -21.0 and -31.5.
        for (int32_t id = 1; id <= 3; ++id)
            writer.AddRecord({DbfWriter::Level7Integer(id), "Customer " + std::to_string(id),
                              DbfWriter::Level7Double(id * -10.5), DbfWriter::Level7Timestamp(2460000 + id, 3600000)});
        const QString path = Write(QStringLiteral("customers.dbf"), writer.Bytes());
        TDBase db;
        const QByteArray source = QFile::encodeName(path);
        // The engine reads the file and fills db through FeedReader; the test expects it to return
        // 1.
        QCOMPARE(Ulvane::RunEngine(&AnalyzeTable, HVN_BLOCK_MASK, source.constData(), 0, db.Options, "", &FeedReader, &db),
                 1);
        // The table is opened only after the engine has filled the fields.
        QVERIFY(db.OpenTable(path));
        TReportForm form(nullptr, path, db);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QAbstractItemModel *model = ListOf(form)->model();
        // "CUSTOMER_NAME" is shown by its first 11 characters, "CUSTOMER_NA".
        QCOMPARE(Captions(*model), (QStringList{QStringLiteral("Record No."), QStringLiteral("ID"),
                                                QStringLiteral("CUSTOMER_NA"), QStringLiteral("BALANCE"),
                                                QStringLiteral("LAST_VISIT")}));
        QCOMPARE(model->rowCount(), 3);
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(model->data(model->index(r, 1)).toString(), QString::number(r + 1));
            // Balances are compared with one decimal place; for example, row 2 gives -31.5.
            QCOMPARE(model->data(model->index(r, 3)).toString(), QString::number((r + 1) * -10.5, 'f', 1));
        }
        // Only the first record's timestamp is compared with its shown text.
        QCOMPARE(model->data(model->index(0, 4)).toString(), QStringLiteral("2023-02-25 01:00:00"));
        guitest::SaveShot(&form, QStringLiteral("TReportForm"), QStringLiteral("dbase7-records"));
    }

    void theReportOfACorpusTable()
    {
        const QString corpus = guitest::CorpusDir();
        // Without a corpus directory, the test is skipped rather than failed.
        if (corpus.isEmpty())
            QSKIP("no corpus");
        const QString path = corpus + QStringLiteral("/dbf/dbase_83.dbf");
        TDBase db;
        const QByteArray source = QFile::encodeName(path);
        QCOMPARE(Ulvane::RunEngine(&AnalyzeTable, HVN_BLOCK_MASK, source.constData(), 0, db.Options, "", &FeedReader, &db),
                 1);
        QVERIFY(db.OpenTable(path));
        // The memo file's name comes from GetMemoFileName, using the path and the header read by
        // the engine.
        QVERIFY(db.OpenMemo(GetMemoFileName(path, db.Header)));
        TReportForm form(nullptr, path, db);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("labTitle"))->text(),
                 QStringLiteral("67 records in file 'dbase_83.dbf' are recoverable:"));
        const QAbstractItemModel *model = ListOf(form)->model();
        QCOMPARE(model->rowCount(), 67);
        // The 16 columns are the record-number column plus the table's 15 fields.
        QCOMPARE(model->columnCount(), 16);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("ID"));
        // The first cell must match what GetFieldText gives for record 0, field 0.
        QCOMPARE(model->data(model->index(0, 1)).toString(), GetFieldText(db, 0, 0));
        guitest::SaveShot(&form, QStringLiteral("TReportForm"), QStringLiteral("records"));
    }
};

// QTEST_MAIN builds the application the forms need and runs every private slot in order.
QTEST_MAIN(ReportFormTest)
#include "ReportFormTest.moc"
