// HVN's settings through the window: the defaults of a fresh user, the values that survive a
// restart (window destroyed, a new one made), the DBF version that is never kept, and settings
// files that are damaged or hold values of the wrong kind, which give the defaults.
#include "GuiTestSupport.h"
#include "MainFormHarness.h"

#include "KestroUtils.h"
#include "Setting.h"
#include "platform/Dialogs.h"
#include "platform/RegistryStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using namespace harness;

namespace {

// The controls the settings fill, as one comparable record.
TSetting FromControls(const TMainForm &window)
{
    TSetting shown;
    shown.OpenFixed = window.chkOpenFixed->isChecked();
    shown.RecoverDeleted = window.chkRecoverDeleted->isChecked();
    shown.RepairDate = window.chkRepairDate->isChecked();
    shown.SplitTable = window.chkSplitTable->isChecked();
    shown.MaxFieldCount = window.udMaxFieldCount->value();
    shown.ReadSrcMemoFile = window.chkReadSrcMemoFile->isChecked();
    shown.IgnoreAllZeroSrcMemoFile = window.chkIgnoreAllZeroSrcMemoFile->isChecked();
    shown.TempDir = window.txtTempDir->text();
    shown.BufSize = window.udBufSize->value();
    shown.OpenFilterIndex = window.Settings().OpenFilterIndex;
    shown.SaveFilterIndex = window.Settings().SaveFilterIndex;
    return shown;
}

void CompareSettings(const TSetting &actual, const TSetting &expected)
{
    QCOMPARE(actual.OpenFixed, expected.OpenFixed);
    QCOMPARE(actual.RecoverDeleted, expected.RecoverDeleted);
    QCOMPARE(actual.RepairDate, expected.RepairDate);
    QCOMPARE(actual.SplitTable, expected.SplitTable);
    QCOMPARE(actual.MaxFieldCount, expected.MaxFieldCount);
    QCOMPARE(actual.ReadSrcMemoFile, expected.ReadSrcMemoFile);
    QCOMPARE(actual.IgnoreAllZeroSrcMemoFile, expected.IgnoreAllZeroSrcMemoFile);
    QCOMPARE(actual.TempDir, expected.TempDir);
    QCOMPARE(actual.BufSize, expected.BufSize);
    QCOMPARE(actual.OpenFilterIndex, expected.OpenFilterIndex);
    QCOMPARE(actual.SaveFilterIndex, expected.SaveFilterIndex);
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
        CompareSettings(FromControls(*window), Defaults());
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
            changed = FromControls(*window);
        }
        const TSetting expected{true, false, true, false, 1024, false, true, QStringLiteral("/var/tmp/hvn work/"),
                                4096, 2, 2};
        CompareSettings(changed, expected);

        auto restarted = NewWindow();
        CompareSettings(FromControls(*restarted), expected);
        QCOMPARE(restarted->cmbDBFVersion->currentIndex(), 0);
        QVERIFY(!restarted->udMaxFieldCount->isEnabled());
        QFileInfo section(SectionFile());
        QVERIFY(section.exists());
        QCOMPARE(section.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    }

    void damagedOrOddValues_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("recoverDeleted");
        QTest::addColumn<int>("maxFieldCount");
        QTest::addColumn<int>("bufSize");
        QTest::newRow("bytes of no format") << QByteArray("\x00\xff\x13garbage\n=\\q\x01", 16) << true << 255 << 512;
        QTest::newRow("a torn line") << QByteArray("dword MaxFieldCount=77\ndword BufSi") << true << 255 << 512;
        QTest::newRow("numbers as texts count") << QByteArray("text RecoverDeleted=0\ntext MaxFieldCount=99\n")
                                                << false << 99 << 512;
        QTest::newRow("a word where a number belongs")
            << QByteArray("text RecoverDeleted=yes\ntext MaxFieldCount=many\ndword BufSize=2048\n") << true << 255
            << 2048;
        QTest::newRow("a value of a foreign type") << QByteArray("binary RecoverDeleted=00\ndword MaxFieldCount=12\n")
                                                   << true << 12 << 512;
        QTest::newRow("out of range numbers are held to the controls")
            << QByteArray("dword MaxFieldCount=0\ndword BufSize=99999\n") << true << 1 << 32767;
    }

    void damagedOrOddValues()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, recoverDeleted);
        QFETCH(int, maxFieldCount);
        QFETCH(int, bufSize);
        WriteSection(content);
        auto window = NewWindow();
        QCOMPARE(window->chkRecoverDeleted->isChecked(), recoverDeleted);
        QCOMPARE(window->udMaxFieldCount->value(), maxFieldCount);
        QCOMPARE(window->udBufSize->value(), bufSize);
        QCOMPARE(window->chkRepairDate->isChecked(), true);
        QCOMPARE(window->txtTempDir->text(), KestroUtils::GetTempDir());
        QVERIFY(Dialogs::TakeAsked().isEmpty());
    }
};

QTEST_MAIN(MainFormSettingsTest)
#include "MainFormSettingsTest.moc"
