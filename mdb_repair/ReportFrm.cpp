#include "mdb_repair/ReportFrm.h"

#include "frontend_common/ElidedLabel.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/ReportList.h"
#include "frontend_common/ShownText.h"
#include "mdb_repair/MDBTbl.h"
#include "mdb_repair/SpecConsts.h"

#include <QBrush>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

namespace {

// Fixed captions of the form.
const QString kFormCaption = QStringLiteral("Recovered Objects");
const QString kTablesCaption = QStringLiteral("Tables");
const QString kRelationshipsCaption = QStringLiteral("Relationships");
const QString kCloseCaption = QStringLiteral("&Close");

// The client area of the form.
constexpr int kFormWidth = 538;
constexpr int kFormHeight = 425;

// The tab bar of the table pages, which may hold thousands of tabs. Its paint asks for the
// style option of every tab, and the option of a tab measures (elides) its caption: a tab out of
// sight gets only its place, which is all the paint looks at before it skips the tab.
class TTableTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    // A tab's size measures its caption; the bar asks for every tab's size at each layout, so
    // the sizes are kept until the font or the style changes (a caption is never changed).
    QSize tabSizeHint(int index) const override
    {
        const auto place = static_cast<std::size_t>(index);
        if (place < m_sizes.size() && m_sizes[place].isValid())
            return m_sizes[place];
        const QSize size = QTabBar::tabSizeHint(index);
        if (place < m_sizes.size())
            m_sizes[place] = size;
        return size;
    }
    void tabInserted(int index) override
    {
        m_sizes.insert(m_sizes.begin() + std::min<std::ptrdiff_t>(index, std::ssize(m_sizes)), QSize());
        QTabBar::tabInserted(index);
    }
    void tabRemoved(int index) override
    {
        if (index >= 0 && index < std::ssize(m_sizes))
            m_sizes.erase(m_sizes.begin() + index);
        QTabBar::tabRemoved(index);
    }
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            std::fill(m_sizes.begin(), m_sizes.end(), QSize());
        QTabBar::changeEvent(event);
    }

    void initStyleOption(QStyleOptionTab *option, int tabIndex) const override
    {
        const QRect place = tabRect(tabIndex);
        if (place.right() < 0 || place.left() > width()) {
            option->initFrom(this);
            option->rect = place;
            option->shape = shape();
            return;
        }
        QTabBar::initStyleOption(option, tabIndex);
    }

private:
    mutable std::vector<QSize> m_sizes; // by tab; invalid: not measured yet
};

// A page control with that tab bar (QTabWidget sets its tab bar only from within).
class TTablePageControl : public QTabWidget {
public:
    explicit TTablePageControl(QWidget *parent) : QTabWidget(parent) { setTabBar(new TTableTabBar(this)); }
};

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
        m_last.text = m_table.ShownValue(row, column, &m_last.ok);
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
    case Qt::DisplayRole:
        return Read(index.row(), index.column()).text; // SCellUnreadable when it could not be read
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
        return section < m_columns ? ShownText::Escaped(m_table.Title(section)) : QVariant();
    return section < m_rows ? QVariant(section + 1) : QVariant();
}

// ---------------------------------------------------------------------------------------------

TReportForm::TReportForm(QWidget *owner, const QString &sourceFile, const TReportTables &tables)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("ReportForm"));
    setWindowTitle(kFormCaption);
    // The size first: a page fits its columns to the rows of this height.
    resize(kFormWidth, kFormHeight);
    m_imageList = {style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                   style()->standardIcon(QStyle::SP_FileDialogInfoView)};

    m_labTitle = new TElidedLabel(this);
    m_labTitle->setObjectName(QStringLiteral("labTitle"));
    m_labTitle->SetText(KestroUtils::Format(SpecConsts::SReportTitle, {KestroUtils::ExtractFileName(sourceFile)}));

    // Whole captions on both tab bars; they scroll when the tabs do not fit.
    m_pageControl = new QTabWidget(this);
    m_pageControl->setObjectName(QStringLiteral("PageControl"));
    m_pageControl->setDocumentMode(true);
    m_pageControl->setUsesScrollButtons(true);
    m_pageControl->setElideMode(Qt::ElideNone);

    m_tsTables = new QWidget;
    m_tsTables->setObjectName(QStringLiteral("tsTables"));
    m_tablePageControl = new TTablePageControl(m_tsTables);
    m_tablePageControl->setObjectName(QStringLiteral("TablePageControl"));
    m_tablePageControl->setUsesScrollButtons(true);
    m_tablePageControl->setElideMode(Qt::ElideNone);
    auto *tablesLayout = new QVBoxLayout(m_tsTables);
    tablesLayout->setContentsMargins(0, 4, 0, 0);
    tablesLayout->addWidget(m_tablePageControl);
    m_pageControl->addTab(m_tsTables, m_imageList[0], kTablesCaption);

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

    // Tab order: the outer tabs, the inner tabs, (the list of the page in view, placed when the
    // page is made), the button. A page control stands in the chain next to its tab bar, its
    // focus proxy. Set before the pages exist, so each call moves a few widgets only.
    const std::array<QWidget *, 5> order{m_pageControl, m_pageControl->tabBar(), m_tablePageControl,
                                         m_tablePageControl->tabBar(), m_btnClose};
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);

    // A page is made when it first becomes current; adding the first inner page makes it
    // current, so it is made at once.
    for (QTabWidget *pageControl : {m_pageControl, m_tablePageControl})
        connect(pageControl, &QTabWidget::currentChanged, this,
                [this, pageControl](int index) { PageShown(pageControl, index); });

    // The relations first, on pages of their own after "Tables"; then every other table on the
    // inner pages, in the order the engine announced them.
    for (const auto &table : tables)
        if (table && table->Name() == kRelationsTableName)
            AddTablePage(table.get(), kRelationshipsCaption, m_pageControl, 1);
    // The tab bar lays out all its tabs again on every insertion, so thousands of tabs take a
    // while: the first kTabsAtOnce now, the others a few milliseconds' worth at each turn of
    // the event loop, while the window is open and answers.
    for (const auto &table : tables)
        if (table && table->Name() != kRelationsTableName)
            m_tablesToAdd.push_back(table.get());
    m_tabAdder.setInterval(0);
    connect(&m_tabAdder, &QTimer::timeout, this, [this] { AddTablePages(kTabsAtOnce, kAddingSlice); });
    AddTablePages(kTabsAtOnce, std::chrono::milliseconds::max());
    m_pageControl->setCurrentWidget(m_tsTables);
}

void TReportForm::AddTablePages(std::size_t most, std::chrono::milliseconds slice)
{
    QElapsedTimer clock;
    clock.start();
    // The bar lays out its tabs at each insertion, a hidden tab at a small part of the cost of
    // one in sight: the tabs after the first kTabsAtOnce stay hidden until the last is added,
    // and then show together.
    QTabBar *tabs = m_tablePageControl->tabBar();
    const std::size_t end = std::min(m_tablesToAdd.size(), m_tablesAdded + most);
    while (m_tablesAdded < end) {
        const TMDBTable *table = m_tablesToAdd[m_tablesAdded++];
        AddTablePage(table, table->Name(), m_tablePageControl, -1);
        if (m_tablesAdded > kTabsAtOnce)
            tabs->setTabVisible(tabs->count() - 1, false);
        if (std::chrono::milliseconds(clock.elapsed()) >= slice)
            break;
    }
    if (m_tablesAdded < m_tablesToAdd.size()) {
        m_tabAdder.start();
        return;
    }
    m_tabAdder.stop();
    for (int i = static_cast<int>(kTabsAtOnce); i < tabs->count(); ++i)
        tabs->setTabVisible(i, true);
    m_tablesToAdd = {};
    m_tablesAdded = 0;
    emit AllTabsAdded();
}

QString TReportForm::TabCaption(const QString &tableName)
{
    QString caption = ShownText::Escaped(tableName);
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption;
}

QWidget *TReportForm::AddTablePage(const TMDBTable *table, const QString &caption, QTabWidget *pageControl,
                                   int imageIndex)
{
    if (!table || !pageControl)
        return nullptr;
    // An empty page until it is first shown: one widget a table.
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("TabSheet"));
    m_pendingPages.emplace(sheet, PendingPage{table, pageControl == m_pageControl});
    const QIcon icon = imageIndex >= 0 && imageIndex < static_cast<int>(m_imageList.size())
                           ? m_imageList[static_cast<std::size_t>(imageIndex)]
                           : QIcon();
    const int index = pageControl->addTab(sheet, icon, TabCaption(caption));
    pageControl->setTabToolTip(index, ShownText::ToolTip(caption));
    return sheet;
}

void TReportForm::PageShown(QTabWidget *pageControl, int index)
{
    QWidget *sheet = pageControl->widget(index);
    const auto pending = m_pendingPages.find(sheet);
    if (pending == m_pendingPages.end())
        return;
    const PendingPage page = pending->second;
    m_pendingPages.erase(pending);
    BuildPage(sheet, page);
}

void TReportForm::BuildPage(QWidget *sheet, const PendingPage &page)
{
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);

    // Rows of one fixed height and nothing kept per row; the header's resizable columns, left
    // aligned titles and no stretched last column are the list's own.
    auto *list = new TReportList(sheet);
    list->setObjectName(QStringLiteral("ReportList"));
    list->setShowGrid(false);
    list->setAlternatingRowColors(true);
    layout->addWidget(list, 1);
    list->setModel(new TReportTableModel(*page.table, list));
    list->ensurePolished(); // the fonts the columns are measured in
    list->FitColumns(page.fitAllRows ? INT_MAX : list->RowsFirstShown(), kMinColumnWidth, kMaxColumnWidth);
    setTabOrder(list, m_btnClose);

    // A store that failed says so above its cells (plain text: names come from the file); a
    // read failure of the rows just measured counts.
    QLabel *labError = nullptr;
    if (const QString error = page.table->Error(); !error.isEmpty()) {
        labError = new QLabel(sheet);
        labError->setObjectName(QStringLiteral("labStoreError"));
        labError->setTextFormat(Qt::PlainText);
        labError->setWordWrap(true);
        labError->setText(error);
        QPalette palette = labError->palette();
        palette.setColor(QPalette::WindowText, Qt::darkRed);
        labError->setPalette(palette);
        layout->insertWidget(0, labError);
    }
    // A page being shown shows its new controls now rather than at the next turn of the loop.
    if (sheet->isVisible()) {
        if (labError)
            labError->show();
        list->show();
    }
}
