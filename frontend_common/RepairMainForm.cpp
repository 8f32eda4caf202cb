#include "frontend_common/RepairMainForm.h"

#include "frontend_common/Animate.h"
#include "frontend_common/DragEdit.h"
#include "frontend_common/FormControls.h"
#include "frontend_common/HelpFrm.h"
#include "frontend_common/KestroInfo.h"
#include "frontend_common/KestroTypes.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/logdlg.h"
#include "frontend_common/platform/Dialogs.h"
#include "frontend_common/platform/ProgramStart.h"
#include "frontend_common/platform/RegistryStore.h"
#include "frontend_common/ScopeExit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <exception>
#include <new>

using KestroUtils::Format;
namespace Texts = KestroTypes;

namespace {

constexpr int kAnimationStopFrame = 16;
constexpr int kAnimateGap = 8; // pixels between Animate and the start button below it

} // namespace

TRepairMainForm::TRepairMainForm(const TRepairProgramTraits &traits, TRepairMainFormHooks hooks,
                                 QWidget *parent)
    : QWidget(parent), m_traits(traits), m_hooks(std::move(hooks))
{
    Q_INIT_RESOURCE(frontend_common);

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
    // The engine's side of the window, once its log box and gauge exist; it starts not busy.
    m_session = std::make_unique<TEngineSession>(*this, ChosenEngine(), m_traits.engineMask, txtRepairLog, Gauge);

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
    // The repair's boxes and windows are centred on this window, so it must stand where the
    // window manager puts it before the first of them comes.
    ShowAndWaitUntilExposed();
    RepairOutcome outcome = RepairOutcome::Failed;
    if (m_windowClosed) {
        outcome = RepairOutcome::Stopped; // closed before the repair could start
    } else if (const QString refusal = KestroUtils::RepairRefusal(commandLine.file); !refusal.isEmpty()) {
        Dialogs::Error(this, refusal);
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

void TRepairMainForm::ShowAndWaitUntilExposed()
{
    show();
    const QWindow *handle = windowHandle();
    if (handle == nullptr || handle->isExposed())
        return;
    // Window-system events only: a click that comes before the window stands is kept for later.
    QEventLoop waiting;
    QTimer look;
    QElapsedTimer clock;
    clock.start();
    connect(&look, &QTimer::timeout, &waiting, [&] {
        if (handle->isExposed() || m_windowClosed || std::chrono::milliseconds(clock.elapsed()) >= kExposeWait)
            waiting.quit();
    });
    look.start(kExposeLook);
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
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

// --- The engine session ------------------------------------------------------------------

QString TRepairMainForm::PayloadText(const void *payload)
{
    return payload != nullptr ? QString::fromUtf8(static_cast<const char *>(payload)) : QString();
}

int32_t TRepairMainForm::CallEngine(const QString &source, uint32_t options, const QString &target)
{
    BeforeEngineCall();
    try {
        return m_session->CallEngine(source, options, target);
    } catch (const std::bad_alloc &) {
        // A callback ran out of memory (the engine stopped at its next stop query): the run
        // failed. What its callbacks collected goes first, so the lines that say so, and the
        // rest of the road, find memory again.
        AfterEngineOutOfMemory();
        AddErrorBlock(Texts::SOutOfMemory);
        return 0;
    }
}

bool TRepairMainForm::OnMessage(int32_t code, const void *payload)
{
    return m_session->HandleBaseMessage(code, payload);
}

// --- The single repair --------------------------------------------------------------------

void TRepairMainForm::btnRepairClick()
{
    if (Busy()) {
        RequestStop();
        return;
    }
    SingleRepair();
}

void TRepairMainForm::btnRepairFilesClick()
{
    if (Busy()) {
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

    if (const QString refusal = KestroUtils::RepairRefusal(source); !refusal.isEmpty()) {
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
    if (!Busy()) {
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
    btnRepair->setEnabled(Busy()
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
    lines.append(LogLines());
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
    m_session->SetEngineEntry(ChosenEngine());
}

Ulvane::EngineEntry TRepairMainForm::ChosenEngine() const
{
    return m_hooks.engine ? m_hooks.engine : m_traits.engine;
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
    if (Busy()) {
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
