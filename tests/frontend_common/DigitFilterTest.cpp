// The key filter of the number edits: which keys it drops, and what a user typing into a
// filtered spin box gets.
#include "frontend_common/FormControls.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

class DigitFilterTest : public QObject {
    Q_OBJECT
private slots:
    // The rows show that the text decides, not the key code: rows with Key_unknown fall on both
    // sides. Any printable character that is not an ASCII digit drops the key, including a
    // full-width digit or a digit followed by a letter. Text made only of digits, only of control
    // codes (C0, DEL, C1), or empty text passes.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("digit") << int(Qt::Key_5) << "5" << false;
        QTest::newRow("zero") << int(Qt::Key_0) << "0" << false;
        QTest::newRow("nine") << int(Qt::Key_9) << "9" << false;
        QTest::newRow("letter") << int(Qt::Key_A) << "a" << true;
        QTest::newRow("blank") << int(Qt::Key_Space) << " " << true;
        QTest::newRow("minus") << int(Qt::Key_Minus) << "-" << true;
        QTest::newRow("plus") << int(Qt::Key_Plus) << "+" << true;
        QTest::newRow("accented letter") << int(Qt::Key_Eacute) << QStringLiteral("\u00e9") << true;
        QTest::newRow("full-width digit") << int(Qt::Key_unknown) << QStringLiteral("\uff15") << true;
        QTest::newRow("zero-width joiner") << int(Qt::Key_unknown) << QStringLiteral("\u200d") << true;
        QTest::newRow("two digits at once") << int(Qt::Key_unknown) << "12" << false;
        QTest::newRow("a digit, then a letter") << int(Qt::Key_unknown) << "1a" << true;
        QTest::newRow("a letter, then a digit") << int(Qt::Key_unknown) << "a1" << true;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << "\b" << false;
        QTest::newRow("delete") << int(Qt::Key_Delete) << "\x7f" << false;
        QTest::newRow("tab") << int(Qt::Key_Tab) << "\t" << false;
        QTest::newRow("enter") << int(Qt::Key_Return) << "\r" << false;
        QTest::newRow("ctrl+v") << int(Qt::Key_V) << "\x16" << false;
        QTest::newRow("arrow") << int(Qt::Key_Left) << "" << false;
        QTest::newRow("C1 control code") << int(Qt::Key_unknown) << QStringLiteral("\u0085") << false;
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(bool, dropped);
        // The event is built directly and checked with the static predicate, with no widget
        // involved.
        const QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCOMPARE(FormControls::DigitFilter::TypesNonDigit(event), dropped);
    }

    void typing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::newRow("digits") << "123" << 123;
        QTest::newRow("letters between") << "1x2" << 12;
        QTest::newRow("signs and blanks") << "-4 0+" << 40;
        QTest::newRow("nothing but letters") << "abc" << 7;
    }

    // The value starts at 7 with the whole edit selected. Dropped keys leave the text alone, so
    // "1x2" yields 12 and "-4 0+" yields 40, while "abc" never replaces the selection and the
    // value stays 7.
    void typing()
    {
        QFETCH(QString, typed);
        QFETCH(int, value);
        QSpinBox box;
        box.setRange(1, 32767);
        box.setValue(7);
        FormControls::InstallDigitFilter(&box);
        // The typing replaces the shown value, as after a double click into the edit.
        box.findChild<QLineEdit *>()->selectAll();
        for (const QChar character : typed)
            QTest::keyClick(&box, character.toLatin1());
        // interpretText commits the typed text to the value without waiting for Return or a loss
        // of focus.
        box.interpretText();
        QCOMPARE(box.value(), value);
    }
};

QTEST_MAIN(DigitFilterTest)
#include "DigitFilterTest.moc"
