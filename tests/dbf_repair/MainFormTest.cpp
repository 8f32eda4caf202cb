// HVN's main window driven as a user drives it: the single repair road on the corpus tables with
// the real engine (log, result window, record report), and with a fake engine the overwrite
// prompt, the option word, the callback codes, the report's open failures, the saved log, the
// file fields, the dialogs and links, the number edits and the pages; a stop while the real
// engine judges where the records of a huge table start. (The other stop requests are the
// shared base's: frontend_common/RepairRoadTest.)
#include "GuiTestSupport.h"
#include "MainFormHarness.h"

#include "dbf_repair/ReportFrm.h"
#include "dbf_repair/SearchFrm.h"
#include "dbf_repair/SpecConsts.h"
#include "frontend_common/Animate.h"
#include "frontend_common/DragEdit.h"
#include "frontend_common/HelpFrm.h"
#include "frontend_common/KestroTypes.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/logdlg.h"
#include "frontend_common/MsgFrm.h"
#include "frontend_common/ShownCell.h"
#include "frontend_common/platform/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <memory>

using namespace harness;
namespace Texts = KestroTypes;

// Registers Dialogs::Button with the meta-type system, which QTest::addColumn and QFETCH need
// before overwritePrompt_data can hold a button answer in its rows.
Q_DECLARE_METATYPE(Dialogs::Button)

namespace {

// The field names and record count of an intact table's own header.
struct HeaderLayout {
    // Names in descriptor order, each cut at its first NUL inside the 11 name bytes, so "NAME"
    // followed by seven zero bytes reads as "NAME".
    QStringList names;
    // One type letter per name, at the same index; singleRoadOnCorpusTables looks for 'M' here to
    // find which report columns hold memos.
    QList<char> types;
    // Stays 0 when the file cannot be opened or is shorter than the 32-byte table header.
    uint32_t recordCount = 0;
};

// Reads the header with plain byte arithmetic, apart from the engine and the report, so the corpus
// test has an independent count and name list to hold the window's report against; it believes
// whatever the header says, so it only fits intact tables.
HeaderLayout ReadHeaderLayout(const QString &path)
{
    HeaderLayout layout;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return layout;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 32)
        return layout;
    // Each byte goes through uint8_t before widening, so a byte of 0x80 or more is not
    // sign-extended when shifted into the count.
    auto byte = [&](qsizetype i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(i))); };
    // The count is little-endian in bytes 4 to 7: bytes 02 01 00 00 give 2 + 1 * 256 = 258
    // records.
    layout.recordCount = byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
    // Descriptors are 32 bytes each from offset 32; the walk ends at the 0x0D terminator or when
    // fewer than 32 bytes are left, so a header with no terminator cannot read past the file's
    // end.
    for (qsizetype at = 32; at + 32 <= bytes.size() && bytes.at(at) != '\r'; at += 32) {
        const QByteArray name = bytes.mid(at, 11);
        const qsizetype nul = name.indexOf('\0');
        layout.names.append(QString::fromLatin1(nul < 0 ? name : name.left(nul)));
        // The type letter is byte 11 of the descriptor, right after the 11 name bytes.
        layout.types.append(bytes.at(at + 11));
    }
    return layout;
}

// A cell of the report's table.
QString Cell(TReportList *view, int row, int column)
{
    // Reads the display value through the report's model rather than the painted view, so a test
    // sees the text the model hands out for that cell.
    return view->model()->data(view->model()->index(row, column)).toString();
}

// The lines of a text file, and whether it holds a carriage return.
QStringList FileLines(const QString &path, bool *hasCarriageReturn = nullptr)
{
    // An unreadable file gives an empty list and leaves *hasCarriageReturn untouched, which is why
    // saveLog presets its flag to true: an unreadable log then fails the check.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    // Looked for in the whole text before splitting on '\n' only, since a CRLF file would
    // otherwise leave '\r' at the end of each line.
    if (hasCarriageReturn != nullptr)
        *hasCarriageReturn = text.contains(QLatin1Char('\r'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A text ending in a newline splits into a last empty element, dropped here: "a\nb\n" gives
    // {"a", "b"}; only one is dropped, so "a\n\n" gives {"a", ""}.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The corpus tables drive two data functions; with no corpus they yield no rows and the tests
// themselves skip.
QStringList CorpusTables() { return guitest::CorpusFiles(QStringLiteral("dbf"), QStringLiteral("*.dbf")); }

// The real AnalyzeTable between the window and libHVN.so, counting the engine's stop queries
// and noting whether the field descriptors were sent; the window's callback and its fast path
// answer everything as they do without it.
struct CountedCall {
    // The window's own callback, restored from the block so every code still reaches the window
    // after counting.
    EngineCallbackFn callback = nullptr;
    // Handed back unchanged with each forwarded call, so the window finds its own state.
    uintptr_t userData = 0;
    // Read by the stop test's timer while the engine is still running, to note how many queries
    // came before the click.
    qint64 stopQueries = 0;
    // Turns true at the first CB_FIELD_DESCRIPTOR and stays true for the rest of the call.
    bool descriptorsSent = false;
};

// One static record, since the replacement callback receives no pointer of its own to reach it;
// each CountingAnalyzeTable call overwrites it.
CountedCall &Counted()
{
    static CountedCall counted;
    return counted;
}

// Its own user-data argument goes unused: the stored value is passed on instead.
int32_t CountingCallback(int32_t code, const void *data, uintptr_t)
{
    CountedCall &counted = Counted();
    // Only CB_QUERY_CANCEL counts; progress and other codes pass through uncounted.
    counted.stopQueries += code == CB_QUERY_CANCEL ? 1 : 0;
    counted.descriptorsSent = counted.descriptorsSent || code == CB_FIELD_DESCRIPTOR;
    // The window's answer is returned as is, so a "stop" the window gives at a query reaches the
    // real engine.
    return counted.callback(code, data, counted.userData);
}

// Stands in for the engine hook so the real libHVN.so runs while each callback passes through
// CountingCallback first.
int32_t CountingAnalyzeTable(const EngineArgumentBlock *maskedBlock)
{
    // The window's block is const, so the callback is swapped in a copy.
    EngineArgumentBlock block = *maskedBlock;
    // The block arrives masked with HVN_BLOCK_MASK; it is unmasked here so the callback and user
    // data can be read and replaced.
    EngineMaskBlock(&block, HVN_BLOCK_MASK);
    // Resets the counts and stores the window's callback at the start of every engine call.
    Counted() = CountedCall{reinterpret_cast<EngineCallbackFn>(block.callback), block.userData};
    block.callback = reinterpret_cast<uintptr_t>(&CountingCallback);
    // Masked again after the swap, so AnalyzeTable receives the block in the same masked form the
    // window sent.
    EngineMaskBlock(&block, HVN_BLOCK_MASK);
    return AnalyzeTable(&block);
}

} // namespace

// Drives TMainForm through its widgets; each test slot gets a fresh user and work folder from
// init, and cleanup checks the boxes left over.
class MainFormTest : public QObject {
    Q_OBJECT

private:
    // Reset by StartAfresh before every test, which also gives the settings and temporary folder
    // their fresh state.
    guitest::IsolatedEnvironment m_environment;
    // Created once for the whole run and handed to StartAfresh, so tables written by one test do
    // not reach the next.
    QTemporaryDir m_work;

    QString WorkFile(const QString &name) const { return m_work.filePath(name); }

    // fakeEngine false wires libHVN.so itself through FakeHooks, as the corpus and Latin-1 tests
    // need.
    std::unique_ptr<TMainForm> NewWindow(const QStringList &parameters = {}, bool fakeEngine = true)
    {
        auto window = std::make_unique<TMainForm>(Arguments(parameters), FakeHooks(fakeEngine));
        window->show();
        return window;
    }

    // A small table in the work folder, with its descriptors and record area in the script.
    QString PrepareSmallTable(const QString &name = QStringLiteral("small.dbf"))
    {
        const testsupport::DbfWriter writer = SmallTable();
        const QString path = WorkFile(name);
        WriteFile(path, writer.Bytes());
        // One descriptor per written field, in order, as the real engine would report them for
        // this file.
        for (std::size_t i = 0; i < writer.FieldCount(); ++i)
            Script().descriptors.push_back(writer.Descriptor(i));
        // The record area matches the file: records start at the writer's header length and the
        // count is 2, the two records SmallTable adds.
        Script().recordArea = RecordArea(writer.HeaderLength(), 2);
        return path;
    }

private slots:
    void initTestCase()
    {
        // Every test writes into m_work, so the run stops here if the folder could not be made.
        QVERIFY(m_work.isValid());
        ::setenv("MY_SECRET_TOKEN", "abc", 1);
    }

    void init()
    {
        // Every test starts with an empty work folder and a fresh user.
        StartAfresh(m_environment, m_work.path());
        // Script() is a static shared by all tests; without this, descriptors, hooks and counts
        // from the previous test would feed the next engine call.
        ResetScript();
    }

    // Runs after every test slot, so each test must take or answer every box it causes.
    void cleanup() { VerifyNoUnexpectedBoxes(); }

    // --- The real engine on the corpus ---------------------------------------------------------

    // A header length that does not fit the table makes the engine judge the places the records
    // may start over the whole record area, here a sparse table of 64 GiB: a pass that reports
    // no progress and asks the stop query before each of its 65,536 chunks. The user presses
    // "&Stop Repair" once the descriptors are in; the window takes it at one of those queries,
    // the judging ends a small part of the way in, and the run says it was aborted.
    void stopWhileTheRecordStartsOfAHugeTableAreJudged()
    {
        // One 20-byte character field and 50 records make a small real table before the header
        // length is spoiled.
        testsupport::DbfWriter writer(0x03);
        writer.AddField("NAME", 'C', 20);
        for (int i = 0; i < 50; ++i)
            writer.AddRecord({"                 abc"});
        std::vector<uint8_t> bytes = writer.Bytes();
        // A single-field header is 32 + 32 + 1 = 65 bytes long, so 1234 points past the
        // descriptors and into the records, which do not fit it.
        bytes[8] = 0xD2, bytes[9] = 0x04; // header length 1234
        const QString path = WorkFile(QStringLiteral("huge.dbf"));
        WriteFile(path, bytes);
        constexpr qint64 kSize = qint64{64} << 30;
        // Extends the file to 64 GiB without writing data; a file system that cannot hold it skips
        // the test instead of filling the disk.
        if (::truncate(QFile::encodeName(path).constData(), kSize) != 0)
            QSKIP("the file system holds no sparse file of 64 GiB");
        // 64 GiB >> 20 gives 65,536 chunks, one stop query each.
        constexpr qint64 kChunks = kSize >> 20; // the judging reads 1 MiB at a time

        // FakeHooks(false) keeps the recorded modals and links; only the engine entry is then
        // replaced by the counting wrapper.
        TRepairMainFormHooks hooks = FakeHooks(false);
        hooks.engine = &CountingAnalyzeTable;
        auto window = std::make_unique<TMainForm>(Arguments({}), hooks);
        window->show();
        TMainForm *form = window.get();
        // -1 marks "not clicked yet"; it also keeps the timer from clicking twice.
        qint64 queriesAtClick = -1;
        QTimer user;
        // The timer only fires if the window runs the event loop while the engine works, which the
        // test needs for the click to land during the run.
        user.setInterval(5);
        connect(&user, &QTimer::timeout, form, [&] {
            // Clicks only while busy and after the descriptors arrived, so the stop falls in the
            // judging pass and not before the header is read.
            if (form->Busy() && Counted().descriptorsSent && queriesAtClick < 0) {
                queriesAtClick = Counted().stopQueries;
                QTest::mouseClick(form->btnRepair, Qt::LeftButton);
            }
        });
        user.start();
        // The answer for the box that reports the abort, checked below as the single box asked.
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        StartRepair(*window, path);
        user.stop();

        QVERIFY(queriesAtClick >= 0);
        // The bound is 65,536 / 10 = 6,553 queries: more would mean the stop was not taken soon
        // after the click.
        QVERIFY2(Counted().stopQueries < kChunks / 10, qPrintable(QString::number(Counted().stopQueries)));
        QCOMPARE(window->LastOutcome(), TRepairMainForm::RepairOutcome::Stopped);
        QCOMPARE(window->LogLines().last(), Texts::SUserAbortsRepair);
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).text, Texts::SUserAbortsRepair);
        // A stopped run shows neither the result window nor the report.
        QVERIFY(Modals().shown.isEmpty());
        // Removes the 64 GiB file at once so the work folder does not carry it into later tests.
        QVERIFY(QFile::remove(path));
    }

    void singleRoadOnCorpusTables_data()
    {
        QTest::addColumn<QString>("table");
        for (const QString &path : CorpusTables())
            QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
    }

    void singleRoadOnCorpusTables()
    {
        if (guitest::CorpusDir().isEmpty())
            QSKIP("the corpus (../shared/corpus) is absent");
        QFETCH(QString, table);
        const HeaderLayout layout = ReadHeaderLayout(table);
        const QByteArray before = FileHash(table);
        // The target is proposed beside the table: corpus/t.dbf gives corpus/t_fixed.dbf;
        // completeBaseName drops only the last suffix.
        const QString target = QFileInfo(table).path() + QLatin1Char('/') + QFileInfo(table).completeBaseName()
                               + QStringLiteral("_fixed.dbf");
        // The test later checks that no target appears, which only proves something if none was
        // there before.
        QVERIFY2(!QFileInfo::exists(target), "the corpus holds no target of ours");
        const bool pictures = QFileInfo(table).fileName() == QLatin1String("dbase_83.dbf");

        QString resultMessage;
        QStringList titles;
        int rows = -1;
        uint32_t recoveredCount = 0;
        int longestMemo = -1;
        int filledMemos = 0;
        int cellsNotAsRead = 0; // memo cells that do not show the reader's text as ShownCell writes it
        const TDBase *reader = nullptr;
        // Runs while the result window is shown; the window's source table is still open then, and
        // its record count is taken before the run closes it.
        auto lookAtResult = [&](TMsgForm &result) {
            resultMessage = Child<QLabel>(&result, "labMsg")->text();
            if (pictures)
                guitest::SaveShot(&result, QStringLiteral("TMsgForm"), QStringLiteral("hvn-result"));
            auto *main = qobject_cast<TMainForm *>(result.parentWidget());
            reader = main != nullptr ? main->SourceTable() : nullptr;
            recoveredCount = reader != nullptr ? reader->RecordCount : 0;
        };
        Modals().handler = ThroughReport(lookAtResult, [&](QDialog &dialog) {
            if (qobject_cast<TReportForm *>(&dialog) != nullptr) {
                auto *list = Child<TReportList>(&dialog, "ReportList");
                titles = HeaderTexts(list->model());
                rows = list->model()->rowCount();
                // Only memo fields are compared, and the report column is field + 1 because column
                // 0 is "Record No.".
                for (int field = 0; field < layout.types.size(); ++field) {
                    if (layout.types.at(field) != 'M')
                        continue;
                    // At most the first 200 rows are read, and only once lookAtResult found the
                    // source table.
                    for (int row = 0; row < rows && row < 200 && reader != nullptr; ++row) {
                        const QString text = GetFieldText(*reader, static_cast<uint32_t>(row), field);
                        longestMemo = std::max(longestMemo, static_cast<int>(text.size()));
                        filledMemos += text.trimmed().isEmpty() ? 0 : 1;
                        cellsNotAsRead += Cell(list, row, field + 1) == ShownCell::FromText(text) ? 0 : 1;
                    }
                }
                if (pictures)
                    guitest::SaveShot(&dialog, QStringLiteral("TReportForm"), QStringLiteral("hvn-report"));
            }
        });

        // With -E and a table the window runs the whole repair from its constructor, so the exit
        // status and the modal list are ready once make_unique returns.
        auto window = std::make_unique<TMainForm>(Arguments({QStringLiteral("-E"), table}), FakeHooks(false));
        QCOMPARE(window->CommandLineExitStatus(), std::optional<int>(0));
        QCOMPARE(Modals().shown, (QStringList{QStringLiteral("MsgForm"), QStringLiteral("ReportForm")}));
        if (pictures)
            guitest::SaveShot(window.get(), QStringLiteral("TMainForm"), QStringLiteral("repair-log"));

        // The log: the window's lines around what the engine wrote, in order.
        const QStringList log = window->LogLines();
        // 5 opening lines plus 6 closing lines make 11, so more than 11 means the engine wrote at
        // least one line between them.
        QVERIFY2(log.size() > 11, qPrintable(log.join(QLatin1Char('\n'))));
        const QString success = QStringLiteral("File '%1' has been repaired successfully.").arg(table);
        // The size is formatted with the current locale's group separators, as the window writes
        // it.
        QCOMPARE(log.mid(0, 5),
                 (QStringList{Texts::SStartRepairProcess, Texts::SSeparatorLine,
                              QStringLiteral("File to be repaired: '%1'; File size = %2 bytes")
                                  .arg(table, QLocale().toString(QFileInfo(table).size())),
                              QStringLiteral("Output fixed file as: '%1'").arg(target), Texts::SSeparatorLine}));
        // The last six lines: separator, consumed time, separator, completion text, separator,
        // success line.
        const QStringList tail = log.mid(log.size() - 6);
        QCOMPARE(tail.at(0), Texts::SSeparatorLine);
        // The time varies from run to run, so only its form is matched.
        QVERIFY2(QRegularExpression(QStringLiteral("^Consumed time: \\d+ hour\\(s\\) \\d+ minute\\(s\\) \\d+ "
                                                   "second\\(s\\) \\d+ millisecond\\(s\\)\\.$"))
                     .match(tail.at(1))
                     .hasMatch(),
                 qPrintable(tail.at(1)));
        QCOMPARE(tail.mid(2), (QStringList{Texts::SSeparatorLine, Texts::SRepairProcessCompletes,
                                           Texts::SSeparatorLine, success}));
        // The log widget holds exactly the LogLines text joined by '\n'.
        QCOMPARE(window->txtRepairLog->toPlainText(), log.join(QLatin1Char('\n')));

        // The result window and the record report: one column per field behind "Record No.".
        QCOMPARE(resultMessage, success + SpecConsts::SResultHint);
        QCOMPARE(titles, QStringList{SpecConsts::SRecordNo} + layout.names);
        QCOMPARE(static_cast<uint32_t>(rows), recoveredCount);
        QCOMPARE(recoveredCount, layout.recordCount);
        // longestMemo stays -1 when the table has no memo field or no rows were read, and then the
        // memo checks are skipped.
        if (longestMemo >= 0) {
            QVERIFY2(longestMemo <= 255, "memo cells are cut to 255 bytes");
            QCOMPARE(cellsNotAsRead, 0);
            if (QFileInfo(table).fileName() == QLatin1String("dbase_83.dbf"))
                QVERIFY(filledMemos > 0);
        }

        // Only read: the table is unchanged, no target and nothing in the temporary folder.
        QCOMPARE(FileHash(table), before);
        QVERIFY(!QFileInfo::exists(target));
        QStringList left = m_environment.LeftInTempDir();
        const QString workFolder = QFileInfo(m_work.path()).fileName();
        // The work folder lies in the temporary folder, so entries under it are dropped from what
        // the run left there.
        left.removeIf([&](const QString &name) { return name.section(QLatin1Char('/'), 0, 0) == workFolder; });
        QCOMPARE(left, QStringList());
        QVERIFY(!window->Busy());
        // A null source table after the run shows the window closed the files it opened for the
        // report.
        QVERIFY(window->SourceTable() == nullptr);
        QCOMPARE(window->btnRepair->text(), Texts::SStartRepair);
    }

    // A table named in Latin-1 bytes (as old archives hold them): found by the search, shown
    // with U+FFFD, opened from the results, repaired by the real engine, and read back by the
    // record report together with its memo file of the same name.
    void searchAndRepairANameThatIsNotUtf8()
    {
        // The folder gives native byte paths, so a file name that is not valid UTF-8 can be made
        // in it.
        guitest::NativeTempDir folder;
        QVERIFY(folder.isValid());
        testsupport::MemoWriter memo(testsupport::MemoWriter::DBase3, 512);
        // Add returns the memo's block number, written into the record's memo field below.
        const uint32_t block = memo.Add("a memo of caf\xe9");
        testsupport::DbfWriter writer(0x83);
        writer.AddField("NAME", 'C', 10).AddField("NOTES", 'M', 10);
        // The block number is written as 10 decimal characters, the width of the memo field.
        writer.AddRecord({"Alpha", testsupport::MemoWriter::DecimalField(block, 10)});
        writer.AddRecord({"Beta", testsupport::MemoWriter::DecimalField(0, 10)});
        const QByteArray nativeFolder = KestroUtils::NativePath(folder.path());
        // The path is built from the raw bytes and only then turned into a QString, so the name on
        // disk keeps its Latin-1 byte.
        const QString table = KestroUtils::PathFromNative(nativeFolder + "/caf\xe9.dbf");
        WriteFile(table, writer.Bytes());
        // The memo file shares the table's base name bytes, so the report can find it beside the
        // table.
        WriteFile(KestroUtils::PathFromNative(nativeFolder + "/caf\xe9.DBT"), memo.Bytes());
        const QString shownTable = folder.path() + QStringLiteral("/caf\uFFFD.dbf");
        const QString shownTarget = folder.path() + QStringLiteral("/caf\uFFFD_fixed.dbf");

        QString listedName;
        QString reportTitle;
        QStringList cells;
        // Built once and reused for every dialog that is not the search form: the result window
        // and the report.
        auto throughReport = ThroughReport({}, [&](QDialog &dialog) {
            auto *list = Child<TReportList>(&dialog, "ReportList");
            reportTitle = Child<QLabel>(&dialog, "labTitle")->text();
            for (int row = 0; row < list->model()->rowCount(); ++row)
                cells << Cell(list, row, 1).trimmed() << Cell(list, row, 2).trimmed();
            guitest::SaveShot(&dialog, QStringLiteral("TReportForm"), QStringLiteral("name-not-utf8"));
        });
        Modals().handler = [&](QDialog &dialog) {
            auto *search = qobject_cast<TSearchForm *>(&dialog);
            if (search == nullptr) {
                throughReport(dialog);
                return;
            }
            auto *look = Child<QComboBox>(search, "cmbDirectory");
            look->lineEdit()->clear();
            // The folder to search is typed into the combo's edit as a user would type it.
            QTest::keyClicks(look->lineEdit(), folder.path());
            Dialogs::QueueAnswer(Dialogs::Button::Ok); // "Search is completed. 1 file(s) found."
            QTest::mouseClick(Child<QPushButton>(search, "Button1"), Qt::LeftButton);
            // QTRY_VERIFY keeps the event loop running until the search has finished.
            QTRY_VERIFY(!search->Searching());
            auto *results = Child<QTreeView>(search, "fl");
            QTRY_COMPARE(results->model()->rowCount(), 1);
            listedName = results->model()->data(results->model()->index(0, 0)).toString();
            // Clicking the centre of the first row selects the found file for btnOK to take.
            QTest::mouseClick(results->viewport(), Qt::LeftButton, Qt::NoModifier,
                              results->visualRect(results->model()->index(0, 0)).center());
            guitest::SaveShot(search, QStringLiteral("TSearchForm"), QStringLiteral("name-not-utf8"));
            QTest::mouseClick(Child<QPushButton>(search, "btnOK"), Qt::LeftButton);
            QTRY_VERIFY(!search->isVisible());
        };

        // The real engine repairs the table, so the engine and the report both meet the Latin-1
        // name.
        auto window = NewWindow({}, false);
        // Memo reading on and the all-zero skip off, so the memo file is opened and read.
        SetChecked(window->chkReadSrcMemoFile, true);
        SetChecked(window->chkIgnoreAllZeroSrcMemoFile, false);
        // The search form opens as a modal inside this click, and the handler above drives it to
        // the end.
        QTest::mouseClick(window->btnSrcSearch, Qt::LeftButton);
        QCOMPARE(listedName, QStringLiteral("caf\uFFFD.dbf"));
        // The only box so far is the search's completion message queued in the handler.
        QCOMPARE(Dialogs::TakeAsked().size(), 1);
        // The fields show the names readably and keep the real ones.
        QCOMPARE(window->txtSrcFile->text(), shownTable);
        QCOMPARE(window->txtDstFile->text(), shownTarget);
        guitest::SaveShot(window.get(), QStringLiteral("TMainForm"), QStringLiteral("name-not-utf8-chosen"));

        QTest::mouseClick(window->btnRepair, Qt::LeftButton);
        QCOMPARE(window->LastOutcome(), TRepairMainForm::RepairOutcome::Succeeded);
        QCOMPARE(Modals().shown, (QStringList{QStringLiteral("SearchForm"), QStringLiteral("MsgForm"),
                                              QStringLiteral("ReportForm")}));
        const QStringList log = window->LogLines();
        QCOMPARE(log.at(2), QStringLiteral("File to be repaired: '%1'; File size = %2 bytes")
                                .arg(shownTable, QLocale().toString(static_cast<qlonglong>(writer.Bytes().size()))));
        QCOMPARE(log.at(3), QStringLiteral("Output fixed file as: '%1'").arg(shownTarget));
        QCOMPARE(log.last(), QStringLiteral("File '%1' has been repaired successfully.").arg(shownTable));
        // The title gets the record count 2 and the shown file name.
        QCOMPARE(reportTitle, KestroUtils::Format(SpecConsts::SReportTitle, {2, QStringLiteral("caf\uFFFD.dbf")}));
        // The memo text comes back decoded, with é in place of the Latin-1 byte.
        QCOMPARE(cells, (QStringList{QStringLiteral("Alpha"), QStringLiteral("a memo of caf\u00e9"),
                                     QStringLiteral("Beta"), QString()}));
        // The repair itself raised no box.
        QVERIFY(Dialogs::TakeAsked().isEmpty());
    }

    // The open dialog lists a name in Latin-1 bytes with U+FFFD; the name chosen there (in the
    // real dialog, and as a queued answer gives it) becomes the file's real name.
    void openDialogNameThatIsNotUtf8_data()
    {
        QTest::addColumn<bool>("realDialog");
        QTest::newRow("queued answer") << false;
        QTest::newRow("real dialog") << true;
    }
    void openDialogNameThatIsNotUtf8()
    {
        QFETCH(bool, realDialog);
        guitest::NativeTempDir folder;
        // The expected native path keeps the Latin-1 byte that the window's fields show as U+FFFD.
        const QByteArray native = KestroUtils::NativePath(folder.path()) + "/caf\xe9.dbf";
        WriteFile(KestroUtils::PathFromNative(native), SmallTable().Bytes());
        const QString listed = folder.path() + QStringLiteral("/caf\uFFFD.dbf"); // as the dialog reads it
        auto window = NewWindow();
        if (realDialog) {
            // Turning test mode off makes the next file request open a real QFileDialog instead of
            // taking a queued answer.
            Dialogs::SetTestMode(false);
            guitest::WhenModalShown<QFileDialog>([&](QFileDialog *dialog) {
                auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                QVERIFY(field);
                // What a click on the listed name puts there (U+FFFD cannot be typed).
                field->setText(listed);
                static_cast<QDialog *>(dialog)->accept(); // as the Open button does
            });
        } else {
            Dialogs::QueueFiles({listed});
        }
        QTest::mouseClick(window->btnSrcMore, Qt::LeftButton);
        // Test mode is restored before anything else asks, so later dialogs take queued answers
        // again.
        Dialogs::SetTestMode(true);
        QCOMPARE(window->txtSrcFile->text(), listed);
        // The field shows U+FFFD but still yields the original bytes, so the file can be opened by
        // its real name.
        QCOMPARE(KestroUtils::NativePath(KestroUtils::PathText(window->txtSrcFile)), native);
        // The proposed target keeps the same byte, with _fixed added to the name.
        QCOMPARE(KestroUtils::NativePath(KestroUtils::PathText(window->txtDstFile)),
                 KestroUtils::NativePath(folder.path()) + "/caf\xe9_fixed.dbf");
        // A result of 1 lets the fake engine's run end in success.
        Script().result = 1;
        QTest::mouseClick(window->btnRepair, Qt::LeftButton);
        // The engine receives the native byte path, not the replacement character.
        QCOMPARE(QByteArray::fromStdString(Script().source), native);
        // The boxes of this run are taken without checking them here.
        Dialogs::TakeAsked();
    }

    // Enter passed on by a field of "&Repair" presses the default button "&Start Repair".
    void enterStartsTheRepair_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("repairs");
        QTest::newRow("Return in the source field") << "source" << int(Qt::Key_Return) << 1;
        QTest::newRow("keypad Enter in the source field") << "source" << int(Qt::Key_Enter) << 1;
        QTest::newRow("Return in the target field") << "target" << int(Qt::Key_Return) << 1;
        QTest::newRow("Return in the version box") << "version" << int(Qt::Key_Return) << 1;
        QTest::newRow("Return on the batch page's list") << "batch list" << int(Qt::Key_Return) << 0;
        QTest::newRow("Return with an empty source") << "empty source" << int(Qt::Key_Return) << 0;
    }
    void enterStartsTheRepair()
    {
        QFETCH(QString, where);
        QFETCH(int, key);
        QFETCH(int, repairs);
        const QString table = PrepareSmallTable();
        auto window = NewWindow();
        // Makes the window active, so the key clicks below reach the focused widget.
        QApplication::setActiveWindow(window.get());
        window->txtSrcFile->setFocus();
        if (where != QLatin1String("empty source"))
            QTest::keyClicks(window->txtSrcFile, table); // typed as a user types it
        QWidget *focus = window->txtSrcFile;
        if (where == QLatin1String("target"))
            focus = window->txtDstFile;
        else if (where == QLatin1String("version"))
            focus = window->cmbDBFVersion;
        else if (where == QLatin1String("batch list")) {
            // The batch page's list is reached by clicking its tab, as a user would.
            ClickTab(window->pcMain, 1);
            focus = window->FileList;
        }
        focus->setFocus();
        // The keypad Enter carries KeypadModifier, as a real key event from the keypad does.
        QTest::keyClick(focus, static_cast<Qt::Key>(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // Rows with 0 repairs check that the key never reached the engine: a batch list or an
        // empty source starts nothing.
        QCOMPARE(Script().calls, repairs);
        if (repairs > 0) {
            QCOMPARE(QString::fromStdString(Script().source), table);
            QCOMPARE(window->LastOutcome(), TRepairMainForm::RepairOutcome::Succeeded);
            QCOMPARE(Modals().shown, QStringList{QStringLiteral("MsgForm")});
            if (where == QLatin1String("source") && key == Qt::Key_Return)
                guitest::SaveShot(window.get(), QStringLiteral("TMainForm"), QStringLiteral("enter-started-repair"));
        }
    }

    // Only a regular file is repaired: a folder, a FIFO or a name of no file is refused before
    // the engine is called (it is never opened, so a FIFO cannot block the window).
    void singleRoadRefusesWhatIsNotARegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("FIFO named in Latin-1") << "latin1 fifo";
        QTest::newRow("no such file") << "missing";
        QTest::newRow("a link to nothing") << "dangling link";
    }
    void singleRoadRefusesWhatIsNotARegularFile()
    {
        QFETCH(QString, kind);
        guitest::NativeTempDir folder;
        // Makes a FIFO, a folder, a dangling link or no file at all under a .dbf name, as the row
        // asks.
        const QString source = guitest::MakeNonRegularFile(folder, kind, ".dbf");
        QVERIFY(!source.isEmpty());
        auto window = NewWindow();
        KestroUtils::SetPathText(window->txtSrcFile, source);
        // The answer for the one error box that refuses the file.
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        QTest::mouseClick(window->btnRepair, Qt::LeftButton);
        // The refusal names the path in its displayable form.
        const QString refusal = QStringLiteral("Cannot open file %1").arg(KestroUtils::DisplayPath(source));
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].text, refusal);
        QCOMPARE(asked[0].caption, Texts::SCaptionError);
        QCOMPARE(asked[0].icon, Dialogs::Icon::Error);
        // The refusal comes before the engine, so the fake engine counts no call.
        QCOMPARE(Script().calls, 0);
        QCOMPARE(window->LastOutcome(), TRepairMainForm::RepairOutcome::Failed);
        // The log holds only the opening lines and the refusal.
        QCOMPARE(window->LogLines(), (QStringList{Texts::SStartRepairProcess, Texts::SSeparatorLine, refusal}));
        QVERIFY(!window->Busy());
        QCOMPARE(window->btnRepair->text(), Texts::SStartRepair);
    }

    void damagedCorpusCopies_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("damage");
        for (const QString &path : CorpusTables())
            for (const char *damage : {"cut in half", "header zeroed", "descriptors scrambled", "records flipped",
                                       "memo cut"})
                QTest::newRow(qPrintable(QFileInfo(path).fileName() + QLatin1Char(' ') + QLatin1String(damage)))
                    << path << QString::fromLatin1(damage);
    }

    void damagedCorpusCopies()
    {
        // Damaged copies through the whole road with the real engine: whatever the engine makes
        // of them, the window ends idle, the report reads every cell it shows (also cells behind
        // a cut end) and the copy is not changed.
        if (guitest::CorpusDir().isEmpty())
            QSKIP("the corpus (../shared/corpus) is absent");
        QFETCH(QString, table);
        QFETCH(QString, damage);
        QFile original(table);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QByteArray bytes = original.readAll();
        const QString copy = WorkFile(QFileInfo(table).fileName());
        if (damage == QLatin1String("cut in half"))
            bytes.truncate(bytes.size() / 2);
        else if (damage == QLatin1String("header zeroed"))
            bytes.replace(0, 32, QByteArray(32, '\0'));
        else if (damage == QLatin1String("descriptors scrambled"))
            for (qsizetype i = 32; i < std::min<qsizetype>(bytes.size(), 32 + 96); ++i)
                bytes[i] = static_cast<char>(i * 37);
        else if (damage == QLatin1String("records flipped"))
            for (qsizetype i = bytes.size() / 3; i < bytes.size(); i += 7)
                bytes[i] = static_cast<char>(bytes.at(i) ^ 0xFF);
        WriteFile(copy, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        // The memo twin travels with the copy, cut to 100 bytes for "memo cut".
        const QFileInfo info(table);
        // Every file with the table's base name and another suffix counts as its memo twin and is
        // copied beside the damaged copy.
        for (const QFileInfo &twin : QDir(info.path()).entryInfoList({info.completeBaseName() + QStringLiteral(".*")})) {
            // The table itself is skipped here, since its damaged bytes were written above.
            if (twin.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0)
                continue;
            QFile memo(twin.filePath());
            QVERIFY(memo.open(QIODevice::ReadOnly));
            QByteArray memoBytes = memo.readAll();
            // Cutting to 100 bytes leaves only part of the memo file's first block.
            if (damage == QLatin1String("memo cut"))
                memoBytes.truncate(100);
            WriteFile(WorkFile(twin.fileName()), std::vector<uint8_t>(memoBytes.begin(), memoBytes.end()));
        }
        // Hashed after writing, to show below that the run did not change the copy.
        const QByteArray before = FileHash(copy);

        Modals().handler = ThroughReport({}, [&](QDialog &dialog) {
            auto *list = Child<TReportList>(&dialog, "ReportList");
            const int rows = list->model()->rowCount();
            // Reads the first, middle and last rows; with no rows, rows - 1 is -1 and the checks
            // skip everything.
            for (int row : {0, rows / 2, rows - 1}) {
                if (row < 0 || row >= rows)
                    continue;
                for (int column = 0; column < list->model()->columnCount(); ++column)
                    Cell(list, row, column);
            }
            // Scrolling to the end makes the view ask for the last cells too.
            list->scrollToBottom();
            QCoreApplication::processEvents();
        });
        // The -e run is only required to end with some exit status, since a damaged copy may
        // repair or fail.
        auto window = std::make_unique<TMainForm>(Arguments({QStringLiteral("-e"), copy}), FakeHooks(false));
        QVERIFY(window->CommandLineExitStatus().has_value());
        QVERIFY(!window->Busy());
        QVERIFY(window->SourceTable() == nullptr);
        QCOMPARE(window->btnRepair->text(), Texts::SStartRepair);
        QCOMPARE(FileHash(copy), before);
        // What the user was told: the engine's and the window's boxes, nothing else.
        for (const Dialogs::Asked &asked : Dialogs::TakeAsked())
            QVERIFY2(asked.caption == Texts::SCaptionInformation || asked.caption == Texts::SCaptionError,
                     qPrintable(asked.caption + QStringLiteral(": ") + asked.text));
        // A successful run that showed modals must have shown both the result window and the
        // report.
        if (window->LastOutcome() == TRepairMainForm::RepairOutcome::Succeeded && !Modals().shown.isEmpty())
            QCOMPARE(Modals().shown.size(), 2);
    }

    void aDbase7TableIsRepaired()
    {
        // A healthy level-7 table through the whole road with the real engine: its records in
        // the report, its autoincrement IDs counting 1, 2, 3, its long field name in the log.
        testsupport::DbfWriter writer(0x04);
        // A level-7 layout with a 4-byte autoincrement field and a name longer than 11 characters.
        writer.WithLevel7Layout().AddField("ID", '+', 4).AddField("CUSTOMER_NAME_IN_FULL", 'C', 10);
        for (int32_t id = 1; id <= 3; ++id)
            writer.AddRecord({testsupport::DbfWriter::Level7Integer(id), "Customer " + std::to_string(id)});
        const QString table = WorkFile(QStringLiteral("customers.dbf"));
        WriteFile(table, writer.Bytes());
        QStringList titles, ids;
        Modals().handler = ThroughReport({}, [&](QDialog &dialog) {
            if (qobject_cast<TReportForm *>(&dialog) == nullptr)
                return;
            auto *list = Child<TReportList>(&dialog, "ReportList");
            titles = HeaderTexts(list->model());
            for (int row = 0; row < list->model()->rowCount(); ++row)
                ids << Cell(list, row, 1);
        });
        auto window = std::make_unique<TMainForm>(Arguments({QStringLiteral("-E"), table}), FakeHooks(false));
        QCOMPARE(window->CommandLineExitStatus(), std::optional<int>(0));
        // The report cuts the long name to its first 11 characters, "CUSTOMER_NA".
        QCOMPARE(titles, (QStringList{SpecConsts::SRecordNo, QStringLiteral("ID"), QStringLiteral("CUSTOMER_NA")}));
        QCOMPARE(ids, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        QVERIFY(window->LogLines().contains(QStringLiteral(
            "The field name CUSTOMER_NAME_IN_FULL is longer than 11 characters: the report shows its first 11.")));
    }

    void anUnreadableTableSaysWhyItFailed()
    {
        // No field descriptor anywhere: the engine's reason stands between separators, before
        // the failure line.
        const QString table = WorkFile(QStringLiteral("zeros.dbf"));
        // 200 zero bytes give no descriptor the engine can read.
        WriteFile(table, std::vector<uint8_t>(200, 0));
        Dialogs::QueueAnswer(Dialogs::Button::Ok); // "Fail to repair file"
        auto window = std::make_unique<TMainForm>(Arguments({QStringLiteral("-E"), table}), FakeHooks(false));
        // A failed -E run ends with exit status 1.
        QCOMPARE(window->CommandLineExitStatus(), std::optional<int>(1));
        const QStringList log = window->LogLines();
        const qsizetype at = log.indexOf(QStringLiteral(
            "Field descriptors not found: none that can be read follows the table header at offset 32."));
        // at > 0 also proves a line stands before the reason, checked next as a separator.
        QVERIFY2(at > 0, qPrintable(log.join(QLatin1Char('\n'))));
        QCOMPARE(log.at(at - 1), Texts::SSeparatorLine);
        QCOMPARE(log.at(at + 1), Texts::SSeparatorLine);
        QCOMPARE(log.last(), QStringLiteral("Fail to repair file '%1'!").arg(table));
        guitest::SaveShot(window.get(), QStringLiteral("TMainForm"), QStringLiteral("failure-reason"));
    }

    // --- The overwrite prompt ------------------------------------------------------------------

    void overwritePrompt_data()
    {
        QTest::addColumn<Dialogs::Button>("answer");
        QTest::addColumn<int>("engineCalls");
        QTest::newRow("No aborts before the engine") << Dialogs::Button::No << 0;
        QTest::newRow("Yes runs and writes nothing") << Dialogs::Button::Yes << 1;
    }

    void overwritePrompt()
    {
        QFETCH(Dialogs::Button, answer);
        QFETCH(int, engineCalls);
        auto window = NewWindow();
        const QString source = PrepareSmallTable();
        const QString target = WorkFile(QStringLiteral("small_fixed.dbf"));
        // A four-byte file stands in the proposed target's place, so the window must ask before
        // the engine runs.
        WriteFile(target, {'k', 'e', 'e', 'p'});
        const QByteArray before = FileHash(target);
        // A result of 0 makes the run fail, so nothing follows the engine but the failure box.
        Script().result = 0;
        Dialogs::QueueAnswer(answer);
        if (engineCalls > 0)
            Dialogs::QueueAnswer(Dialogs::Button::Ok); // "Fail to repair file"
        // The target is proposed from the source as it is set, matching the existing file checked
        // next.
        StartRepair(*window, source);
        QCOMPARE(window->txtDstFile->text(), target);

        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QVERIFY(!asked.isEmpty());
        QCOMPARE(asked.at(0).text, QStringLiteral("A file named '%1' already exists. Overwrite it?").arg(target));
        QCOMPARE(asked.at(0).caption, Texts::SCaptionConfirm);
        QCOMPARE(asked.at(0).icon, Dialogs::Icon::Warning);
        // Only Yes and No are offered, with no Cancel.
        QCOMPARE(asked.at(0).buttons, (QList<Dialogs::Button>{Dialogs::Button::Yes, Dialogs::Button::No}));
        QCOMPARE(Script().calls, engineCalls);
        // Either answer leaves the old target as it was: No stops before the engine, and the fake
        // engine writes nothing.
        QCOMPARE(FileHash(target), before);
        if (engineCalls == 0) {
            QCOMPARE(asked.size(), 1); // no box after the refusal
            QCOMPARE(window->LogLines(), (QStringList{Texts::SStartRepairProcess, Texts::SSeparatorLine,
                                                      Texts::SRepairProcessAborted}));
        } else {
            // With Yes the engine was given the existing target's path.
            QCOMPARE(QString::fromStdString(Script().target), target);
            QCOMPARE(window->LogLines().last(), QStringLiteral("Fail to repair file '%1'!").arg(source));
        }
        QVERIFY(!window->Busy());
    }

    // --- The option word -------------------------------------------------------------------------

    void optionWord_data()
    {
        QTest::addColumn<bool>("recoverDeleted");
        QTest::addColumn<bool>("repairDate");
        QTest::addColumn<bool>("splitTable");
        QTest::addColumn<bool>("readMemo");
        QTest::addColumn<bool>("ignoreZeroMemo");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("maxFields");
        QTest::addColumn<uint>("word");
        // Going by the rows' words: the field count sits in the top 16 bits (255 = 0x00FF), the
        // version index in bits 8 to 15, and the low bits are deleted 0x01, dates 0x02, split
        // 0x04, memo 0x08, zero memo 0x10.
        QTest::newRow("defaults") << true << true << true << true << true << 0 << "255" << 0x00FF001Fu;
        QTest::newRow("nothing ticked") << false << false << false << false << false << 0 << "255" << 0x00FF0000u;
        // 0x0001 fields, version 8 (0x08) and only bit 0 give 0x00010801.
        QTest::newRow("deleted only, Visual FoxPro, 1 field")
            << true << false << false << false << false << 8 << "1" << 0x00010801u;
        QTest::newRow("dates and memo, dBASE IV, 32767 fields")
            << false << true << false << true << false << 2 << "32767" << 0x7FFF020Au;
        // 0x0064 is 100 fields, kept although split is off; 0x1B = 0x01 + 0x02 + 0x08 + 0x10.
        QTest::newRow("count kept without split, FoxPro 2.0")
            << true << true << false << true << true << 5 << "100" << 0x0064051Bu;
        QTest::newRow("split and zero memo, FoxBase") << false << false << true << false << true << 4 << "7"
                                                      << 0x00070414u;
    }

    void optionWord()
    {
        QFETCH(bool, recoverDeleted);
        QFETCH(bool, repairDate);
        QFETCH(bool, splitTable);
        QFETCH(bool, readMemo);
        QFETCH(bool, ignoreZeroMemo);
        QFETCH(int, version);
        QFETCH(QString, maxFields);
        QFETCH(uint, word);
        auto window = NewWindow();

        ClickTab(window->pcMain, 2);
        TypeInto(window->udMaxFieldCount, maxFields); // while the split box still allows it
        SetChecked(window->chkRecoverDeleted, recoverDeleted);
        SetChecked(window->chkRepairDate, repairDate);
        SetChecked(window->chkSplitTable, splitTable);
        SetChecked(window->chkReadSrcMemoFile, readMemo);
        SetChecked(window->chkIgnoreAllZeroSrcMemoFile, ignoreZeroMemo);
        // The field count is only editable while splitting is ticked.
        QCOMPARE(window->udMaxFieldCount->isEnabled(), splitTable);

        ClickTab(window->pcMain, 0);
        window->cmbDBFVersion->setFocus();
        // Home goes to index 0 first, so version key presses land on that index.
        QTest::keyClick(window->cmbDBFVersion, Qt::Key_Home);
        for (int i = 0; i < version; ++i)
            QTest::keyClick(window->cmbDBFVersion, Qt::Key_Down);
        QCOMPARE(window->cmbDBFVersion->currentIndex(), version);

        // The word is first checked as the window computes it, then as the engine receives it.
        QCOMPARE(window->GetRepairOptions(), static_cast<uint32_t>(word));
        const QString source = PrepareSmallTable();
        Script().result = 0;
        // The answer for the failure box of the failing run.
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        StartRepair(*window, source);
        QCOMPARE(Script().calls, 1);
        QCOMPARE(Script().options, static_cast<uint32_t>(word));
        QCOMPARE(QString::fromStdString(Script().source), source);
    }

    // --- Callback codes ---------------------------------------------------------------------------

    void callbackCodes()
    {
        auto window = NewWindow();
        const QString source = PrepareSmallTable();
        // Only a lone "-" becomes the separator line; "--", " -" and "- " stay as written, as the
        // expected log shows.
        Script().logLines = {"first line", "-", "--", " -", "- "};
        Script().errorTexts = {"Error 9: broken header"};
        Script().boxTexts = {"Look at this"};
        // Codes with no data, including an unknown 99 and a stop query; each is answered 0, so the
        // query does not stop the run.
        Script().extraCodes = {CB_SOURCE_FILE, 99, CB_QUERY_CANCEL};
        std::size_t fields = 0;
        uint32_t records = 0;
        int64_t dataOffset = 0;
        QStringList titles;
        QStringList firstRow;
        auto lookAtResult = [&](TMsgForm &) {
            fields = window->SourceTable()->Fields.size();
            records = window->SourceTable()->RecordCount;
            dataOffset = window->SourceTable()->DataOffset;
        };
        Modals().handler = ThroughReport(lookAtResult, [&](QDialog &dialog) {
            auto *list = Child<TReportList>(&dialog, "ReportList");
            titles = HeaderTexts(list->model());
            // Row 1 is the second record, whose "Record No." is 2 and whose amount "   345" trims
            // to "345".
            for (int column = 0; column < 3; ++column)
                firstRow.append(Cell(list, 1, column).trimmed());
        });
        Dialogs::QueueAnswer(Dialogs::Button::Ok); // code 57's box
        StartRepair(*window, source);

        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).text, QStringLiteral("Look at this"));
        QCOMPARE(asked.at(0).caption, Texts::SCaptionInformation);
        QCOMPARE(asked.at(0).icon, Dialogs::Icon::Information);
        QCOMPARE(EngineLines(window->LogLines()),
                 (QStringList{QStringLiteral("first line"), Texts::SSeparatorLine, QStringLiteral("--"),
                              QStringLiteral(" -"), QStringLiteral("- "), Texts::SSeparatorLine,
                              QStringLiteral("Error 9: broken header"), Texts::SSeparatorLine}));
        QCOMPARE(Script().extraAnswers, (std::vector<int32_t>{0, 0, 0}));
        QCOMPARE(fields, std::size_t{2});
        QCOMPARE(records, 2u);
        // The data offset matches the header length the record area gave.
        QCOMPARE(dataOffset, int64_t{SmallTable().HeaderLength()});
        QCOMPARE(titles, (QStringList{SpecConsts::SRecordNo, QStringLiteral("NAME"), QStringLiteral("AMOUNT")}));
        QCOMPARE(firstRow, (QStringList{QStringLiteral("2"), QStringLiteral("Beta"), QStringLiteral("345")}));
        // The progress bar ends at 100 after a successful run.
        QCOMPARE(window->Gauge->value(), 100);
        QVERIFY(window->SourceTable() == nullptr);

        // Outside a single repair (a batch) the layout codes leave no trace.
        const std::vector<uint8_t> descriptor = SmallTable().Descriptor(0);
        const std::vector<uint8_t> area = RecordArea(100, 5);
        // Outside a single repair the layout codes return false and build no source table.
        QVERIFY(!window->OnMessage(CB_FIELD_DESCRIPTOR, descriptor.data()));
        QVERIFY(!window->OnMessage(CB_RECORD_AREA, area.data()));
        QVERIFY(window->SourceTable() == nullptr);
        const unsigned char empty = 0;
        // A progress value of 0 moves the gauge back to 0 even with no run.
        QVERIFY(!window->OnMessage(CB_PROGRESS, &empty));
        QCOMPARE(window->Gauge->value(), 0);
    }

    // --- What the report cannot open is reported ----------------------------------------------------

    void reportOpenFailures_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("readMemo");
        QTest::addColumn<QString>("errorFile"); // "" when no box is expected
        QTest::addColumn<bool>("resultWindow");
        QTest::newRow("source gone before the report") << "source gone" << true << "t.dbf" << false;
        QTest::newRow("memo file missing") << "memo missing" << true << "t.DBT" << true;
        QTest::newRow("memo file missing, memo not read") << "memo missing" << false << "" << true;
        QTest::newRow("no memo fields, no memo file") << "no memo fields" << true << "" << true;
        QTest::newRow("all-zero memo file ignored") << "zero memo" << true << "" << true;
    }

    void reportOpenFailures()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, readMemo);
        QFETCH(QString, errorFile);
        QFETCH(bool, resultWindow);
        // A fresh subfolder per row, under the work folder, so each row's files start apart.
        QTemporaryDir folder(m_work.filePath(QStringLiteral("XXXXXX")));
        const QString source = folder.filePath(QStringLiteral("t.dbf"));
        testsupport::DbfWriter writer(0x83);
        writer.AddField("NAME", 'C', 8);
        if (fixture != QLatin1String("no memo fields"))
            writer.AddField("NOTES", 'M', 10);
        // The memo field holds block 1, right-aligned in 10 characters.
        writer.AddRecord(writer.FieldCount() == 2 ? std::vector<std::string>{"One", "         1"}
                                                  : std::vector<std::string>{"One"});
        WriteFile(source, writer.Bytes());
        if (fixture == QLatin1String("zero memo"))
            WriteFile(folder.filePath(QStringLiteral("t.dbt")), std::vector<uint8_t>(1024, 0));
        for (std::size_t i = 0; i < writer.FieldCount(); ++i)
            Script().descriptors.push_back(writer.Descriptor(i));
        Script().recordArea = RecordArea(writer.HeaderLength(), 1);
        if (fixture == QLatin1String("source gone"))
            Script().beforeReturn = [source] { QFile::remove(source); };

        auto window = NewWindow();
        ClickTab(window->pcMain, 2);
        SetChecked(window->chkReadSrcMemoFile, readMemo);
        SetChecked(window->chkIgnoreAllZeroSrcMemoFile, true);
        bool memoOpen = true;
        QString openError;  // what the record report's label would say
        // Runs while the result window shows, with the table still open, and notes the memo stream
        // and the open error.
        Modals().handler = [&](QDialog &) {
            memoOpen = window->SourceTable()->MemoStream != nullptr;
            openError = window->SourceTable()->OpenError();
        };
        // A box is expected only in the rows naming an error file.
        if (!errorFile.isEmpty())
            Dialogs::QueueAnswer(Dialogs::Button::Ok);
        StartRepair(*window, source);

        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        if (errorFile.isEmpty()) {
            QCOMPARE(asked.size(), 0);
        } else {
            QCOMPARE(asked.size(), 1);
            // The box names the file that could not be opened, inside this row's folder.
            QCOMPARE(asked.at(0).text, QStringLiteral("Cannot open file %1").arg(folder.filePath(errorFile)));
            QCOMPARE(asked.at(0).caption, Texts::SCaptionError);
        }
        // A missing source shows no result window; a missing memo still shows it.
        QCOMPARE(Modals().shown, resultWindow ? QStringList{QStringLiteral("MsgForm")} : QStringList{});
        if (resultWindow)
            QVERIFY(!memoOpen);
        // A table without memo fields opens no memo file, so the report names none it could not open.
        if (fixture == QLatin1String("no memo fields"))
            QCOMPARE(openError, QString());
        // In every row the window has closed the table by the end.
        QVERIFY(window->SourceTable() == nullptr);
    }

    void resultWindowFailure()
    {
        // An exception while the result window runs: "Invalid recovery information.", and the
        // window returns to idle with the files closed.
        auto window = NewWindow();
        const QString source = PrepareSmallTable();
        bool tableWasOpen = false;
        Modals().handler = [&](QDialog &) {
            tableWasOpen = window->SourceTable()->TableStream != nullptr;
            // The exception leaves the modal handler inside the result window's run.
            throw std::runtime_error("broken report data");
        };
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        StartRepair(*window, source);
        // The table was open when the result window showed.
        QVERIFY(tableWasOpen);
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).text, Texts::SInvalidRecoveryInformation);
        QCOMPARE(asked.at(0).caption, Texts::SCaptionError);
        // This box has no icon and only an OK button.
        QCOMPARE(asked.at(0).icon, Dialogs::Icon::None);
        QCOMPARE(asked.at(0).buttons, QList<Dialogs::Button>{Dialogs::Button::Ok});
        QVERIFY(!window->Busy());
        QVERIFY(window->SourceTable() == nullptr);
        QCOMPARE(window->btnRepair->text(), Texts::SStartRepair);
    }

    // --- The saved log --------------------------------------------------------------------------------

    void saveLog_data()
    {
        QTest::addColumn<bool>("systemInformation");
        QTest::newRow("with system information") << true;
        QTest::newRow("log lines only") << false;
    }

    void saveLog()
    {
        QFETCH(bool, systemInformation);
        auto window = NewWindow();
        const QString source = PrepareSmallTable();
        // A failing result, so the run ends with the failure box queued next.
        Script().result = 0;
        Script().logLines = {"engine line", "-"};
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        StartRepair(*window, source);
        Dialogs::TakeAsked();

        const QString logFile = WorkFile(systemInformation ? QStringLiteral("with.log") : QStringLiteral("only.log"));
        // The save dialog is a named child of the window; its system-information option is set
        // before saving.
        window->findChild<TSaveLogDialog *>(QStringLiteral("SaveLogDialog"))->SetIncludeSysInfo(systemInformation);
        Dialogs::QueueFiles({logFile});
        QTest::mouseClick(window->btnSaveLog, Qt::LeftButton);
        // The only box is the save-file request itself.
        QCOMPARE(Dialogs::TakeAsked().size(), 1);

        bool carriageReturn = true;
        const QStringList lines = FileLines(logFile, &carriageReturn);
        // The saved log uses '\n' line ends with no carriage returns.
        QVERIFY(!carriageReturn);
        const QStringList log = window->LogLines();
        QVERIFY(log.contains(QStringLiteral("engine line")));
        if (!systemInformation) {
            QCOMPARE(lines, log);
            return;
        }
        QCOMPARE(lines.first(), Texts::SSeparatorLine);
        // The window's log lines close the file, after the system and setting blocks.
        QCOMPARE(lines.mid(lines.size() - log.size()), log);
        QVERIFY(lines.contains(Texts::SEndOfSystemInformation));
        const qsizetype settingsAt = lines.indexOf(Texts::SSettingInformation);
        QVERIFY(settingsAt > lines.indexOf(Texts::SEndOfSystemInformation));
        // The setting block lists the default settings, each under its control's text, ampersands
        // included.
        QCOMPARE(lines.mid(settingsAt, 13),
                 (QStringList{Texts::SSettingInformation, QStringLiteral("Open the fixed file when finished: No"),
                              QStringLiteral("Recover &deleted records: Yes"),
                              QStringLiteral("Repair incorrect da&te fields: Yes"),
                              QStringLiteral("Split table when there are more than: Yes"),
                              QStringLiteral("Split table when there are more than 255 fields"),
                              QStringLiteral("Read source DBT/FPT file for the memo or binary data fields : Yes"),
                              QStringLiteral("Ignore source DBT/FTP file filled with all zeros: Yes"),
                              QStringLiteral("Directory for &temporary files: ") + m_environment.TempDir()
                                  + QLatin1Char('/'),
                              QStringLiteral("Internal Processing &Buffer Size: 512"), Texts::SSeparatorLine,
                              Texts::SEndOfSettingInformation, Texts::SSeparatorLine}));
        // The setting block sits directly before the log lines, with nothing between them.
        QCOMPARE(settingsAt + 13, lines.size() - log.size());
        // The environment is listed, its secrets are not.
        QVERIFY(lines.join(QLatin1Char('\n')).contains(QStringLiteral("MY_SECRET_TOKEN")));
        // The variable's name is listed while the value initTestCase set is written nowhere.
        QVERIFY(!lines.join(QLatin1Char('\n')).contains(QStringLiteral("abc")));
    }

    void saveLogFailureIsReported()
    {
        auto window = NewWindow();
        // The folder does not exist, so writing the log fails.
        Dialogs::QueueFiles({WorkFile(QStringLiteral("no such folder/x.log"))});
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        QTest::mouseClick(window->btnSaveLog, Qt::LeftButton);
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        // Two boxes: the save-file request, then the error.
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.at(1).caption, Texts::SCaptionError);
        // The failed save does not create the missing folder.
        QVERIFY(!QFileInfo::exists(WorkFile(QStringLiteral("no such folder"))));
    }

    // --- The file fields ------------------------------------------------------------------------------

    void fileFields_data()
    {
        QTest::addColumn<QString>("presetTarget"); // typed first
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("typed");           // typed, or chosen in the open dialog
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("enabled");
        // Blanks around the source are kept in the proposed target.
        QTest::newRow("typed with blanks") << "" << "  /d/t.dbf  " << true << "  /d/t_fixed.dbf  " << true;
        // A name with no extension gets _fixed appended at the end.
        QTest::newRow("no extension") << "" << "/d/table" << true << "/d/table_fixed" << true;
        // A dot in the folder name is not taken as the extension.
        QTest::newRow("dot in the folder only") << "" << "/d.x/table" << true << "/d.x/table_fixed" << true;
        QTest::newRow("typed target stays") << "/keep/me.dbf" << "/d/t.dbf" << true << "/keep/me.dbf" << true;
        // A source of blanks still gets a proposal, but the start button stays disabled.
        QTest::newRow("blanks only") << "" << "   " << true << "   _fixed" << false;
        // The extension's case is kept, as in .DBF.
        QTest::newRow("chosen in the dialog") << "" << "/d/chosen.DBF" << false << "/d/chosen_fixed.DBF" << true;
    }

    void fileFields()
    {
        QFETCH(QString, presetTarget);
        QFETCH(QString, source);
        QFETCH(bool, typed);
        QFETCH(QString, target);
        QFETCH(bool, enabled);
        auto window = NewWindow();
        QVERIFY(!window->btnRepair->isEnabled());
        if (!presetTarget.isEmpty())
            TypeInto(window->txtDstFile, presetTarget);
        if (typed) {
            TypeInto(window->txtSrcFile, source);
        } else {
            Dialogs::QueueFiles({source}, 2);
            QTest::mouseClick(window->btnSrcMore, Qt::LeftButton);
            QCOMPARE(Dialogs::TakeAsked().at(0).kind, Dialogs::Asked::OpenFile);
            // The filter picked in the open dialog is stored as OpenFilterIndex.
            QCOMPARE(window->Settings().OpenFilterIndex, 2);
        }
        QCOMPARE(window->txtSrcFile->text(), source);
        QCOMPARE(window->txtDstFile->text(), target);
        QCOMPARE(window->btnRepair->isEnabled(), enabled);

        // A source chosen after the proposal leaves the proposal; an emptied target disables.
        Dialogs::QueueFiles({QStringLiteral("/other/place.dbf")});
        QTest::mouseClick(window->btnSrcMore, Qt::LeftButton);
        QCOMPARE(window->txtDstFile->text(), target);
        TypeInto(window->txtDstFile, QString());
        QVERIFY(!window->btnRepair->isEnabled());
    }

    void dropOnTheSourceField()
    {
        // The window lets its source field take files from the file manager: the first of a
        // drop becomes the source, and the target is proposed from it.
        auto window = NewWindow();
        // Two files in the drop, so the test can show that only the first is taken.
        auto *mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(QStringLiteral("/d/first.dbf")),
                       QUrl::fromLocalFile(QStringLiteral("/d/second.dbf"))});
        const QPoint at = window->txtSrcFile->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window->txtSrcFile, &enter);
        // The field accepts the drag before any drop is sent.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window->txtSrcFile, &drop);
        QCOMPARE(window->txtSrcFile->text(), QStringLiteral("/d/first.dbf"));
        QCOMPARE(window->txtDstFile->text(), QStringLiteral("/d/first_fixed.dbf"));
        QVERIFY(window->btnRepair->isEnabled());
        // The events only refer to the data, so it is deleted after both were sent.
        delete mime;
    }

    void dialogsAndLinks()
    {
        auto window = NewWindow();
        Dialogs::QueueFiles({QStringLiteral("/out/chosen.dbf")}, 2);
        QTest::mouseClick(window->btnDstMore, Qt::LeftButton);
        QCOMPARE(window->txtDstFile->text(), QStringLiteral("/out/chosen.dbf"));
        // The save dialog's picked filter 2 is stored as SaveFilterIndex.
        QCOMPARE(window->Settings().SaveFilterIndex, 2);
        // Filter 1 gives the dbf suffix; filter 2, all files, gives none.
        QCOMPARE(window->SaveDialogTypeChange(1), QStringLiteral("dbf"));
        QCOMPARE(window->SaveDialogTypeChange(2), QString());
        // An empty answer is a cancelled dialog, which leaves the target as it was.
        Dialogs::QueueFiles({});
        QTest::mouseClick(window->btnDstMore, Qt::LeftButton);
        QCOMPARE(window->txtDstFile->text(), QStringLiteral("/out/chosen.dbf"));

        ClickTab(window->pcMain, 3);
        Dialogs::QueueFolder(QStringLiteral("/var/scratch"));
        QTest::mouseClick(window->btnMoreDir, Qt::LeftButton);
        QCOMPARE(window->txtTempDir->text(), QStringLiteral("/var/scratch"));
        // A cancelled folder dialog leaves the temporary folder unchanged.
        Dialogs::QueueFolder(QString());
        QTest::mouseClick(window->btnMoreDir, Qt::LeftButton);
        QCOMPARE(window->txtTempDir->text(), QStringLiteral("/var/scratch"));
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        // Four requests: two save dialogs then two folder dialogs, so index 2 is the first folder
        // request.
        QCOMPARE(asked.size(), 4);
        QCOMPARE(asked.at(0).kind, Dialogs::Asked::SaveFile);
        QCOMPARE(asked.at(2).kind, Dialogs::Asked::Folder);
        QCOMPARE(asked.at(2).caption, Texts::SSelectTempDirectory);

        ClickTab(window->pcMain, 4);
        QTest::mouseClick(window->labHomepage, Qt::LeftButton);
        QTest::mouseClick(window->labEmail, Qt::LeftButton);
        // The links open the homepage and a mailto address, recorded in order instead of being
        // launched.
        QCOMPARE(Modals().openedUrls,
                 (QList<QUrl>{QUrl(SpecConsts::SProgramTexts.homepage), QUrl(QStringLiteral("mailto:") + SpecConsts::SProgramTexts.email)}));
        QCOMPARE(window->labTitle->text(), SpecConsts::SProgramTexts.productName);
        QVERIFY(window->windowTitle().startsWith(SpecConsts::SProgramTexts.productName));
    }

    void help_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("the program's help") << true;
        QTest::newRow("missing help file") << false;
    }

    void help()
    {
        QFETCH(bool, present);
        auto window = NewWindow();
        // SUITE_SOURCE_DIR gives the path of the program's help file within the test sources.
        const QString helpFile = present ? QStringLiteral(SUITE_SOURCE_DIR "/dbf_repair/help/HVN.hlp")
                                         : WorkFile(QStringLiteral("missing.hlp"));
        window->SetHelpFile(helpFile);
        if (!present)
            Dialogs::QueueAnswer(Dialogs::Button::Ok);
        QTest::mouseClick(window->btnHelp, Qt::LeftButton);
        auto *helpWindow = window->findChild<THelpForm *>();
        QCOMPARE(helpWindow != nullptr && helpWindow->isVisible(), present);
        if (present) {
            QVERIFY(helpWindow->Browser()->toPlainText().contains(QStringLiteral("never writes a fixed file")));
            helpWindow->close();
        } else {
            const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
            QCOMPARE(asked.size(), 1);
            QCOMPARE(asked.at(0).caption, Texts::SCaptionError);
        }
    }

    // --- Number edits ----------------------------------------------------------------------------------

    void numberEdits_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        // Letters are dropped as they are typed, so "3a4b" leaves 34.
        QTest::newRow("field count drops letters") << "txtMaxFieldCount" << 2 << "3a4b" << 34;
        QTest::newRow("field count refuses a fifth digit over its range")
            << "txtMaxFieldCount" << 2 << "99999" << 9999;
    }

    void numberEdits()
    {
        QFETCH(QString, edit);
        QFETCH(int, page);
        QFETCH(QString, typed);
        QFETCH(int, value);
        auto window = NewWindow();
        ClickTab(window->pcMain, page);
        auto *field = window->findChild<QLineEdit *>(edit);
        QVERIFY(field != nullptr);
        // The line edit belongs to a spin box; the test types into the box that holds it.
        auto *upDown = qobject_cast<QSpinBox *>(field->parentWidget());
        QVERIFY(upDown != nullptr);
        TypeInto(upDown, typed); // the box has the keyboard for its edit
        QCOMPARE(upDown->value(), value);
    }

    // --- Pages ------------------------------------------------------------------------------------------

    void pages_data()
    {
        QTest::addColumn<int>("page");
        // Animate and Panel2 show only on the two repair pages.
        QTest::addColumn<bool>("runControls"); // Animate and Panel2
        QTest::addColumn<QString>("shot");
        QTest::newRow("Repair") << 0 << true << "";
        QTest::newRow("Batch Repair") << 1 << true << "batch";
        QTest::newRow("Options") << 2 << false << "options";
        QTest::newRow("Advanced Options") << 3 << false << "advanced-options";
        QTest::newRow("About") << 4 << false << "about";
    }

    void pages()
    {
        QFETCH(int, page);
        QFETCH(bool, runControls);
        QFETCH(QString, shot);
        auto window = NewWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        ClickTab(window->pcMain, page);
        QCoreApplication::processEvents();
        QCOMPARE(window->Animate->isVisible(), runControls);
        QCOMPARE(window->Panel2->isVisible(), runControls);
        if (runControls) {
            // Animate stands right above the page's start button.
            QPushButton *start = page == 0 ? window->btnRepair : window->btnRepairFiles;
            const QRect button(start->mapTo(window.get(), QPoint(0, 0)), start->size());
            // QTRY waits for the layout to settle before Animate's place is measured.
            QTRY_VERIFY(window->Animate->geometry().bottom() < button.top());
            // Animate's bottom edge lies less than 20 pixels above the button's top edge.
            QVERIFY(window->Animate->geometry().bottom() > button.top() - 20);
            // Animate's centre falls within the button's horizontal span.
            QVERIFY(window->Animate->geometry().center().x() >= button.left());
            QVERIFY(window->Animate->geometry().center().x() <= button.right());
        }
        // The animation has 16 frames and stops on the last.
        QCOMPARE(window->Animate->FrameCount(), 16);
        QCOMPARE(window->Animate->StopFrame(), 16);
        if (!shot.isEmpty())
            guitest::SaveShot(window.get(), QStringLiteral("TMainForm"), shot);
    }

    void controlsOfTheWindow()
    {
        auto window = NewWindow();
        // The caption ends in a space, which is why the saved setting line reads "fields : Yes".
        QCOMPARE(window->chkReadSrcMemoFile->text(),
                 QStringLiteral("Read source DBT/FPT file for the memo or binary data fields "));
        QCOMPARE(window->labSelSrcFile->text(), SpecConsts::SProgramTexts.selectSourceCaption);
        // Nine versions, from "Auto Detect" at index 0 to Visual FoxPro at index 8.
        QCOMPARE(window->cmbDBFVersion->count(), 9);
        QCOMPARE(window->cmbDBFVersion->itemText(8), QStringLiteral("Visual FoxPro"));
        QCOMPARE(window->udMaxFieldCount->minimum(), 1);
        QCOMPARE(window->udMaxFieldCount->maximum(), 32767);
        QCOMPARE(window->udBufSize->maximum(), 32767);
        QCOMPARE(window->FileList->columnCount(), 3);
        QCOMPARE(window->FileList->headerItem()->text(2), QStringLiteral("Repair Status"));
        // The two names share the list's room; the status keeps its width.
        QCOMPARE(window->FileList->header()->sectionResizeMode(0), QHeaderView::Stretch);
        QCOMPARE(window->FileList->header()->sectionResizeMode(1), QHeaderView::Stretch);
        QCOMPARE(window->FileList->header()->sectionResizeMode(2), QHeaderView::Fixed);
        // Widened where the title needs it, so "Repair Status" is never cut.
        QCOMPARE(window->FileList->columnWidth(2), std::max(85, window->FileList->header()->sectionSizeHint(2)));
        QVERIFY(window->FileList->columnWidth(2) >
                window->FileList->header()->fontMetrics().horizontalAdvance(QStringLiteral("Repair Status")));
        QVERIFY(window->btnRepair->isDefault());
        QCOMPARE(window->btnSrcSearch->toolTip(), QStringLiteral("Search the source file in the computer"));
        const QStringList pages{QStringLiteral("&Repair"), QStringLiteral("&Batch Repair"), QStringLiteral("&Options"),
                                QStringLiteral("Advanced Options"), QStringLiteral("&About")};
        for (int i = 0; i < pages.size(); ++i)
            QCOMPARE(window->pcMain->tabText(i), pages.at(i));
        // These controls of the batch page exist by these names.
        for (const char *name : {"btnAddFiles", "btnSearchFiles", "btnRemoveFiles", "btnRemoveAll", "Label9"})
            QVERIFY2(window->findChild<QWidget *>(QString::fromLatin1(name)) != nullptr, name);
        // Splitting off disables the field count, as a click shows.
        ClickTab(window->pcMain, 2);
        // Both states are set by a click, so the enabled state follows the split box each way.
        SetChecked(window->chkSplitTable, false);
        QVERIFY(!window->udMaxFieldCount->isEnabled());
        SetChecked(window->chkSplitTable, true);
        QVERIFY(window->udMaxFieldCount->isEnabled());
    }
};

QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
