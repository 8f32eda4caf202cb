// The dialog wrapper: the answer queue and its record, the Escape answer of an unexpected ask,
// the filter conversion, and the real box and file dialog it shows outside test mode.
#include "frontend_common/platform/Dialogs.h"
#include "GuiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

using Dialogs::Asked;
using Dialogs::Button;
using Dialogs::Icon;

// Registering both types with the meta-type system lets addColumn and QFETCH carry Button and
// QList<Button> through the data-driven tests below.
Q_DECLARE_METATYPE(Dialogs::Button)
Q_DECLARE_METATYPE(QList<Dialogs::Button>)

namespace {

// Creates the file holding the single byte "x" and returns true only if both the open and the
// one-byte write succeed, so callers can QVERIFY that the file really exists on disk.
bool WriteFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// Types a name into the dialog's file-name field, as a user does. (QFileDialog::selectFile leaves
// the field alone while it has the focus, which depends on when the window became active.)
void TypeFileName(QFileDialog *dialog, const QString &name)
{
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(field);
    field->clear();
    QTest::keyClicks(field, name);
}

// In the piped form each filter is a description followed by its masks; the filters count from 1,
// so index 1 is "DBF files" and index 2 is "All files".
const QString kDbfFilter = QStringLiteral("DBF files (*.dbf)|*.dbf|All files (*.*)|*.*");

// The main windows' type-change rule for that filter: "dbf" for the first, none for "*.*".
QString DbfTypeChange(int filterIndex)
{
    // Any index other than 1 gives an empty suffix, including 2 ("All files") and an index with no
    // filter at all, such as 3.
    return filterIndex == 1 ? QStringLiteral("dbf") : QString();
}

// Turns the wrapper's test mode off for one scope so that real Qt dialogs are shown; the
// destructor switches it back on even when a QVERIFY returns early, because every other test
// expects test mode.
class TestModeOff {
public:
    TestModeOff() { Dialogs::SetTestMode(false); }
    ~TestModeOff() { Dialogs::SetTestMode(true); }
};

} // namespace

class DialogsTest : public QObject {
    Q_OBJECT

    guitest::IsolatedEnvironment m_env;

private slots:
    // QtTest runs init before each test function, so answers queued and asks recorded by one test
    // never reach the next.
    void init() { Dialogs::ResetForTest(); }

    // Queued answers are taken first in, first out: the first Message gets No and the second gets
    // Yes. Each ask is recorded with its text, caption, icon and buttons, and it counts as
    // expected because the queued answer was among the buttons offered.
    void queuedAnswersAreTakenInOrderAndRecorded()
    {
        Dialogs::QueueAnswer(Button::No);
        Dialogs::QueueAnswer(Button::Yes);
        QCOMPARE(Dialogs::Message(nullptr, QStringLiteral("first?"), QStringLiteral("Confirm"), Icon::Warning,
                                  {Button::Yes, Button::No}),
                 Button::No);
        QCOMPARE(Dialogs::Message(nullptr, QStringLiteral("second?"), QStringLiteral("Confirm"), Icon::Question,
                                  {Button::Yes, Button::No}),
                 Button::Yes);
        const QList<Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0].kind, Asked::MessageBox);
        QCOMPARE(asked[0].text, QStringLiteral("first?"));
        QCOMPARE(asked[0].caption, QStringLiteral("Confirm"));
        QCOMPARE(asked[0].icon, Icon::Warning);
        QCOMPARE(asked[0].buttons, (QList<Button>{Button::Yes, Button::No}));
        QVERIFY(asked[0].expected);
        QCOMPARE(asked[1].text, QStringLiteral("second?"));
        QCOMPARE(asked[1].icon, Icon::Question);
        QVERIFY(Dialogs::TakeAsked().isEmpty()); // the record was emptied
    }

    // The rows fix the answer given when nothing is queued. Cancel wins when it is offered,
    // otherwise No; a box offering neither gets its only button, so "Yes only" gets Yes.
    void unexpectedAskIsAnsweredAsEscape_data()
    {
        QTest::addColumn<QList<Button>>("buttons");
        QTest::addColumn<Button>("expected");
        QTest::newRow("OK") << QList<Button>{Button::Ok} << Button::Ok;
        QTest::newRow("Yes/No") << QList<Button>{Button::Yes, Button::No} << Button::No;
        QTest::newRow("five buttons") << QList<Button>{Button::Yes, Button::No, Button::Cancel, Button::NoToAll,
                                                       Button::YesToAll}
                                      << Button::Cancel;
        QTest::newRow("OK/Cancel") << QList<Button>{Button::Ok, Button::Cancel} << Button::Cancel;
        QTest::newRow("Yes only") << QList<Button>{Button::Yes} << Button::Yes;
    }
    // With an empty queue the ask is still recorded once, marked as not expected.
    void unexpectedAskIsAnsweredAsEscape()
    {
        QFETCH(QList<Button>, buttons);
        QFETCH(Button, expected);
        QCOMPARE(Dialogs::Message(nullptr, QStringLiteral("?"), QStringLiteral("Confirm"), Icon::Question, buttons),
                 expected);
        const QList<Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QVERIFY(!asked[0].expected);
    }

    // ConfirmYesNo offers only Yes and No, so the queued YesToAll is consumed but not used. The
    // box falls back to its Escape answer, which makes the call return false, and the ask is
    // recorded as unexpected.
    void queuedAnswerTheBoxDoesNotOfferIsUnexpected()
    {
        Dialogs::QueueAnswer(Button::YesToAll);
        QVERIFY(!Dialogs::ConfirmYesNo(nullptr, QStringLiteral("Really?")));
        const QList<Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QVERIFY(!asked[0].expected);
    }

    // Information and Error each take one queued Ok, and ConfirmYesNo takes the Yes. The checks
    // then pin down the caption, icon and buttons each shortcut fills in by itself.
    void shortcutBoxes()
    {
        Dialogs::QueueAnswer(Button::Ok);
        Dialogs::QueueAnswer(Button::Ok);
        Dialogs::QueueAnswer(Button::Yes);
        Dialogs::Information(nullptr, QStringLiteral("info"));
        Dialogs::Error(nullptr, QStringLiteral("bad"));
        QVERIFY(Dialogs::ConfirmYesNo(nullptr, QStringLiteral("sure?")));
        const QList<Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked[0].caption, QStringLiteral("Information"));
        QCOMPARE(asked[0].icon, Icon::Information);
        QCOMPARE(asked[0].buttons, QList<Button>{Button::Ok});
        QCOMPARE(asked[1].caption, QStringLiteral("Error"));
        QCOMPARE(asked[1].icon, Icon::Error);
        QCOMPARE(asked[2].caption, QStringLiteral("Confirm"));
        QCOMPARE(asked[2].icon, Icon::Warning);
        QCOMPARE(asked[2].buttons, (QList<Button>{Button::Yes, Button::No}));
    }

    void queuedFiles()
    {
        // In the aggregate, 1 is the filter index to start on and the first bool turns
        // multi-selection on; the two empty fields are the start directory and the default suffix
        // that the later tests fill.
        Dialogs::FileRequest open{QStringLiteral("Open"), QStringLiteral("A (*.a)|*.a|B (*.b)|*.b"), 1, {}, {}, true, false};
        // The second argument stands for the filter the user picked; the result reports it as
        // filterIndex 2 rather than the request's 1.
        Dialogs::QueueFiles({QStringLiteral("/x/1.b"), QStringLiteral("/x/2.b")}, 2);
        Dialogs::FileResult result = Dialogs::OpenFile(nullptr, open);
        QVERIFY(result.accepted);
        QCOMPARE(result.files, (QStringList{QStringLiteral("/x/1.b"), QStringLiteral("/x/2.b")}));
        QCOMPARE(result.filterIndex, 2);

        // With multi-selection off, only the first of the queued files is returned.
        open.multiSelect = false;
        Dialogs::QueueFiles({QStringLiteral("/x/1.b"), QStringLiteral("/x/2.b")});
        QCOMPARE(Dialogs::OpenFile(nullptr, open).files, QStringList{QStringLiteral("/x/1.b")});

        // An empty list queues a cancel. The result is not accepted, yet the record marks the ask
        // as expected (asked[2]).
        Dialogs::QueueFiles({}); // the user cancels
        QVERIFY(!Dialogs::OpenFile(nullptr, open).accepted);

        // With nothing queued, filterIndex stays at the request's starting index. Only the record
        // tells this ask apart from the queued cancel above: asked[3] is unexpected.
        result = Dialogs::OpenFile(nullptr, open); // nothing queued
        QVERIFY(!result.accepted);
        QCOMPARE(result.filterIndex, 1);

        const QList<Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 4);
        QCOMPARE(asked[0].kind, Asked::OpenFile);
        QCOMPARE(asked[0].caption, QStringLiteral("Open"));
        QVERIFY(asked[2].expected);
        QVERIFY(!asked[3].expected);
    }

    // The default suffix is "log". "/x.d/run" becomes "/x.d/run.log" because the dot in the
    // directory name is not taken as a suffix, while "/x/run.txt" keeps its own suffix.
    void saveAddsTheDefaultSuffixToANameWithout()
    {
        const Dialogs::FileRequest save{QStringLiteral("Save"), QStringLiteral("Log files (*.log)|*.log"), 1, {},
                                        QStringLiteral("log"), false, false};
        Dialogs::QueueFiles({QStringLiteral("/x.d/run")});
        QCOMPARE(Dialogs::SaveFile(nullptr, save).files, QStringList{QStringLiteral("/x.d/run.log")});
        Dialogs::QueueFiles({QStringLiteral("/x/run.txt")});
        QCOMPARE(Dialogs::SaveFile(nullptr, save).files, QStringList{QStringLiteral("/x/run.txt")});
    }

    // With a type-change handler a queued answer's filter index counts as the chosen filter.
    void queuedSaveSuffixFollowsTheFilter_data()
    {
        QTest::addColumn<int>("startIndex");
        QTest::addColumn<int>("chosenIndex");
        QTest::addColumn<QString>("saved");
        QTest::newRow("DBF files chosen") << 2 << 1 << "/x/run.dbf";
        QTest::newRow("All files chosen") << 1 << 2 << "/x/run";
        QTest::newRow("no filter of that index") << 1 << 3 << "/x/run";
    }
    // Tracing the first row: the request starts at index 2, the queued index 1 is treated as the
    // chosen filter, and DbfTypeChange(1) gives "dbf", so the result is "/x/run.dbf". For indexes
    // 2 and 3 the handler returns an empty suffix and the name stays bare, even though the
    // request's default suffix is "log". filterIndex echoes the queued index even when no filter
    // has that index.
    void queuedSaveSuffixFollowsTheFilter()
    {
        QFETCH(int, startIndex);
        QFETCH(int, chosenIndex);
        QFETCH(QString, saved);
        Dialogs::FileRequest save{QStringLiteral("Save"), kDbfFilter, startIndex, {}, QStringLiteral("log"), false, false};
        save.typeChange = DbfTypeChange;
        Dialogs::QueueFiles({QStringLiteral("/x/run")}, chosenIndex);
        const Dialogs::FileResult result = Dialogs::SaveFile(nullptr, save);
        QCOMPARE(result.files, QStringList{saved});
        QCOMPARE(result.filterIndex, chosenIndex);
    }

    // The final true turns on the overwrite prompt. The first queued file exists, so a message box
    // asks about it; the queued No sends the user back to the dialog, which takes the second,
    // fresh name. The record therefore reads SaveFile, MessageBox, SaveFile, and the prompt names
    // only the file and reuses the dialog's caption.
    void saveOverwritePromptNoGoesBackToTheDialog()
    {
        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("old.log"));
        const QString fresh = dir.filePath(QStringLiteral("new.log"));
        QVERIFY(WriteFile(existing));
        const Dialogs::FileRequest save{QStringLiteral("Save Log"), QStringLiteral("Log files (*.log)|*.log"), 1, {},
                                        QStringLiteral("log"), false, true};
        Dialogs::QueueFiles({existing});
        Dialogs::QueueAnswer(Button::No);
        Dialogs::QueueFiles({fresh});
        const Dialogs::FileResult result = Dialogs::SaveFile(nullptr, save);
        QVERIFY(result.accepted);
        QCOMPARE(result.files, QStringList{fresh});
        const QList<Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked[0].kind, Asked::SaveFile);
        QCOMPARE(asked[1].kind, Asked::MessageBox);
        QCOMPARE(asked[1].text, QStringLiteral("old.log already exists.\nDo you want to replace it?"));
        QCOMPARE(asked[1].caption, QStringLiteral("Save Log"));
        QCOMPARE(asked[2].kind, Asked::SaveFile);

        // Answering Yes to the same prompt keeps the existing file as the result.
        Dialogs::QueueFiles({existing});
        Dialogs::QueueAnswer(Button::Yes);
        QCOMPARE(Dialogs::SaveFile(nullptr, save).files, QStringList{existing});
    }

    // An empty queued folder is a cancel and counts as expected. The third call has nothing queued
    // and returns the same empty string, so only the record separates the two cases.
    void queuedFolder()
    {
        Dialogs::QueueFolder(QStringLiteral("/var/tmp"));
        Dialogs::QueueFolder(QString());
        QCOMPARE(Dialogs::ChooseFolder(nullptr, QStringLiteral("Pick")), QStringLiteral("/var/tmp"));
        QCOMPARE(Dialogs::ChooseFolder(nullptr, QStringLiteral("Pick")), QString());
        QCOMPARE(Dialogs::ChooseFolder(nullptr, QStringLiteral("Pick")), QString());
        const QList<Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked[0].kind, Asked::Folder);
        QCOMPARE(asked[0].caption, QStringLiteral("Pick"));
        QVERIFY(asked[1].expected);
        QVERIFY(!asked[2].expected);
    }

    // Each kind of ask draws from its own queue. The queued folder is not consumed by Message,
    // which gets its Escape answer No, or by OpenFile, which is not accepted, so ChooseFolder
    // still receives it.
    void queuesOfDifferentKindsDoNotMix()
    {
        Dialogs::QueueFolder(QStringLiteral("/srv"));
        QCOMPARE(Dialogs::Message(nullptr, QStringLiteral("?"), QStringLiteral("Confirm"), Icon::None,
                                  {Button::Yes, Button::No}),
                 Button::No);
        QVERIFY(!Dialogs::OpenFile(nullptr, {}).accepted);
        QCOMPARE(Dialogs::ChooseFolder(nullptr, QString()), QStringLiteral("/srv"));
    }

    void resetDropsQueueAndRecord()
    {
        Dialogs::QueueAnswer(Button::Yes);
        // Information offers only Ok, so the queued Yes is consumed and recorded as unexpected.
        // That gives ResetForTest both a record entry and a leftover queued answer to drop.
        Dialogs::Information(nullptr, QStringLiteral("recorded")); // takes Yes: not offered
        Dialogs::QueueAnswer(Button::Yes);
        Dialogs::ResetForTest();
        QVERIFY(Dialogs::TakeAsked().isEmpty());
        // With the second Yes dropped, ConfirmYesNo gets its Escape answer No and returns false.
        QVERIFY(!Dialogs::ConfirmYesNo(nullptr, QStringLiteral("?"))); // nothing queued any more
    }

    // The piped pairs are joined with ";;" and the masks after each pipe are dropped when the
    // description already names them. In the "description without masks" row, the masks
    // "*.dbf;*.DBT" are appended in parentheses with the semicolon turned into a blank; a
    // description with no pipe passes through unchanged.
    void toQtFilter_data()
    {
        QTest::addColumn<QString>("piped");
        QTest::addColumn<QString>("qt");
        QTest::newRow("two filters") << "DBF files (*.dbf)|*.dbf|All files (*.*)|*.*"
                                     << "DBF files (*.dbf);;All files (*.*)";
        QTest::newRow("one filter") << "Log files (*.log)|*.log" << "Log files (*.log)";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("description without masks") << "Tables|*.dbf;*.DBT" << "Tables (*.dbf *.DBT)";
        QTest::newRow("description alone") << "Anything" << "Anything";
    }
    void toQtFilter()
    {
        QFETCH(QString, piped);
        QFETCH(QString, qt);
        QCOMPARE(Dialogs::ToQtFilter(piped), qt);
    }

    // Outside test mode the wrapper shows a real QMessageBox.
    void realOverwriteBox_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<Button>("expected");
        QTest::newRow("N&o to All") << "N&o to All" << Button::NoToAll;
        QTest::newRow("Yes to &All") << "Yes to &All" << Button::YesToAll;
        QTest::newRow("&No") << "&No" << Button::No;
        QTest::newRow("Escape") << "" << Button::Cancel;
    }
    // The callback reads the shown box's title, icon, text and button texts, then clicks the
    // button whose text equals the row's press. The Escape row's empty press matches no button, so
    // Escape is sent and Message returns Cancel. Button texts keep their "&" mnemonic markers.
    void realOverwriteBox()
    {
        QFETCH(QString, press);
        QFETCH(Button, expected);
        TestModeOff off;
        QStringList seenTexts;
        QString seenTitle;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        QString seenText;
        guitest::WhenModalShown<QMessageBox>([&](QMessageBox *box) {
            seenTitle = box->windowTitle();
            seenIcon = box->icon();
            seenText = box->text();
            QAbstractButton *target = nullptr;
            const QList<QAbstractButton *> buttons = box->buttons();
            for (QAbstractButton *button : buttons) {
                seenTexts << button->text();
                if (button->text() == press)
                    target = button;
            }
            if (press == QLatin1String("N&o to All"))
                guitest::SaveShot(box, QStringLiteral("QMessageBox"), QStringLiteral("overwrite-prompt"));
            if (target)
                QTest::mouseClick(target, Qt::LeftButton);
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        const Button answer = Dialogs::Message(
            nullptr, QStringLiteral("A file named 'x.dbf' already exists. Overwrite it?"), QStringLiteral("Confirm"),
            Icon::Question, {Button::Yes, Button::No, Button::Cancel, Button::NoToAll, Button::YesToAll});
        QCOMPARE(answer, expected);
        QCOMPARE(seenTitle, QStringLiteral("Confirm"));
        QCOMPARE(seenIcon, QMessageBox::Question);
        QCOMPARE(seenText, QStringLiteral("A file named 'x.dbf' already exists. Overwrite it?"));
        // The buttons appear in the order the call listed them, which also fixes the texts the
        // rows compare against.
        QCOMPARE(seenTexts, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("Cancel"),
                                         QStringLiteral("N&o to All"), QStringLiteral("Yes to &All")}));
        QVERIFY(Dialogs::TakeAsked().isEmpty()); // the record belongs to test mode
    }

    // The text contains HTML tags; the box must use plain-text format so that "<b>" is shown
    // literally instead of being rendered. Closing the box without pressing a button is enough for
    // this check.
    void realBoxShowsTextAsPlainText()
    {
        TestModeOff off;
        Qt::TextFormat format = Qt::AutoText;
        guitest::WhenModalShown<QMessageBox>([&](QMessageBox *box) {
            format = box->textFormat();
            box->close();
        });
        Dialogs::Error(nullptr, QStringLiteral("<b>table</b>.dbf"));
        QCOMPARE(format, Qt::PlainText);
    }

    // The callback records the dialog's options, switches from the start filter (index 2, "All
    // files") to the first filter, and types an upper-case name. The case-insensitive filter lets
    // TABLE.DBF match "*.dbf", and because of the switch the result reports filterIndex 1.
    void realOpenDialog()
    {
        TestModeOff off;
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("TABLE.DBF"))));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("notes.txt"))));
        bool nativeOff = false;
        bool caseInsensitive = false;
        QStringList filters;
        QString selectedFilter;
        guitest::WhenModalShown<QFileDialog>([&](QFileDialog *dialog) {
            nativeOff = dialog->testOption(QFileDialog::DontUseNativeDialog);
            caseInsensitive = !(dialog->filter() & QDir::CaseSensitive);
            filters = dialog->nameFilters();
            selectedFilter = dialog->selectedNameFilter();
            dialog->selectNameFilter(filters.value(0));
            TypeFileName(dialog, QStringLiteral("TABLE.DBF"));
            static_cast<QDialog *>(dialog)->accept(); // as the Open/Save button does
        });
        const Dialogs::FileRequest request{QStringLiteral("Open DBF"),
                                           QStringLiteral("DBF files (*.dbf)|*.dbf|All files (*.*)|*.*"), 2,
                                           dir.path() + QLatin1Char('/'), {}, false, false};
        const Dialogs::FileResult result = Dialogs::OpenFile(nullptr, request);
        QVERIFY(nativeOff);
        QVERIFY(caseInsensitive);
        QCOMPARE(filters, (QStringList{QStringLiteral("DBF files (*.dbf)"), QStringLiteral("All files (*.*)")}));
        QCOMPARE(selectedFilter, QStringLiteral("All files (*.*)")); // index 2, counted from 1
        QVERIFY(result.accepted);
        QCOMPARE(result.files, QStringList{dir.filePath(QStringLiteral("TABLE.DBF"))});
        QCOMPARE(result.filterIndex, 1);
    }

    // The real save dialog: the user picks the file type in its type box and types a bare name;
    // the name gets the suffix of the filter chosen, none for "All files (*.*)".
    void realSaveDialogSuffixFollowsTheChosenFilter_data()
    {
        QTest::addColumn<int>("startIndex");
        QTest::addColumn<int>("keyToFilter"); // Qt::Key_Down, Qt::Key_Up, or 0 to keep the filter
        QTest::addColumn<QString>("saved");
        QTest::addColumn<int>("filterIndex");
        QTest::newRow("DBF files, then All files") << 1 << int(Qt::Key_Down) << "fixed" << 2;
        QTest::newRow("All files, then DBF files") << 2 << int(Qt::Key_Up) << "fixed.dbf" << 1;
        QTest::newRow("DBF files kept") << 1 << 0 << "fixed.dbf" << 1;
        QTest::newRow("All files kept") << 2 << 0 << "fixed" << 2;
    }
    // The row's start index picks the initial type, and Key_Down or Key_Up on the two-entry type
    // box moves to the other one. In the first row, the DBF filter plus Key_Down gives "All
    // files", so "fixed" stays bare and filterIndex is 2. shownFilter is read after the key and
    // before the name is typed.
    void realSaveDialogSuffixFollowsTheChosenFilter()
    {
        QFETCH(int, startIndex);
        QFETCH(int, keyToFilter);
        QFETCH(QString, saved);
        QFETCH(int, filterIndex);
        TestModeOff off;
        QTemporaryDir dir;
        QString shownFilter;
        guitest::WhenModalShown<QFileDialog>([&](QFileDialog *dialog) {
            // The type box and the name field are found by the object names of Qt's own
            // widget-based file dialog, which is used because the dialog is non-native, as
            // realOpenDialog checks.
            auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            QVERIFY(types);
            if (keyToFilter != 0) {
                types->setFocus();
                QTest::keyClick(types, Qt::Key(keyToFilter));
            }
            shownFilter = dialog->selectedNameFilter();
            TypeFileName(dialog, QStringLiteral("fixed"));
            auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QTest::keyClick(field, Qt::Key_Return); // as the Save button does
        });
        Dialogs::FileRequest request{QStringLiteral("Save"), kDbfFilter, startIndex,
                                     dir.path() + QLatin1Char('/'), {}, false, false};
        request.typeChange = DbfTypeChange;
        const Dialogs::FileResult result = Dialogs::SaveFile(nullptr, request);
        QCOMPARE(shownFilter, filterIndex == 1 ? QStringLiteral("DBF files (*.dbf)") : QStringLiteral("All files (*.*)"));
        QVERIFY(result.accepted);
        QCOMPARE(result.files, QStringList{dir.filePath(saved)});
        QCOMPARE(result.filterIndex, filterIndex);
    }

    // The extra control starts as a child of owner. While the dialog is shown it must be inside
    // the dialog and visible; afterwards it must belong to owner again, because Qt deletes
    // children together with their parent and owner would otherwise lose it. The default suffix
    // turns the typed "run" into "run.log".
    void realSaveDialogGivesTheExtraControlBack()
    {
        TestModeOff off;
        QTemporaryDir dir;
        QWidget owner;
        auto *extra = new QWidget(&owner);
        bool extraInDialog = false;
        guitest::WhenModalShown<QFileDialog>([&](QFileDialog *dialog) {
            extraInDialog = extra->parentWidget() == dialog && extra->isVisible();
            TypeFileName(dialog, QStringLiteral("run"));
            static_cast<QDialog *>(dialog)->accept(); // as the Open/Save button does
        });
        const Dialogs::FileRequest request{QStringLiteral("Save"), QStringLiteral("Log files (*.log)|*.log"), 1,
                                           dir.path() + QLatin1Char('/'), QStringLiteral("log"), false, false};
        const Dialogs::FileResult result = Dialogs::SaveFile(nullptr, request, extra);
        QVERIFY(extraInDialog);
        QCOMPARE(extra->parentWidget(), &owner); // still ours after the dialog is gone
        QVERIFY(result.accepted);
        QCOMPARE(result.files, QStringList{dir.filePath(QStringLiteral("run.log"))});
    }
};

QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
