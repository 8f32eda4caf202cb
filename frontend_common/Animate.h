// TAnimate: the small animation beside the page control of the repair windows. It plays a
// clip of PNG frames from the resources, one frame per timer tick, repeating without end while
// it is active; stopped, it shows its first frame. Frames are numbered from 1, as the clip's
// StopFrame (the last frame played) counts them.
#pragma once

#include <QList>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

// The clip of every animation of both programs (frontend_common/resources).
inline const QString kAnimationPrefix = QStringLiteral(":/frontend_common/animate/frame");

class TAnimate : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrameIntervalMs = 80;

    explicit TAnimate(QWidget *parent = nullptr);

    // The clip: every frame "<prefix>NN.png" (NN = 01, 02, ...) that exists, in order.
    void SetClip(const QString &resourcePrefix);
    int FrameCount() const { return static_cast<int>(m_frames.size()); }

    // The last frame played (1-based); frames after it are skipped.
    void SetStopFrame(int frame);
    int StopFrame() const { return m_stopFrame; }

    // Playing; stopping rewinds to the first frame.
    void SetActive(bool active);
    bool Active() const { return m_timer.isActive(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void NextFrame();
    int LastFrameIndex() const;

    QList<QPixmap> m_frames;
    int m_stopFrame = 16;
    int m_current = 0;
    QTimer m_timer;
};
