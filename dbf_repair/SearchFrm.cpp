#include "dbf_repair/SearchFrm.h"

#include "dbf_repair/FoundFilesModel.h"
#include "dbf_repair/SpecConsts.h"
#include "frontend_common/Animate.h"
#include "frontend_common/FormControls.h"
#include "frontend_common/KestroTypes.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/ShownText.h"
#include "frontend_common/platform/Dialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>
#include <utility>
#include <variant>

namespace {

// The class library's text for a number box whose text is no number.
const QString SNotAValidInteger = QStringLiteral("'%s' is not a valid integer value");

// What every date picker and every time picker shows at first.
const QDate kPickerDate(1998, 9, 11);
const QTime kPickerTime(10, 21, 3);

// Rows found during a search reach the list at most this often, in one insertion each.
constexpr int kRowFlushIntervalMs = 50;

// The window's sizes as designed, where the screen has the room (FitToScreen), and the room
// left for its frame, which is not known before it is shown.
constexpr QSize kDesignedMinimumSize(640, 480);
constexpr QSize kDesignedSize(640, 520);
constexpr QSize kFrameRoom(16, 48);

// The items of AttrBox, in order, and the attribute each stands for.
struct AttributeItem {
    const char *caption;
    TLMDFileAttribute attribute;
};
constexpr std::array<AttributeItem, 4> kAttributeItems = {{
    {"ReadOnly", fmReadOnly}, {"Hidden", fmHidden}, {"System", fmSystem}, {"Archive", fmArchive}}};

// The user's short date format with a four-digit year, as every date of the suite is shown.
QString ShortDateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

// The user's long time format without the time-zone field ('t'), which the file times do not
// need: they are shown in local time.
QString LongTimeFormat()
{
    const QString format = QLocale().timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t')) {
            while (!result.isEmpty() && result.back().isSpace())
                result.chop(1);
            continue;
        }
        result += c;
    }
    return result.trimmed();
}

} // namespace

// --- The window ---------------------------------------------------------------------------

TSearchForm::TSearchForm(QWidget *parent)
    : QDialog(parent), lf(std::make_unique<TLMDSearchFileGrep>())
{
    Q_INIT_RESOURCE(frontend_common);
    setObjectName(QStringLiteral("SearchForm"));
    setSizeGripEnabled(true);

    auto *windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(6, 6, 6, 0);

    // Options panel: the heading, the pages and, to their right, the buttons and the animation.
    auto *optionsHeading = new QLabel(QStringLiteral("Search Options:"), this);
    QFont bold = optionsHeading->font();
    bold.setBold(true);
    optionsHeading->setFont(bold);
    windowLayout->addWidget(optionsHeading);

    auto *optionsRow = new QHBoxLayout;
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(BuildGeneralPage(), QStringLiteral("General"));
    PageControl1->addTab(BuildDateTimePage(), QStringLiteral("Date && Time"));
    PageControl1->addTab(BuildSizeAttributesPage(), QStringLiteral("Size && Attributes"));
    optionsRow->addWidget(PageControl1, 1);

    auto *buttonColumn = new QVBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Search Now"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Stop Search"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setEnabled(false);
    Animate = new TAnimate(this);
    Animate->setObjectName(QStringLiteral("Animate"));
    Animate->SetClip(kAnimationPrefix);
    buttonColumn->addWidget(Button1);
    buttonColumn->addWidget(Button2);
    buttonColumn->addSpacing(8);
    buttonColumn->addWidget(Animate, 0, Qt::AlignHCenter);
    buttonColumn->addStretch(1);
    optionsRow->addLayout(buttonColumn);
    windowLayout->addLayout(optionsRow);

    windowLayout->addWidget(BuildResultsPanel(), 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    m_statusCount = new QLabel(StatusBar);
    m_statusCount->setObjectName(QStringLiteral("StatusBarPanel1"));
    m_statusCount->setMinimumWidth(100);
    m_statusFolder = new QLabel(StatusBar);
    m_statusFolder->setObjectName(QStringLiteral("StatusBarPanel2"));
    m_statusFolder->setMinimumWidth(50);
    // A long folder must neither widen the window nor be read as markup.
    m_statusFolder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_statusFolder->setTextFormat(Qt::PlainText);
    StatusBar->addWidget(m_statusCount);
    StatusBar->addWidget(m_statusFolder, 1);
    windowLayout->addWidget(StatusBar);

    m_flushTimer = new QTimer(this);
    m_flushTimer->setSingleShot(true);
    m_flushTimer->setInterval(kRowFlushIntervalMs);
    connect(m_flushTimer, &QTimer::timeout, this, &TSearchForm::FlushFoundRows);

    connect(Button1, &QPushButton::clicked, this, &TSearchForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TSearchForm::Button2Click);
    connect(LMDDockSpeedButton1, &QPushButton::clicked, this, &TSearchForm::LMDDockSpeedButton1Click);
    connect(btnOK, &QPushButton::clicked, this, &TSearchForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TSearchForm::btnCancelClick);
    connect(cbCreated, &QCheckBox::clicked, this, &TSearchForm::cbCreatedClick);
    connect(cbAccessed, &QCheckBox::clicked, this, &TSearchForm::cbAccessedClick);
    connect(cbModified, &QCheckBox::clicked, this, &TSearchForm::cbModifiedClick);
    connect(cbFileMinSize, &QCheckBox::clicked, this, &TSearchForm::cbFileMinSizeClick);
    connect(cbFileMaxSize, &QCheckBox::clicked, this, &TSearchForm::cbFileMaxSizeClick);
    connect(cbFileAttr, &QCheckBox::clicked, this, &TSearchForm::cbFileAttrClick);
    txtMinSize->installEventFilter(this);
    txtMaxSize->installEventFilter(this);

    // The search component as it is set up before the window exists.
    lf->OnFinished = [this] { lfFinished(); };
    lf->OnCancel = [this] { lfCancel(); };
    lf->OnDirChange = [this](const QString &folder) { lfDirChange(folder); };
    lf->OnEnd = [this] { lfEnd(); };

    FormCreate();

    FitToScreen();
}

void TSearchForm::FitToScreen()
{
    // The room the window may take: the available area of the screen it comes up on, less what
    // its frame takes (not known before it is shown). At a large scale (QT_SCALE_FACTOR=2 on a
    // 1280 x 1024 screen leaves 640 x 512) the designed sizes do not fit, and the window takes
    // the room there is, down to its status line.
    const QScreen *screen = parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(QPoint(0, 0), kDesignedSize);
    const QSize room = (available.size() - kFrameRoom).expandedTo(QSize(1, 1));
    setMinimumSize(kDesignedMinimumSize.boundedTo(room));

    // Wide enough that the list shows all its columns without scrolling: the columns, the
    // list's frame and vertical scroll bar, the window's margins.
    int columnsWidth = 0;
    for (int column = 0; column < TFoundFilesModel::ColumnCount; ++column)
        columnsWidth += fl->columnWidth(column);
    const QMargins margins = layout()->contentsMargins();
    const int wantedWidth = columnsWidth + 2 * fl->frameWidth() + fl->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                            + margins.left() + margins.right();
    resize(QSize(std::max(kDesignedSize.width(), wantedWidth), kDesignedSize.height()).boundedTo(room));
    move(available.center() - rect().center());
}

TSearchForm::~TSearchForm() = default;

QWidget *TSearchForm::BuildGeneralPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsGeneral"));
    auto *grid = new QGridLayout(page);

    auto *labFileName = new QLabel(QStringLiteral("Search for files named:"), page);
    cmbFileName = new QComboBox(page);
    cmbFileName->setObjectName(QStringLiteral("cmbFileName"));
    labFileName->setBuddy(cmbFileName);
    grid->addWidget(labFileName, 0, 0);
    grid->addWidget(cmbFileName, 0, 1, 1, 2);

    auto *labDirectory = new QLabel(QStringLiteral("&Look in:"), page);
    cmbDirectory = new QComboBox(page);
    cmbDirectory->setObjectName(QStringLiteral("cmbDirectory"));
    cmbDirectory->setEditable(true);
    cmbDirectory->setInsertPolicy(QComboBox::NoInsert);
    labDirectory->setBuddy(cmbDirectory);
    LMDDockSpeedButton1 = new QPushButton(QStringLiteral("&Browse ..."), page);
    LMDDockSpeedButton1->setObjectName(QStringLiteral("LMDDockSpeedButton1"));
    LMDDockSpeedButton1->setAutoDefault(false);
    grid->addWidget(labDirectory, 1, 0);
    grid->addWidget(cmbDirectory, 1, 1);
    grid->addWidget(LMDDockSpeedButton1, 1, 2);

    RecurseSubDirs = new QCheckBox(QStringLiteral("Search &Subfolders"), page);
    RecurseSubDirs->setObjectName(QStringLiteral("RecurseSubDirs"));
    RecurseSubDirs->setChecked(true);
    grid->addWidget(RecurseSubDirs, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);

    setTabOrder(cmbFileName, cmbDirectory);
    setTabOrder(cmbDirectory, RecurseSubDirs);
    setTabOrder(RecurseSubDirs, LMDDockSpeedButton1);
    return page;
}

QWidget *TSearchForm::BuildDateTimePage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsDateTime"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setSpacing(2);
    const QString dateFormat = ShortDateFormat();
    const QString timeFormat = LongTimeFormat();

    // One limit group: the title check box above its group box, which holds "From:" and "To:"
    // with a date picker and a time picker each.
    const auto addGroup = [&](const QString &caption, const QString &boxName, QCheckBox *&title,
                              QGroupBox *&group, const std::array<const char *, 4> &pickerNames,
                              QDateEdit *&minDate, QTimeEdit *&minTime, QDateEdit *&maxDate, QTimeEdit *&maxTime) {
        title = new QCheckBox(caption, page);
        title->setObjectName(QStringLiteral("cb") + boxName);
        group = new QGroupBox(page);
        group->setObjectName(QStringLiteral("gb") + boxName);
        auto *row = new QHBoxLayout(group);
        row->setContentsMargins(8, 4, 8, 4);
        const auto makeDate = [&](const char *name) {
            auto *picker = new QDateEdit(kPickerDate, group);
            picker->setObjectName(QString::fromLatin1(name));
            picker->setDisplayFormat(dateFormat);
            picker->setCalendarPopup(true);
            return picker;
        };
        const auto makeTime = [&](const char *name) {
            auto *picker = new QTimeEdit(kPickerTime, group);
            picker->setObjectName(QString::fromLatin1(name));
            picker->setDisplayFormat(timeFormat);
            return picker;
        };
        row->addWidget(new QLabel(QStringLiteral("From:"), group));
        minDate = makeDate(pickerNames[0]);
        minTime = makeTime(pickerNames[1]);
        row->addWidget(minDate);
        row->addWidget(minTime);
        row->addSpacing(12);
        row->addWidget(new QLabel(QStringLiteral("To:"), group));
        maxDate = makeDate(pickerNames[2]);
        maxTime = makeTime(pickerNames[3]);
        row->addWidget(maxDate);
        row->addWidget(maxTime);
        row->addStretch(1);
        pageLayout->addWidget(title);
        pageLayout->addWidget(group);
    };
    addGroup(QStringLiteral("File Created Time"), QStringLiteral("Created"), cbCreated, gbCreated,
             {"MinC", "MinCT", "MaxC", "MaxCT"}, MinC, MinCT, MaxC, MaxCT);
    addGroup(QStringLiteral("File Last Accessed Time"), QStringLiteral("Accessed"), cbAccessed, gbAccessed,
             {"MinA", "MinAT", "MaxA", "MaxAT"}, MinA, MinAT, MaxA, MaxAT);
    addGroup(QStringLiteral("File Modified Time"), QStringLiteral("Modified"), cbModified, gbModified,
             {"MinM", "MinMT", "MaxM", "MaxMT"}, MinM, MinMT, MaxM, MaxMT);
    pageLayout->addStretch(1);
    return page;
}

QWidget *TSearchForm::BuildSizeAttributesPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsSizeAttributes"));
    auto *pageLayout = new QHBoxLayout(page);

    auto *sizeGroup = new QGroupBox(QStringLiteral("File Size"), page);
    sizeGroup->setObjectName(QStringLiteral("gbFileSize"));
    auto *sizeGrid = new QGridLayout(sizeGroup);
    const auto addSizeRow = [&](int row, const QString &caption, const QString &boxName, const QString &editName,
                                QCheckBox *&box, QLineEdit *&edit) {
        box = new QCheckBox(caption, sizeGroup);
        box->setObjectName(boxName);
        edit = new QLineEdit(QStringLiteral("0"), sizeGroup);
        edit->setObjectName(editName);
        edit->setAlignment(Qt::AlignRight);
        sizeGrid->addWidget(box, row, 0);
        sizeGrid->addWidget(edit, row, 1);
        sizeGrid->addWidget(new QLabel(QStringLiteral("bytes"), sizeGroup), row, 2);
    };
    addSizeRow(0, QStringLiteral("At least"), QStringLiteral("cbFileMinSize"), QStringLiteral("txtMinSize"),
               cbFileMinSize, txtMinSize);
    addSizeRow(1, QStringLiteral("At most"), QStringLiteral("cbFileMaxSize"), QStringLiteral("txtMaxSize"),
               cbFileMaxSize, txtMaxSize);
    sizeGrid->setRowStretch(2, 1);
    pageLayout->addWidget(sizeGroup, 1);

    auto *attributeColumn = new QVBoxLayout;
    cbFileAttr = new QCheckBox(QStringLiteral("File Attributes"), page);
    cbFileAttr->setObjectName(QStringLiteral("cbFileAttr"));
    gbFileAttr = new QGroupBox(page);
    gbFileAttr->setObjectName(QStringLiteral("gbFileAttr"));
    auto *attributeLayout = new QVBoxLayout(gbFileAttr);
    AttrBox = new QListWidget(gbFileAttr);
    AttrBox->setObjectName(QStringLiteral("AttrBox"));
    for (const AttributeItem &item : kAttributeItems) {
        auto *entry = new QListWidgetItem(QString::fromLatin1(item.caption), AttrBox);
        entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        entry->setCheckState(Qt::Unchecked);
    }
    // The items stand apart by the style's spacing, as the check boxes of the other pages do:
    // a list view puts its spacing around every item, so two items are twice that apart.
    AttrBox->setSpacing((attributeLayout->spacing() + 1) / 2);
    // Room for the four items and no more, so the list does not make the pages tall.
    const int itemHeight = AttrBox->sizeHintForRow(0) + 2 * AttrBox->spacing();
    AttrBox->setFixedHeight(itemHeight * AttrBox->count() + 2 * AttrBox->frameWidth() + AttrBox->spacing());
    attributeLayout->addWidget(AttrBox);
    attributeLayout->addStretch(1);
    attributeColumn->addWidget(cbFileAttr);
    attributeColumn->addWidget(gbFileAttr, 1);
    pageLayout->addLayout(attributeColumn, 1);
    return page;
}

QWidget *TSearchForm::BuildResultsPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("ResultsPanel"));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);

    auto *heading = new QLabel(QStringLiteral("Search Results:"), panel);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    panelLayout->addWidget(heading);

    m_results = new TFoundFilesModel(ShortDateFormat() + QLatin1Char(' ') + LongTimeFormat(), this);
    fl = new QTreeView(panel);
    fl->setObjectName(QStringLiteral("fl"));
    fl->setModel(m_results);
    fl->setRootIsDecorated(false);
    fl->setItemsExpandable(false);
    fl->setUniformRowHeights(true); // no per-row measuring, however many rows arrive
    fl->setAllColumnsShowFocus(true);
    fl->setSelectionBehavior(QAbstractItemView::SelectRows);
    fl->setSelectionMode(QAbstractItemView::SingleSelection);
    fl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fl->header()->setStretchLastSection(false);
    fl->header()->setSectionResizeMode(QHeaderView::Interactive);
    // Each column at least as wide as its title needs in the window's font, and the three time
    // columns as wide as one time in the user's format (a late date and a two-digit hour, the
    // widest a time's text gets). The titles and that one text are measured, never the rows,
    // so a large result list costs nothing here.
    constexpr std::array<int, TFoundFilesModel::ColumnCount> kColumnWidths = {150, 200, 65, 112, 125, 125};
    const QString widestTime = m_results->TimeText(QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58)));
    const int timeWidth = fl->fontMetrics().horizontalAdvance(widestTime) +
                          2 * fl->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, fl) + 8;
    for (int column = 0; column < TFoundFilesModel::ColumnCount; ++column) {
        int width = std::max(kColumnWidths[static_cast<size_t>(column)], fl->header()->sectionSizeHint(column));
        if (column >= TFoundFilesModel::Created)
            width = std::max(width, timeWidth);
        fl->setColumnWidth(column, width);
    }
    panelLayout->addWidget(fl, 1);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("&OK"), panel);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), panel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttonRow->addWidget(btnOK);
    buttonRow->addWidget(btnCancel);
    panelLayout->addLayout(buttonRow);
    return panel;
}

void TSearchForm::FormCreate()
{
    setWindowTitle(SpecConsts::SSearchCaption);
    Animate->SetActive(false);
    lf->OnFound = [this](const TLMDSPFileRecord &file) { lfFound(file); };

    // The file-filter box: one item per description of the filter, holding its mask.
    for (const auto &[description, mask] : Dialogs::FilterPairs(SpecConsts::SSearchFilter))
        cmbFileName->addItem(description, mask);
    cmbFileName->setCurrentIndex(0);

    m_localDrives = GetLocalHardDrives();
    cmbDirectory->addItem(KestroUtils::Format(SpecConsts::SLocalHarddrives, {ShownText::Escaped(m_localDrives)}));
    cmbDirectory->setCurrentIndex(0);

    PageControl1->setCurrentIndex(0);
    cbCreatedClick();
    cbAccessedClick();
    cbModifiedClick();
    cbFileMinSizeClick();
    cbFileMaxSizeClick();
    cbFileAttrClick();
    ClearResults();
    m_searching = false;
    m_showCancelMessage = true;
}

// --- Enabling -----------------------------------------------------------------------------

namespace {

// A panel or a group that holds controls, as opposed to a control built of inner widgets
// (a date picker, a list), whose parts are its own business.
bool IsContainer(const QWidget *widget)
{
    return qobject_cast<const QGroupBox *>(widget) || widget->metaObject() == &QWidget::staticMetaObject
           || widget->metaObject() == &QFrame::staticMetaObject;
}

// Sets the enabled state of every control inside container, the deepest first; the container
// itself stays as it is (so does its title check box, which sits outside it).
void EnableChildren(QWidget *container, bool state)
{
    for (QObject *child : container->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget)
            continue;
        if (IsContainer(widget))
            EnableChildren(widget, state);
        widget->setEnabled(state);
    }
}

} // namespace

void TSearchForm::cbCreatedClick() { EnableChildren(gbCreated, cbCreated->isChecked()); }
void TSearchForm::cbAccessedClick() { EnableChildren(gbAccessed, cbAccessed->isChecked()); }
void TSearchForm::cbModifiedClick() { EnableChildren(gbModified, cbModified->isChecked()); }
void TSearchForm::cbFileMinSizeClick() { txtMinSize->setEnabled(cbFileMinSize->isChecked()); }
void TSearchForm::cbFileMaxSizeClick() { txtMaxSize->setEnabled(cbFileMaxSize->isChecked()); }
void TSearchForm::cbFileAttrClick() { EnableChildren(gbFileAttr, cbFileAttr->isChecked()); }

// --- Results ------------------------------------------------------------------------------

void TSearchForm::ClearResults()
{
    m_flushTimer->stop();
    m_pendingRows.clear();
    m_results->Clear();
    m_statusCount->setText(KestroUtils::Format(SpecConsts::SFilesFound, {0}));
    m_statusFolder->clear();
}

void TSearchForm::FlushFoundRows()
{
    m_flushTimer->stop();
    if (m_pendingRows.empty())
        return;
    m_results->Append(m_pendingRows);
    m_statusCount->setText(KestroUtils::Format(SpecConsts::SFilesFound, {m_results->rowCount()}));
}

void TSearchForm::SetMultiSelect(bool multiSelect)
{
    if (multiSelect) {
        fl->setSelectionMode(QAbstractItemView::ExtendedSelection);
        return;
    }
    QModelIndexList selected = fl->selectionModel()->selectedRows();
    fl->setSelectionMode(QAbstractItemView::SingleSelection);
    if (selected.size() > 1) {
        std::sort(selected.begin(), selected.end(),
                  [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
        fl->selectionModel()->select(selected.first(),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

QStringList TSearchForm::SelectedFiles() const
{
    QModelIndexList selected = fl->selectionModel()->selectedRows();
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList files;
    for (const QModelIndex &index : selected) {
        const TLMDSPFileRecord &row = m_results->Row(index.row());
        files << (row.Dirname.endsWith(QLatin1Char('/')) ? row.Dirname : row.Dirname + QLatin1Char('/')) + row.Filename;
    }
    return files;
}

// --- Search -------------------------------------------------------------------------------

namespace {

// The search component's six date limits, in the order of TSearchCriteria::DateLimits.
constexpr std::array<QDateTime TLMDSearchFileGrep::*, TSearchForm::kDateLimitCount> kDateLimitMembers = {
    &TLMDSearchFileGrep::CreatedAfter,  &TLMDSearchFileGrep::CreatedBefore, &TLMDSearchFileGrep::AccessedAfter,
    &TLMDSearchFileGrep::AccessedBefore, &TLMDSearchFileGrep::ModifiedAfter, &TLMDSearchFileGrep::ModifiedBefore};

// A size box's text as a 64-bit byte count: decimal digits only; empty, signed or too large
// for 64 bits is no number.
std::optional<qint64> ReadSize(const QString &text)
{
    static const QRegularExpression kDigits(QStringLiteral("^[0-9]+$"));
    if (!kDigits.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

std::variant<TSearchForm::TSearchCriteria, QString> TSearchForm::ReadCriteria() const
{
    TSearchCriteria criteria;

    // The attributes ticked in AttrBox when "File Attributes" applies, else any file.
    if (cbFileAttr->isChecked()) {
        criteria.Attributes = 0;
        for (int i = 0; i < static_cast<int>(kAttributeItems.size()); ++i)
            if (AttrBox->item(i)->checkState() == Qt::Checked)
                criteria.Attributes |= kAttributeItems[static_cast<size_t>(i)].attribute;
    }

    // Each ticked date box applies both its limits.
    if (cbCreated->isChecked())
        criteria.CheckDates |= scdCreateAfter | scdCreateBefore;
    if (cbAccessed->isChecked())
        criteria.CheckDates |= scdAccessedAfter | scdAccessedBefore;
    if (cbModified->isChecked())
        criteria.CheckDates |= scdModifiedAfter | scdModifiedBefore;

    // The masks of the chosen file type; the local hard drives while their item is chosen and
    // unedited, else the folder typed or browsed to.
    criteria.FileMasks = cmbFileName->currentData().toString();
    const bool localDrives = cmbDirectory->currentIndex() == 0 && cmbDirectory->currentText() == cmbDirectory->itemText(0);
    criteria.Dirs = localDrives ? m_localDrives : KestroUtils::PathText(cmbDirectory->lineEdit());
    criteria.RecurseSubDirs = RecurseSubDirs->isChecked();

    // The size bounds, 64-bit; an unticked bound is 0 (none), a text that is no number is the error.
    for (const auto &[box, edit, bound] : {std::tuple{cbFileMinSize, txtMinSize, &criteria.MinSize},
                                           std::tuple{cbFileMaxSize, txtMaxSize, &criteria.MaxSize}}) {
        if (!box->isChecked())
            continue;
        const std::optional<qint64> value = ReadSize(edit->text());
        if (!value)
            return KestroUtils::Format(SNotAValidInteger, {edit->text()});
        *bound = *value;
    }

    // The six date limits, each the day of its date picker and the time of its time picker.
    const std::array<std::pair<const QDateEdit *, const QTimeEdit *>, kDateLimitCount> pickers = {{
        {MinC, MinCT}, {MaxC, MaxCT}, {MinA, MinAT}, {MaxA, MaxAT}, {MinM, MinMT}, {MaxM, MaxMT}}};
    for (size_t i = 0; i < kDateLimitCount; ++i)
        criteria.DateLimits[i] = QDateTime(pickers[i].first->date(), pickers[i].second->time());
    return criteria;
}

void TSearchForm::Button1Click()
{
    if (m_searching)
        return;

    // Options that cannot be read stop here, before anything changes on screen.
    const std::variant<TSearchCriteria, QString> read = ReadCriteria();
    if (const QString *error = std::get_if<QString>(&read)) {
        Dialogs::Error(this, *error);
        return;
    }
    const TSearchCriteria &criteria = std::get<TSearchCriteria>(read);

    // The search component searches by name, place, size, dates and attributes only.
    lf->FileMasks = criteria.FileMasks;
    lf->Dirs = criteria.Dirs;
    lf->RecurseSubDirs = criteria.RecurseSubDirs;
    lf->MinSize = criteria.MinSize;
    lf->MaxSize = criteria.MaxSize;
    lf->CheckDates = criteria.CheckDates;
    for (size_t i = 0; i < kDateLimitCount; ++i)
        (*lf).*kDateLimitMembers[i] = criteria.DateLimits[i];
    lf->Attributes = criteria.Attributes;

    // The window shows a search under way: only "Stop Search" works, the list starts empty.
    Button1->setEnabled(false);
    Button2->setEnabled(true);
    ClearResults();
    Animate->SetActive(true);
    m_showCancelMessage = true;
    m_searching = true;

    // The search runs inside this call, until it finishes or is cancelled.
    lf->Search();
}

void TSearchForm::Button2Click()
{
    m_showCancelMessage = true;
    lf->CancelSearch();
}

void TSearchForm::LMDDockSpeedButton1Click()
{
    const QString folder = Dialogs::ChooseFolder(this, QString(), KestroUtils::PathText(cmbDirectory->lineEdit()));
    if (folder.isEmpty())
        return;
    cmbDirectory->setCurrentIndex(-1);
    // The edit shows the folder's display form and keeps the folder itself.
    KestroUtils::SetPathText(cmbDirectory->lineEdit(), folder);
}

void TSearchForm::lfFound(const TLMDSPFileRecord &file)
{
    m_pendingRows.push_back(file);
    if (!m_flushTimer->isActive())
        m_flushTimer->start();
}

void TSearchForm::lfDirChange(const QString &folder) { m_statusFolder->setText(KestroUtils::DisplayPath(folder)); }

void TSearchForm::ShowIdleState()
{
    FlushFoundRows();
    Animate->SetActive(false);
    Button1->setEnabled(true);
    Button2->setEnabled(false);
    m_statusFolder->clear();
    m_searching = false;
}

void TSearchForm::lfFinished()
{
    ShowIdleState();
    Dialogs::Information(this, KestroUtils::Format(SpecConsts::SSearchCompleted, {m_results->rowCount()}));
}

void TSearchForm::lfCancel()
{
    ShowIdleState();
    if (m_showCancelMessage)
        Dialogs::Information(this, SpecConsts::SSearchCancelled);
}

void TSearchForm::lfEnd()
{
    FlushFoundRows();
    Animate->SetActive(false);
    m_searching = false;
}

// --- Closing ------------------------------------------------------------------------------

void TSearchForm::btnOKClick()
{
    if (!fl->selectionModel()->hasSelection()) {
        Dialogs::Error(this, SpecConsts::SSelectFromResults);
        return;
    }
    m_closeWithOk = true;
    PostCloseRequest();
}

void TSearchForm::btnCancelClick()
{
    m_closeWithOk = false;
    PostCloseRequest();
}

void TSearchForm::PostCloseRequest()
{
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TSearchForm::reject() { btnCancel->click(); }

void TSearchForm::closeEvent(QCloseEvent *event)
{
    // A second close request posted before the window closed finds nothing to close.
    if (!isVisible()) {
        event->accept();
        return;
    }
    if (m_searching) {
        if (!Dialogs::ConfirmYesNo(this, SpecConsts::SCancelSearchAndClose)) {
            m_closeWithOk = false;
            event->ignore();
            return;
        }
        // The cancel that follows shows no message.
        m_showCancelMessage = false;
        lf->CancelSearch();
    }
    if (m_closeWithOk)
        m_tag = 1;
    m_closeWithOk = false;
    event->accept();
    done(m_tag != 0 ? QDialog::Accepted : QDialog::Rejected);
}

bool TSearchForm::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == txtMinSize || watched == txtMaxSize) && event->type() == QEvent::KeyPress)
        return txtKeyPress(static_cast<QKeyEvent *>(event));
    return QDialog::eventFilter(watched, event);
}

bool TSearchForm::txtKeyPress(QKeyEvent *event)
{
    return FormControls::DigitFilter::DropKey(*event);
}
