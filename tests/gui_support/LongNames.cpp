/*
 * Builds file names of a given UTF-8 length. It also checks that a report window showing a long
 * name stays within its screen, keeps its close button and title inside it, and cuts the title
 * only as expected. CheckLongTitle uses QVERIFY and QCOMPARE, which return from it at the first
 * failed check.
 */
#include "LongNames.h"

#include "frontend_common/ElidedLabel.h"
#include "frontend_common/ShownText.h"
#include "GuiTestSupport.h"

#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <QtTest>

namespace guitest {

QString FileNameOfBytes(int bytes, QChar letter, const QString &extension)
{
    QString name;
    // This is the room left for the repeated letter. For example, with bytes 255 and extension
    // ".dbf" the room is 251.
    const qsizetype room = bytes - extension.toUtf8().size();
    // Adds one letter at a time while the name still fits in room, so the result is the longest
    // run of letter that fits.
    while (QString(name + letter).toUtf8().size() <= room)
        name += letter;
    return name + extension;
}

bool WithinItsScreen(const QWidget &window, QByteArray *where)
{
    const QRect frame = window.frameGeometry();
    const QRect room = window.screen()->availableGeometry();
    if (room.contains(frame))
        return true;
    const auto text = [](const QRect &r) {
        return QStringLiteral("%1x%2 at (%3, %4)").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
    };
    *where = QStringLiteral("window %1, screen's room %2").arg(text(frame), text(room)).toUtf8();
    return false;
}

void CheckLongTitle(QWidget &window, const QString &formClass, const QString &shot, const QString &whole, bool cut,
                    const QString &head, const QString &tail)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (!shot.isEmpty())
        SaveShot(&window, formClass, shot);

    QByteArray where;
    QVERIFY2(WithinItsScreen(window, &where), where.constData());
    auto *close = window.findChild<QPushButton *>(QStringLiteral("btnClose"));
    QVERIFY(close && window.rect().contains(close->geometry()));
    auto *title = window.findChild<TElidedLabel *>(QStringLiteral("labTitle"));
    QVERIFY(title);
    QCOMPARE(title->text(), whole);
    QCOMPARE(title->textFormat(), Qt::PlainText);
    QVERIFY(window.rect().contains(title->geometry()));
    // If the drawn text differs from the whole text, the label has elided it.
    QCOMPARE(title->DrawnText() != whole, cut);
    QCOMPARE(title->toolTip(), cut ? ShownText::ToolTip(whole) : QString());
    if (cut) {
        QVERIFY(title->DrawnText().startsWith(head));
        QVERIFY(title->DrawnText().endsWith(tail));
        // U+2026 is the horizontal ellipsis character.
        QVERIFY(title->DrawnText().contains(QChar(0x2026)));
    }
}

} // namespace guitest
