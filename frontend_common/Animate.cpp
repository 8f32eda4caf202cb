/*
 * Plays a clip of pixmaps centred in a fixed 48×48 widget. SetClip loads numbered frames until the
 * first missing name. Each timer tick calls NextFrame to advance m_current, and paintEvent draws
 * that frame. Changing the clip, the stop frame or the active state resets or bounds-checks
 * m_current before repainting, so it stays a valid index.
 */
#include "frontend_common/Animate.h"

#include <QFile>
#include <QPaintEvent>
#include <QPainter>

TAnimate::TAnimate(QWidget *parent) : QWidget(parent)
{
    m_timer.setInterval(kFrameIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &TAnimate::NextFrame);
    setFixedSize(48, 48);
}

void TAnimate::SetClip(const QString &resourcePrefix)
{
    m_frames.clear();
    for (int number = 1;; ++number) {
        const QString name = resourcePrefix + QStringLiteral("%1.png").arg(number, 2, 10, QLatin1Char('0'));
        if (!QFile::exists(name))
            break;
        m_frames.append(QPixmap(name));
    }
    m_current = 0;
    update();
}

void TAnimate::SetStopFrame(int frame)
{
    m_stopFrame = frame < 1 ? 1 : frame;
    if (m_current > LastFrameIndex())
        m_current = 0;
    update();
}

void TAnimate::SetActive(bool active)
{
    if (active) {
        if (!m_timer.isActive())
            m_timer.start();
        return;
    }
    m_timer.stop();
    m_current = 0;
    update();
}

QSize TAnimate::sizeHint() const { return {48, 48}; }

int TAnimate::LastFrameIndex() const
{
    const int count = FrameCount();
    if (count == 0)
        return 0;
    // Converts the 1-based stop frame to an index, capped by the clip's length: with 20 frames and
    // stop frame 16 the last index is 15; with 10 frames it is 9.
    return (m_stopFrame < count ? m_stopFrame : count) - 1;
}

void TAnimate::NextFrame()
{
    m_current = m_current >= LastFrameIndex() ? 0 : m_current + 1;
    update();
}

void TAnimate::paintEvent(QPaintEvent *event)
{
    static_cast<void>(event);
    if (m_frames.isEmpty())
        return;
    QPainter painter(this);
    const QPixmap &frame = m_frames.at(m_current);
    const QPoint topLeft((width() - frame.width()) / 2, (height() - frame.height()) / 2);
    painter.drawPixmap(topLeft, frame);
}
