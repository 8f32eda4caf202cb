// What a cell of both report windows shows of a value (ShownCell): one line with every control
// character written visibly (line breaks of memo texts, C0 and C1 controls, line and paragraph
// separators, bidirectional controls that would turn a name around), markup as text, and a
// value longer than a cell can show cut at a whole character with the mark, also from the
// first bytes of a UTF-8 value that a store read no further than it needed.
#include "frontend_common/ShownCell.h"

#include <QtTest>

namespace {

using ShownCell::kShownLength;
using ShownCell::kTruncatedMark;

QString Repeated(QStringView piece, qsizetype units)
{
    QString text;
    while (text.size() < units)
        text += piece;
    text.truncate(units);
    return text;
}

} // namespace

class ShownCellTest : public QObject {
    Q_OBJECT

private slots:
    void aValueKeepsToOneLineAsItIsSpelled_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("Fish & Chips") << QStringLiteral("Fish & Chips");
        QTest::newRow("CR LF of a memo") << QStringLiteral("first\r\nsecond") << QStringLiteral("first\\r\\nsecond");
        QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("a\\tb");
        QTest::newRow("NUL and DEL") << QString::fromUtf16(u"a\0b\x7f", 4) << QStringLiteral("a\\x00b\\x7f");
        QTest::newRow("C1 next line") << QString::fromUtf16(u"x\u0085y") << QStringLiteral("x\\x85y");
        QTest::newRow("line and paragraph separators")
            << QString::fromUtf16(u"1\u20282\u20293") << QStringLiteral("1\\u20282\\u20293");
        // Drawn as it is stored, this would read "invoice_exe.pdf".
        QTest::newRow("right-to-left override") << QString::fromUtf16(u"invoice_\u202efdp.exe")
                                                << QStringLiteral("invoice_\\u202efdp.exe");
        QTest::newRow("isolates and marks") << QString::fromUtf16(u"a\u2066b\u2069c\u200f")
                                            << QStringLiteral("a\\u2066b\\u2069c\\u200f");
        QTest::newRow("markup and letters stay") << QString::fromUtf16(u"<b>\u00e9t\u00e9</b>")
                                                 << QString::fromUtf16(u"<b>\u00e9t\u00e9</b>");
        QTest::newRow("empty") << QString() << QString();
    }
    void aValueKeepsToOneLineAsItIsSpelled()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QCOMPARE(ShownCell::FromText(value), shown);
        QCOMPARE(ShownCell::FromUtf8Head(value.toUtf8(), false), shown);
        // What is shown shows the same again: nothing is escaped twice.
        QCOMPARE(ShownCell::FromText(shown), shown);
    }

    // A value longer than a cell can show is cut at a whole character and marked; the escapes
    // are written after the cut, so a control character just before it stays whole.
    void aLongValueIsCutAndMarked_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        const QString letters = Repeated(u"abcdefghij", kShownLength);
        QTest::newRow("as long as a cell shows") << letters << letters;
        QTest::newRow("one character more") << letters + QLatin1Char('x') << letters + kTruncatedMark;
        QTest::newRow("a megabyte") << Repeated(u"0123456789", 1 << 20) << Repeated(u"0123456789", kShownLength) + kTruncatedMark;
        // U+1F600 is two code units: the pair that the cut would split goes as a whole.
        const QString pairAtTheCut = Repeated(u"a", kShownLength - 1) + QString::fromUtf16(u"\U0001F600") + QLatin1Char('z');
        QTest::newRow("a surrogate pair at the cut") << pairAtTheCut << Repeated(u"a", kShownLength - 1) + kTruncatedMark;
        const QString breakAtTheCut = Repeated(u"a", kShownLength - 1) + QStringLiteral("\nmore");
        QTest::newRow("a line break at the cut") << breakAtTheCut
                                                 << Repeated(u"a", kShownLength - 1) + QStringLiteral("\\n") + kTruncatedMark;
    }
    void aLongValueIsCutAndMarked()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QCOMPARE(ShownCell::FromText(value), shown);
        QCOMPARE(ShownCell::FromUtf8Head(value.toUtf8(), false), shown);
    }

    // The first bytes of a longer UTF-8 value, as a store reads them (at most kHeadBytes): the
    // cut may split a sequence, which is left out rather than shown as a replacement character;
    // bytes that were never valid still show as one.
    void theFirstBytesOfALongerValue_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ASCII") << QByteArray("abc") << QStringLiteral("abc") + kTruncatedMark;
        QTest::newRow("nothing read yet") << QByteArray() << kTruncatedMark;
        QTest::newRow("a whole two-byte sequence") << QByteArray("ab\xc3\xa9") << QString::fromUtf16(u"ab\u00e9") + kTruncatedMark;
        QTest::newRow("a two-byte sequence cut") << QByteArray("ab\xc3") << QStringLiteral("ab") + kTruncatedMark;
        QTest::newRow("a three-byte sequence cut after two") << QByteArray("ab\xe2\x80") << QStringLiteral("ab") + kTruncatedMark;
        QTest::newRow("a four-byte sequence cut after three")
            << QByteArray("ab\xf0\x9f\x98") << QStringLiteral("ab") + kTruncatedMark;
        QTest::newRow("a whole four-byte sequence")
            << QByteArray("ab\xf0\x9f\x98\x80") << QString::fromUtf16(u"ab\U0001F600") + kTruncatedMark;
        QTest::newRow("a stray continuation byte stays invalid")
            << QByteArray("ab\x80") << QString::fromUtf16(u"ab\ufffd") + kTruncatedMark;
        QTest::newRow("an override cut after its lead byte") << QByteArray("x\xe2") << QStringLiteral("x") + kTruncatedMark;
    }
    void theFirstBytesOfALongerValue()
    {
        QFETCH(QByteArray, head);
        QFETCH(QString, shown);
        QCOMPARE(ShownCell::FromUtf8Head(head, true), shown);
    }

    // A reader that gives more than kHeadBytes has them cut there, as if it had read no
    // further; kHeadBytes of text in the widest code units still fill a cell.
    void moreThanTheHeadBytesCount()
    {
        const QByteArray threeByteUnits = QString(kShownLength + 10, QChar(0x4E2D)).toUtf8();
        QCOMPARE(threeByteUnits.size(), 3 * (kShownLength + 10));
        const QString shown = ShownCell::FromUtf8Head(threeByteUnits, false);
        QCOMPARE(shown, QString(kShownLength, QChar(0x4E2D)) + kTruncatedMark);
    }
};

QTEST_MAIN(ShownCellTest)
#include "ShownCellTest.moc"
