#include "ReportFrm.h"

#include "KestroUtils.h"
#include "MDBTbl.h"
#include "ReportList.h"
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
        return cell.ok ? TReportList::OneLineText(cell.text) : SpecConsts::SCellUnreadable;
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
        return section < m_columns ? TReportList::OneLineText(m_table.Title(section)) : QVariant();
    return section < m_rows ? QVariant(section + 1) : QVariant();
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
    QList<QWidget *> relationLists;
    QList<QWidget *> tableLists;
    for (const auto &table : tables)
        if (table && table->Name() == kRelationsTableName)
            relationLists << AddTablePage(table.get(), kRelationshipsCaption, m_pageControl, 1);
    for (const auto &table : tables)
        if (table && table->Name() != kRelationsTableName)
            tableLists << AddTablePage(table.get(), table->Name(), m_tablePageControl, -1);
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
                                   tableLists + relationLists + QList<QWidget *>{m_btnClose};
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
}

QString TReportForm::TabCaption(const QString &tableName)
{
    QString caption = tableName;
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption;
}

TReportList *TReportForm::AddTablePage(const TMDBTable *table, const QString &caption, QTabWidget *pageControl,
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

    // Rows of one fixed height and nothing kept per row; the header's resizable columns, left
    // aligned titles and no stretched last column are the list's own.
    auto *list = new TReportList(sheet);
    list->setObjectName(QStringLiteral("ReportList"));
    list->setShowGrid(false);
    list->setAlternatingRowColors(true);

    layout->addWidget(list, 1);
    // The first inner page is in list when the window opens; every other list gets its model
    // when its page is first shown.
    if (pageControl == m_tablePageControl && pageControl->count() == 0) {
        AttachModel(list, *table);
    } else {
        m_pendingModels.emplace(list, table);
        list->installEventFilter(this);
    }
    const QIcon icon = imageIndex >= 0 && imageIndex < static_cast<int>(m_imageList.size())
                           ? m_imageList[static_cast<std::size_t>(imageIndex)]
                           : QIcon();
    pageControl->addTab(sheet, icon, TabCaption(caption));
    return list;
}

void TReportForm::AttachModel(TReportList *list, const TMDBTable &table)
{
    list->setModel(new TReportTableModel(table, list));
    // Widths from the titles only (the header's own size hint), never from the rows.
    QHeaderView *columns = list->horizontalHeader();
    const int measured = std::min(list->model()->columnCount(), kMeasuredColumns);
    for (int k = 0; k < measured; ++k)
        columns->resizeSection(k, std::clamp(columns->sectionSizeHint(k), kMinColumnWidth, kMaxColumnWidth));
}

bool TReportForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        const auto pending = m_pendingModels.find(qobject_cast<TReportList *>(watched));
        if (pending != m_pendingModels.end()) {
            TReportList *list = pending->first;
            const TMDBTable *table = pending->second;
            m_pendingModels.erase(pending);
            list->removeEventFilter(this);
            AttachModel(list, *table);
        }
    }
    return QDialog::eventFilter(watched, event);
}
