// MRV's settings through its window: what a first start shows, every value surviving a restart
// (set through the controls and the dialogs as a user sets them), stored numbers out of range
// brought into range, relations forcing the index option, a damaged line that costs only its
// value, a save that fails at the close, and the setting information of a saved log.
#include "GuiTestSupport.h"
#include "MainFormHarness.h"
#include "SettingsSaveFailure.h"

#include "frontend_common/DragEdit.h"

#include "frontend_common/KestroTypes.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/logdlg.h"
#include "frontend_common/platform/Dialogs.h"
#include "frontend_common/platform/RegistryStore.h"
#include "mdb_repair/Setting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <memory>

using namespace harness;
namespace Texts = KestroTypes;

namespace {

// The record as the next start of the program reads it.
TSetting StoredSettings()
{
    // Fills a fresh record with LoadSetting, so each call reads the store as it is at that moment.
    // Every caller here calls it only after the window has been destroyed and has written its
    // values.
    TSetting settings;
    LoadSetting(settings);
    return settings;
}

} // namespace

class MainFormSettingsTest : public QObject {
    Q_OBJECT

private:
    guitest::IsolatedEnvironment m_environment;
    // Beside the temporary folder, not in it: what is left there is checked.
    QTemporaryDir m_work{QDir::cleanPath(m_environment.ConfigHome() + QStringLiteral("/../work-XXXXXX"))};

    std::unique_ptr<TMainForm> NewWindow()
    {
        // Hooks(true) is the flag that MainFormTest's NewWindow passes as fakeEngine. No
        // command-line parameters are given, so nothing starts a repair while the window is built.
        auto window = std::make_unique<TMainForm>(Arguments({}), Hooks(true));
        window->show();
        return window;
    }

private slots:
    void initTestCase() { QVERIFY(m_work.isValid()); }

    void init()
    {
        // StartAfresh and ResetEngine run before every test. firstStartShowsTheDefaults depends on
        // no earlier test's stored values still being present when its window starts.
        StartAfresh(m_environment);
        ResetEngine();
    }

    // Runs after every test function, including one whose checks failed.
    void cleanup() { VerifyNoUnexpectedBoxes(); }

    void firstStartShowsTheDefaults()
    {
        auto window = NewWindow();
        // The defaults follow the order of the names checked at the end of this test: open fixed
        // off, heuristic on, deleted tables and records on, indexes and relations off, format 0,
        // the temporary folder, buffer 512, the report's temporary file on, and both filter
        // indexes 1.
        QCOMPARE(window->ShownSettings(),
                 (TSetting{false, true, true, true, false, false, 0, KestroUtils::GetTempDir(), 512, true, 1, 1}));
        // With relations off, the index box is free to change.
        QVERIFY(window->chkRecoverIndex->isEnabled());
        QCOMPARE(window->cmbJetVersion->currentText(), QStringLiteral("Automatically Determined"));
        QCOMPARE(window->Settings().OpenFilterIndex, 1);
        QCOMPARE(window->Settings().SaveFilterIndex, 1);
        window.reset();
        // Destroying the window writes the twelve values under the program's key.
        const QString misc = RegistryIniFile(ProgramSettingsKey()).KeyFolder() + QStringLiteral("/Misc");
        QFile file(misc);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList names;
        // Each line is read as "<type> <name>=<value>". Lines with no '=', lines with '=' first
        // and lines starting with '#' are skipped. The name is the text between the first space
        // and the '='. With no space, indexOf gives -1, so mid(0) keeps the whole left part. The
        // names are compared in the order they were written.
        for (const QByteArray &line : file.readAll().split('\n'))
            if (const qsizetype eq = line.indexOf('='); eq > 0 && !line.startsWith('#'))
                names << QString::fromUtf8(line.left(eq).mid(line.indexOf(' ') + 1));
        QCOMPARE(names, (QStringList{"OpenFixed", "BroadMatching", "RecoverDelTable", "RecoverDelRec", "RecoverIndex",
                                     "RecoverRelation", "JetVersion", "TempDir", "BufSize", "UseTempFileInReport",
                                     "OpenFilterIndex", "SaveFilterIndex"}));
    }

    void everyValueSurvivesARestart()
    {
        const QString source = m_work.filePath(QStringLiteral("start.mdb"));
        const QString target = m_work.filePath(QStringLiteral("elsewhere.mdb"));
        // Creates the source as an empty file, so the path queued for the open dialog names a file
        // that exists. No repair runs in this test.
        QFile(source).open(QIODevice::WriteOnly);
        {
            auto window = NewWindow();
            // Tab 2 holds the recovery boxes and tab 3 the format, folder, buffer and report-file
            // controls.
            ClickTab(window->pcMain, 2);
            SetChecked(window->chkOpenFixed, true);
            SetChecked(window->chkRecoverDelTable, false);
            SetChecked(window->chkRecoverDelRec, false);
            SetChecked(window->chkRecoverRelation, true);
            ClickTab(window->pcMain, 3);
            window->cmbJetVersion->setFocus();
            // Key_End moves the combo box to its last item, index 2. That is the 2 expected as
            // JetVersion below.
            QTest::keyClick(window->cmbJetVersion, Qt::Key_End);
            TypeInto(window->txtTempDir, QStringLiteral("/data/scratch/"));
            TypeInto(window->udBufSize, QStringLiteral("4096"));
            SetChecked(window->chkUseTempFileInReport, false);
            // The dialogs keep the filter the user chose.
            ClickTab(window->pcMain, 0);
            // The second argument is the filter the queued answer reports as chosen. Both dialogs
            // get 2, which become the last two values of the record.
            Dialogs::QueueFiles({source}, 2);
            QTest::mouseClick(window->btnSrcMore, Qt::LeftButton);
            Dialogs::QueueFiles({target}, 2);
            QTest::mouseClick(window->btnDstMore, Qt::LeftButton);
            QCOMPARE(window->txtSrcFile->text(), source);
            QCOMPARE(window->txtDstFile->text(), target);
        }
        // The relations force the indexes; the dialogs keep the filter the user chose.
        const TSetting changed{true, true, false, false, true, true, 2, QStringLiteral("/data/scratch/"), 4096, false, 2, 2};
        // The record is read after the block, once destroying the window has saved it.
        // RecoverIndex is true although its box was never touched, because relations were checked.
        // BroadMatching keeps its default, true.
        QCOMPARE(StoredSettings(), changed);

        auto again = NewWindow();
        QCOMPARE(again->ShownSettings(), changed);
        // The restarted window reads relations as on, so it locks the index box again.
        QVERIFY(!again->chkRecoverIndex->isEnabled());
        // Traced from optionWord's rows: indexes give 0x8, relations 0x10, and orphan matching 0x4
        // is set in every row. Deleted tables (0x1) and deleted records (0x2) are off here. Format
        // 2 sits in the upper 16 bits. So 0x1C | 2 << 16 = 0x0002001C.
        QCOMPARE(again->GetRepairOptions(), 0x0002001Cu);
        QCOMPARE(again->Settings().OpenFilterIndex, 2);
        QCOMPARE(again->Settings().SaveFilterIndex, 2);
    }

    void storedNumbersOutOfRangeAreClamped_data()
    {
        // Each row stores JetVersion as an integer, or as text for a string variant. format is the
        // combo index expected after start (0 to 2), and shownBufSize is the spin box value (1 to
        // 32767). A value past a bound lands on that bound. For example, 65536 gives 2 and 70000
        // gives 32767, where cutting them to 16 bits would have given 0 and 4464.
        QTest::addColumn<QVariant>("jetVersion"); // int or text, as another program may store it
        QTest::addColumn<qint64>("bufSize");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("shownBufSize");
        QTest::newRow("-1 and 0") << QVariant(-1) << qint64(0) << 0 << 1;
        QTest::newRow("3 and 32768") << QVariant(3) << qint64(32768) << 2 << 32767;
        QTest::newRow("lowest numbers") << QVariant(INT_MIN) << qint64(INT_MIN) << 0 << 1;
        QTest::newRow("highest numbers") << QVariant(INT_MAX) << qint64(INT_MAX) << 2 << 32767;
        QTest::newRow("65536 and 70000 (wider than 16 bits)") << QVariant(65536) << qint64(70000) << 2 << 32767;
        QTest::newRow("a text number and -7") << QVariant(QStringLiteral("9")) << qint64(-7) << 2 << 1;
        QTest::newRow("valid values stay") << QVariant(1) << qint64(32767) << 1 << 32767;
    }

    void storedNumbersOutOfRangeAreClamped()
    {
        QFETCH(QVariant, jetVersion);
        QFETCH(qint64, bufSize);
        QFETCH(int, format);
        QFETCH(int, shownBufSize);
        {
            RegistryIniFile store(ProgramSettingsKey());
            if (jetVersion.typeId() == QMetaType::QString)
                store.WriteString(kSettingSection, QStringLiteral("JetVersion"), jetVersion.toString());
            else
                store.WriteInteger(kSettingSection, QStringLiteral("JetVersion"), jetVersion.toInt());
            // The cast loses nothing, because every bufSize row lies within the int32 range.
            store.WriteInteger(kSettingSection, QStringLiteral("BufSize"), static_cast<int32_t>(bufSize));
        }
        auto window = NewWindow();
        // An item is always chosen, and the word carries a format the engine knows.
        QCOMPARE(window->cmbJetVersion->currentIndex(), format);
        QCOMPARE(window->udBufSize->value(), shownBufSize);
        // The upper 16 bits of the option word carry the format. So the clamped index must reach
        // the word sent to the engine, not only the combo box.
        QCOMPARE(window->GetRepairOptions() >> 16, static_cast<uint32_t>(format));
        QStringList info;
        window->AddSettingInfo(info);
        // AddSettingInfo reports the clamped values, in the same line form the saved log uses.
        QVERIFY(info.contains(QStringLiteral("Output database &format: %1").arg(format)));
        QVERIFY(info.contains(QStringLiteral("Internal Processing &Buffer Size: %1").arg(shownBufSize)));
        window.reset();
        // Destroying the window writes the clamped values back, so the out-of-range ones do not
        // remain in the store.
        QCOMPARE(StoredSettings().JetVersion, format);
        QCOMPARE(StoredSettings().BufSize, shownBufSize);
    }

    void storedRelationsForceTheIndexes()
    {
        {
            RegistryIniFile store(ProgramSettingsKey());
            // Stores a pair that the window's own controls never produce: relations on with
            // indexes off.
            store.WriteBool(kSettingSection, QStringLiteral("RecoverRelation"), true);
            store.WriteBool(kSettingSection, QStringLiteral("RecoverIndex"), false);
        }
        auto window = NewWindow();
        // The window corrects the stored pair at start: the index box is ticked and locked.
        QVERIFY(window->chkRecoverIndex->isChecked());
        QVERIFY(!window->chkRecoverIndex->isEnabled());
        window.reset();
        // Destroying the window saves the forced index value, so the store agrees with the box
        // that was shown.
        QCOMPARE(StoredSettings().RecoverIndex, true);
    }

    // One line that cannot be read costs only its value; the save at the close keeps that line.
    void oneBadLineCostsOnlyItsValue()
    {
        const QString misc = RegistryIniFile(ProgramSettingsKey()).KeyFolder() + QStringLiteral("/Misc");
        // BufSize's value here is not a number, so this line is the only one that cannot be read.
        const QByteArray bad("dword BufSize=\xe9normous");
        {
            QFile file(misc);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Written straight into the Misc file: deleted tables off, the bad BufSize line
            // second, format 2 and a temporary folder. Every other value is absent and must come
            // out as its default.
            file.write("text RecoverDelTable=0\n" + bad + "\ndword JetVersion=2\ntext TempDir=/data/x/\n");
        }
        auto window = NewWindow();
        // BufSize falls back to its default of 512, while the lines before and after it keep their
        // values.
        QCOMPARE(window->ShownSettings(),
                 (TSetting{false, true, false, true, false, false, 2, QStringLiteral("/data/x/"), 512, true, 1, 1}));
        QVERIFY(window->close());
        window.reset();
        const TSetting stored = StoredSettings();
        QCOMPARE(stored.RecoverDelTable, false);
        QCOMPARE(stored.JetVersion, 2);
        QCOMPARE(stored.TempDir, QStringLiteral("/data/x/"));
        // The default is what gets saved for the unreadable value.
        QCOMPARE(stored.BufSize, 512);
        QFile file(misc);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // The save keeps the bad line at index 1 with its bytes unchanged. It writes the default
        // under the same name as a line of its own.
        QCOMPARE(lines.value(1), bad); // where it was, as it was
        QVERIFY(lines.contains("dword BufSize=512"));
    }

    // A save that fails says so in an "Error" box while the window closes, naming the key.
    void failedSaveIsShownWhenTheWindowCloses_data()
    {
        QTest::addColumn<guitest::SettingsStoreBlocker>("blocker");
        QTest::newRow("configuration folder is a file") << guitest::SettingsStoreBlocker::ConfigFolderIsAFile;
        QTest::newRow("section is a folder") << guitest::SettingsStoreBlocker::SectionIsAFolder;
    }
    void failedSaveIsShownWhenTheWindowCloses()
    {
        QFETCH(guitest::SettingsStoreBlocker, blocker);
        // The key the box names is the test program's own.
        QCOMPARE(ProgramSettingsKey(), QStringLiteral("Software\\mdb_repair_tests"));
        // Runs once for each blocker row, with "Misc" as the section and a factory that makes each
        // window the check needs.
        guitest::VerifyFailedSaveIsShownAtClose(blocker, QStringLiteral("Misc"), [this] { return NewWindow(); });
    }

    void savedLogCarriesTheSettingInformation()
    {
        auto window = NewWindow();
        ClickTab(window->pcMain, 2);
        SetChecked(window->chkOpenFixed, true);
        SetChecked(window->chkRecoverDelRec, false);
        ClickTab(window->pcMain, 3);
        window->cmbJetVersion->setFocus();
        // From index 0, one Key_Down gives index 1. The log below shows it as "Output database
        // &format: 1".
        QTest::keyClick(window->cmbJetVersion, Qt::Key_Down);
        TypeInto(window->txtTempDir, QStringLiteral("/var/tmp/"));
        TypeInto(window->udBufSize, QStringLiteral("2048"));
        ClickTab(window->pcMain, 0);

        const QString logFile = m_work.filePath(QStringLiteral("saved.log"));
        // System information is turned on, so the setting block does not begin the file. The
        // checks need start > 0 and a separator as the first line.
        window->findChild<TSaveLogDialog *>(QStringLiteral("SaveLogDialog"))->SetIncludeSysInfo(true);
        // The queued answer stands in for the save dialog, with the file in the work folder.
        Dialogs::QueueFiles({logFile});
        QTest::mouseClick(window->btnSaveLog, Qt::LeftButton);
        QFile file(logFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // Finds the setting block by its heading, wherever the system information ends.
        const qsizetype start = lines.indexOf(Texts::SSettingInformation);
        QVERIFY(start > 0);
        QCOMPARE(lines.first(), Texts::SSeparatorLine);
        const QStringList expected{Texts::SSettingInformation,
                                   QStringLiteral("O&pen or Run the fixed file when finished: Yes"),
                                   QStringLiteral("&Heuristic recovery algorithm: Yes"),
                                   QStringLiteral("Recover &deleted tables: Yes"),
                                   QStringLiteral("Recover &deleted records: No"),
                                   QStringLiteral("Recover &indexes: No"),
                                   QStringLiteral("Recover &relations: No"),
                                   QStringLiteral("Output database &format: 1"),
                                   QStringLiteral("Directory for &temporary files: /var/tmp/"),
                                   QStringLiteral("Internal Processing &Buffer Size: 2048"),
                                   QStringLiteral("Use temporary file in report: Yes"),
                                   Texts::SSeparatorLine,
                                   Texts::SEndOfSettingInformation,
                                   Texts::SSeparatorLine};
        // Only the block's fourteen lines are compared, counted from its heading: the heading, ten
        // settings, a separator, the end line and a separator. Whatever the log holds before or
        // after them is not checked.
        QCOMPARE(lines.mid(start, expected.size()), expected);
    }
};

QTEST_MAIN(MainFormSettingsTest)
#include "MainFormSettingsTest.moc"
