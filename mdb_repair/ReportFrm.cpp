#include "ReportFrm.h"

#include "KestroUtils.h"
#include "MDBTbl.h"
#include "SpecConsts.h"

#include <QBrush>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

// Fixed captions of the form.
const QString kFormCaption = QStringLiteral("Recovered Objects");
const QString kTablesCaption = QStringLiteral("Tables");
const QString kRelationshipsCaption = QStringLiteral("Relationships");
const QString kCloseCaption = QStringLiteral("&Close");

// The client area of the form.
constexpr int kFormWidth = 538;
constexpr int kFormHeight = 425;

// Column widths come from the titles alone, within these bounds; only the first columns are
// measured (a table whose title row never ended may have a column per cell), the others keep
// the header's default width.
constexpr int kMinColumnWidth = 72;
constexpr int kMaxColumnWidth = 400;
constexpr int kMeasuredColumns = 1024;

int ClampToInt(qint64 value) { return static_cast<int>(std::min<qint64>(value, INT_MAX)); }

} // namespace

// ---------------------------------------------------------------------------------------------

TReportTableModel::TReportTableModel(const TMDBTable &table, QObject *parent)
    : QAbstractTableModel(parent), m_table(table), m_rows(ClampToInt(table.RowCount())),
      m_columns(ClampToInt(table.ColumnCount()))
{
}

int TReportTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

int TReportTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_columns; }

const TReportTableModel::LastCell &TReportTableModel::Read(int row, int column) const
{
    if (m_last.row != row || m_last.column != column) {
        m_last.text = m_table.Value(row, column, &m_last.ok);
        m_last.row = row;
        m_last.column = column;
    }
    return m_last;
}

QVariant TReportTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const LastCell &cell = Read(index.row(), index.column());
        return cell.ok ? DisplayText(cell.text) : SpecConsts::SCellUnreadable;
    }
    case Qt::ForegroundRole:
        if (!Read(index.row(), index.column()).ok)
            return QBrush(Qt::red);
        return {};
    default:
        return {};
    }
}

QVariant TReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0)
        return {};
    if (orientation == Qt::Horizontal)
        return section < m_columns ? DisplayText(m_table.Title(section)) : QVariant();
    return section < m_rows ? QVariant(section + 1) : QVariant();
}

QString TReportTableModel::DisplayText(const QString &cellText)
{
    QString text = cellText;
    for (QChar &ch : text)
        if (ch.category() == QChar::Other_Control || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator)
            ch = QLatin1Char(' ');
    return text;
}

// ---------------------------------------------------------------------------------------------

TReportForm::TReportForm(QWidget *owner, const QString &sourceFile, const TReportTables &tables)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("ReportForm"));
    setWindowTitle(kFormCaption);
    resize(kFormWidth, kFormHeight);
    m_imageList = {style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                   style()->standardIcon(QStyle::SP_FileDialogInfoView)};

    m_labTitle = new QLabel(this);
    m_labTitle->setObjectName(QStringLiteral("labTitle"));
    m_labTitle->setTextFormat(Qt::PlainText);
    m_labTitle->setText(KestroUtils::Format(SpecConsts::SReportTitle, {KestroUtils::ExtractFileName(sourceFile)}));

    m_pageControl = new QTabWidget(this);
    m_pageControl->setObjectName(QStringLiteral("PageControl"));
    m_pageControl->setDocumentMode(true);
    m_pageControl->setUsesScrollButtons(true);

    m_tsTables = new QWidget;
    m_tsTables->setObjectName(QStringLiteral("tsTables"));
    m_tablePageControl = new QTabWidget(m_tsTables);
    m_tablePageControl->setObjectName(QStringLiteral("TablePageControl"));
    m_tablePageControl->setUsesScrollButtons(true);
    m_tablePageControl->setElideMode(Qt::ElideRight);
    auto *tablesLayout = new QVBoxLayout(m_tsTables);
    tablesLayout->setContentsMargins(0, 4, 0, 0);
    tablesLayout->addWidget(m_tablePageControl);
    m_pageControl->addTab(m_tsTables, m_imageList[0], kTablesCaption);

    // The relations first, on pages of their own after "Tables"; then every other table on the
    // inner pages, in the order the engine announced them.
    QList<QWidget *> relationViews;
    QList<QWidget *> tableViews;
    for (const auto &table : tables)
        if (table && table->Name() == kRelationsTableName)
            relationViews << AddTablePage(table.get(), kRelationshipsCaption, m_pageControl, 1);
    for (const auto &table : tables)
        if (table && table->Name() != kRelationsTableName)
            tableViews << AddTablePage(table.get(), table->Name(), m_tablePageControl, -1);
    m_pageControl->setCurrentWidget(m_tsTables);

    m_btnClose = new QPushButton(kCloseCaption, this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setDefault(true);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 10);
    layout->addWidget(m_labTitle);
    layout->addWidget(m_pageControl, 1);
    layout->addLayout(buttons);

    // Tab order: the outer tabs, the inner tabs, the table in view (hidden pages are skipped),
    // the button. A page control stands in the chain next to its tab bar, its focus proxy.
    const QList<QWidget *> order = QList<QWidget *>{m_pageControl, m_pageControl->tabBar(), m_tablePageControl,
                                                    m_tablePageControl->tabBar()} +
                                   tableViews + relationViews + QList<QWidget *>{m_btnClose};
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
}

QString TReportForm::TabCaption(const QString &tableName)
{
    QString caption = tableName;
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption;
}

QTableView *TReportForm::AddTablePage(const TMDBTable *table, const QString &caption, QTabWidget *pageControl,
                                      int imageIndex)
{
    if (!table || !pageControl)
        return nullptr;

    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("TabSheet"));
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);

    // A store that failed says so above its cells (plain text: names come from the file).
    if (const QString error = table->Error(); !error.isEmpty()) {
        auto *labError = new QLabel(sheet);
        labError->setObjectName(QStringLiteral("labStoreError"));
        labError->setTextFormat(Qt::PlainText);
        labError->setWordWrap(true);
        labError->setText(error);
        QPalette palette = labError->palette();
        palette.setColor(QPalette::WindowText, Qt::darkRed);
        labError->setPalette(palette);
        layout->addWidget(labError);
    }

    auto *view = new QTableView(sheet);
    view->setObjectName(QStringLiteral("ReportList"));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideRight);
    view->setCornerButtonEnabled(false);
    view->setAlternatingRowColors(true);

    // Every row has one fixed height, set before the model arrives, so that no row is ever
    // measured and a header of millions of sections is laid out by one multiplication.
    QHeaderView *rows = view->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(view->fontMetrics().height() + 6);
    rows->hide();
    QHeaderView *columns = view->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setHighlightSections(false);
    columns->setStretchLastSection(false);

    layout->addWidget(view, 1);
    // The first inner page is in view when the window opens; every other view gets its model
    // when its page is first shown.
    if (pageControl == m_tablePageControl && pageControl->count() == 0) {
        AttachModel(view, *table);
    } else {
        m_pendingModels.emplace(view, table);
        view->installEventFilter(this);
    }
    const QIcon icon = imageIndex >= 0 && imageIndex < static_cast<int>(m_imageList.size())
                           ? m_imageList[static_cast<std::size_t>(imageIndex)]
                           : QIcon();
    pageControl->addTab(sheet, icon, TabCaption(caption));
    return view;
}

void TReportForm::AttachModel(QTableView *view, const TMDBTable &table)
{
    view->setModel(new TReportTableModel(table, view));
    // Widths from the titles only (the header's own size hint), never from the rows.
    QHeaderView *columns = view->horizontalHeader();
    const int measured = std::min(view->model()->columnCount(), kMeasuredColumns);
    for (int k = 0; k < measured; ++k)
        columns->resizeSection(k, std::clamp(columns->sectionSizeHint(k), kMinColumnWidth, kMaxColumnWidth));
}

bool TReportForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        const auto pending = m_pendingModels.find(static_cast<QTableView *>(watched));
        if (pending != m_pendingModels.end()) {
            QTableView *view = pending->first;
            const TMDBTable *table = pending->second;
            m_pendingModels.erase(pending);
            view->removeEventFilter(this);
            AttachModel(view, *table);
        }
    }
    return QDialog::eventFilter(watched, event);
}
