// HVN's settings through the window: the defaults of a fresh user, the values that survive a
// restart (window destroyed, a new one made), the DBF version that is never kept, settings files
// with damaged lines or values of the wrong kind (those values take their defaults, the others
// keep theirs, and the save keeps the damaged lines), and a save that fails at the close.
#include "GuiTestSupport.h"
#include "MainFormHarness.h"
#include "SettingsSaveFailure.h"

#include "dbf_repair/Setting.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/platform/Dialogs.h"
#include "frontend_common/platform/RegistryStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <memory>

using namespace harness;

namespace {

// The record as the next start of the program reads it.
TSetting StoredSettings()
{
    TSetting settings;
    LoadSetting(settings);
    return settings;
}

TSetting Defaults()
{
    TSetting defaults;
    defaults.TempDir = KestroUtils::GetTempDir();
    return defaults;
}

void Click(QCheckBox *box) { ClickCheckBox(box); }

} // namespace

class MainFormSettingsTest : public QObject {
    Q_OBJECT

private:
    guitest::IsolatedEnvironment m_environment;

    QString SectionFile() const
    {
        return RegistryIniFile(ProgramSettingsKey()).KeyFolder() + QStringLiteral("/Misc");
    }

    void WriteSection(const QByteArray &content) const
    {
        QDir().mkpath(QFileInfo(SectionFile()).path());
        QFile file(SectionFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    std::unique_ptr<TMainForm> NewWindow() const
    {
        auto window = std::make_unique<TMainForm>(Arguments({}), FakeHooks());
        window->show();
        return window;
    }

private slots:
    void init()
    {
        StartAfresh(m_environment);
    }

    void freshUserGetsTheDefaults()
    {
        auto window = NewWindow();
        QCOMPARE(window->ShownSettings(), Defaults());
        QCOMPARE(window->txtTempDir->text(), m_environment.TempDir() + QLatin1Char('/'));
        QCOMPARE(window->cmbDBFVersion->currentText(), QStringLiteral("Auto Detect"));
        QVERIFY(window->udMaxFieldCount->isEnabled());
    }

    void settingsSurviveARestart()
    {
        TSetting changed;
        {
            auto window = NewWindow();
            window->pcMain->setCurrentIndex(2);
            Click(window->chkOpenFixed);
            Click(window->chkRecoverDeleted);
            Click(window->chkReadSrcMemoFile);
            TypeInto(window->udMaxFieldCount, QStringLiteral("1024"));
            Click(window->chkSplitTable); // the count is kept although splitting is off
            window->pcMain->setCurrentIndex(3);
            TypeInto(window->txtTempDir, QStringLiteral("/var/tmp/hvn work/"));
            TypeInto(window->udBufSize, QStringLiteral("4096"));
            window->pcMain->setCurrentIndex(0);
            Dialogs::QueueFiles({QStringLiteral("/d/a.dbf")}, 2);
            QTest::mouseClick(window->btnSrcMore, Qt::LeftButton);
            Dialogs::QueueFiles({QStringLiteral("/d/b.dbf")}, 2);
            QTest::mouseClick(window->btnDstMore, Qt::LeftButton);
            window->cmbDBFVersion->setCurrentIndex(7); // never kept
            changed = window->ShownSettings();
        }
        const TSetting expected{true, false, true, false, 1024, false, true, QStringLiteral("/var/tmp/hvn work/"),
                                4096, 2, 2};
        QCOMPARE(changed, expected);

        auto restarted = NewWindow();
        QCOMPARE(restarted->ShownSettings(), expected);
        QCOMPARE(restarted->cmbDBFVersion->currentIndex(), 0);
        QVERIFY(!restarted->udMaxFieldCount->isEnabled());
        QFileInfo section(SectionFile());
        QVERIFY(section.exists());
        QCOMPARE(section.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    }

    // The target's save dialog: the suffix of a bare name follows the file type the user picks,
    // and the picked type is the one the next start offers.
    void targetSuffixFollowsTheChosenType_data()
    {
        QTest::addColumn<int>("keyToFilter");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("filterIndex");
        QTest::newRow("All files: no suffix") << int(Qt::Key_Down) << "fixed" << 2;
        QTest::newRow("DBF files: .dbf") << 0 << "fixed.dbf" << 1;
    }
    void targetSuffixFollowsTheChosenType()
    {
        QFETCH(int, keyToFilter);
        QFETCH(QString, target);
        QFETCH(int, filterIndex);
        QTemporaryDir dir;
        auto window = NewWindow();
        guitest::WhenModalShown<QFileDialog>([&](QFileDialog *dialog) {
            auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(types && field);
            if (keyToFilter != 0) {
                types->setFocus();
                QTest::keyClick(types, Qt::Key(keyToFilter));
            }
            dialog->setDirectory(dir.path()); // the user went to the folder
            field->clear();
            QTest::keyClicks(field, QStringLiteral("fixed"));
            if (keyToFilter != 0)
                guitest::SaveShot(dialog, QStringLiteral("QFileDialog"), QStringLiteral("target-all-files"));
            QTest::keyClick(field, Qt::Key_Return);
        });
        Dialogs::SetTestMode(false);
        QTest::mouseClick(window->btnDstMore, Qt::LeftButton);
        Dialogs::SetTestMode(true);
        QCOMPARE(window->txtDstFile->text(), dir.filePath(target));
        QCOMPARE(window->Settings().SaveFilterIndex, filterIndex);
        window.reset();
        QCOMPARE(StoredSettings().SaveFilterIndex, filterIndex);
    }

    // Each value is read on its own: a line that cannot be read costs only its value, and the
    // save at the window's end writes the values back and keeps the lines it could not read.
    void damagedOrOddValues_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("recoverDeleted");
        QTest::addColumn<int>("maxFieldCount");
        QTest::addColumn<int>("bufSize");
        QTest::addColumn<QList<QByteArray>>("keptLines"); // still in the file after the save
        QTest::newRow("bytes of no format") << QByteArray("\x00\xff\x13garbage\n=\\q\x01", 16) << true << 255 << 512
                                            << QList<QByteArray>{QByteArray("\x00\xff\x13garbage", 10), QByteArray("=\\q\x01", 5)};
        QTest::newRow("a torn line") << QByteArray("dword MaxFieldCount=77\ndword BufSi") << true << 77 << 512
                                     << QList<QByteArray>{"dword BufSi"};
        QTest::newRow("one bad line among good ones")
            << QByteArray("text RecoverDeleted=0\ndword MaxFieldCount=\xff\xfe\ndword BufSize=2048\n") << false << 255
            << 2048 << QList<QByteArray>{"dword MaxFieldCount=\xff\xfe"};
        QTest::newRow("a name given twice") << QByteArray("dword BufSize=64\ndword MaxFieldCount=12\ndword BufSize=128\n")
                                            << true << 12 << 512 << QList<QByteArray>{};
        QTest::newRow("numbers as texts count") << QByteArray("text RecoverDeleted=0\ntext MaxFieldCount=99\n")
                                                << false << 99 << 512 << QList<QByteArray>{};
        QTest::newRow("a word where a number belongs")
            << QByteArray("text RecoverDeleted=yes\ntext MaxFieldCount=many\ndword BufSize=2048\n") << true << 255
            << 2048 << QList<QByteArray>{};
        QTest::newRow("a value of a foreign type") << QByteArray("binary RecoverDeleted=00\ndword MaxFieldCount=12\n")
                                                   << true << 12 << 512 << QList<QByteArray>{};
        QTest::newRow("out of range numbers are held to the controls")
            << QByteArray("dword MaxFieldCount=0\ndword BufSize=99999\n") << true << 1 << 32767 << QList<QByteArray>{};
    }

    void damagedOrOddValues()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, recoverDeleted);
        QFETCH(int, maxFieldCount);
        QFETCH(int, bufSize);
        QFETCH(QList<QByteArray>, keptLines);
        WriteSection(content);
        auto window = NewWindow();
        QCOMPARE(window->chkRecoverDeleted->isChecked(), recoverDeleted);
        QCOMPARE(window->udMaxFieldCount->value(), maxFieldCount);
        QCOMPARE(window->udBufSize->value(), bufSize);
        QCOMPARE(window->chkRepairDate->isChecked(), true);
        QCOMPARE(window->txtTempDir->text(), KestroUtils::GetTempDir());
        window->close();
        window.reset();
        QVERIFY(Dialogs::TakeAsked().isEmpty());

        // The save wrote every value as the window showed it, and lost no line it could not read.
        QCOMPARE(StoredSettings(), (TSetting{false, recoverDeleted, true, true, maxFieldCount, true, true,
                                             KestroUtils::GetTempDir(), bufSize, 1, 1}));
        QFile file(SectionFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray &kept : std::as_const(keptLines))
            QVERIFY2(lines.contains(kept), kept.toPercentEncoding().constData());
    }

    // A stored number the spin boxes cannot show is brought to the nearest end of their range
    // when loaded, so the record, the controls and the option word agree.
    void storedNumbersOutOfRangeAreClamped_data()
    {
        QTest::addColumn<qint64>("maxFieldCount");
        QTest::addColumn<qint64>("bufSize");
        QTest::addColumn<int>("loadedMaxFieldCount");
        QTest::addColumn<int>("loadedBufSize");
        QTest::newRow("0 and 0") << qint64(0) << qint64(0) << 1 << 1;
        QTest::newRow("32768 and 32768") << qint64(32768) << qint64(32768) << 32767 << 32767;
        QTest::newRow("lowest numbers") << qint64(INT_MIN) << qint64(INT_MIN) << 1 << 1;
        QTest::newRow("highest numbers") << qint64(INT_MAX) << qint64(INT_MAX) << 32767 << 32767;
        QTest::newRow("wider than 16 bits") << qint64(70000) << qint64(65536) << 32767 << 32767;
        QTest::newRow("negative") << qint64(-7) << qint64(-1) << 1 << 1;
        QTest::newRow("valid values stay") << qint64(1) << qint64(32767) << 1 << 32767;
    }

    void storedNumbersOutOfRangeAreClamped()
    {
        QFETCH(qint64, maxFieldCount);
        QFETCH(qint64, bufSize);
        QFETCH(int, loadedMaxFieldCount);
        QFETCH(int, loadedBufSize);
        {
            RegistryIniFile store(ProgramSettingsKey());
            store.WriteInteger(kSettingSection, QStringLiteral("MaxFieldCount"), static_cast<int32_t>(maxFieldCount));
            store.WriteInteger(kSettingSection, QStringLiteral("BufSize"), static_cast<int32_t>(bufSize));
        }
        const TSetting loaded = StoredSettings();
        QCOMPARE(loaded.MaxFieldCount, loadedMaxFieldCount);
        QCOMPARE(loaded.BufSize, loadedBufSize);
        auto window = NewWindow();
        QCOMPARE(window->Settings(), loaded);
        QCOMPARE(window->ShownSettings(), loaded);
        QCOMPARE(window->GetRepairOptions() >> 16, static_cast<uint32_t>(loadedMaxFieldCount));
    }

    // A save that fails says so in an "Error" box while the window closes, naming the key.
    void failedSaveIsShownWhenTheWindowCloses_data()
    {
        QTest::addColumn<guitest::SettingsStoreBlocker>("blocker");
        QTest::newRow("configuration folder is a file") << guitest::SettingsStoreBlocker::ConfigFolderIsAFile;
        QTest::newRow("program key is a file") << guitest::SettingsStoreBlocker::ProgramKeyIsAFile;
    }
    void failedSaveIsShownWhenTheWindowCloses()
    {
        QFETCH(guitest::SettingsStoreBlocker, blocker);
        guitest::VerifyFailedSaveIsShownAtClose(blocker, QStringLiteral("Misc"), [this] { return NewWindow(); });
    }
};

QTEST_MAIN(MainFormSettingsTest)
#include "MainFormSettingsTest.moc"
