// TPathItemDelegate: draws the path cells of a list (the batch list's Source and Target) so
// that the file name stays whole. Paths in one list often share a long folder and differ only
// in their names ("/home/u/tables/sales_01_fixed.dbf", ... "_09_fixed.dbf"), so a cut in the
// middle of the whole path would make every row read the same. A path wider than its cell
// loses characters in the middle of its folder part ("/home/u/…/tables/sales_01_fixed.dbf"),
// never of its name; only a name wider than the cell by itself is cut, in its middle, after
// "…/". The cell's text and tool tip stay the whole path.
#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

class TPathItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // path as drawn in width pixels of metrics.
    static QString ElidedPath(const QString &path, const QFontMetrics &metrics, int width);
    // The text the cell of index draws in view as it stands.
    QString DrawnText(const QAbstractItemView &view, const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // The option's text cut for the room of its cell.
    static QString CutForCell(const QStyleOptionViewItem &option);
};
