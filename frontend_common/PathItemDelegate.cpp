#include "frontend_common/PathItemDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QStyle>

namespace {
const QString kEllipsis = QStringLiteral("\u2026");
} // namespace

QString TPathItemDelegate::ElidedPath(const QString &path, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const QString name = path.mid(nameStart);
    const QString cutFolder = kEllipsis + QLatin1Char('/');
    if (nameStart > 0) {
        // The folder without its last '/', which stays so the name reads as a name. Parts are
        // measured apart, so the room shrinks until the whole fits.
        const QString folder = path.left(nameStart - 1);
        const int slash = metrics.horizontalAdvance(QLatin1Char('/'));
        for (int room = width - metrics.horizontalAdvance(name) - slash; room >= metrics.horizontalAdvance(kEllipsis);
             room -= 2) {
            const QString shown = metrics.elidedText(folder, Qt::ElideMiddle, room) + QLatin1Char('/') + name;
            if (metrics.horizontalAdvance(shown) <= width)
                return shown;
        }
    }
    // Not even the name fits: the name cut in its middle.
    const QString prefix = nameStart > 0 ? cutFolder : QString();
    return prefix + metrics.elidedText(name, Qt::ElideMiddle, width - metrics.horizontalAdvance(prefix));
}

QString TPathItemDelegate::CutForCell(const QStyleOptionViewItem &option)
{
    const QWidget *widget = option.widget;
    const QStyle *style = widget != nullptr ? widget->style() : QApplication::style();
    // The style draws the text inside its text rectangle, less a focus margin on both sides.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const int width = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget).width() - 2 * margin;
    return ElidedPath(option.text, option.fontMetrics, width);
}

QString TPathItemDelegate::DrawnText(const QAbstractItemView &view, const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.widget = &view;
    option.rect = view.visualRect(index);
    option.font = view.font();
    option.fontMetrics = view.fontMetrics();
    initStyleOption(&option, index);
    return CutForCell(option);
}

void TPathItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem shown = option;
    initStyleOption(&shown, index);
    shown.text = CutForCell(shown);
    const QWidget *widget = option.widget;
    const QStyle *style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &shown, painter, widget);
}
