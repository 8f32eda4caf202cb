// TMsgForm, the result window: its controls, the message with the hint, the report button
// with and without report data, the close button, long paths that wrap within the screen, and
// the tool tip of a message too long for it, which shows a markup name as text.
#include "FifoTrap.h"
#include "frontend_common/MsgFrm.h"
#include "frontend_common/ShownText.h"
#include "frontend_common/platform/Dialogs.h"
#include "GuiTestSupport.h"
#include "HoverToolTip.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

#include <chrono>

namespace {

const QString kHvnHint = QStringLiteral(
    " Or click \"Show Reparation Report\" button to see the detailed recoverable status.");

struct ReportCalls {
    int count = 0;
    QWidget *owner = nullptr;
    QString sourceFile;
};

TMsgFormKind HvnKind(ReportCalls *calls)
{
    TMsgFormKind kind{QStringLiteral("&Show Reparation Report"), kHvnHint, {}};
    if (calls) {
        kind.openReport = [calls](QWidget *owner, const QString &sourceFile) {
            ++calls->count;
            calls->owner = owner;
            calls->sourceFile = sourceFile;
        };
    }
    return kind;
}

template <typename T>
T *Child(QWidget &form, const char *name)
{
    return form.findChild<T *>(QString::fromLatin1(name));
}

} // namespace

class MsgFormTest : public QObject {
    Q_OBJECT

    guitest::IsolatedEnvironment m_env;

private slots:
    void init() { Dialogs::ResetForTest(); }

    void labelHoldsMessageAndHint_data()
    {
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("expected");
        QTest::newRow("message") << "File 't.dbf' has been repaired successfully."
                                 << "File 't.dbf' has been repaired successfully." + kHvnHint;
        QTest::newRow("empty message: the hint's blank first") << "" << kHvnHint;
        QTest::newRow("markup stays text") << "<b>a&b</b>" << "<b>a&b</b>" + kHvnHint;
    }
    void labelHoldsMessageAndHint()
    {
        QFETCH(QString, msg);
        QFETCH(QString, expected);
        TMsgForm form(nullptr, msg, QStringLiteral("/d/t.dbf"), HvnKind(nullptr));
        auto *label = Child<QLabel>(form, "labMsg");
        QVERIFY(label);
        QCOMPARE(label->text(), expected);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(label->wordWrap());
    }

    void controlsOfTheForm()
    {
        ReportCalls calls;
        TMsgForm form(nullptr, QStringLiteral("File '/data/sales.dbf' has been repaired successfully."),
                      QStringLiteral("/data/sales.dbf"), HvnKind(&calls));
        QCOMPARE(form.windowTitle(), QStringLiteral("Information"));
        QCOMPARE(form.SourceFile(), QStringLiteral("/data/sales.dbf"));
        auto *icon = Child<QLabel>(form, "imgIcon");
        auto *report = Child<QPushButton>(form, "btnReport");
        auto *close = Child<QPushButton>(form, "btnClose");
        QVERIFY(icon && report && close);
        QVERIFY(!icon->pixmap().isNull());
        QCOMPARE(icon->size(), QSize(32, 32));
        QCOMPARE(report->text(), QStringLiteral("&Show Reparation Report"));
        QCOMPARE(close->text(), QStringLiteral("&Close"));
        QVERIFY(report->isDefault());

        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTRY_VERIFY(report->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(close->hasFocus()); // tab order: report, then close
        guitest::SaveShot(&form, QStringLiteral("TMsgForm"), QStringLiteral("result"));

        // Return on the report button, the default one, opens the report.
        report->setFocus();
        QTest::keyClick(report, Qt::Key_Return);
        QCOMPARE(calls.count, 1);
    }

    void reportButtonOpensTheReportEachTime()
    {
        ReportCalls calls;
        TMsgForm form(nullptr, QStringLiteral("done."), QStringLiteral("/data/sales.dbf"), HvnKind(&calls));
        form.show();
        auto *report = Child<QPushButton>(form, "btnReport");
        QTest::mouseClick(report, Qt::LeftButton);
        QTest::mouseClick(report, Qt::LeftButton);
        QCOMPARE(calls.count, 2);
        QCOMPARE(calls.owner, &form);
        QCOMPARE(calls.sourceFile, QStringLiteral("/data/sales.dbf"));
        QVERIFY(form.isVisible()); // the window stays open
        QVERIFY(Dialogs::TakeAsked().isEmpty());
    }

    void reportButtonWithoutReportData()
    {
        TMsgForm form(nullptr, QStringLiteral("done."), QStringLiteral("/data/sales.dbf"), HvnKind(nullptr));
        form.show();
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        QTest::mouseClick(Child<QPushButton>(form, "btnReport"), Qt::LeftButton);
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked[0].expected);
        QCOMPARE(asked[0].text, QStringLiteral("Invalid recovery information."));
        QCOMPARE(asked[0].caption, QStringLiteral("Error"));
        QCOMPARE(asked[0].icon, Dialogs::Icon::None);
        QCOMPARE(asked[0].buttons, QList<Dialogs::Button>{Dialogs::Button::Ok});
        QVERIFY(form.isVisible());
    }

    // A path longer than the screen is wide, with no blank in it: the text wraps inside the path,
    // the window stays within the screen's available room, and its close button can be clicked.
    void longPathWrapsWithinTheScreen_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shot"); // "" for no picture
        QTest::addColumn<bool>("fitsWhole");
        QString deep;
        for (int i = 0; i < 12; ++i)
            deep += QStringLiteral("/recovered-%1-tables-of-the-sales-department").arg(i);
        QTest::newRow("a path of 550 characters") << deep + QStringLiteral("/sales.dbf") << "long-path-wrapped" << true;
        QTest::newRow("one name without any break")
            << QStringLiteral("/data/") + QString(400, QLatin1Char('x')) + QStringLiteral(".dbf") << "" << true;
        QTest::newRow("a path as long as Linux allows")
            << QStringLiteral("/d") + QStringLiteral("/folder-name").repeated(340) + QStringLiteral("/t.dbf")
            << "longest-path" << true;
        QTest::newRow("more text than the screen holds")
            << QStringLiteral("/d") + QStringLiteral("/folder-name").repeated(6000) << "more-than-the-screen" << false;
    }
    void longPathWrapsWithinTheScreen()
    {
        QFETCH(QString, path);
        QFETCH(QString, shot);
        QFETCH(bool, fitsWhole);
        const QString msg = QStringLiteral("File '%1' has been repaired successfully.").arg(path);
        QWidget owner;
        owner.resize(400, 300);
        owner.show();
        TMsgForm form(&owner, msg, path, HvnKind(nullptr));
        auto *label = Child<QLabel>(form, "labMsg");
        auto *close = Child<QPushButton>(form, "btnClose");
        QVERIFY(label && close);
        QCOMPARE(label->text(), msg + kHvnHint);

        const QRect room = form.screen()->availableGeometry();
        bool closedByClick = false;
        QTimer::singleShot(0, &form, [&] {
            QVERIFY(form.isVisible());
            if (!shot.isEmpty())
                guitest::SaveShot(&form, QStringLiteral("TMsgForm"), shot);
            QVERIFY2(room.contains(form.frameGeometry()),
                     qPrintable(QStringLiteral("%1x%2").arg(form.frameGeometry().width()).arg(form.frameGeometry().height())));
            // The text takes several lines, inside the label, and the buttons stay below it.
            QVERIFY(label->height() > 3 * label->fontMetrics().height());
            QVERIFY(form.rect().contains(label->geometry()));
            const QRect closeOnScreen(close->mapToGlobal(QPoint(0, 0)), close->size());
            QVERIFY(room.contains(closeOnScreen));
            QVERIFY(closeOnScreen.top() >= label->mapToGlobal(QPoint(0, label->height())).y());
            closedByClick = true;
            QTest::mouseClick(close, Qt::LeftButton);
        });
        QTimer::singleShot(std::chrono::seconds(20), &form, &QDialog::reject); // never hang
        QCOMPARE(form.exec(), int(QDialog::Rejected));
        QVERIFY(closedByClick);
        // A text that needs more than the screen shows what fits and carries all of it as a tip.
        QCOMPARE(label->toolTip().isEmpty(), fitsWhole);
        if (!label->toolTip().isEmpty())
            QCOMPARE(label->toolTip(), ShownText::ToolTip(msg + kHvnHint));
    }

    // A message too long for the screen carries the whole text as its tool tip; a name in it
    // that looks like markup, with an <img> whose source is a FIFO, shows as text when the tip
    // is hovered for real, and nothing opens the FIFO.
    void toolTipShowsAMarkupNameAsText()
    {
        QTemporaryDir folder;
        guitest::FifoTrap trap(folder.path());
        QVERIFY(trap.IsValid());
        const QString path = QStringLiteral("/d") + QStringLiteral("/folder-name").repeated(6000) +
                             QStringLiteral("/<img src=\"%1\">.dbf").arg(trap.Path());
        const QString msg = QStringLiteral("File '%1' has been repaired successfully.").arg(path);
        TMsgForm form(nullptr, msg, path, HvnKind(nullptr));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *label = Child<QLabel>(form, "labMsg");
        QLabel *tip = nullptr;
        trap.Guard(QStringLiteral("hovering the result window's message"), [&] {
            tip = guitest::HoverForToolTip(label, label->rect().center());
            QTest::qWait(50);
        });
        QVERIFY(!trap.Opened());
        QVERIFY(tip != nullptr);
        QCOMPARE(guitest::ShownTipText(tip), msg + kHvnHint);
        QToolTip::hideText();
    }

    // A short message keeps the form's own size: the label stays 323 wide.
    void shortMessageKeepsTheDesignWidth()
    {
        TMsgForm form(nullptr, QStringLiteral("File '/d/t.dbf' has been repaired successfully."),
                      QStringLiteral("/d/t.dbf"), HvnKind(nullptr));
        form.show();
        auto *label = Child<QLabel>(form, "labMsg");
        QCOMPARE(label->width(), 323);
        QCOMPARE(label->height(), 67);
        QVERIFY(label->toolTip().isEmpty());
    }

    void closeButtonEndsTheModalWindow()
    {
        TMsgForm form(nullptr, QStringLiteral("done."), QStringLiteral("/data/sales.dbf"), HvnKind(nullptr));
        QTimer::singleShot(0, &form, [&form] { QTest::mouseClick(Child<QPushButton>(form, "btnClose"), Qt::LeftButton); });
        QCOMPARE(form.exec(), int(QDialog::Rejected));
        QVERIFY(!form.isVisible());
    }
};

QTEST_MAIN(MsgFormTest)
#include "MsgFormTest.moc"
