// The DBF search window driven through its real controls over a tree built here: the state it
// starts in, the enabling check boxes, a search and its listed results, the options it hands
// to the search component (folder, recursion, 64-bit sizes, dates, attributes), Stop Search and
// close requests during a search, the size boxes, and the results handed to the caller.
#include "dbf_repair/platform/SearchFileGrep.h"
#include "dbf_repair/SearchFrm.h"
#include "dbf_repair/SpecConsts.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/platform/Dialogs.h"
#include "GuiTestSupport.h"
#include "TestFiles.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeView>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStatusBar>
#include <QtTest>

#include <algorithm>


#include "frontend_common/Animate.h"

using Dialogs::Asked;
using Dialogs::Button;
using Dialogs::Icon;

using guitest::FillFile;
using guitest::Local;
using guitest::SetFileTimes;

namespace {

// One box the window asked, as a test expects it.
struct Box {
    // Compared field by field with the Dialogs::Asked records in ExpectBoxes: the title bar text,
    // the message and the icon the window asked for.
    QString caption;
    QString text;
    Icon icon;
};

// Checks the boxes Dialogs::TakeAsked returns against `expected`, in the order the window asked
// them; each must be a message box and must carry the expected flag, the same flag cleanup()
// checks.
void ExpectBoxes(const QList<Box> &expected)
{
    const QList<Asked> asked = Dialogs::TakeAsked();
    // The counts are compared first, so the loop below never indexes past the end of `expected`.
    QCOMPARE(asked.size(), expected.size());
    for (qsizetype i = 0; i < asked.size(); ++i) {
        QCOMPARE(asked[i].kind, Asked::MessageBox);
        QCOMPARE(asked[i].caption, expected[i].caption);
        QCOMPARE(asked[i].text, expected[i].text);
        QCOMPARE(asked[i].icon, expected[i].icon);
        QVERIFY(asked[i].expected);
    }
}

// The completion box for `count` results: SSearchCompleted formatted with the number, so
// Completed(4) is the box after a search that listed the four .dbf files of the tree.
Box Completed(int count)
{
    return {QStringLiteral("Information"), KestroUtils::Format(SpecConsts::SSearchCompleted, {count}), Icon::Information};
}
// The box that follows Stop Search, answered by the Ok that SearchTree queues.
const Box kCancelled{QStringLiteral("Information"), SpecConsts::SSearchCancelled, Icon::Information};
// The question asked when the window is closed or OK is pressed while a search runs; a Yes or No
// answer must be queued for it.
const Box kCloseQuestion{QStringLiteral("Confirm"), SpecConsts::SCancelSearchAndClose, Icon::Warning};

} // namespace

// One TSearchForm, made in initTestCase, serves every test; each test puts back the check boxes,
// size boxes, page and recursion it changed, so the next one starts from the designed state.
class SearchFormTest : public QObject {
    Q_OBJECT

    guitest::IsolatedEnvironment m_env;
    // Holds the test tree for the life of the test object; its files are removed when it goes.
    QTemporaryDir m_treeDir;
    // The tree's root as a canonical path; the Directory column, the status panel and Names() are
    // all compared with it as text.
    QString m_root;
    std::unique_ptr<TSearchForm> m_form;
    std::function<void(const QString &)> m_ownDirChange; // the window's folder handler

    // Looks a control up by object name; qFatal ends the whole run, so a renamed control stops
    // everything at once instead of failing with a null pointer later.
    template <typename T>
    T *Child(const char *name) const
    {
        T *child = m_form->findChild<T *>(QString::fromLatin1(name));
        if (!child)
            qFatal("no control %s", name);
        return child;
    }
    // The results list; its model holds one row per found file, with columns Name, Directory,
    // Size, Created, Last Accessed and Last Modified.
    QTreeView *List() const { return Child<QTreeView>("fl"); }
    QAbstractItemModel *Model() const { return List()->model(); }
    // The display text of one cell: column 0 is the file name, column 1 its folder.
    QString Cell(int row, int column) const { return Model()->index(row, column).data().toString(); }
    // Joins each row's folder and name and makes the path relative to the root, e.g. folder
    // <root>/sub and name C.Dbf give "sub/C.Dbf"; sorting makes the list independent of the order
    // in which the search found the files.
    QStringList Names() const
    {
        QStringList names;
        for (int row = 0; row < Model()->rowCount(); ++row)
            names << QDir(m_root).relativeFilePath(Cell(row, 1) + QLatin1Char('/') + Cell(row, 0));
        names.sort();
        return names;
    }
    // The found-files count, as the window shows it in its first status panel.
    QString StatusCount() const { return Child<QLabel>("StatusBarPanel1")->text(); }

    // Types a folder into the Look in box the way a user does; the edit is cleared first so the
    // new text replaces the old text, which may be the local hard drives item, instead of being
    // added to it.
    void TypeFolder(const QString &folder)
    {
        QComboBox *look = Child<QComboBox>("cmbDirectory");
        look->lineEdit()->clear();
        QTest::keyClicks(look->lineEdit(), folder);
    }

    // Search Now over the tree (or `folder`), the completion box answered.
    void SearchTree(const QString &folder = QString())
    {
        TypeFolder(folder.isEmpty() ? m_root : folder);
        // The Ok is queued before the click because the search runs and asks its completion box
        // before mouseClick returns; callers read the box with ExpectBoxes right after.
        Dialogs::QueueAnswer(Button::Ok);
        QTest::mouseClick(Child<QPushButton>("Button1"), Qt::LeftButton);
    }

    // Runs `act` once, at the n-th folder the running search enters, after the window's own
    // handler: the way a user's click arrives while the search runs. cleanup() puts the
    // window's own handler back.
    void AtFolder(int n, std::function<void()> act)
    {
        // The window's search component; replacing its OnDirChange is how a test acts in the
        // middle of a running search.
        TLMDSearchFileGrep &grep = m_form->SearchComponent();
        // A shared counter lets the lambda, which is not mutable, count folders; the count
        // survives any copy the std::function makes.
        auto count = std::make_shared<int>(0);
        grep.OnDirChange = [original = m_ownDirChange, count, n, act](const QString &folder) {
            original(folder);
            // Only the n-th folder runs `act`: with n = 2, the first folder entered runs just the
            // window's handler, the second runs both, and every later folder runs the window's
            // handler alone.
            if (++*count == n)
                act();
        };
    }

    // exec() with `act` run inside it; a window still open after a while is closed, so a
    // failed check inside `act` cannot hang the test.
    int ExecWith(std::function<void()> act)
    {
        // Zero delay: `act` runs once exec() has started its own event loop, so it works on the
        // modal window.
        QTimer::singleShot(0, this, act);
        // The guard timer is owned by the form, so it is dropped with the form; done(-1) makes
        // exec() return -1, which matches neither Accepted nor Rejected, so the caller's
        // comparison fails instead of hanging.
        QTimer::singleShot(20000, m_form.get(), [this] {
            if (m_form->isVisible())
                m_form->done(-1);
        });
        return m_form->exec();
    }

    // Clears the selection, then Ctrl-clicks the centre of each row's first cell. With multiple
    // selection the rows add up; with single selection the last click wins, so rows {1, 3} leave
    // only row 3 selected.
    void SelectRows(const QList<int> &rows)
    {
        List()->clearSelection();
        for (int row : rows) {
            const QRect rect = List()->visualRect(Model()->index(row, 0));
            QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_treeDir.isValid());
        m_root = QFileInfo(m_treeDir.path()).canonicalFilePath();
        QDir root(m_root);
        QVERIFY(root.mkpath(QStringLiteral("sub")));
        QVERIFY(FillFile(root.filePath(QStringLiteral("A.DBF")), 10));
        QVERIFY(FillFile(root.filePath(QStringLiteral("b.dbf")), 20));
        QVERIFY(FillFile(root.filePath(QStringLiteral(".h.dbf")), 5));
        QVERIFY(FillFile(root.filePath(QStringLiteral("sub/C.Dbf")), 30));
        QVERIFY(FillFile(root.filePath(QStringLiteral("notes.txt")), 40));
        // All files but A.DBF get 2020-06-15 12:00 for both times, so no date range that picks
        // A.DBF picks them too.
        for (const char *name : {"b.dbf", ".h.dbf", "sub/C.Dbf", "notes.txt"})
            QVERIFY(SetFileTimes(root.filePath(QString::fromLatin1(name)), Local(2020, 6, 15, 12), Local(2020, 6, 15, 12)));
        // A.DBF alone differs: last accessed 2019-03-01 08:00 and last modified 2001-01-01
        // 10:30:00 (the Last Accessed and Last Modified cells show these two), which the date rows
        // of dateAndAttributeOptionsReachTheSearch rely on.
        QVERIFY(SetFileTimes(root.filePath(QStringLiteral("A.DBF")), Local(2019, 3, 1, 8), Local(2001, 1, 1, 10, 30, 0)));

        // Made once, so state such as the results and the selection carries from one test to the
        // next unless a test resets it.
        m_form = std::make_unique<TSearchForm>();
        // Keeps the window's own folder handler before any test replaces it; AtFolder chains to it
        // and cleanup restores it.
        m_ownDirChange = m_form->SearchComponent().OnDirChange;
        // The model tester, owned by the form, checks the results model on each change and reports
        // through QtTest, so a bad row insertion during a search fails the test that is running.
        new QAbstractItemModelTester(m_form->findChild<QTreeView *>(QStringLiteral("fl"))->model(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest, m_form.get());
    }

    // Clears queued answers and recorded boxes, sets the result tag back to 0 (OK sets it to 1)
    // and waits until the window is exposed, so mouse clicks reach its controls.
    void init()
    {
        Dialogs::ResetForTest();
        m_form->SetTag(0);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }

    void cleanup()
    {
        // Without this, an `act` installed by AtFolder could fire in a later test's search.
        m_form->SearchComponent().OnDirChange = m_ownDirChange;
        // Nothing may have asked without a queued answer.
        for (const Asked &asked : Dialogs::TakeAsked())
            QVERIFY2(asked.expected, qPrintable(asked.text));
    }

    // At any scale the window's first size and its minimum fit the available area of the
    // screen (1280 x 1024 here), its status line on the screen; where the screen has the room,
    // they are the designed 640 x 520 and 640 x 480. Each scale runs in a program of its own
    // (QT_SCALE_FACTOR is read when the application starts): this class's
    // firstSizeAndMinimumFitTheScreen.
    void fitsTheScreenAtAnyScale_data()
    {
        // One row per scale factor; each row starts a child process.
        QTest::addColumn<QString>("scale");
        for (const char *scale : {"1", "1.5", "2", "2.5"})
            QTest::newRow(scale) << QString::fromLatin1(scale);
    }
    void fitsTheScreenAtAnyScale()
    {
        QFETCH(QString, scale);
        // Runs this same test program again with only firstSizeAndMinimumFitTheScreen selected,
        // under the row's QT_SCALE_FACTOR; stdout and stderr are merged so a failure report shows
        // all of the child's output.
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("SearchFormTest"), QStringLiteral("firstSizeAndMinimumFitTheScreen")});
        // Up to two minutes for the child to start, show its window and finish.
        QVERIFY(child.waitForFinished(120'000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
        // The PASS line shows that the named function really ran and passed in the child, not only
        // that the process ended with code 0.
        QVERIFY2(output.contains(QStringLiteral("PASS   : SearchFormTest::firstSizeAndMinimumFitTheScreen()")),
                 qPrintable(output));
    }
    // Also runs in the parent's own pass, at whatever scale the parent was started with ("1" when
    // the variable is unset).
    void firstSizeAndMinimumFitTheScreen()
    {
        // A fresh window, not m_form, so its first size is not shaped by what other tests did.
        TSearchForm form;
        const QRect available = form.screen()->availableGeometry();
        // Used only to name the screenshot.
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
        QVERIFY2(form.minimumSize().width() <= available.width() && form.minimumSize().height() <= available.height(),
                 qPrintable(QStringLiteral("minimum %1 x %2 on %3 x %4")
                                .arg(form.minimumSize().width()).arg(form.minimumSize().height())
                                .arg(available.width()).arg(available.height())));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect frame = form.frameGeometry();
        QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3 x %4 on %5 x %6")
                                                            .arg(frame.x()).arg(frame.y()).arg(frame.width())
                                                            .arg(frame.height()).arg(available.width())
                                                            .arg(available.height())));
        auto *status = form.findChild<QStatusBar *>(QStringLiteral("StatusBar"));
        QVERIFY(status != nullptr && status->isVisible() && status->height() > 0);
        QVERIFY(available.contains(QRect(status->mapToGlobal(QPoint(0, 0)), status->size())));
        // The designed sizes are checked only where the screen has room for 640 x 520 plus 16 and
        // 48 pixels of frame; at scale 2.5 a 1280-pixel-wide screen gives 512 logical pixels,
        // below 656, so only the fit checks above apply.
        if (available.width() >= 640 + 16 && available.height() >= 520 + 48) {
            QCOMPARE(form.minimumSize(), QSize(640, 480));
            QCOMPARE(form.height(), 520);
            QVERIFY(form.width() >= 640);
        }
        guitest::SaveShot(&form, QStringLiteral("TSearchForm"), QStringLiteral("first-size-at-scale-") + scale);
    }

    // Runs before any search in this class, so it sees the window as it is first built.
    void startsAsDesigned()
    {
        QCOMPARE(m_form->windowTitle(), SpecConsts::SSearchCaption);
        QCOMPARE(m_form->objectName(), QStringLiteral("SearchForm"));
        QCOMPARE(m_form->minimumSize(), QSize(640, 480));
        QCOMPARE(Child<QTabWidget>("PageControl1")->currentIndex(), 0);
        // "&&" is how a literal ampersand appears in tab text, where a single "&" would mark a
        // mnemonic.
        QCOMPARE(Child<QTabWidget>("PageControl1")->tabText(1), QStringLiteral("Date && Time"));
        QCOMPARE(Child<QTabWidget>("PageControl1")->tabText(2), QStringLiteral("Size && Attributes"));

        QComboBox *masks = Child<QComboBox>("cmbFileName");
        QCOMPARE(masks->count(), 1);
        QCOMPARE(masks->currentText(), QStringLiteral("DBF files (*.dbf)"));
        // The item's data, not its caption, is the mask handed to the search (FileMasks in
        // localHarddrivesItemSearchesTheLocalDrives).
        QCOMPARE(masks->currentData().toString(), QStringLiteral("*.dbf"));
        QComboBox *look = Child<QComboBox>("cmbDirectory");
        // The first Look in item lists the local hard drives, as GetLocalHardDrives reports them,
        // inside the SLocalHarddrives text.
        QCOMPARE(m_form->LocalDrives(), GetLocalHardDrives());
        QCOMPARE(look->itemText(0), KestroUtils::Format(SpecConsts::SLocalHarddrives, {m_form->LocalDrives()}));
        QCOMPARE(look->currentIndex(), 0);
        QVERIFY(Child<QCheckBox>("RecurseSubDirs")->isChecked());

        QPushButton *searchNow = Child<QPushButton>("Button1");
        QCOMPARE(searchNow->text(), QStringLiteral("Search Now"));
        QVERIFY(searchNow->isDefault() && searchNow->isEnabled());
        QCOMPARE(Child<QPushButton>("Button2")->text(), QStringLiteral("Stop Search"));
        QVERIFY(!Child<QPushButton>("Button2")->isEnabled());
        QVERIFY(!Child<TAnimate>("Animate")->Active());

        // Every date and time picker starts disabled, with the same placeholder value, until its
        // check box is ticked.
        for (const char *name : {"MinC", "MaxC", "MinA", "MaxA", "MinM", "MaxM"}) {
            QCOMPARE(Child<QDateEdit>(name)->date(), QDate(1998, 9, 11));
            QVERIFY(Child<QDateEdit>(name)->calendarPopup());
            QVERIFY(!Child<QDateEdit>(name)->isEnabled());
        }
        for (const char *name : {"MinCT", "MaxCT", "MinAT", "MaxAT", "MinMT", "MaxMT"}) {
            QCOMPARE(Child<QTimeEdit>(name)->time(), QTime(10, 21, 3));
            QVERIFY(!Child<QTimeEdit>(name)->isEnabled());
        }
        for (const char *name : {"txtMinSize", "txtMaxSize"}) {
            QCOMPARE(Child<QLineEdit>(name)->text(), QStringLiteral("0"));
            QVERIFY(!Child<QLineEdit>(name)->isEnabled());
        }
        QListWidget *attributes = Child<QListWidget>("AttrBox");
        QCOMPARE(attributes->count(), 4);
        const QStringList captions{"ReadOnly", "Hidden", "System", "Archive"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(attributes->item(i)->text(), captions[i]);
            QCOMPARE(attributes->item(i)->checkState(), Qt::Unchecked);
        }
        QVERIFY(!attributes->isEnabled());

        const QStringList titles{"Name", "Directory", "Size(bytes)", "Created", "Last Accessed", "Last Modified"};
        // The usual widths, widened where the title needs more room in the window's font (the
        // time columns also where a time needs it, see searchListsWhatItFinds); the window is as
        // wide as the columns, so a user sees every one without scrolling.
        const QList<int> widths{150, 200, 65, 112, 125, 125};
        // The first three columns are exactly the larger of design width and title hint, e.g. a
        // title hint of 80 makes the 65-wide size column 80; the time columns may be wider still.
        QHeaderView *header = List()->header();
        for (int column = 0; column < 6; ++column) {
            QCOMPARE(Model()->headerData(column, Qt::Horizontal).toString(), titles[column]);
            const int titleNeeds = header->sectionSizeHint(column);
            // The hint exceeds the title's bare text width, so the column also leaves room for the
            // header's margins.
            QVERIFY2(titleNeeds > header->fontMetrics().horizontalAdvance(titles[column]), qPrintable(titles[column]));
            if (column < 3)
                QCOMPARE(List()->columnWidth(column), std::max(widths[column], titleNeeds));
            else
                QVERIFY(List()->columnWidth(column) >= std::max(widths[column], titleNeeds));
        }
        // All columns together fit inside the list's viewport; that is why no horizontal scroll
        // bar is shown.
        QVERIFY2(header->length() <= List()->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(header->length()).arg(List()->viewport()->width())));
        QVERIFY(!List()->horizontalScrollBar()->isVisible());
        QCOMPARE(StatusCount(), KestroUtils::Format(SpecConsts::SFilesFound, {0}));
        QCOMPARE(Child<QPushButton>("btnOK")->text(), QStringLiteral("&OK"));
        QCOMPARE(Child<QPushButton>("btnCancel")->text(), QStringLiteral("&Cancel"));
    }

    void checkBoxesEnableTheirControls_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("controls");
        QTest::newRow("created") << "cbCreated" << "1" << QStringList{"MinC", "MinCT", "MaxC", "MaxCT"};
        QTest::newRow("accessed") << "cbAccessed" << "1" << QStringList{"MinA", "MinAT", "MaxA", "MaxAT"};
        QTest::newRow("modified") << "cbModified" << "1" << QStringList{"MinM", "MinMT", "MaxM", "MaxMT"};
        QTest::newRow("at least") << "cbFileMinSize" << "2" << QStringList{"txtMinSize"};
        QTest::newRow("at most") << "cbFileMaxSize" << "2" << QStringList{"txtMaxSize"};
        QTest::newRow("attributes") << "cbFileAttr" << "2" << QStringList{"AttrBox"};
    }
    void checkBoxesEnableTheirControls()
    {
        QFETCH(QString, box);
        QFETCH(QString, page);
        QFETCH(QStringList, controls);
        // Shows the page first: a click on a control of a hidden page does not reach it.
        Child<QTabWidget>("PageControl1")->setCurrentIndex(page.toInt());
        // findChild with a QString name; a missing box fails this row through QVERIFY instead of
        // ending the run.
        auto *check = m_form->findChild<QCheckBox *>(box);
        QVERIFY(check);
        // A control that is missing counts as not matching, so a renamed control fails the check
        // in both states.
        const auto controlsEnabled = [&](bool enabled) {
            for (const QString &name : controls) {
                auto *control = m_form->findChild<QWidget *>(name);
                if (!control || control->isEnabled() != enabled)
                    return false;
            }
            return true;
        };
        QVERIFY(controlsEnabled(false));
        // The click lands 6 pixels from the left edge, on the check indicator, which toggles the
        // box however wide the widget is laid out.
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
        QVERIFY(check->isChecked());
        QVERIFY(controlsEnabled(true));
        if (QTest::currentDataTag() == QByteArrayLiteral("modified"))
            guitest::SaveShot(m_form.get(), QStringLiteral("TSearchForm"), QStringLiteral("options-dates"));
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
        QVERIFY(controlsEnabled(false));
        // Only the controls follow the box; the box itself stays usable.
        QVERIFY(check->isEnabled());
        // Back to the first page, where the next test expects to start.
        Child<QTabWidget>("PageControl1")->setCurrentIndex(0);
    }

    void searchListsWhatItFinds()
    {
        // Recursion is on and no size, date or attribute filter is set, so the four .dbf files of
        // the tree are found, including the one in sub and the dot-named one, and notes.txt is
        // left out.
        SearchTree();
        ExpectBoxes({Completed(4)});
        QCOMPARE(Names(), (QStringList{".h.dbf", "A.DBF", "b.dbf", "sub/C.Dbf"}));
        QCOMPARE(StatusCount(), KestroUtils::Format(SpecConsts::SFilesFound, {4}));
        QVERIFY(Child<QPushButton>("Button1")->isEnabled());
        QVERIFY(!Child<QPushButton>("Button2")->isEnabled());
        QVERIFY(!Child<TAnimate>("Animate")->Active());
        QVERIFY(!m_form->Searching());
        // The second panel shows the folder being searched (m_root in
        // stopSearchCancelsWithItsMessage) and is emptied when the search ends.
        QVERIFY(Child<QLabel>("StatusBarPanel2")->text().isEmpty());

        // The row of A.DBF: name, folder, plain size right-aligned, times in the user's short
        // date (four-digit year) and long time.
        int row = 0;
        // A.DBF is among the rows, as Names() has just shown, so this loop ends.
        while (Cell(row, 0) != QStringLiteral("A.DBF"))
            ++row;
        QCOMPARE(Cell(row, 1), m_root);
        // The size is the plain byte count, with no grouping separators.
        QCOMPARE(Cell(row, 2), QStringLiteral("10"));
        QCOMPARE(Model()->index(row, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        // Last Modified and Last Accessed match the times set on A.DBF in initTestCase; Created is
        // not set there, so only its presence is checked.
        QCOMPARE(Cell(row, 5), QStringLiteral("1/1/2001 10:30:00 AM"));
        QCOMPARE(Cell(row, 4), QStringLiteral("3/1/2019 8:00:00 AM"));
        QVERIFY(!Cell(row, 3).isEmpty());
        // A time is shown whole: its column is wider than its text (sized from one sample time
        // in the user's format, never by measuring the rows).
        for (int r = 0; r < Model()->rowCount(); ++r)
            for (int column = 3; column < 6; ++column)
                QVERIFY2(List()->fontMetrics().horizontalAdvance(Cell(r, column)) < List()->columnWidth(column),
                         qPrintable(Cell(r, column)));

        // The list gets focus before the row is selected, so the screenshot shows the selection as
        // a user sees it.
        List()->setFocus();
        SelectRows({row});
        guitest::SaveShot(m_form.get(), QStringLiteral("TSearchForm"), QStringLiteral("results"));
    }

    void optionsReachTheSearch_data()
    {
        // The rows change one filter at a time; the others stay as the window was designed.
        QTest::addColumn<QString>("box");        // the check box to tick, "" for none
        QTest::addColumn<QString>("edit");       // a size box to fill
        QTest::addColumn<QString>("editText");
        QTest::addColumn<bool>("recurse");
        QTest::addColumn<QStringList>("expected");
        // Without recursion the sub folder is skipped, so sub/C.Dbf drops out.
        QTest::newRow("this folder only") << "" << "" << "" << false << QStringList{".h.dbf", "A.DBF", "b.dbf"};
        // Both bounds include the limit: at least 20 keeps b.dbf (20 bytes) and at most 10 keeps
        // A.DBF (10 bytes).
        QTest::newRow("at least 20 bytes") << "cbFileMinSize" << "txtMinSize" << "20" << true
                                           << QStringList{"b.dbf", "sub/C.Dbf"};
        QTest::newRow("at most 10 bytes") << "cbFileMaxSize" << "txtMaxSize" << "10" << true
                                          << QStringList{".h.dbf", "A.DBF"};
        // 4294967297 is 2^32 + 1. Cut to 32 bits it would read as 1, listing all four files as a
        // minimum and none as a maximum; the expected lists are the other way round, so these rows
        // show that the full 64-bit value reaches the search.
        QTest::newRow("at least 4 GiB and 1 byte") << "cbFileMinSize" << "txtMinSize" << "4294967297" << true
                                                   << QStringList{};
        QTest::newRow("at most 4 GiB and 1 byte") << "cbFileMaxSize" << "txtMaxSize" << "4294967297" << true
                                                  << QStringList{".h.dbf", "A.DBF", "b.dbf", "sub/C.Dbf"};
    }
    void optionsReachTheSearch()
    {
        QFETCH(QString, box);
        QFETCH(QString, edit);
        QFETCH(QString, editText);
        QFETCH(bool, recurse);
        QFETCH(QStringList, expected);
        // click() goes through the box's toggled signal, so its controls are enabled before the
        // size is typed.
        QCheckBox *check = box.isEmpty() ? nullptr : m_form->findChild<QCheckBox *>(box);
        if (check)
            check->click();
        if (!edit.isEmpty()) {
            auto *sizeBox = m_form->findChild<QLineEdit *>(edit);
            sizeBox->clear();
            QTest::keyClicks(sizeBox, editText);
        }
        Child<QCheckBox>("RecurseSubDirs")->setChecked(recurse);
        SearchTree();
        // The completion box reports the number of files listed, 0 for the 4 GiB minimum.
        ExpectBoxes({Completed(static_cast<int>(expected.size()))});
        QCOMPARE(Names(), expected);
        // Undo in reverse: untick, set the size box back to 0, turn recursion back on.
        if (check)
            check->click();
        if (!edit.isEmpty())
            m_form->findChild<QLineEdit *>(edit)->setText(QStringLiteral("0"));
        Child<QCheckBox>("RecurseSubDirs")->setChecked(true);
    }

    void dateAndAttributeOptionsReachTheSearch_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("group"); // "C", "A" or "M": the pickers to set
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QString>("attribute"); // an AttrBox item to tick
        QTest::addColumn<QStringList>("expected");
        const QDateTime none;
        // Both bounds include their limit: A.DBF was last modified at exactly 10:30:00, the upper
        // bound.
        QTest::newRow("modified in 2001") << "cbModified" << "M" << Local(2001, 1, 1) << Local(2001, 1, 1, 10, 30, 0)
                                          << "" << QStringList{"A.DBF"};
        // Only A.DBF was last accessed in 2019; the other files were accessed in 2020.
        QTest::newRow("accessed alone, in 2019") << "cbAccessed" << "A" << Local(2019, 1, 1) << Local(2019, 12, 31)
                                                 << "" << QStringList{"A.DBF"};
        // One second after A.DBF's modification time already leaves it out, so the bound is kept
        // to the second.
        QTest::newRow("modified after the limit second") << "cbModified" << "M" << Local(2001, 1, 1, 10, 30, 1)
                                                         << Local(2001, 12, 31) << "" << QStringList{};
        // The dot-named file is the only one the search treats as hidden.
        QTest::newRow("hidden files") << "cbFileAttr" << "" << none << none << "Hidden" << QStringList{".h.dbf"};
        // Hidden is ticked but cbFileAttr is not, so the attribute list is ignored and every .dbf
        // file is listed.
        QTest::newRow("attributes unchecked: any file") << "" << "" << none << none << "Hidden"
                                                        << QStringList{".h.dbf", "A.DBF", "b.dbf", "sub/C.Dbf"};
        // No file of the tree carries Archive, so ticking it filters everything out.
        QTest::newRow("archive is never set") << "cbFileAttr" << "" << none << none << "Archive" << QStringList{};
    }
    void dateAndAttributeOptionsReachTheSearch()
    {
        QFETCH(QString, box);
        QFETCH(QString, group);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QString, attribute);
        QFETCH(QStringList, expected);
        QCheckBox *check = box.isEmpty() ? nullptr : m_form->findChild<QCheckBox *>(box);
        if (check)
            check->click();
        if (!group.isEmpty()) {
            // Builds picker names from the group, e.g. "M" gives MinM, MinMT, MaxM and MaxMT.
            const auto name = [&](const char *prefix, const char *suffix) {
                return QString::fromLatin1(prefix) + group + QString::fromLatin1(suffix);
            };
            m_form->findChild<QDateEdit *>(name("Min", ""))->setDate(from.date());
            m_form->findChild<QTimeEdit *>(name("Min", "T"))->setTime(from.time());
            m_form->findChild<QDateEdit *>(name("Max", ""))->setDate(to.date());
            m_form->findChild<QTimeEdit *>(name("Max", "T"))->setTime(to.time());
        }
        QListWidgetItem *item = nullptr;
        if (!attribute.isEmpty()) {
            // value(0) yields nullptr when no item has that exact caption, which the QVERIFY below
            // then catches.
            item = Child<QListWidget>("AttrBox")->findItems(attribute, Qt::MatchExactly).value(0);
            QVERIFY(item);
            item->setCheckState(Qt::Checked);
        }
        SearchTree();
        ExpectBoxes({Completed(static_cast<int>(expected.size()))});
        QCOMPARE(Names(), expected);
        // Unticks the box and the attribute item so the next row starts with no filter.
        if (check)
            check->click();
        if (item)
            item->setCheckState(Qt::Unchecked);
    }

    void stopSearchCancelsWithItsMessage()
    {
        bool searchingState = false;
        AtFolder(1, [&] {
            // The state is stored and checked after SearchTree returns; a QVERIFY inside the
            // lambda would only leave the lambda, not the test. The first folder entered is the
            // root, so the second panel must show m_root.
            searchingState = !Child<QPushButton>("Button1")->isEnabled() && Child<QPushButton>("Button2")->isEnabled()
                             && Child<TAnimate>("Animate")->Active() && m_form->Searching()
                             && Child<QLabel>("StatusBarPanel2")->text() == m_root;
            QTest::mouseClick(Child<QPushButton>("Button2"), Qt::LeftButton);
        });
        SearchTree(); // its queued Ok answers the cancel message
        QVERIFY(searchingState);
        ExpectBoxes({kCancelled});
        // Cancelled() stays true after the search has ended, and Stop Search leaves the window
        // open.
        QVERIFY(m_form->SearchComponent().Cancelled());
        QVERIFY(Child<QPushButton>("Button1")->isEnabled());
        QVERIFY(!Child<QPushButton>("Button2")->isEnabled());
        QVERIFY(!Child<TAnimate>("Animate")->Active());
        QVERIFY(m_form->isVisible());
    }

    void closeDuringSearchAsks_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("yes");
        // Three ways to close, each answered Yes and No: six rows.
        for (const char *how : {"close box", "cancel button", "escape"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, yes").arg(QString::fromLatin1(how)))) << QString::fromLatin1(how) << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, no").arg(QString::fromLatin1(how)))) << QString::fromLatin1(how) << false;
        }
    }
    void closeDuringSearchAsks()
    {
        QFETCH(QString, how);
        QFETCH(bool, yes);
        AtFolder(1, [&] {
            // With No, the search runs on, so an Ok is queued after it for the completion box; the
            // queue is read in order, so the answer to the question comes first.
            Dialogs::QueueAnswer(yes ? Button::Yes : Button::No);
            if (!yes)
                Dialogs::QueueAnswer(Button::Ok); // the search goes on to its end
            if (how == QStringLiteral("close box")) {
                // close() raises the close event directly, asking the question inside this
                // handler.
                m_form->close();
            } else {
                if (how == QStringLiteral("cancel button"))
                    QTest::mouseClick(Child<QPushButton>("btnCancel"), Qt::LeftButton);
                else
                    QTest::keyClick(m_form.get(), Qt::Key_Escape);
                // The posted close request arrives while the search runs.
                QCoreApplication::sendPostedEvents(m_form.get(), QEvent::MetaCall);
            }
        });
        // SearchTree is not used: its Ok would sit in front of the Yes or No queued at the first
        // folder and answer the close question.
        TypeFolder(m_root);
        QTest::mouseClick(Child<QPushButton>("Button1"), Qt::LeftButton);
        if (yes) {
            // With Yes the search is cancelled and the window closes without asking its cancel
            // message.
            ExpectBoxes({kCloseQuestion}); // no cancel message
            QVERIFY(!m_form->isVisible());
            QVERIFY(m_form->SearchComponent().Cancelled());
        } else {
            ExpectBoxes({kCloseQuestion, Completed(4)});
            QVERIFY(m_form->isVisible());
            QVERIFY(!m_form->SearchComponent().Cancelled());
        }
        // Neither answer counts as acceptance: the tag stays 0 and no search is left running.
        QCOMPARE(m_form->Tag(), 0);
        QVERIFY(!m_form->Searching());
    }

    // "Size & Attributes": the attribute boxes stand apart by the style's spacing, as the check
    // boxes of the other pages do, and all four are in sight whole.
    void attributeBoxesStandApart()
    {
        // The page is shown and cbFileAttr ticked so the list is enabled; Hidden is ticked so the
        // screenshot shows a checked item.
        Child<QTabWidget>("PageControl1")->setCurrentIndex(2);
        Child<QCheckBox>("cbFileAttr")->click();
        QListWidget *attributes = Child<QListWidget>("AttrBox");
        QVERIFY(attributes->isEnabled());
        attributes->item(1)->setCheckState(Qt::Checked);
        // Switching pages may need events processed before the list counts as visible.
        QTRY_VERIFY(attributes->isVisible());
        // The group's layout spacing is the measure used for the gap between items.
        const int spacing = Child<QWidget>("gbFileAttr")->layout()->spacing();
        QVERIFY(spacing > 0);
        const QRect inSight = attributes->viewport()->rect();
        for (int i = 0; i < attributes->count(); ++i) {
            const QRect item = attributes->visualItemRect(attributes->item(i));
            QVERIFY2(inSight.contains(item), qPrintable(attributes->item(i)->text()));
            if (i > 0) {
                const QRect above = attributes->visualItemRect(attributes->item(i - 1));
                // QRect::bottom() is top + height - 1, hence the extra 1: an item above spanning y
                // 0 to 19 and an item starting at 26 leave a gap of 6.
                QVERIFY2(item.top() - above.bottom() - 1 >= spacing, qPrintable(attributes->item(i)->text()));
            }
        }
        guitest::SaveShot(m_form.get(), QStringLiteral("TSearchForm"), QStringLiteral("size-attributes"));
        // Puts the attribute item, box and page back as they were.
        attributes->item(1)->setCheckState(Qt::Unchecked);
        Child<QCheckBox>("cbFileAttr")->click();
        Child<QTabWidget>("PageControl1")->setCurrentIndex(0);
    }

    void sizeBoxTextThatIsNoNumberStopsTheSearch_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        // Each text is set directly; the empty row gives the message "'' is not a valid integer
        // value".
        QTest::newRow("letters") << "txtMinSize" << "12ab";
        QTest::newRow("empty") << "txtMinSize" << "";
        QTest::newRow("negative") << "txtMaxSize" << "-5";
        // Twenty digits exceed both the largest signed 64-bit value, 9223372036854775807, and the
        // largest unsigned one, 18446744073709551615.
        QTest::newRow("beyond 64 bits") << "txtMaxSize" << "99999999999999999999";
    }
    void sizeBoxTextThatIsNoNumberStopsTheSearch()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        // A first search fills the list with four rows, so the check after the refused search can
        // show they were kept.
        SearchTree();
        ExpectBoxes({Completed(4)});

        Child<QTabWidget>("PageControl1")->setCurrentIndex(2);
        // The check box that belongs to the size box of this row.
        QCheckBox *check = m_form->findChild<QCheckBox *>(edit == QStringLiteral("txtMinSize") ? "cbFileMinSize" : "cbFileMaxSize");
        check->click();
        m_form->findChild<QLineEdit *>(edit)->setText(text); // pasted: typing drops non-digits
        Dialogs::QueueAnswer(Button::Ok);
        QTest::mouseClick(Child<QPushButton>("Button1"), Qt::LeftButton);
        // The message quotes the size box text as it stands.
        ExpectBoxes({{QStringLiteral("Error"), QStringLiteral("'%1' is not a valid integer value").arg(text), Icon::Error}});
        // Nothing started: the buttons and the previous results are as they were.
        QVERIFY(Child<QPushButton>("Button1")->isEnabled());
        QVERIFY(!Child<QPushButton>("Button2")->isEnabled());
        QCOMPARE(Model()->rowCount(), 4);
        if (QTest::currentDataTag() == QByteArrayLiteral("letters"))
            guitest::SaveShot(m_form.get(), QStringLiteral("TSearchForm"), QStringLiteral("options-size"));
        // Unticks the box and sets the size back to 0, so later searches are not limited.
        check->click();
        m_form->findChild<QLineEdit *>(edit)->setText(QStringLiteral("0"));
        Child<QTabWidget>("PageControl1")->setCurrentIndex(0);
    }

    void sizeBoxesTakeDigitsOnly()
    {
        QCheckBox *check = Child<QCheckBox>("cbFileMinSize");
        check->click();
        QLineEdit *sizeBox = Child<QLineEdit>("txtMinSize");
        sizeBox->clear();
        // Only the digits 1, 2 and 3 are kept; letters, the space and the minus sign are dropped.
        QTest::keyClicks(sizeBox, QStringLiteral("1a2 -3x"));
        QCOMPARE(sizeBox->text(), QStringLiteral("123"));
        // Backspace removes the last digit and, after Home, Delete the first one: "123" becomes
        // "12", then "2".
        QTest::keyClick(sizeBox, Qt::Key_Backspace);
        QCOMPARE(sizeBox->text(), QStringLiteral("12"));
        QTest::keyClick(sizeBox, Qt::Key_Home);
        QTest::keyClick(sizeBox, Qt::Key_Delete);
        QCOMPARE(sizeBox->text(), QStringLiteral("2"));
        // Back to 0 and unticked, as the window was designed.
        sizeBox->setText(QStringLiteral("0"));
        check->click();
    }

    void okWithoutSelectionAsksToSelect()
    {
        SearchTree();
        ExpectBoxes({Completed(4)});
        List()->clearSelection();
        // The Ok answers the error box shown when OK finds nothing selected.
        Dialogs::QueueAnswer(Button::Ok);
        QTest::mouseClick(Child<QPushButton>("btnOK"), Qt::LeftButton);
        // Delivers work posted by the OK click before the recorded boxes are read.
        QCoreApplication::sendPostedEvents();
        ExpectBoxes({{QStringLiteral("Error"), SpecConsts::SSelectFromResults, Icon::Error}});
        QVERIFY(m_form->isVisible());
        // The window stays open and the tag stays 0: nothing was handed to the caller.
        QCOMPARE(m_form->Tag(), 0);
    }

    void okHandsTheSelectionToTheCaller()
    {
        // Hidden first, because init showed it without modality and exec() shows it again as a
        // modal dialog.
        m_form->hide();
        m_form->SetMultiSelect(true);
        // Rows 0, 2 and 3 are selected in multiple-selection mode; OK accepts and sets the tag to
        // 1.
        int result = ExecWith([&] {
            SearchTree();
            ExpectBoxes({Completed(4)});
            SelectRows({0, 2, 3});
            QTest::mouseClick(Child<QPushButton>("btnOK"), Qt::LeftButton);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(m_form->Tag(), 1);
        QStringList expected;
        // Each expected path is the row's folder, a slash and its name, in row order; all of them
        // must be real files in the tree.
        for (int row : {0, 2, 3})
            expected << Cell(row, 1) + QLatin1Char('/') + Cell(row, 0);
        QCOMPARE(m_form->SelectedFiles(), expected);
        for (const QString &file : expected)
            QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));

        // Shown again, it keeps the results; single selection keeps the first selected row.
        m_form->SetTag(0);
        m_form->SetMultiSelect(false);
        // The results are kept, so the list still holds four rows; only the first path, row 0's,
        // remains.
        QCOMPARE(m_form->SelectedFiles(), expected.mid(0, 1));
        result = ExecWith([&] {
            QCOMPARE(Model()->rowCount(), 4);
            // In single-selection mode the Ctrl-click on row 3 replaces row 1, so row 3 alone is
            // selected.
            SelectRows({1, 3});
            QTest::mouseClick(Child<QPushButton>("btnCancel"), Qt::LeftButton);
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(m_form->Tag(), 0);
        // Cancel rejects and leaves the tag at 0, yet SelectedFiles follows the current selection:
        // row 3.
        QCOMPARE(m_form->SelectedFiles(), QStringList{Cell(3, 1) + QLatin1Char('/') + Cell(3, 0)});
    }

    void okRefusedDuringSearchLeavesTheTagToCancel()
    {
        // The second folder is used so the first one's rows may already have been found; the loop
        // waits up to 500 x 10 ms, five seconds, for a first row.
        AtFolder(2, [&] {
            // Rows found so far reach the list while the search runs.
            for (int i = 0; i < 500 && Model()->rowCount() == 0; ++i)
                QTest::qWait(10);
            SelectRows({0});
            // No answers the close question that OK asks during a search; the Ok after it answers
            // the completion box.
            Dialogs::QueueAnswer(Button::No);
            Dialogs::QueueAnswer(Button::Ok); // the search goes on to its end
            QTest::mouseClick(Child<QPushButton>("btnOK"), Qt::LeftButton);
            // Delivers the close request OK posts, while the search still runs, so the question is
            // asked now.
            QCoreApplication::sendPostedEvents(m_form.get(), QEvent::MetaCall);
        });
        TypeFolder(m_root);
        QTest::mouseClick(Child<QPushButton>("Button1"), Qt::LeftButton);
        ExpectBoxes({kCloseQuestion, Completed(4)});
        QVERIFY(m_form->isVisible());
        // After the refused OK the window closes through Cancel; its close is delivered later,
        // hence QTRY.
        QTest::mouseClick(Child<QPushButton>("btnCancel"), Qt::LeftButton);
        QTRY_VERIFY(!m_form->isVisible());
        // The refused OK did not leave the tag at 1.
        QCOMPARE(m_form->Tag(), 0);
    }

    void browseSetsTheFolder()
    {
        QComboBox *look = Child<QComboBox>("cmbDirectory");
        // Starts from the local hard drives item, so the browse result must replace it.
        look->setCurrentIndex(0);
        // The queued folder is what the folder chooser returns when Browse is clicked.
        Dialogs::QueueFolder(m_root + QStringLiteral("/sub"));
        QTest::mouseClick(Child<QPushButton>("LMDDockSpeedButton1"), Qt::LeftButton);
        const QList<Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].kind, Asked::Folder);
        // The chosen path is not one of the items: the index becomes -1 and the path stands in the
        // edit text.
        QCOMPARE(look->currentIndex(), -1);
        QCOMPARE(look->currentText(), m_root + QStringLiteral("/sub"));
        Dialogs::QueueAnswer(Button::Ok);
        QTest::mouseClick(Child<QPushButton>("Button1"), Qt::LeftButton);
        // The search starts in sub, so only sub/C.Dbf is found.
        ExpectBoxes({Completed(1)});
        QCOMPARE(Names(), QStringList{"sub/C.Dbf"});

        // A cancelled chooser changes nothing.
        Dialogs::QueueFolder(QString());
        QTest::mouseClick(Child<QPushButton>("LMDDockSpeedButton1"), Qt::LeftButton);
        // Discards the record of the chooser just asked.
        Dialogs::TakeAsked();
        QCOMPARE(look->currentText(), m_root + QStringLiteral("/sub"));
    }

    void localHarddrivesItemSearchesTheLocalDrives()
    {
        QComboBox *look = Child<QComboBox>("cmbDirectory");
        // Item 0 makes the search walk every local hard drive.
        look->setCurrentIndex(0);
        // Stop at once: the whole machine is not walked by a test.
        AtFolder(1, [&] { QTest::mouseClick(Child<QPushButton>("Button2"), Qt::LeftButton); });
        Dialogs::QueueAnswer(Button::Ok);
        QTest::mouseClick(Child<QPushButton>("Button1"), Qt::LeftButton);
        // After the search the component still holds the folders and mask it was given: the drive
        // list and the mask from the item's data.
        QCOMPARE(m_form->SearchComponent().Dirs, m_form->LocalDrives());
        QCOMPARE(m_form->SearchComponent().FileMasks, QStringLiteral("*.dbf"));
        const QList<Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        // The one box is accepted as either the cancel message or a completion message.
        QVERIFY(asked[0].text == SpecConsts::SSearchCancelled || asked[0].text.startsWith(QStringLiteral("Search is completed.")));
    }

    void manyResultsArriveInBatches()
    {
        // A tree of its own, removed when this function returns.
        QTemporaryDir many;
        QDir dir(many.path());
        // 3000 one-byte files in a single folder.
        constexpr int kFiles = 3000;
        for (int i = 0; i < kFiles; ++i)
            QVERIFY(FillFile(dir.filePath(QStringLiteral("t%1.DBF").arg(i)), 1));
        int insertions = 0;
        // Counts how often rows are inserted; disconnected before the function returns, since the
        // lambda refers to the local counter.
        const QMetaObject::Connection counting =
            connect(Model(), &QAbstractItemModel::rowsInserted, this, [&] { ++insertions; });
        SearchTree(many.path());
        disconnect(counting);
        ExpectBoxes({Completed(kFiles)});
        QCOMPARE(Model()->rowCount(), kFiles);
        // At most 3000 / 100 = 30 insertions, so on average each batch added at least 100 rows.
        QVERIFY2(insertions <= kFiles / 100, qPrintable(QString::number(insertions)));
        QCOMPARE(StatusCount(), KestroUtils::Format(SpecConsts::SFilesFound, {kFiles}));
    }
};

// Creates the application and runs every private slot in order; fitsTheScreenAtAnyScale starts
// this same program as its child.
QTEST_MAIN(SearchFormTest)
#include "SearchFormTest.moc"
