// TReportList, the read-only grid of both report windows (HVN's record report, MRV's "Recovered
// Objects"): a virtual list over any table model that holds nothing per row, so a table of ten
// million rows or more opens at once and jumps to its end at once.
//
// Why not QTableView: its vertical header keeps one entry per row, set up when the model is set
// (about half a second for ten million rows), its pixel length overflows past some 85 million
// rows, and 2^31 - 1 rows ask for 16 GB. This list scrolls by rows instead: the vertical scroll
// bar counts rows (its value is the first row shown), every row has one height, and a paint
// asks the model for the cells it draws and nothing else.
//
// The column titles are a horizontal QHeaderView over the same model (the user can resize the
// columns; nothing is measured unless the owner asks the header). One row is current: a click
// selects it, and Up, Down, Page Up, Page Down, Home and End move it; Left and Right scroll
// sideways. The models give each cell's text as ShownCell makes it (one line, its control
// characters written visibly, cut to what a cell can show: a list measures and draws every
// character it is given). Cells are drawn as plain text on one line, without their trailing
// blanks (values of fixed-width fields come padded with them, and a run of blanks is no reason
// to cut a value), cut with an ellipsis only where the text itself is wider than its column, in
// the colour of the model's Qt::ForegroundRole (a QBrush or a QColor) when it gives one; the
// current row is drawn in the highlight colours. The model's values are never changed.
#pragma once

#include <QAbstractScrollArea>
#include <QAbstractItemModel>
#include <QPointer>

class QHeaderView;

class TReportList : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TReportList(QWidget *parent = nullptr);
    ~TReportList() override;

    // The list does not own the model; a model deleted while set leaves the list empty.
    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const { return m_model; }
    QHeaderView *horizontalHeader() const { return m_header; }

    // Lines between the cells (on by default) and rows in alternating colours (off by default).
    void setShowGrid(bool show);
    bool showGrid() const { return m_showGrid; }
    void setAlternatingRowColors(bool enable);
    bool alternatingRowColors() const { return m_alternatingRows; }

    int RowHeight() const { return m_rowHeight; }
    // The row drawn at y of the viewport; -1 below the last row.
    int rowAt(int y) const;
    int FirstVisibleRow() const;
    // The last row drawn whole; -1 without rows.
    int LastVisibleRow() const;
    int CurrentRow() const { return m_currentRow; }
    void SetCurrentRow(int row);  // and scrolls it into view; clamped to the rows
    void scrollToTop();
    void scrollToBottom();

    // The text the list draws in a cell: the model's display text without its trailing blanks,
    // cut with "…" to the column's width. Reads the cell.
    QString DrawnText(int row, int column) const;

    // Sets the width of each of the first kFittedColumns columns to fit its title and the texts
    // drawn in the rows 0 .. rows - 1 (never more rows than the model has), within minimumWidth
    // and maximumWidth; reads rows cells of each of those columns and nothing else.
    void FitColumns(int rows, int minimumWidth, int maximumWidth);
    static constexpr int kFittedColumns = 256;
    // The rows the list can show at its top with its window at its present height: the rows a
    // user sees first, measured without waiting for the layout to give the list its size.
    int RowsFirstShown() const;

    // A text without its trailing blanks (every white space at its end).
    static QString WithoutTrailingBlanks(QString text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    int RowCount() const;
    // The text of a cell before it is cut to its column.
    QString CellText(const QModelIndex &index) const;
    int TextWidth(int column) const; // the room for the text in a column
    int FullyVisibleRows() const;
    void UpdateScrollBars();
    void UpdateHeaderGeometry();
    void ModelChanged();

    QPointer<QAbstractItemModel> m_model;
    QHeaderView *m_header = nullptr;
    int m_rowHeight = 0;
    int m_currentRow = -1;
    bool m_showGrid = true;
    bool m_alternatingRows = false;
};
