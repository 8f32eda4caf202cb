/*
 * Shows a model's rows as a virtual grid whose vertical scroll bar counts rows: its value is the
 * first row drawn, every row has one height taken from the font, and a paint reads only the cells
 * it draws. A horizontal QHeaderView placed in the viewport's top margin gives each column's
 * position and width, and the horizontal scroll bar shifts it by pixels. Model signals run
 * ModelChanged, which keeps the current row within the rows and refreshes the scroll ranges.
 * Clicks and keys all go through SetCurrentRow, which clamps the row and scrolls it into view.
 */
#include "frontend_common/ReportList.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace {

// Room above and below a line of text in a row, and before and after the text in a cell.
constexpr int kRowPadding = 6;
constexpr int kCellPadding = 3;
// Pixels per Left or Right key press and per arrow step of the horizontal scroll bar.
constexpr int kSidewaysStep = 20;

// A font 16 pixels high gives rows 22 pixels high.
int RowHeightFor(const QFontMetrics &metrics) { return metrics.height() + kRowPadding; }

} // namespace

// The header is a child of the list, not of the viewport, and is placed by hand by
// UpdateHeaderGeometry.
TReportList::TReportList(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_rowHeight = RowHeightFor(fontMetrics());
    m_header = new QHeaderView(Qt::Horizontal, this);
    m_header->setSectionsClickable(false);
    m_header->setSectionsMovable(false);
    m_header->setHighlightSections(false);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setStretchLastSection(false);
    // A resized column changes the header's length, so the horizontal range and the drawn cells
    // must follow it.
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        UpdateScrollBars();
        viewport()->update();
    });
    // Because the value counts rows, one step of the scroll bar's arrows moves exactly one row.
    verticalScrollBar()->setSingleStep(1);
}

TReportList::~TReportList()
{
    // A model that is a child of the list goes after this destructor: its destroyed signal
    // must not reach the part of the list that is gone.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
}

void TReportList::setModel(QAbstractItemModel *model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    m_header->setModel(model);
    // A row index kept from the previous model would mean nothing in the new one.
    m_currentRow = -1;
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &TReportList::ModelChanged);
        connect(model, &QAbstractItemModel::layoutChanged, this, &TReportList::ModelChanged);
        connect(model, &QAbstractItemModel::rowsInserted, this, &TReportList::ModelChanged);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &TReportList::ModelChanged);
        connect(model, &QAbstractItemModel::dataChanged, this, [this] { viewport()->update(); });
        // When the set model is deleted, the QPointer no longer gives it, so this refresh shows no
        // rows.
        connect(model, &QObject::destroyed, this, &TReportList::ModelChanged);
    }
    // The header's height may differ with the new model's titles, so the top margin is set again
    // before the ranges.
    UpdateHeaderGeometry();
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void TReportList::ModelChanged()
{
    // This keeps a current row within the rows left. For example, with 5 rows left a current row
    // of 9 becomes 4, and with no rows it becomes -1; a -1 stays -1.
    m_currentRow = std::min(m_currentRow, RowCount() - 1);
    UpdateScrollBars();
    viewport()->update();
}

void TReportList::setShowGrid(bool show)
{
    m_showGrid = show;
    viewport()->update();
}

void TReportList::setAlternatingRowColors(bool enable)
{
    m_alternatingRows = enable;
    viewport()->update();
}

// For example, "ab  \t" gives "ab", and a text of blanks only gives an empty text.
QString TReportList::WithoutTrailingBlanks(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

QString TReportList::CellText(const QModelIndex &index) const
{
    return WithoutTrailingBlanks(m_model->data(index, Qt::DisplayRole).toString());
}

// A 100-pixel column leaves 94 pixels for its text.
int TReportList::TextWidth(int column) const { return m_header->sectionSize(column) - 2 * kCellPadding; }

QString TReportList::DrawnText(int row, int column) const
{
    // A cell outside the model, or no model at all, gives an empty text.
    if (!m_model || row < 0 || row >= RowCount() || column < 0 || column >= m_model->columnCount())
        return {};
    return viewport()->fontMetrics().elidedText(CellText(m_model->index(row, column)), Qt::ElideRight,
                                                TextWidth(column));
}

// Uses the window's height, not the list's own height, so the count is known before layout; the +1
// counts a partly shown row. A 600-pixel window with 22-pixel rows gives 27 + 1 = 28.
int TReportList::RowsFirstShown() const { return window()->height() / m_rowHeight + 1; }

// Each column starts at the header's hint for its title and widens for every measured cell. The
// loop stops once the maximum is reached, since the clamp below would cut any greater width.
void TReportList::FitColumns(int rows, int minimumWidth, int maximumWidth)
{
    if (!m_model)
        return;
    const QFontMetrics metrics = viewport()->fontMetrics();
    const int measuredRows = std::clamp(rows, 0, RowCount());
    const int columns = std::min(m_model->columnCount(), kFittedColumns);
    for (int column = 0; column < columns; ++column) {
        int width = m_header->sectionSizeHint(column);
        for (int row = 0; row < measuredRows; ++row) {
            // One pixel more than the text: the cell's line of the grid.
            const int textWidth = metrics.horizontalAdvance(CellText(m_model->index(row, column)));
            width = std::max(width, textWidth + 2 * kCellPadding + 1);
            if (width >= maximumWidth)
                break;
        }
        m_header->resizeSection(column, std::clamp(width, minimumWidth, maximumWidth));
    }
}

int TReportList::RowCount() const { return m_model ? m_model->rowCount() : 0; }

// Never 0, so page steps and scroll ranges always move. A 100-pixel viewport with 22-pixel rows
// gives 4.
int TReportList::FullyVisibleRows() const { return std::max(1, viewport()->height() / m_rowHeight); }

int TReportList::FirstVisibleRow() const { return verticalScrollBar()->value(); }

int TReportList::LastVisibleRow() const
{
    // The sum is taken in 64 bits so that a first row near INT_MAX cannot overflow. With 10 rows,
    // first 8 and 4 visible, this gives min(10, 12) - 1 = 9.
    return static_cast<int>(std::min<qint64>(RowCount(), static_cast<qint64>(FirstVisibleRow()) + FullyVisibleRows()) - 1);
}

int TReportList::rowAt(int y) const
{
    if (y < 0)
        return -1;
    // With 22-pixel rows, y = 50 falls in the third row shown, first + 2.
    const qint64 row = static_cast<qint64>(FirstVisibleRow()) + y / m_rowHeight;
    return row < RowCount() ? static_cast<int>(row) : -1;
}

void TReportList::SetCurrentRow(int row)
{
    const int rows = RowCount();
    // Without rows, the current row stays as it was.
    if (rows == 0)
        return;
    m_currentRow = std::clamp(row, 0, rows - 1);
    const int first = FirstVisibleRow();
    const int visible = FullyVisibleRows();
    // Scrolls only as far as needed: a row above the view becomes the first row, and a row below
    // becomes the last whole row. With first 0, 4 visible and row 6, the value becomes 3, showing
    // rows 3 to 6.
    if (m_currentRow < first)
        verticalScrollBar()->setValue(m_currentRow);
    else if (m_currentRow >= first + visible)
        verticalScrollBar()->setValue(m_currentRow - visible + 1);
    viewport()->update();
}

void TReportList::scrollToTop() { verticalScrollBar()->setValue(0); }

void TReportList::scrollToBottom() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }

void TReportList::UpdateScrollBars()
{
    const int rows = RowCount();
    const int visible = FullyVisibleRows();
    // The maximum lets the last row sit at the bottom: 100 rows with 4 visible give 0 to 96. The
    // horizontal range is in pixels of the header's length.
    verticalScrollBar()->setRange(0, std::max(0, rows - visible));
    verticalScrollBar()->setPageStep(visible);
    const int width = m_header->length();
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(kSidewaysStep);
}

void TReportList::UpdateHeaderGeometry()
{
    const int height = m_header->sizeHint().height();
    // Reserves the header's height above the viewport, then lays the header into that margin with
    // the viewport's width.
    setViewportMargins(0, height, 0, 0);
    const QRect area = viewport()->geometry();
    m_header->setGeometry(area.left(), area.top() - height, area.width(), height);
}

void TReportList::resizeEvent(QResizeEvent *event)
{
    // A new size changes the rows that fit and the viewport's width, and with them both ranges.
    QAbstractScrollArea::resizeEvent(event);
    UpdateHeaderGeometry();
    UpdateScrollBars();
}

void TReportList::scrollContentsBy(int dx, int)
{
    // Vertical scrolling needs only a repaint, since the paint reads the scroll value. Horizontal
    // scrolling moves the header, whose section positions the paint uses for the cells.
    if (dx != 0)
        m_header->setOffset(horizontalScrollBar()->value());
    viewport()->update();
}

bool TReportList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // A new font or style changes the row height and the header's height.
        m_rowHeight = RowHeightFor(fontMetrics());
        UpdateHeaderGeometry();
        UpdateScrollBars();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TReportList::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const QPalette &colours = palette();
    painter.fillRect(viewport()->rect(), colours.base());
    if (!m_model)
        return;
    const int rows = RowCount();
    const int columns = m_model->columnCount();
    const int first = FirstVisibleRow();
    const int width = viewport()->width();
    // The +1 draws the partly visible row at the bottom. The loop below also stops at the last
    // row, comparing in 64 bits.
    const int shown = viewport()->height() / m_rowHeight + 1;
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    const QPen grid(colours.color(QPalette::Mid));
    for (int i = 0; i < shown && static_cast<qint64>(first) + i < rows; ++i) {
        const int row = first + i;
        const QRect line(0, i * m_rowHeight, width, m_rowHeight);
        const bool current = row == m_currentRow;
        if (current)
            painter.fillRect(line, colours.brush(group, QPalette::Highlight));
        else if (m_alternatingRows && row % 2 == 1)
            painter.fillRect(line, colours.brush(group, QPalette::AlternateBase));
        for (int column = 0; column < columns; ++column) {
            const int x = m_header->sectionViewportPosition(column);
            const int size = m_header->sectionSize(column);
            // Hidden columns and columns wholly left or right of the viewport are skipped.
            if (size <= 0 || x + size <= 0 || x >= width)
                continue;
            const QRect cell(x, line.top(), size, m_rowHeight);
            const QModelIndex index = m_model->index(row, column);
            const QString text = CellText(index);
            QColor ink = colours.color(group, current ? QPalette::HighlightedText : QPalette::Text);
            if (!current) {
                // A QColor converts to a QBrush too; an empty variant keeps the palette's text.
                if (const QVariant foreground = m_model->data(index, Qt::ForegroundRole); foreground.canConvert<QBrush>())
                    ink = foreground.value<QBrush>().color();
            }
            const QRect textArea(cell.left() + kCellPadding, cell.top(), TextWidth(column), cell.height());
            painter.setPen(ink);
            painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             painter.fontMetrics().elidedText(text, Qt::ElideRight, textArea.width()));
            if (m_showGrid) {
                painter.setPen(grid);
                // The vertical grid line runs along the cell's right edge.
                painter.drawLine(cell.topRight(), cell.bottomRight());
            }
        }
        if (m_showGrid) {
            painter.setPen(grid);
            painter.drawLine(line.bottomLeft(), line.bottomRight());
        }
    }
}

void TReportList::mousePressEvent(QMouseEvent *event)
{
    // A click below the last row, or with another button, leaves the current row unchanged; the
    // event is accepted either way.
    const int row = rowAt(event->position().toPoint().y());
    if (row >= 0 && event->button() == Qt::LeftButton)
        SetCurrentRow(row);
    event->accept();
}

void TReportList::mouseReleaseEvent(QMouseEvent *event) { event->accept(); }

void TReportList::keyPressEvent(QKeyEvent *event)
{
    // In 64 bits: a page down from the last of 2^31 - 1 rows must not overflow.
    const qint64 page = FullyVisibleRows();
    // Without a current row, the start is one above the first row shown, so Down selects the first
    // visible row. With first 10, Down gives 10.
    const qint64 current = m_currentRow < 0 ? qint64{FirstVisibleRow()} - 1 : qint64{m_currentRow};
    // Clamped to the int range here; SetCurrentRow then clamps the row to the model's rows.
    const auto moveTo = [this](qint64 row) { SetCurrentRow(static_cast<int>(std::clamp<qint64>(row, 0, INT_MAX))); };
    switch (event->key()) {
    case Qt::Key_Down: moveTo(current + 1); break;
    case Qt::Key_Up: moveTo(current - 1); break;
    case Qt::Key_PageDown: moveTo(current + page); break;
    case Qt::Key_PageUp: moveTo(current - page); break;
    case Qt::Key_Home: moveTo(0); break;
    // With no rows, -1 is clamped to 0, and SetCurrentRow then does nothing.
    case Qt::Key_End: moveTo(qint64{RowCount()} - 1); break;
    case Qt::Key_Left: horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Right: horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    // Other keys go to the scroll area's own handling and are not accepted here.
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

// The current row is drawn in the active or the inactive highlight.
void TReportList::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TReportList::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
