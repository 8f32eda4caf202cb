// TMsgForm, the result window: its controls, the message with the hint, the report button
// with and without report data, and the close button.
#include "Dialogs.h"
#include "GuiTestSupport.h"
#include "MsgFrm.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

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
