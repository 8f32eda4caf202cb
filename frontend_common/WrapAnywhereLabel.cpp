#include "frontend_common/WrapAnywhereLabel.h"

#include "frontend_common/WrapAnywhereLayout.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {

// The label's smallest width, in average characters.
constexpr int kSmallestWidthInCharacters = 12;

// Draws text at `at` in lines of the given width (between words, or inside a word wider than
// the line).
void Draw(const QString &text, const QFont &font, int width, QPainter &painter, const QPointF &at)
{
    QTextLayout layout(text, font);
    WrapAnywhereLayout::LayOutLines(layout, std::max(width, 1), [](const QTextLine &) { return true; });
    layout.draw(&painter, at);
}

} // namespace

TWrapAnywhereLabel::TWrapAnywhereLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int TWrapAnywhereLabel::TextHeight(int width) const
{
    if (text().isEmpty())
        return 0;
    return WrapAnywhereLayout::TextHeight(text(), font(), std::max(width, 1));
}

int TWrapAnywhereLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return TextHeight(width - margins.left() - margins.right()) + margins.top() + margins.bottom();
}

QSize TWrapAnywhereLabel::sizeHint() const
{
    // As wide as the text on one line, at most the smallest width times four; the layout gives
    // the rest.
    const QMargins margins = contentsMargins();
    const int smallest = minimumSizeHint().width() - margins.left() - margins.right();
    const int width = std::min(fontMetrics().horizontalAdvance(text()), 4 * smallest) + margins.left() + margins.right();
    return QSize(width, heightForWidth(width));
}

QSize TWrapAnywhereLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    const int width = kSmallestWidthInCharacters * fontMetrics().averageCharWidth() + margins.left() + margins.right();
    return QSize(width, fontMetrics().height() + margins.top() + margins.bottom());
}

void TWrapAnywhereLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect room = contentsRect();
    Draw(text(), font(), room.width(), painter, room.topLeft());
}
