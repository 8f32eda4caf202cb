// Long names as users meet them, and the check that a window showing one still fits its screen.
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

} // namespace guitest
