// Long names as users meet them, and the checks that a window showing one still fits its screen.
#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace guitest {

// A file name of exactly `bytes` bytes of UTF-8 (Linux allows 255 at most): `letter` repeated,
// then the extension with its dot.
QString FileNameOfBytes(int bytes, QChar letter, const QString &extension);

// True when the shown window, its frame included, lies within the available geometry of its
// screen; else false, with the window's and the screen's rectangles in *where.
bool WithinItsScreen(const QWidget &window, QByteArray *where);

// Shows a report window whose title (its TElidedLabel "labTitle") names a file, saves its
// picture as <formClass>-<shot>.png when a shot is named, and checks what a long name must
// leave: the window within its screen, its "btnClose" button and its title inside it, the title
// the whole plain text, cut with an ellipsis exactly when `cut` (keeping `head` and `tail`), and
// the whole title as the tool tip of a cut one. A failed check fails the test
// (QTest::currentTestFailed()).
void CheckLongTitle(QWidget &window, const QString &formClass, const QString &shot, const QString &whole, bool cut,
                    const QString &head, const QString &tail);

} // namespace guitest
