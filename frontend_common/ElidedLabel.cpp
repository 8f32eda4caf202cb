/*
 * Draws the label's text on one line, cut in the middle to fit the contents width. A tool tip with
 * the whole text is kept only while a cut is shown. Since the cut depends on the width, the tool
 * tip is recomputed both when the text is set and after every resize.
 */
#include "frontend_common/ElidedLabel.h"

#include "frontend_common/ShownText.h"

#include <QPainter>
#include <QStyle>

namespace {
// The label's smallest width in widths of "…": room for a few characters around the cut.
constexpr int kSmallestWidthInEllipses = 6;
} // namespace

TElidedLabel::TElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void TElidedLabel::SetText(const QString &text)
{
    setText(text);
    UpdateToolTip();
}

QString TElidedLabel::DrawnText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize TElidedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    // Six ellipsis widths plus margins let a layout shrink the label far below its text's width,
    // while the height stays QLabel's own.
    const int width = kSmallestWidthInEllipses * fontMetrics().horizontalAdvance(QStringLiteral("\u2026"));
    return QSize(width + margins.left() + margins.right(), QLabel::minimumSizeHint().height());
}

void TElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(), DrawnText(),
                          foregroundRole());
}

void TElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    UpdateToolTip();
}

void TElidedLabel::UpdateToolTip()
{
    setToolTip(DrawnText() == text() ? QString() : ShownText::ToolTip(text()));
}
