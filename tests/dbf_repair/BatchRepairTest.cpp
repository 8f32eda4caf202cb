// HVN's "&Batch Repair" page driven as a user drives it, with the real engine: a folder of
// healthy tables (built here, and copies of the corpus tables with their memo files), damaged
// copies (header zeroed, cut in half, empty, random bytes, gone before the run) and a table
// whose target exists; the statuses per row; the whole corpus folder; the log kept; a stop with
// the fake engine; and the search window handing its results to both pages.
#include "GuiTestSupport.h"
#include "MainFormHarness.h"

#include "dbf_repair/SearchFrm.h"
#include "frontend_common/BatchRepair.h"
#include "frontend_common/DragEdit.h"
#include "frontend_common/KestroTypes.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/PathItemDelegate.h"
#include "frontend_common/platform/Dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QTextDocumentFragment>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QHeaderView>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

using namespace harness;
using Dialogs::Asked;
using Dialogs::Button;
namespace Texts = KestroTypes;

namespace {

QStringList Column(const QTreeWidget *list, int column)
{
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts << list->topLevelItem(row)->text(column);
    return texts;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A table of 3 fields and 60 records: a cut in half falls well inside its records.
testsupport::DbfWriter LongTable()
{
    testsupport::DbfWriter writer(0x03);
    writer.AddField("NAME", 'C', 12).AddField("AMOUNT", 'N', 8, 2).AddField("DAY", 'D', 8);
    for (int i = 0; i < 60; ++i)
        writer.AddRecord({"row " + std::to_string(i), "   12.50", "20240131"});
    return writer;
}

// The text a user reads in a tool tip: Qt shows a tip that may be rich text as rich text.
QString ReadToolTip(const QString &tip)
{
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

QString Summary(int count) { return KestroUtils::Format(Texts::SFilesRepairedSuccessfully, {count}); }

// The corpus tables, sorted, each with its memo twins (same stem, any case).
QStringList CorpusTables() { return guitest::CorpusFiles(QStringLiteral("dbf"), QStringLiteral("*.dbf")); }

} // namespace

class BatchRepairTest : public QObject {
    Q_OBJECT

    guitest::IsolatedEnvironment m_environment;
    QTemporaryDir m_work;
    std::unique_ptr<TMainForm> m_window;

    QString WorkFile(const QString &name) const { return m_work.filePath(name); }

    std::unique_ptr<TMainForm> NewWindow(bool fakeEngine)
    {
        auto window = std::make_unique<TMainForm>(Arguments({}), FakeHooks(fakeEngine));
        window->show();
        window->pcMain->setCurrentWidget(window->tsBatch);
        return window;
    }

    // The search window, run by the window's modal hook: the search over `folder`, the rows
    // chosen (all when empty), then "&OK" or "&Cancel".
    void SearchAndChoose(QAbstractButton *pressed, const QString &folder,
                         const QList<int> &rows, bool ok, const QString &shot = QString())
    {
        bool ran = false;
        Modals().handler = [&](QDialog &dialog) {
            auto *search = qobject_cast<TSearchForm *>(&dialog);
            QVERIFY(search != nullptr);
            auto *look = Child<QComboBox>(search, "cmbDirectory");
            look->lineEdit()->clear();
            QTest::keyClicks(look->lineEdit(), folder);
            Dialogs::QueueAnswer(Button::Ok); // "Search is completed. ..."
            QTest::mouseClick(Child<QPushButton>(search, "Button1"), Qt::LeftButton);
            QTRY_VERIFY(!search->Searching());
            auto *results = Child<QTreeView>(search, "fl");
            QTRY_COMPARE(results->model()->rowCount(), 4);
            results->clearSelection();
            const QList<int> chosen = rows.isEmpty() ? QList<int>{0, 1, 2, 3} : rows;
            for (int row : chosen)
                QTest::mouseClick(results->viewport(), Qt::LeftButton, Qt::ControlModifier,
                                  results->visualRect(results->model()->index(row, 0)).center());
            if (!shot.isEmpty())
                guitest::SaveShot(search, QStringLiteral("TSearchForm"), shot);
            QTest::mouseClick(Child<QPushButton>(search, ok ? "btnOK" : "btnCancel"), Qt::LeftButton);
            QTRY_VERIFY(!search->isVisible());
            ran = true;
        };
        QTest::mouseClick(pressed, Qt::LeftButton);
        Modals().handler = nullptr;
        QVERIFY(ran);
        const QList<Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].text, KestroUtils::Format(QStringLiteral("Search is completed. %d file(s) found."), {4}));
    }

private slots:
    void init()
    {
        QVERIFY(m_work.isValid());
        StartAfresh(m_environment);
        ResetScript();
    }

    void cleanup()
    {
        m_window.reset();
        VerifyNoUnexpectedBoxes();
    }

    // --- The real engine ----------------------------------------------------------------------

    // A FIFO and a folder named like tables, between good tables (one named in Latin-1 bytes):
    // each of the two fails before the engine sees it (the FIFO is never opened, so the batch
    // does not block), and the batch goes on with the next row.
    void fifoAndFolderFailBetweenGoodTables()
    {
        guitest::NativeTempDir folder;
        const QByteArray native = KestroUtils::NativePath(folder.path());
        const std::vector<uint8_t> healthy = LongTable().Bytes();
        const QString first = folder.filePath(QStringLiteral("first.dbf"));
        const QString pipe = folder.filePath(QStringLiteral("pipe.dbf"));
        const QString subfolder = folder.filePath(QStringLiteral("folder.dbf"));
        const QString latin1 = KestroUtils::PathFromNative(native + "/caf\xe9.dbf");
        const QString last = folder.filePath(QStringLiteral("last.dbf"));
        WriteFile(first, healthy);
        WriteFile(latin1, healthy);
        WriteFile(last, healthy);
        QCOMPARE(::mkfifo(KestroUtils::NativePath(pipe).constData(), 0600), 0);
        QCOMPARE(::mkdir(KestroUtils::NativePath(subfolder).constData(), 0700), 0);

        m_window = NewWindow(false);
        AddFilesThroughDialog(*m_window, {first, pipe, latin1, subfolder, last});
        Dialogs::QueueAnswer(Button::Ok); // the summary
        StartBatch(*m_window);

        const QList<Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].text, Summary(3));
        const QString shownLatin1 = folder.filePath(QStringLiteral("caf\uFFFD.dbf"));
        QCOMPARE(Column(m_window->FileList, TBatchRepair::SourceColumn),
                 (QStringList{first, pipe, shownLatin1, subfolder, last}));
        QCOMPARE(Column(m_window->FileList, TBatchRepair::StatusColumn),
                 (QStringList{Texts::SStatusSuccessful, Texts::SStatusFailed, Texts::SStatusSuccessful,
                              Texts::SStatusFailed, Texts::SStatusSuccessful}));
        QCOMPARE(TBatchRepair::RowPath(*m_window->FileList->topLevelItem(2), TBatchRepair::SourceColumn), latin1);
        QCOMPARE(m_window->FileList->topLevelItem(2)->text(TBatchRepair::TargetColumn),
                 folder.filePath(QStringLiteral("caf\uFFFD_fixed.dbf")));
        // The log names each refused file where its engine lines would stand.
        const QStringList log = m_window->LogLines();
        QVERIFY(log.contains(QStringLiteral("Cannot open file %1").arg(pipe)));
        QVERIFY(log.contains(QStringLiteral("Cannot open file %1").arg(subfolder)));
        QVERIFY(log.contains(QStringLiteral("File to be repaired: '%1'; File size = %2 bytes")
                                 .arg(shownLatin1, QLocale().toString(static_cast<qlonglong>(healthy.size())))));
        guitest::SaveShot(m_window.get(), QStringLiteral("TMainForm"), QStringLiteral("batch-fifo-folder-latin1"));
    }

    // Nine tables of one long folder, whose paths differ only in their names: every row shows
    // its file name whole in both path columns, the folder cut in its middle, so the rows can
    // be told apart; the whole path is the cell's tool tip.
    void longPathsKeepTheirFileNames()
    {
        const QString folder =
            WorkFile(QStringLiteral("recovered-tables-of-the-sales-department/of-the-year-2024/branch-office-north"));
        QVERIFY(QDir().mkpath(folder));
        QStringList sources;
        for (int i = 1; i <= 9; ++i) {
            sources << folder + QStringLiteral("/sales_%1.dbf").arg(i, 2, 10, QLatin1Char('0'));
            WriteFile(sources.last(), SmallTable().Bytes());
        }
        m_window = NewWindow(true);
        AddFilesThroughDialog(*m_window, sources);
        Dialogs::QueueAnswer(Button::Ok); // the summary
        StartBatch(*m_window);
        QCOMPARE(Dialogs::TakeAsked().size(), 1);

        QTreeWidget *list = m_window->FileList;
        auto *paths = qobject_cast<TPathItemDelegate *>(list->itemDelegateForColumn(TBatchRepair::SourceColumn));
        QVERIFY(paths != nullptr);
        QCOMPARE(list->itemDelegateForColumn(TBatchRepair::TargetColumn), paths);
        for (const TBatchRepair::Column column : {TBatchRepair::SourceColumn, TBatchRepair::TargetColumn}) {
            QStringList drawn;
            for (int row = 0; row < list->topLevelItemCount(); ++row) {
                const QString path = column == TBatchRepair::SourceColumn
                                         ? sources.at(row)
                                         : KestroUtils::GetFixedFileName(sources.at(row));
                const QString text = paths->DrawnText(*list, list->model()->index(row, column));
                QVERIFY2(text.endsWith(QLatin1Char('/') + QFileInfo(path).fileName()), qPrintable(text));
                QVERIFY2(text.contains(QChar(0x2026)), qPrintable(text));
                QVERIFY(list->fontMetrics().horizontalAdvance(text) < list->columnWidth(column));
                QCOMPARE(list->topLevelItem(row)->text(column), path);
                QCOMPARE(ReadToolTip(list->topLevelItem(row)->toolTip(column)), path);
                drawn << text;
            }
            drawn.removeDuplicates();
            QCOMPARE(drawn.size(), sources.size());
        }
        guitest::SaveShot(m_window.get(), QStringLiteral("TMainForm"), QStringLiteral("batch-nine-long-targets"));
    }

    void statusesOverHealthyAndDamagedTables()
    {
        QTemporaryDir folder(WorkFile(QStringLiteral("tables-XXXXXX")));
        const QDir dir(folder.path());
        auto path = [&](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
        const std::vector<uint8_t> healthy = LongTable().Bytes();

        // Built here, so the test runs without the corpus as well.
        WriteFile(path("healthy.dbf"), healthy);
        std::vector<uint8_t> zeroedHeader = healthy;
        std::fill_n(zeroedHeader.begin(), 32, uint8_t{0});
        WriteFile(path("zeroed_header.dbf"), zeroedHeader);
        WriteFile(path("cut_in_half.dbf"), std::vector<uint8_t>(healthy.begin(), healthy.begin()
                                                                 + static_cast<std::ptrdiff_t>(healthy.size() / 2)));
        WriteFile(path("empty.dbf"), {});
        std::vector<uint8_t> noise(4096);
        QRandomGenerator random(20240131);
        for (uint8_t &byte : noise)
            byte = static_cast<uint8_t>(random.bounded(256));
        WriteFile(path("random_bytes.dbf"), noise);
        WriteFile(path("gone_before_the_run.dbf"), healthy);
        WriteFile(path("target_exists.dbf"), healthy);
        WriteFile(path("target_exists_fixed.dbf"), {0x42});

        QStringList files = {path("healthy.dbf"),     path("zeroed_header.dbf"),       path("cut_in_half.dbf"),
                             path("empty.dbf"),       path("random_bytes.dbf"),        path("gone_before_the_run.dbf"),
                             path("target_exists.dbf")};
        QStringList statuses = {Texts::SStatusSuccessful, Texts::SStatusSuccessful, Texts::SStatusSuccessful,
                                Texts::SStatusFailed,     Texts::SStatusFailed,     Texts::SStatusFailed,
                                Texts::SStatusSuccessful};
        // Copies of the corpus tables with their memo files, when the corpus is there.
        for (const QString &table : CorpusTables()) {
            const QFileInfo info(table);
            for (const QFileInfo &twin : info.dir().entryInfoList({info.completeBaseName() + QStringLiteral(".*")}))
                QVERIFY(QFile::copy(twin.filePath(), dir.filePath(twin.fileName())));
            files << dir.filePath(info.fileName());
            statuses << Texts::SStatusSuccessful;
        }
        for (const QString &file : files)
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        m_window = NewWindow(false);
        AddFilesThroughDialog(*m_window, files, 2);
        QCOMPARE(m_window->Settings().OpenFilterIndex, 2);
        QVERIFY(QFile::remove(path("gone_before_the_run.dbf")));
        const QByteArray existingTarget = ReadAll(path("target_exists_fixed.dbf"));

        Dialogs::QueueAnswer(Button::Yes); // overwrite target_exists_fixed.dbf
        const int succeeded = static_cast<int>(statuses.count(Texts::SStatusSuccessful));
        Dialogs::QueueAnswer(Button::Ok);
        StartBatch(*m_window);

        const QList<Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0].text, QStringLiteral("A file named 'target_exists_fixed.dbf' already exists. Overwrite it?"));
        QCOMPARE(asked[1].text, Summary(succeeded));
        QCOMPARE(Column(m_window->FileList, TBatchRepair::SourceColumn), files);
        QCOMPARE(Column(m_window->FileList, TBatchRepair::StatusColumn), statuses);
        QStringList targets;
        for (const QString &file : files)
            targets << KestroUtils::GetFixedFileName(file);
        QCOMPARE(Column(m_window->FileList, TBatchRepair::TargetColumn), targets);
        // The batch writes no target and keeps no record reader.
        for (const QString &target : targets)
            if (!target.endsWith(QLatin1String("/target_exists_fixed.dbf")))
                QVERIFY2(!QFileInfo::exists(target), qPrintable(target));
        QCOMPARE(ReadAll(path("target_exists_fixed.dbf")), existingTarget);
        QVERIFY(m_window->SourceTable() == nullptr);
        QVERIFY(Modals().shown.isEmpty());

        // The log is kept: each file's line, with the engine's lines after it; the file that went
        // before its turn is refused without an engine call, as every name that is no regular
        // file is.
        const QStringList log = m_window->LogLines();
        qsizetype at = -1;
        for (const QString &file : files) {
            const QString started =
                file.endsWith(QLatin1String("/gone_before_the_run.dbf"))
                    ? QStringLiteral("Cannot open file %1").arg(file)
                    : KestroUtils::Format(Texts::SFileToBeRepaired, {file, KestroUtils::GetFileSize64(file)});
            const qsizetype next = log.indexOf(started, at + 1);
            QVERIFY2(next > at, qPrintable(started));
            at = next;
        }
        QVERIFY2(log.size() > files.size() * 2, qPrintable(log.join(QLatin1Char('\n'))));
        QVERIFY(!m_window->txtRepairLog->toPlainText().isEmpty());

        m_window->FileList->scrollToTop();
        // Every column in sight: the statuses are never cut off at the list's right edge.
        QTreeWidget *list = m_window->FileList;
        QVERIFY2(list->header()->length() <= list->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(list->header()->length()).arg(list->viewport()->width())));
        QVERIFY(list->columnWidth(2) > list->header()->fontMetrics().horizontalAdvance(QStringLiteral("Repair Status")));
        guitest::SaveShot(m_window.get(), QStringLiteral("TMainForm"), QStringLiteral("batch-statuses"));
    }

    void wholeCorpusFolderIsSuccessful()
    {
        const QStringList tables = CorpusTables();
        if (tables.isEmpty())
            QSKIP("the corpus (../shared/corpus) is absent");
        const QString folder = QFileInfo(tables.first()).path();
        const QStringList before = QDir(folder).entryList(QDir::Files, QDir::Name);
        m_window = NewWindow(false);
        m_window->Batch().AddFilesToList(tables);
        Dialogs::QueueAnswer(Button::Ok);
        StartBatch(*m_window);
        const QList<Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1); // no target exists: no prompt
        QCOMPARE(asked[0].text, Summary(static_cast<int>(tables.size())));
        QCOMPARE(Column(m_window->FileList, TBatchRepair::StatusColumn),
                 QStringList(tables.size(), Texts::SStatusSuccessful));
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), before);
    }

    // --- The fake engine -------------------------------------------------------------------------

    void stopDuringABatchDropsTheEnginesLayout()
    {
        m_window = NewWindow(true);
        QStringList files;
        for (const char *name : {"one.dbf", "two.dbf", "three.dbf"}) {
            files << WorkFile(QString::fromLatin1(name));
            WriteFile(files.last(), SmallTable().Bytes());
        }
        AddFilesThroughDialog(*m_window, files);
        Script().descriptors = {testsupport::MakeDescriptor("NAME", 'C', 10)};
        Script().recordArea = RecordArea(65, 2);
        Script().runUntilStopped = true;
        bool searchDisabled = false;
        Script().duringRun = [&](int step) {
            if (step != 2)
                return;
            searchDisabled = !m_window->btnSearchFiles->isEnabled();
            QVERIFY(m_window->SourceTable() == nullptr);
            QTest::mouseClick(m_window->btnRepairFiles, Qt::LeftButton);
        };
        Script().result = 0;
        Dialogs::QueueAnswer(Button::Ok);
        StartBatch(*m_window);
        QCOMPARE(Dialogs::TakeAsked().size(), 1);
        QVERIFY(searchDisabled);
        QVERIFY(m_window->btnSearchFiles->isEnabled());
        QCOMPARE(Script().calls, 1);
        QCOMPARE(Column(m_window->FileList, TBatchRepair::StatusColumn),
                 (QStringList{Texts::SStatusAborted, Texts::SStatusNotRepaired, Texts::SStatusNotRepaired}));
    }

    // --- The search window -------------------------------------------------------------------------

    void searchResultsGoToBothPages()
    {
        QTemporaryDir tree(WorkFile(QStringLiteral("tree-XXXXXX")));
        const QString root = QFileInfo(tree.path()).canonicalFilePath();
        QVERIFY(QDir(root).mkpath(QStringLiteral("sub")));
        const QStringList names = {QStringLiteral("a.dbf"), QStringLiteral("A.DBF"), QStringLiteral("sub/c.Dbf"),
                                   QStringLiteral(".hidden.dbf"), QStringLiteral("notes.txt")};
        for (const QString &name : names)
            WriteFile(root + QLatin1Char('/') + name, SmallTable().Bytes());

        m_window = NewWindow(true);
        // One file is in the list already, spelled another way.
        QVERIFY(m_window->Batch().AddFileToList(root + QStringLiteral("/sub/../a.dbf")));

        SearchAndChoose(m_window->btnSearchFiles, root, {}, true,
                        QStringLiteral("batch-results"));
        QCOMPARE(Modals().shown, QStringList{QStringLiteral("SearchForm")});
        TSearchForm *search = m_window->SearchForm();
        QVERIFY(search != nullptr);
        QCOMPARE(search->Tag(), 1);
        QStringList chosen = search->SelectedFiles();
        QCOMPARE(chosen.size(), 4);
        // Every result once, in the search's order, after the row that was there; the same file
        // spelled another way is not added twice, the other case of its name is.
        QStringList expected{root + QStringLiteral("/sub/../a.dbf")};
        for (const QString &file : chosen)
            if (file != root + QStringLiteral("/a.dbf"))
                expected << file;
        QCOMPARE(Column(m_window->FileList, TBatchRepair::SourceColumn), expected);
        QVERIFY(expected.contains(root + QStringLiteral("/A.DBF")));
        QVERIFY(expected.contains(root + QStringLiteral("/.hidden.dbf")));

        // The open dialog's choice of a file found by the search adds nothing.
        AddFilesThroughDialog(*m_window, {root + QStringLiteral("/sub/c.Dbf")});
        QCOMPARE(m_window->FileList->topLevelItemCount(), expected.size());

        // "&Cancel" hands nothing over, whatever was selected.
        SearchAndChoose(m_window->btnSearchFiles, root + QStringLiteral("/"), {0}, false);
        QCOMPARE(search->Tag(), 0);
        QCOMPARE(m_window->FileList->topLevelItemCount(), expected.size());

        // The Repair page's button: single selection, the first selected result is the source.
        m_window->pcMain->setCurrentWidget(m_window->tsRepair);
        const QString typedBefore = m_window->txtSrcFile->text();
        SearchAndChoose(m_window->btnSrcSearch, root, {}, false);
        QCOMPARE(m_window->txtSrcFile->text(), typedBefore);
        SearchAndChoose(m_window->btnSrcSearch, root, {2, 1}, true);
        chosen = search->SelectedFiles();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(m_window->txtSrcFile->text(), chosen.first());
        QCOMPARE(m_window->txtDstFile->text(), KestroUtils::GetFixedFileName(chosen.first()));
        QVERIFY(m_window->btnRepair->isEnabled());
        QCOMPARE(m_window->FileList->topLevelItemCount(), expected.size());
    }
};

QTEST_MAIN(BatchRepairTest)
#include "BatchRepairTest.moc"
