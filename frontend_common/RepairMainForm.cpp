#include "RepairMainForm.h"

#include "Animate.h"
#include "DragEdit.h"
#include "FormControls.h"
#include "HelpFrm.h"
#include "KestroInfo.h"
#include "KestroTypes.h"
#include "KestroUtils.h"
#include "ProgressTicker.h"
#include "ScopeExit.h"
#include "logdlg.h"
#include "platform/Dialogs.h"
#include "platform/ProgramStart.h"
#include "platform/RegistryStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

using FormControls::NewButton;
using FormControls::NewLabel;
using KestroUtils::Format;
namespace Texts = KestroTypes;

namespace {

// The animation's clip, shared by both programs (frontend_common/resources).
const QString kAnimationPrefix = QStringLiteral(":/frontend_common/animate/frame");
constexpr int kAnimationStopFrame = 16;
constexpr int kAnimateGap = 8; // pixels between Animate and the start button below it

// A "..." button beside an edit: as high as the edit, about square.
QPushButton *NewMoreButton(const QString &name, QWidget *parent)
{
    QPushButton *button = NewButton(name, QStringLiteral("..."), parent);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12);
    return button;
}

} // namespace

TRepairMainForm::TRepairMainForm(const TRepairProgramTraits &traits, TRepairMainFormHooks hooks,
                                 QWidget *parent)
    : QWidget(parent), m_traits(traits), m_hooks(std::move(hooks))
{
    Q_INIT_RESOURCE(frontend_common);
    m_engineEntry = m_hooks.engine ? m_hooks.engine : m_traits.engine;
    SetBusy(false);

    auto *windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(0, 0, 0, 6);
    windowLayout->setSpacing(4);
    BuildBanner(windowLayout);

    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    auto *pagesRow = new QHBoxLayout;
    pagesRow->setContentsMargins(6, 0, 6, 0);
    pagesRow->addWidget(pcMain);
    windowLayout->addLayout(pagesRow, 1);
    BuildRepairPage();
    BuildBatchPage();
    BuildOptionsPage();
    BuildAdvancedPage();
    BuildAboutPage();
    BuildProgressPanel(windowLayout);

    Animate = new TAnimate(this);
    Animate->setObjectName(QStringLiteral("Animate"));
    Animate->SetClip(kAnimationPrefix);
    Animate->SetStopFrame(kAnimationStopFrame);

    connect(pcMain, &QTabWidget::currentChanged, this, &TRepairMainForm::pcMainChange);
    connect(btnRepair, &QPushButton::clicked, this, &TRepairMainForm::btnRepairClick);
    connect(btnRepairFiles, &QPushButton::clicked, this, &TRepairMainForm::btnRepairFilesClick);
    connect(btnSrcMore, &QPushButton::clicked, this, &TRepairMainForm::btnSrcMoreClick);
    connect(btnDstMore, &QPushButton::clicked, this, &TRepairMainForm::btnDstMoreClick);
    connect(btnSaveLog, &QPushButton::clicked, this, &TRepairMainForm::btnSaveLogClick);
    connect(btnHelp, &QPushButton::clicked, this, &TRepairMainForm::btnHelpClick);
    connect(btnMoreDir, &QPushButton::clicked, this, &TRepairMainForm::btnMoreDirClick);
    connect(txtSrcFile, &QLineEdit::textChanged, this, &TRepairMainForm::txtSrcFileChange);
    connect(txtDstFile, &QLineEdit::textChanged, this, &TRepairMainForm::txtDstFileChange);
    connect(txtSrcFile, &TDragEdit::OnDropFile, this, &TRepairMainForm::txtSrcFileDropFile);

    m_saveLogDialog = new TSaveLogDialog(this);
    m_saveLogDialog->setObjectName(QStringLiteral("SaveLogDialog"));

    const QSize smallest = m_traits.clientSize.expandedTo(minimumSizeHint());
    setMinimumSize(smallest);
    resize(smallest);
}

TRepairMainForm::~TRepairMainForm() = default;

// --- Building the window ---------------------------------------------------------------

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
    tsRepair = new QWidget;
    tsRepair->setObjectName(QStringLiteral("tsRepair"));
    auto *page = new QVBoxLayout(tsRepair);

    labSelSrcFile = NewLabel(QStringLiteral("labSelSrcFile"), QString(), tsRepair);
    txtSrcFile = new TDragEdit(tsRepair);
    txtSrcFile->setObjectName(QStringLiteral("txtSrcFile"));
    labSelSrcFile->setBuddy(txtSrcFile);
    btnSrcMore = NewMoreButton(QStringLiteral("btnSrcMore"), tsRepair);
    m_sourceButtons = new QHBoxLayout;
    m_sourceButtons->setSpacing(2);
    m_sourceButtons->addWidget(txtSrcFile, 1);
    m_sourceButtons->addWidget(btnSrcMore);

    Label3 = NewLabel(QStringLiteral("Label3"), QStringLiteral("&Output fixed file as:"), tsRepair);
    txtDstFile = new QLineEdit(tsRepair);
    txtDstFile->setObjectName(QStringLiteral("txtDstFile"));
    Label3->setBuddy(txtDstFile);
    btnDstMore = NewMoreButton(QStringLiteral("btnDstMore"), tsRepair);
    auto *targetRow = new QHBoxLayout;
    targetRow->setSpacing(2);
    targetRow->addWidget(txtDstFile, 1);
    targetRow->addWidget(btnDstMore);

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

    auto *buttons = new QVBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *button : {btnRepair, btnSaveLog, btnHelp}) {
        button->setMinimumWidth(91);
        buttons->addWidget(button);
    }
    auto *logRow = new QHBoxLayout;
    logRow->addWidget(txtRepairLog, 1);
    logRow->addLayout(buttons);
    page->addLayout(logRow, 1);

    pcMain->addTab(tsRepair, QStringLiteral("&Repair"));
}

void TRepairMainForm::BuildBatchPage()
{
    tsBatch = new QWidget;
    tsBatch->setObjectName(QStringLiteral("tsBatch"));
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

    m_batchButtons = new QVBoxLayout;
    m_batchButtons->addStretch(1);
    for (QPushButton *button : {btnRepairFiles, btnAddFiles, btnRemoveFiles, btnRemoveAll}) {
        button->setMinimumWidth(91);
        m_batchButtons->addWidget(button);
    }
    auto *listRow = new QHBoxLayout;
    listRow->addWidget(FileList, 1);
    listRow->addLayout(m_batchButtons);
    page->addLayout(listRow, 1);

    pcMain->addTab(tsBatch, QStringLiteral("&Batch Repair"));
}

void TRepairMainForm::BuildOptionsPage()
{
    tsOptions = new QWidget;
    tsOptions->setObjectName(QStringLiteral("tsOptions"));
    m_optionsLayout = new QVBoxLayout(tsOptions);
    chkOpenFixed = new QCheckBox(m_traits.openFixedCaption, tsOptions);
    chkOpenFixed->setObjectName(QStringLiteral("chkOpenFixed"));
    m_optionsLayout->addWidget(chkOpenFixed);
    m_optionsLayout->addStretch(1);
    pcMain->addTab(tsOptions, QStringLiteral("&Options"));
}

void TRepairMainForm::BuildAdvancedPage()
{
    tsAdvOptions = new QWidget;
    tsAdvOptions->setObjectName(QStringLiteral("tsAdvOptions"));
    m_advancedLayout = new QVBoxLayout(tsAdvOptions);

    labTempDir = NewLabel(QStringLiteral("labTempDir"), QStringLiteral("Directory for &temporary files:"),
                          tsAdvOptions);
    txtTempDir = new QLineEdit(tsAdvOptions);
    txtTempDir->setObjectName(QStringLiteral("txtTempDir"));
    labTempDir->setBuddy(txtTempDir);
    btnMoreDir = NewMoreButton(QStringLiteral("btnMoreDir"), tsAdvOptions);
    auto *tempDirRow = new QHBoxLayout;
    tempDirRow->setSpacing(2);
    tempDirRow->addWidget(txtTempDir, 1);
    tempDirRow->addWidget(btnMoreDir);
    m_advancedLayout->addWidget(labTempDir);
    m_advancedLayout->addLayout(tempDirRow);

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
    tsAbout = new QWidget;
    tsAbout->setObjectName(QStringLiteral("tsAbout"));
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

// --- Creation and destruction -------------------------------------------------------------

void TRepairMainForm::FormCreate(const QStringList &arguments)
{
    m_helpFile = HelpFiles::ProgramHelpFile();

    labSelSrcFile->setText(m_traits.selectSourceCaption);
    labHomepage->setText(m_traits.homepage);
    labEmail->setText(m_traits.email);
    labCopyright->setText(m_traits.copyright);

    // A program file without a version record gives no version text, and then no " v".
    const QString programFile = KestroInfo::ProgramFile();
    const QString shortVersion = KestroInfo::GetFileVersionText(programFile, 0);
    setWindowTitle(shortVersion.isEmpty() ? m_traits.productName
                                          : m_traits.productName + QStringLiteral(" v") + shortVersion);
    labTitle->setText(m_traits.productName);
    labVersion->setText(KestroInfo::GetFileVersionText(programFile, 2));

    SetBusy(false);
    LoadSettings();
    txtSrcFile->AcceptFiles(true);
    pcMainChange(pcMain->currentIndex());
    RunCommandLine(arguments);
}

void TRepairMainForm::FormDestroy()
{
    if (m_settingsSaved)
        return;
    try {
        SaveSettingsShowingFailure();
    } catch (const std::exception &error) {
        // A failed save was shown in a box already; anything else a destructor can only log.
        qWarning("%s", error.what());
    }
}

// The settings are saved while the window still stands, so a failure is shown with the window
// as the box's owner and the user learns that the next start will not have these values.
void TRepairMainForm::SaveSettingsShowingFailure()
{
    try {
        SaveSettings();
    } catch (const RegistryError &error) {
        Dialogs::Error(this, QString::fromUtf8(error.what()));
    }
}

void TRepairMainForm::RunCommandLine(const QStringList &arguments)
{
    const ProgramStart::CommandLine commandLine = ProgramStart::ParseCommandLine(arguments);
    if (!commandLine.hasParameters)
        return;
    show();
    RepairOutcome outcome = RepairOutcome::Failed;
    // Only a regular file is repaired: a folder or a FIFO named on the command line is refused
    // as a missing file is (a FIFO would block the engine's open for good).
    if (KestroUtils::KindOfPath(commandLine.file) != KestroUtils::PathKind::RegularFile) {
        Dialogs::Error(this, Format(Texts::SCannotOpenFile, {KestroUtils::DisplayPath(commandLine.file)}));
    } else {
        // Proposes the target and enables the button.
        KestroUtils::SetPathText(txtSrcFile, commandLine.file);
        chkOpenFixed->setChecked(commandLine.openFixed);
        try {
            outcome = SingleRepair();
        } catch (const std::exception &error) {
            // Creation runs outside the event loop, so nothing else would show it.
            Dialogs::Error(this, QString::fromUtf8(error.what()));
        }
    }
    if (commandLine.exitAfterRepair)
        m_commandLineExitStatus = ExitStatusOf(outcome);
}

int TRepairMainForm::ExitStatusOf(RepairOutcome outcome)
{
    switch (outcome) {
    case RepairOutcome::Succeeded:
        return ProgramStart::kRepairSucceeded;
    case RepairOutcome::Stopped:
    case RepairOutcome::Refused:
        return ProgramStart::kRepairStopped;
    case RepairOutcome::None:
    case RepairOutcome::Failed:
        break;
    }
    return ProgramStart::kRepairFailed;
}

// --- The log ------------------------------------------------------------------------------

void TRepairMainForm::AddLogLine(const QString &line)
{
    m_logLines.append(line);
    if (m_engineCallDepth > 0)
        m_heldLogLines.append(line);
    else
        txtRepairLog->appendPlainText(line);
}

void TRepairMainForm::AddSeparatorLine() { AddLogLine(Texts::SSeparatorLine); }

void TRepairMainForm::AddErrorBlock(const QString &text)
{
    AddSeparatorLine();
    AddLogLine(text);
    AddSeparatorLine();
}

QString TRepairMainForm::PayloadText(const void *payload)
{
    return payload != nullptr ? QString::fromUtf8(static_cast<const char *>(payload)) : QString();
}

void TRepairMainForm::ClearLog()
{
    m_logLines.clear();
    m_heldLogLines.clear();
    txtRepairLog->clear();
}

void TRepairMainForm::ShowHeldLogLines()
{
    if (m_heldLogLines.isEmpty())
        return;
    // One paragraph per line, laid out and scrolled once.
    txtRepairLog->appendPlainText(m_heldLogLines.join(QLatin1Char('\n')));
    m_heldLogLines.clear();
}

// --- The engine ---------------------------------------------------------------------------

int32_t TRepairMainForm::CallEngine(const QString &source, uint32_t options, const QString &target)
{
    BeforeEngineCall();
    const QByteArray sourceBytes = KestroUtils::NativePath(source);
    const QByteArray targetBytes = KestroUtils::NativePath(target);
    // The engine gets the address of this variable; it lives until the call returns.
    TEngineListener *listener = this;
    m_shownPercent = Gauge->value();
    FastPath().quietPercent.store(-1, std::memory_order_relaxed);
    // Brings a progress call to the window every few milliseconds, so its messages run in time.
    const TProgressTicker ticker(FastPath().quietPercent);
    // The log lines of the callbacks are held while the engine runs and shown when it returns,
    // also when a callback's exception comes out of the call.
    ++m_engineCallDepth;
    const ScopeExit heldLog([this] {
        if (--m_engineCallDepth == 0)
            ShowHeldLogLines();
    });
    return Ulvane::RunEngine(m_engineEntry, m_traits.engineMask, sourceBytes.constData(), 0, options,
                             targetBytes.constData(), &Ulvane::EngineCallback, &listener);
}

void TRepairMainForm::SetBusy(bool busy)
{
    m_busy = busy;
    // The stop query's answer, which the binding gives without calling OnMessage.
    SetStopAnswer(busy ? StopAnswer::GoOn : StopAnswer::Stop);
}

bool TRepairMainForm::OnMessage(int32_t code, const void *payload)
{
    if (code == CB_QUERY_CANCEL)
        return !m_busy;
    if (code == CB_PROGRESS) {
        if (payload != nullptr)
            ShowProgress(*static_cast<const unsigned char *>(payload));
        return false;
    }
    if (code == CB_LOG_LINE && payload != nullptr) {
        const QString text = QString::fromUtf8(static_cast<const char *>(payload));
        if (text == QLatin1String("-"))
            AddSeparatorLine();
        else
            AddLogLine(text);
    }
    return false;
}

void TRepairMainForm::ShowProgress(unsigned char progress)
{
    const int percent = progress > 100 ? 100 : progress;
    // Repeats of this percentage need nothing until the ticker clears it; 100 always comes here.
    // Set first: a tick from now on brings the next progress here again, none is lost.
    FastPath().quietPercent.store(percent < 100 ? percent : -1, std::memory_order_relaxed);
    if (percent != m_shownPercent) {
        m_shownPercent = percent;
        // QProgressBar::setValue paints the bar at once whenever its text changes, a whole
        // round of painting per percent. The bar is painted with the other pending window
        // messages instead (at most every 30 ms, and at 100 %): its value is set while its
        // updates are held, and enabling them again queues one paint.
        Gauge->setUpdatesEnabled(false);
        Gauge->setValue(percent);
        Gauge->setUpdatesEnabled(true);
    }
    PumpMessages(percent == 100);
}

void TRepairMainForm::PumpMessages(bool force)
{
    if (!force && !m_pump.Due())
        return;
    ShowHeldLogLines();
    m_pump.Pump(true);
}

// --- The single repair --------------------------------------------------------------------

void TRepairMainForm::btnRepairClick()
{
    if (m_busy) {
        RequestStop();
        return;
    }
    SingleRepair();
}

void TRepairMainForm::btnRepairFilesClick()
{
    if (m_busy) {
        RequestStop();
        return;
    }
    if (!m_batchRoad)
        return;
    // A window closed during the batch closes once the batch has ended, however it ends.
    const ScopeExit closeWhenAsked([this] { CloseIfAsked(); });
    m_batchRoad->Run(*this);
}

TRepairMainForm::RepairOutcome TRepairMainForm::SingleRepair()
{
    // Source, target and options are taken once, at the start of the run.
    const QString source = KestroUtils::PathText(txtSrcFile);
    const QString target = KestroUtils::PathText(txtDstFile);
    const QString shownSource = KestroUtils::DisplayPath(source);
    const QString shownTarget = KestroUtils::DisplayPath(target);
    const uint32_t options = GetRepairOptions();

    SetBusy(true);
    btnRepair->setText(Texts::SStopRepair);
    UpdateRepairButton();
    ClearLog();
    txtRepairLog->repaint();
    Gauge->setValue(0);
    Animate->SetActive(true);

    // The end of every road, also when an exception passes.
    m_lastOutcome = RepairOutcome::None;
    const ScopeExit roadEnd([this] { EndRoad(); });

    BeforeSingleRepair(options);
    AddLogLine(Texts::SStartRepairProcess);
    AddSeparatorLine();

    // Only a regular file is repaired. A folder, a FIFO, a device or a socket is refused before
    // the engine sees it (a FIFO would block its open for good); it is stat()ed, never opened.
    // A name that does not exist goes to the engine, which reports it.
    if (KestroUtils::KindOfPath(source) == KestroUtils::PathKind::Other) {
        const QString refusal = Format(Texts::SCannotOpenFile, {shownSource});
        AddLogLine(refusal);
        m_lastOutcome = RepairOutcome::Failed;
        Dialogs::Error(this, refusal);
        return m_lastOutcome;
    }

    if (KestroUtils::PathExists(target)
        && !Dialogs::ConfirmYesNo(this, Format(Texts::SFileExistsOverwrite, {shownTarget}))) {
        AddLogLine(Texts::SRepairProcessAborted);
        m_lastOutcome = RepairOutcome::Refused;
        return m_lastOutcome;
    }

    AddLogLine(Format(Texts::SFileToBeRepaired, {shownSource, KestroUtils::GetFileSize64(source)}));
    AddLogLine(Format(Texts::SOutputFixedFileAs, {shownTarget}));
    AddSeparatorLine();

    QElapsedTimer elapsed;
    elapsed.start();
    const int32_t result = CallEngine(source, options, target);
    AddSeparatorLine();
    AddLogLine(KestroUtils::FormatConsumedTime(elapsed.elapsed()));
    AddSeparatorLine();
    AddLogLine(Texts::SRepairProcessCompletes);
    AddSeparatorLine();
    Animate->SetActive(false);
    AfterEngineCall(result);

    // A stop request wins over the engine's result.
    if (!m_busy) {
        AddLogLine(Texts::SUserAbortsRepair);
        m_lastOutcome = RepairOutcome::Stopped;
        Dialogs::Information(this, Texts::SUserAbortsRepair);
    } else if (result == 0) {
        const QString failure = Format(Texts::SFailToRepairFile, {shownSource});
        AddLogLine(failure);
        m_lastOutcome = RepairOutcome::Failed;
        Dialogs::Information(this, failure);
    } else {
        const QString success = Format(m_traits.repairSucceeded, {shownSource});
        AddLogLine(success);
        m_lastOutcome = RepairOutcome::Succeeded;
        ShowRepairResult(success, source);
    }
    return m_lastOutcome;
}

void TRepairMainForm::EndRoad()
{
    SetBusy(false);
    btnRepair->setText(Texts::SStartRepair);
    Animate->SetActive(false);
    EndSingleRepair();
    UpdateRepairButton();
    CloseIfAsked();
}

void TRepairMainForm::CloseIfAsked()
{
    if (m_closeRequested) {
        m_closeRequested = false;
        close();
    }
}

// --- Small handlers -----------------------------------------------------------------------

void TRepairMainForm::UpdateRepairButton()
{
    // While a run goes on the button is the stop button, whatever the fields hold.
    btnRepair->setEnabled(m_busy
                          || (!txtSrcFile->text().trimmed().isEmpty()
                              && !txtDstFile->text().trimmed().isEmpty()));
}

void TRepairMainForm::txtDstFileChange() { UpdateRepairButton(); }

void TRepairMainForm::txtSrcFileChange()
{
    UpdateRepairButton();
    // An empty target receives the proposal. A change notice comes with every key the user
    // types, so while the user types the source, the window's own untouched proposal follows
    // the text; a target the user typed or chose, and any target once the source is replaced
    // as a whole (dialog, drop, command line), stays.
    const QString target = KestroUtils::PathText(txtDstFile);
    const bool typing = txtSrcFile->isModified();
    if (target.isEmpty() || (typing && target == m_proposedTarget)) {
        m_proposedTarget = KestroUtils::GetFixedFileName(KestroUtils::PathText(txtSrcFile));
        KestroUtils::SetPathText(txtDstFile, m_proposedTarget);
    }
}

void TRepairMainForm::txtSrcFileDropFile(QObject *sender, const QString &file)
{
    static_cast<void>(sender);
    KestroUtils::SetPathText(txtSrcFile, file);
}

void TRepairMainForm::btnSrcMoreClick()
{
    Dialogs::FileRequest request;
    request.filter = m_traits.openFilter;
    request.filterIndex = OpenFilterIndexSetting();
    const Dialogs::FileResult result = Dialogs::OpenFile(this, request);
    if (!result.accepted || result.files.isEmpty())
        return;
    OpenFilterIndexSetting() = result.filterIndex;
    KestroUtils::SetPathText(txtSrcFile, result.files.first());
}

QString TRepairMainForm::SaveDialogTypeChange(int filterIndex) const
{
    const QString extension = KestroUtils::GetFilterExt(m_traits.saveFilter, filterIndex);
    return extension == QLatin1String("*") ? QString() : extension;
}

void TRepairMainForm::btnDstMoreClick()
{
    Dialogs::FileRequest request;
    request.filter = m_traits.saveFilter;
    request.filterIndex = SaveFilterIndexSetting();
    request.fileName = QString();
    request.typeChange = [this](int filterIndex) { return SaveDialogTypeChange(filterIndex); };
    request.overwritePrompt = true;
    const Dialogs::FileResult result = Dialogs::SaveFile(this, request);
    if (!result.accepted || result.files.isEmpty())
        return;
    SaveFilterIndexSetting() = result.filterIndex;
    KestroUtils::SetPathText(txtDstFile, result.files.first());
}

void TRepairMainForm::AddFolderAndBufferInfo(QStringList &lines) const
{
    lines.append(labTempDir->text() + QLatin1Char(' ') + txtTempDir->text());
    lines.append(labBufSize->text() + QLatin1Char(' ') + QString::number(udBufSize->value()));
}

void TRepairMainForm::btnSaveLogClick()
{
    if (!m_saveLogDialog->Execute())
        return;
    QStringList lines;
    if (m_saveLogDialog->IncludeSysInfo()) {
        lines.append(Texts::SSeparatorLine);
        KestroInfo::AddSystemInfo(lines);
        lines.append(Texts::SSettingInformation);
        AddSettingInfo(lines);
        lines.append(Texts::SSeparatorLine);
        lines.append(Texts::SEndOfSettingInformation);
        lines.append(Texts::SSeparatorLine);
    }
    lines.append(m_logLines);
    const QString error = SavedLog::WriteLines(m_saveLogDialog->FileName(), lines);
    if (!error.isEmpty())
        Dialogs::Error(this, error);
}

void TRepairMainForm::btnHelpClick() { HelpFiles::ShowHelp(this, m_helpFile); }

void TRepairMainForm::btnMoreDirClick()
{
    const QString folder = Dialogs::ChooseFolder(this, Texts::SSelectTempDirectory);
    if (!folder.isEmpty())
        KestroUtils::SetPathText(txtTempDir, folder);
}

void TRepairMainForm::labEmailClick()
{
    OpenUrl(QUrl(QStringLiteral("mailto:") + labEmail->text()));
}

void TRepairMainForm::labHomepageClick() { OpenUrl(QUrl(labHomepage->text())); }

void TRepairMainForm::pcMainChange(int index)
{
    const bool runPage = index == 0 || index == 1;
    Animate->setVisible(runPage);
    Panel2->setVisible(runPage);
    PlaceAnimate();
    // The page that just came up is laid out by the next round of events.
    QTimer::singleShot(0, this, &TRepairMainForm::PlaceAnimate);
}

void TRepairMainForm::PlaceAnimate()
{
    const int index = pcMain->currentIndex();
    QPushButton *below = index == 0 ? btnRepair : index == 1 ? btnRepairFiles : nullptr;
    if (below == nullptr || !below->isVisible())
        return;
    const QPoint buttonTop = below->mapTo(this, QPoint(0, 0));
    Animate->move(buttonTop.x() + (below->width() - Animate->width()) / 2,
                  buttonTop.y() - Animate->height() - kAnimateGap);
    Animate->raise();
}

// --- Hooks --------------------------------------------------------------------------------

int TRepairMainForm::ExecModal(QDialog &dialog)
{
    if (m_hooks.execModal)
        return m_hooks.execModal(dialog);
    return dialog.exec();
}

bool TRepairMainForm::OpenUrl(const QUrl &url)
{
    return FormControls::OpenUrl(m_hooks.openUrl, url);
}

void TRepairMainForm::SetHooks(TRepairMainFormHooks hooks)
{
    m_hooks = std::move(hooks);
    m_engineEntry = m_hooks.engine ? m_hooks.engine : m_traits.engine;
}

void TRepairMainForm::SetBatchRoad(std::unique_ptr<TBatchRoad> road)
{
    m_batchRoad = std::move(road);
    if (m_batchRoad)
        m_batchRoad->Attach(*this);
}

// --- Keys, links, closing, layout -----------------------------------------------------------

void TRepairMainForm::keyPressEvent(QKeyEvent *event)
{
    // "&Start Repair" is the window's default button, as in a dialog: Enter or Return that the
    // control with the focus passes on (the source and target edits, the version box, the
    // option fields of the page) presses it, while it shows and can be pressed; during a run
    // that is the stop request, as a click is. A push button with the focus takes the key as a
    // press of its own. On the other pages the button is hidden and the key does nothing.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = event->modifiers() == Qt::NoModifier
                       || (event->key() == Qt::Key_Enter && event->modifiers() == Qt::KeypadModifier);
    if (enter && plain) {
        QWidget *focus = focusWidget();
        if (qobject_cast<QPushButton *>(focus) != nullptr || qobject_cast<QToolButton *>(focus) != nullptr) {
            auto *button = static_cast<QAbstractButton *>(focus);
            if (button->isEnabled())
                button->click();
            return;
        }
        if (btnRepair->isVisible() && btnRepair->isEnabled()) {
            btnRepair->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void TRepairMainForm::closeEvent(QCloseEvent *event)
{
    if (m_busy) {
        // A stop request; the window closes once the engine has returned.
        m_closeRequested = true;
        RequestStop();
        event->ignore();
        return;
    }
    m_windowClosed = true;
    SaveSettingsShowingFailure();
    m_settingsSaved = true;
    event->accept();
}

void TRepairMainForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PlaceAnimate();
}

void TRepairMainForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    PlaceAnimate();
}
