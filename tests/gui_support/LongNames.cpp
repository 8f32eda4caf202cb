#include "LongNames.h"

#include <QScreen>
#include <QWidget>

namespace guitest {

QString FileNameOfBytes(int bytes, QChar letter, const QString &extension)
{
    QString name;
    const qsizetype room = bytes - extension.toUtf8().size();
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

} // namespace guitest
