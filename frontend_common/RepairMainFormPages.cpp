// The pages of the shared main window and the panels around them: the banner, "&Repair",
// "&Batch Repair", "&Options", "Advanced Options", "&About" and the progress panel. Each builder
// makes its controls with their objectNames and adds its page to pcMain; the layouts that a
// program fills are kept for it (RepairMainForm.h).
#include "frontend_common/RepairMainForm.h"

#include "frontend_common/DragEdit.h"
#include "frontend_common/FormControls.h"
#include "frontend_common/KestroTypes.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

using FormControls::NewButton;
using FormControls::NewLabel;
namespace Texts = KestroTypes;

namespace {

// A "..." button beside an edit: as high as the edit, about square.
QPushButton *NewMoreButton(const QString &name, QWidget *parent)
{
    QPushButton *button = NewButton(name, QStringLiteral("..."), parent);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12);
    return button;
}

// An edit with its "..." button as one row, the edit taking the width; the edit is the label's
// buddy.
QHBoxLayout *NewEditRow(QLabel *label, QLineEdit *edit, QPushButton *moreButton)
{
    label->setBuddy(edit);
    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(edit, 1);
    row->addWidget(moreButton);
    return row;
}

// A page for pcMain, named as the window's member that holds it; pcMain takes it over when it
// is added.
QWidget *NewPage(const QString &name)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    return page;
}

// A page's main control with a column of buttons at its right, the buttons at the bottom; the
// row takes the page's spare height. Returns the column (a program may add buttons to it).
QVBoxLayout *AddRowWithButtons(QVBoxLayout *page, QWidget *control, std::initializer_list<QPushButton *> buttons)
{
    auto *column = new QVBoxLayout;
    column->addStretch(1);
    for (QPushButton *button : buttons) {
        button->setMinimumWidth(91);
        column->addWidget(button);
    }
    auto *row = new QHBoxLayout;
    row->addWidget(control, 1);
    row->addLayout(column);
    page->addLayout(row, 1);
    return column;
}

} // namespace

void TRepairMainForm::BuildBanner(QVBoxLayout *windowLayout)
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(60);
    Panel1->setAutoFillBackground(true);
    const QPixmap banner(m_traits.bannerPicture);
    if (!banner.isNull()) {
        // The panel takes the colour of the banner's right edge, so a wider window continues it.
        QPalette palette = Panel1->palette();
        palette.setColor(QPalette::Window,
                         banner.toImage().pixelColor(banner.width() - 1, banner.height() / 2));
        Panel1->setPalette(palette);
    }
    auto *layout = new QHBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    Image1 = NewLabel(QStringLiteral("Image1"), QString(), Panel1);
    Image1->setPixmap(banner);
    layout->addWidget(Image1);
    layout->addStretch(1);
    windowLayout->addWidget(Panel1);
}

void TRepairMainForm::BuildRepairPage()
{
    tsRepair = NewPage(QStringLiteral("tsRepair"));
    auto *page = new QVBoxLayout(tsRepair);

    labSelSrcFile = NewLabel(QStringLiteral("labSelSrcFile"), QString(), tsRepair);
    txtSrcFile = new TDragEdit(tsRepair);
    txtSrcFile->setObjectName(QStringLiteral("txtSrcFile"));
    btnSrcMore = NewMoreButton(QStringLiteral("btnSrcMore"), tsRepair);
    m_sourceButtons = NewEditRow(labSelSrcFile, txtSrcFile, btnSrcMore);

    Label3 = NewLabel(QStringLiteral("Label3"), QStringLiteral("&Output fixed file as:"), tsRepair);
    txtDstFile = new QLineEdit(tsRepair);
    txtDstFile->setObjectName(QStringLiteral("txtDstFile"));
    btnDstMore = NewMoreButton(QStringLiteral("btnDstMore"), tsRepair);
    QHBoxLayout *targetRow = NewEditRow(Label3, txtDstFile, btnDstMore);

    m_repairFields = new QFormLayout;
    m_repairFields->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_repairFields->addRow(labSelSrcFile, m_sourceButtons);
    m_repairFields->addRow(Label3, targetRow);
    page->addLayout(m_repairFields);

    Label4 = NewLabel(QStringLiteral("Label4"), QStringLiteral("Repair process log:"), tsRepair);
    page->addWidget(Label4);

    txtRepairLog = new QPlainTextEdit(tsRepair);
    txtRepairLog->setObjectName(QStringLiteral("txtRepairLog"));
    txtRepairLog->setReadOnly(true);
    txtRepairLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A line longer than the box (long paths, engine messages) wraps at a word boundary, or
    // anywhere inside a path without blanks, so that every line can be read whole without
    // scrolling sideways; the window is resizable and the log takes the room it gains. Saved
    // logs keep the lines as they were given.
    txtRepairLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtRepairLog->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    txtRepairLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Label4->setBuddy(txtRepairLog);

    btnRepair = NewButton(QStringLiteral("btnRepair"), Texts::SStartRepair, tsRepair);
    btnRepair->setDefault(true);
    btnRepair->setAutoDefault(true);
    btnRepair->setEnabled(false);
    btnSaveLog = NewButton(QStringLiteral("btnSaveLog"), QStringLiteral("Save &Log"), tsRepair);
    btnHelp = NewButton(QStringLiteral("btnHelp"), QStringLiteral("&Help"), tsRepair);

    AddRowWithButtons(page, txtRepairLog, {btnRepair, btnSaveLog, btnHelp});

    pcMain->addTab(tsRepair, QStringLiteral("&Repair"));
}

void TRepairMainForm::BuildBatchPage()
{
    tsBatch = NewPage(QStringLiteral("tsBatch"));
    auto *page = new QVBoxLayout(tsBatch);

    Label9 = NewLabel(QStringLiteral("Label9"), QStringLiteral("List of files to be repaired:"), tsBatch);
    page->addWidget(Label9);

    FileList = new QTreeWidget(tsBatch);
    FileList->setObjectName(QStringLiteral("FileList"));
    FileList->setColumnCount(3);
    FileList->setHeaderLabels({QStringLiteral("Source File Name"), QStringLiteral("Target File Name"),
                               QStringLiteral("Repair Status")});
    FileList->setRootIsDecorated(false);
    FileList->setItemsExpandable(false);
    FileList->setUniformRowHeights(true);
    FileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FileList->header()->setStretchLastSection(false);
    // The program's widths, widened where a title needs more room in the window's font (the
    // titles alone are measured, never the rows). The two file-name columns then share what
    // the list has left, in equal parts, so the status stays in sight whatever the
    // window's width and the names gain what a wider window gives.
    for (int column = 0; column < 3; ++column)
        FileList->setColumnWidth(column, std::max(m_traits.fileListColumnWidths[static_cast<size_t>(column)],
                                                  FileList->header()->sectionSizeHint(column)));
    FileList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    FileList->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    FileList->header()->setSectionResizeMode(2, QHeaderView::Fixed);
    Label9->setBuddy(FileList);

    btnRepairFiles = NewButton(QStringLiteral("btnRepairFiles"), Texts::SStartRepair, tsBatch);
    btnAddFiles = NewButton(QStringLiteral("btnAddFiles"), QStringLiteral("&Add Files"), tsBatch);
    btnRemoveFiles = NewButton(QStringLiteral("btnRemoveFiles"), QStringLiteral("&Remove Files"), tsBatch);
    btnRemoveAll = NewButton(QStringLiteral("btnRemoveAll"), QStringLiteral("R&emove All"), tsBatch);

    m_batchButtons = AddRowWithButtons(page, FileList, {btnRepairFiles, btnAddFiles, btnRemoveFiles, btnRemoveAll});

    pcMain->addTab(tsBatch, QStringLiteral("&Batch Repair"));
}

void TRepairMainForm::BuildOptionsPage()
{
    tsOptions = NewPage(QStringLiteral("tsOptions"));
    m_optionsLayout = new QVBoxLayout(tsOptions);
    chkOpenFixed = new QCheckBox(m_traits.openFixedCaption, tsOptions);
    chkOpenFixed->setObjectName(QStringLiteral("chkOpenFixed"));
    m_optionsLayout->addWidget(chkOpenFixed);
    m_optionsLayout->addStretch(1);
    pcMain->addTab(tsOptions, QStringLiteral("&Options"));
}

void TRepairMainForm::BuildAdvancedPage()
{
    tsAdvOptions = NewPage(QStringLiteral("tsAdvOptions"));
    m_advancedLayout = new QVBoxLayout(tsAdvOptions);

    labTempDir = NewLabel(QStringLiteral("labTempDir"), QStringLiteral("Directory for &temporary files:"),
                          tsAdvOptions);
    txtTempDir = new QLineEdit(tsAdvOptions);
    txtTempDir->setObjectName(QStringLiteral("txtTempDir"));
    btnMoreDir = NewMoreButton(QStringLiteral("btnMoreDir"), tsAdvOptions);
    m_advancedLayout->addWidget(labTempDir);
    m_advancedLayout->addLayout(NewEditRow(labTempDir, txtTempDir, btnMoreDir));

    labBufSize = NewLabel(QStringLiteral("labBufSize"), QStringLiteral("Internal Processing &Buffer Size:"),
                          tsAdvOptions);
    udBufSize = new QSpinBox(tsAdvOptions);
    udBufSize->setObjectName(QStringLiteral("udBufSize"));
    udBufSize->setRange(1, 32767);
    udBufSize->setValue(512);
    txtBufSize = udBufSize->findChild<QLineEdit *>();
    txtBufSize->setObjectName(QStringLiteral("txtBufSize"));
    FormControls::InstallDigitFilter(udBufSize);
    labBufSize->setBuddy(udBufSize);
    Label16 = NewLabel(QStringLiteral("Label16"), QStringLiteral("Bytes"), tsAdvOptions);
    auto *bufSizeRow = new QHBoxLayout;
    bufSizeRow->addWidget(labBufSize);
    bufSizeRow->addWidget(udBufSize);
    bufSizeRow->addWidget(Label16);
    bufSizeRow->addStretch(1);
    m_advancedLayout->addLayout(bufSizeRow);
    m_advancedLayout->addStretch(1);

    pcMain->addTab(tsAdvOptions, QStringLiteral("Advanced Options"));
}

void TRepairMainForm::BuildAboutPage()
{
    tsAbout = NewPage(QStringLiteral("tsAbout"));
    const FormControls::AboutPageLabels labels = FormControls::BuildAboutPage(
        tsAbout,
        {.versionCaption = QStringLiteral("Label6"),
         .maker = QStringLiteral("labCopyright"),
         .homepageCaption = QStringLiteral("Label1"),
         .emailCaption = QStringLiteral("Label7")},
        [this] { labHomepageClick(); }, [this] { labEmailClick(); });
    imgIcon = labels.icon;
    imgIcon->setPixmap(QPixmap(m_traits.iconPicture));
    labTitle = labels.title;
    Label6 = labels.versionCaption;
    labVersion = labels.version;
    labCopyright = labels.maker;
    Label1 = labels.homepageCaption;
    labHomepage = labels.homepage;
    Label7 = labels.emailCaption;
    labEmail = labels.email;

    pcMain->addTab(tsAbout, QStringLiteral("&About"));
}

void TRepairMainForm::BuildProgressPanel(QVBoxLayout *windowLayout)
{
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Sunken);
    auto *layout = new QHBoxLayout(Panel2);
    layout->setContentsMargins(1, 1, 1, 1);
    Gauge = new QProgressBar(Panel2);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    Gauge->setTextVisible(true);
    Gauge->setAlignment(Qt::AlignCenter);
    QFont bold = Gauge->font();
    bold.setBold(true);
    Gauge->setFont(bold);
    layout->addWidget(Gauge);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, 0, 16, 0);
    row->addWidget(Panel2);
    windowLayout->addLayout(row);
}
