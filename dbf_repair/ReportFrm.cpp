#include "ReportFrm.h"

#include "DBase.h"
#include "KestroUtils.h"
#include "SpecConsts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

constexpr int kFieldNameSize = 11;  // descriptor bytes 0-10, NUL-padded

} // namespace

// --- TReportModel ----------------------------------------------------------------------------

TReportModel::TReportModel(const TDBase &db, QObject *parent)
    : QAbstractTableModel(parent),
      m_db(db),
      m_rows(static_cast<int>(std::min<uint64_t>(db.RecordCount, INT_MAX))),
      m_columns(static_cast<int>(std::min<uint64_t>(db.Fields.size() + 1, INT_MAX)))
{
}

int TReportModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

int TReportModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_columns; }

QVariant TReportModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto record = static_cast<uint32_t>(index.row());
    if (index.column() == 0)
        return QString::number(record + 1ULL);
    return DisplayText(GetFieldText(m_db, record, index.column() - 1));
}

QVariant TReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section >= 0 && section < m_rows ? QVariant(QString::number(section + 1ULL)) : QVariant();
    if (section == 0)
        return SpecConsts::SRecordNo;
    if (section < 0 || section >= m_columns)
        return {};
    const auto &descriptor = m_db.Fields[static_cast<std::size_t>(section - 1)];
    return KestroUtils::BufferToString(reinterpret_cast<const char *>(descriptor.data()), kFieldNameSize);
}

QString TReportModel::DisplayText(QString text)
{
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return text;
}

// --- TReportList -----------------------------------------------------------------------------

TReportList::TReportList(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_rowHeight = fontMetrics().height() + 6;
    m_header = new QHeaderView(Qt::Horizontal, this);
    m_header->setSectionsClickable(false);
    m_header->setSectionsMovable(false);
    m_header->setHighlightSections(false);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setStretchLastSection(false);
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        UpdateScrollBars();
        viewport()->update();
    });
    verticalScrollBar()->setSingleStep(1);
}

void TReportList::setModel(QAbstractItemModel *model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    m_header->setModel(model);
    m_currentRow = -1;
    if (model) {
        const auto changed = [this] {
            m_currentRow = std::min(m_currentRow, RowCount() - 1);
            UpdateScrollBars();
            viewport()->update();
        };
        connect(model, &QAbstractItemModel::modelReset, this, changed);
        connect(model, &QAbstractItemModel::layoutChanged, this, changed);
        connect(model, &QAbstractItemModel::rowsInserted, this, changed);
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(model, &QAbstractItemModel::dataChanged, viewport(), [this] { viewport()->update(); });
    }
    UpdateHeaderGeometry();
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

int TReportList::RowCount() const { return m_model ? m_model->rowCount() : 0; }

int TReportList::FullyVisibleRows() const { return std::max(1, viewport()->height() / m_rowHeight); }

int TReportList::FirstVisibleRow() const { return verticalScrollBar()->value(); }

int TReportList::LastVisibleRow() const
{
    return static_cast<int>(std::min<qint64>(RowCount(), static_cast<qint64>(FirstVisibleRow()) + FullyVisibleRows()) - 1);
}

int TReportList::rowAt(int y) const
{
    if (y < 0)
        return -1;
    const qint64 row = static_cast<qint64>(FirstVisibleRow()) + y / m_rowHeight;
    return row < RowCount() ? static_cast<int>(row) : -1;
}

void TReportList::SetCurrentRow(int row)
{
    const int rows = RowCount();
    if (rows == 0)
        return;
    m_currentRow = std::clamp(row, 0, rows - 1);
    const int first = FirstVisibleRow();
    const int visible = FullyVisibleRows();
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
    verticalScrollBar()->setRange(0, std::max(0, rows - visible));
    verticalScrollBar()->setPageStep(visible);
    const int width = m_header->length();
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(20);
}

void TReportList::UpdateHeaderGeometry()
{
    const int height = m_header->sizeHint().height();
    setViewportMargins(0, height, 0, 0);
    const QRect area = viewport()->geometry();
    m_header->setGeometry(area.left(), area.top() - height, area.width(), height);
}

void TReportList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateHeaderGeometry();
    UpdateScrollBars();
}

void TReportList::scrollContentsBy(int dx, int)
{
    if (dx != 0)
        m_header->setOffset(horizontalScrollBar()->value());
    viewport()->update();
}

bool TReportList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_rowHeight = fontMetrics().height() + 6;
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
    const int shown = viewport()->height() / m_rowHeight + 1;
    const QPen grid(colours.color(QPalette::Mid));
    for (int i = 0; i < shown && static_cast<qint64>(first) + i < rows; ++i) {
        const int row = first + i;
        const QRect line(0, i * m_rowHeight, width, m_rowHeight);
        const bool current = row == m_currentRow;
        if (current)
            painter.fillRect(line, colours.brush(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
        for (int column = 0; column < columns; ++column) {
            const int x = m_header->sectionViewportPosition(column);
            const int size = m_header->sectionSize(column);
            if (size <= 0 || x + size <= 0 || x >= width)
                continue;
            const QRect cell(x, line.top(), size, m_rowHeight);
            const QString text = m_model->data(m_model->index(row, column)).toString();
            const QRect textArea = cell.adjusted(3, 0, -3, 0);
            painter.setPen(colours.color(current ? QPalette::HighlightedText : QPalette::Text));
            painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             painter.fontMetrics().elidedText(text, Qt::ElideRight, textArea.width()));
            painter.setPen(grid);
            painter.drawLine(cell.topRight(), cell.bottomRight());
        }
        painter.setPen(grid);
        painter.drawLine(line.bottomLeft(), line.bottomRight());
    }
}

void TReportList::mousePressEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint().y());
    if (row >= 0 && event->button() == Qt::LeftButton)
        SetCurrentRow(row);
    event->accept();
}

void TReportList::mouseReleaseEvent(QMouseEvent *event) { event->accept(); }

void TReportList::keyPressEvent(QKeyEvent *event)
{
    const int page = FullyVisibleRows();
    const int current = m_currentRow < 0 ? FirstVisibleRow() - 1 : m_currentRow;
    switch (event->key()) {
    case Qt::Key_Down: SetCurrentRow(current + 1); break;
    case Qt::Key_Up: SetCurrentRow(std::max(0, current - 1)); break;
    case Qt::Key_PageDown: SetCurrentRow(current + page); break;
    case Qt::Key_PageUp: SetCurrentRow(std::max(0, current - page)); break;
    case Qt::Key_Home: SetCurrentRow(0); break;
    case Qt::Key_End: SetCurrentRow(RowCount() - 1); break;
    case Qt::Key_Left: horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Right: horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

// --- TReportForm -----------------------------------------------------------------------------

TReportForm::TReportForm(QWidget *owner, const QString &sourceFile, const TDBase &db)
    : QDialog(owner), m_sourceTable(db)
{
    setObjectName(QStringLiteral("ReportForm"));
    setWindowTitle(QStringLiteral("Reparation Reports"));

    m_labTitle = new QLabel(this);
    m_labTitle->setObjectName(QStringLiteral("labTitle"));
    m_labTitle->setTextFormat(Qt::PlainText);
    m_labTitle->setText(KestroUtils::Format(
        SpecConsts::SReportTitle, {static_cast<qulonglong>(db.RecordCount), KestroUtils::ExtractFileName(sourceFile)}));

    m_labOpenError = new QLabel(this);
    m_labOpenError->setObjectName(QStringLiteral("labOpenError"));
    m_labOpenError->setTextFormat(Qt::PlainText);
    m_labOpenError->setWordWrap(true);
    m_labOpenError->setText(db.OpenError());
    m_labOpenError->setVisible(!db.OpenError().isEmpty());

    m_model = new TReportModel(db, this);
    m_reportList = new TReportList(this);
    m_reportList->setObjectName(QStringLiteral("ReportList"));
    // Every column the same width, and nothing measured: the list never reads a cell it does
    // not draw.
    QHeaderView *columns = m_reportList->horizontalHeader();
    columns->setMinimumSectionSize(std::min(columns->minimumSectionSize(), kMinimumColumnWidth));
    columns->setDefaultSectionSize(ColumnWidth(kListWidth, m_model->columnCount()));
    m_reportList->setModel(m_model);

    m_btnClose = new QPushButton(QStringLiteral("&Close"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setDefault(true);
    m_btnClose->setAutoDefault(true);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_labTitle);
    layout->addWidget(m_labOpenError);
    layout->addWidget(m_reportList, 1);
    layout->addLayout(buttons);
    setTabOrder(m_reportList, m_btnClose);

    resize(424, 464);
}

int TReportForm::ColumnWidth(int listWidth, int columns)
{
    const int width = columns > 0 ? listWidth / columns : listWidth;
    return std::max(width, kMinimumColumnWidth);
}
