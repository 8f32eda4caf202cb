// The line layout of texts that name files with their folders: lines break between words where
// they can and inside a word that is wider than the line, since a path has no blanks to break
// at. The wrapping labels of the forms draw and measure their text through it.
#pragma once

#include <QTextLayout>

#include <cmath>

namespace WrapAnywhereLayout {

// Lays the text of `layout` out in lines of the given width, one under the other from the top.
// Calls each(line) for every line, stopping when it returns false.
template <typename EachLine>
void LayOutLines(QTextLayout &layout, int width, EachLine each)
{
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        if (!each(line))
            break;
    }
    layout.endLayout();
}

// The height the text takes, in whole pixels, in lines of the given width.
inline int TextHeight(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    qreal bottom = 0;
    LayOutLines(layout, width, [&](const QTextLine &line) {
        bottom = line.y() + line.height();
        return true;
    });
    return static_cast<int>(std::ceil(bottom));
}

} // namespace WrapAnywhereLayout
