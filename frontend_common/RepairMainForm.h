// TRepairMainForm: what the main windows of both repair programs (HVN, MRV) share.
//
// The window: a banner (Panel1/Image1), the page control pcMain with the pages "&Repair",
// "&Batch Repair", "&Options", "Advanced Options" and "&About", the animation Animate beside
// the pages and the progress bar Gauge in Panel2 below them. The base builds every control both
// programs have; a program adds its own ones through the layouts named below (HVN: the DBF
// version row, the search buttons and its options; MRV: its options and the database format).
//
// Creation is two-phase, because a command-line repair needs the program's hooks: the program's
// constructor builds its controls and then calls FormCreate(arguments), which loads the
// settings, reads the command line and may run a whole repair before it returns. Likewise the
// program's destructor calls FormDestroy(), which saves the settings.
//
// Animate stands beside the pages, above the start button of "&Repair" and of "&Batch Repair"
// (it follows the button when the layout moves it); Animate and Panel2 show on those two pages
// only.
//
// "&Start Repair" is the window's default button, as in a dialog: Enter or Return in a field of
// "&Repair" that passes the key on (source, target, the program's options there) presses it;
// a push button with the focus takes the key as its own press.
//
// Paths: the source and target fields show a path's display form and keep the path itself
// (KestroUtils::SetPathText and PathText), so a name that is not UTF-8 reaches the engine and
// every file check with its own bytes; the log and the boxes show the display form. Only a
// regular file is repaired, on the command line, in the single road and in the batch alike
// (KestroUtils::RepairRefusal): a name that does not exist, a folder, a FIFO, a device or a
// socket (stat()ed, never opened) is refused with "Cannot open file %s" before the engine is
// called.
//
// A command-line repair starts once the window is on the screen (exposed; at most
// kExposeWait later when the window system never says so), so its boxes and windows, which all
// have this window as their parent, are centred on it as on the window's own road.
//
// The engine call, its callbacks, the busy state and the log are the window's engine session
// (EngineSession.h): one thread, the engine running inside the click handler while the window's
// messages run during its progress callbacks. The members below of the same names forward to
// it. Busy is the only guard: a press of either start button while it is set, and closing the
// window, are stop requests; the engine learns of them at its next stop query (CB_QUERY_CANCEL).
// A window closed during a run closes once the engine has returned.
//
// The builders of the pages and panels are in RepairMainFormPages.cpp.
#pragma once

#include "frontend_common/EngineSession.h"
#include "frontend_common/ProgramTexts.h"
#include "frontend_common/Ulvane.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QDialog;
class QFormLayout;
class QFrame;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QUrl;
class QVBoxLayout;
class TAnimate;
class TDragEdit;
class TSaveLogDialog;
class TRepairMainForm;

// What differs between the two programs and is known before any control exists: their texts,
// and the pictures, sizes and engine below.
struct TRepairProgramTraits : TProgramTexts {
    QString bannerPicture;         // resource path of the banner PNG
    QString iconPicture;           // resource path of the About page's icon PNG
    QSize clientSize;              // the window's smallest client size
    std::array<int, 3> fileListColumnWidths; // "Source File Name", "Target File Name", "Repair Status"
    Ulvane::EngineEntry engine = nullptr; // the repair export of the program's engine
    unsigned char engineMask = 0;         // the block mask shared with that engine
};

// Replaceable actions, for tests and for programs that run the window without a desktop. Every
// empty member takes the real action.
struct TRepairMainFormHooks {
    Ulvane::EngineEntry engine = nullptr;                // a fake engine (stop-during-run tests)
    std::function<int(QDialog &)> execModal;            // runs a modal window: QDialog::exec
    std::function<bool(const QUrl &)> openUrl;          // QDesktopServices::openUrl
};

// The batch page's road (frontend_common/BatchRepair.*). Attach runs once when the road is
// installed (it may connect the page's add and remove buttons); Run is a press of the page's
// start button while no repair runs. Without a road the button only stops a running repair.
class TBatchRoad {
public:
    virtual ~TBatchRoad() = default;
    virtual void Attach(TRepairMainForm &form) { static_cast<void>(form); }
    virtual void Run(TRepairMainForm &form) = 0;
};

class TRepairMainForm : public QWidget, public TEngineMessageHandler {
    Q_OBJECT
    // The batch road opens the program's open dialog with its filter and stored filter index.
    friend class TBatchRepair;

public:
    // How the last single repair ended; the exit status of an "E" run follows from it.
    enum class RepairOutcome { None, Succeeded, Failed, Stopped, Refused };

    ~TRepairMainForm() override;

    // --- State the roads share ----------------------------------------------------------
    bool Busy() const { return m_session->Busy(); }
    void SetBusy(bool busy) { m_session->SetBusy(busy); }
    // A stop request: clears Busy; the running engine stops at its next stop query.
    void RequestStop() { SetBusy(false); }

    // --- The log --------------------------------------------------------------------------
    // One line in txtRepairLog, kept for saving, control characters written visibly; during an
    // engine call the lines are held and shown together (TEngineSession::AddLogLine).
    void AddLogLine(const QString &line) { m_session->AddLogLine(line); }
    void AddSeparatorLine() { m_session->AddSeparatorLine(); }
    // An error the engine reports: its text between two separator lines.
    void AddErrorBlock(const QString &text) { m_session->AddErrorBlock(text); }
    void ClearLog() { m_session->ClearLog(); }
    const QStringList &LogLines() const { return m_session->LogLines(); }
    // Shows the held lines now (before a box that waits for the user).
    void ShowHeldLogLines() { m_session->ShowHeldLogLines(); }

    // --- The engine -----------------------------------------------------------------------
    // One engine call, its callbacks to OnMessage; the arguments are taken as they are.
    // BeforeEngineCall runs first. Returns the engine's result (nonzero: something was
    // recovered). A callback that ran out of memory (std::bad_alloc) fails the run: the program
    // drops what the callbacks collected (AfterEngineOutOfMemory), "Out of memory." is logged
    // between separator lines and the result is 0. Any other exception that a callback raised
    // is rethrown here, after the engine has returned.
    int32_t CallEngine(const QString &source, uint32_t options, const QString &target);
    // The program's option word from the controls, read anew for every engine call.
    virtual uint32_t GetRepairOptions() const = 0;
    // Every engine callback that the binding's fast path does not answer. The base hands them to
    // the session, which handles CB_PROGRESS (progress, then pending messages run), CB_LOG_LINE
    // (a log line; "-" is the separator line) and CB_QUERY_CANCEL (true once a stop was
    // requested); a program handles its own codes and hands the rest to the base. Unknown codes
    // give false. What the fast path answers: Ulvane.h.
    bool OnMessage(int32_t code, const void *payload) override;

    // --- Hooks ------------------------------------------------------------------------------
    void SetEngineEntry(Ulvane::EngineEntry entry) { m_session->SetEngineEntry(entry); }
    // Runs a modal window (the result window, the report) through the hook, or exec().
    int ExecModal(QDialog &dialog);
    bool OpenUrl(const QUrl &url);
    void SetHooks(TRepairMainFormHooks hooks);
    void SetBatchRoad(std::unique_ptr<TBatchRoad> road);
    // The help file that btnHelp opens: the program's path with ".hlp" unless changed.
    void SetHelpFile(const QString &fileName) { m_helpFile = fileName; }
    QString HelpFile() const { return m_helpFile; }

    // --- Command-line start -------------------------------------------------------------
    RepairOutcome LastOutcome() const { return m_lastOutcome; }
    // Set when the command line held the switch "E": the program ends once its message loop
    // starts, with 0 (the repair succeeded), 1 (it failed, or there was no file to repair) or
    // 2 (the user stopped it or refused to overwrite the target).
    std::optional<int> CommandLineExitStatus() const { return m_commandLineExitStatus; }
    static int ExitStatusOf(RepairOutcome outcome);
    // True once the window was closed; a window closed during a command-line repair must not be
    // shown again by the program block.
    bool WindowClosed() const { return m_windowClosed; }

    // The save dialog's default extension for a filter index: GetFilterExt of the save filter,
    // or "" when that is "*".
    QString SaveDialogTypeChange(int filterIndex) const;

    // --- Controls, named as their objectNames ------------------------------------------
    QFrame *Panel1 = nullptr;
    QLabel *Image1 = nullptr;
    QTabWidget *pcMain = nullptr;
    TAnimate *Animate = nullptr;
    QFrame *Panel2 = nullptr;
    QProgressBar *Gauge = nullptr;

    // "&Repair"
    QWidget *tsRepair = nullptr;
    QLabel *labSelSrcFile = nullptr;
    TDragEdit *txtSrcFile = nullptr;
    QPushButton *btnSrcMore = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *txtDstFile = nullptr;
    QPushButton *btnDstMore = nullptr;
    QLabel *Label4 = nullptr;
    QPlainTextEdit *txtRepairLog = nullptr;
    QPushButton *btnRepair = nullptr;
    QPushButton *btnSaveLog = nullptr;
    QPushButton *btnHelp = nullptr;

    // "&Batch Repair"
    QWidget *tsBatch = nullptr;
    QLabel *Label9 = nullptr;
    QTreeWidget *FileList = nullptr;       // report style: source, target, status
    QPushButton *btnRepairFiles = nullptr;
    QPushButton *btnAddFiles = nullptr;
    QPushButton *btnRemoveFiles = nullptr;
    QPushButton *btnRemoveAll = nullptr;

    // "&Options": the program fills it below chkOpenFixed.
    QWidget *tsOptions = nullptr;
    QCheckBox *chkOpenFixed = nullptr;

    // "Advanced Options"
    QWidget *tsAdvOptions = nullptr;
    QLabel *labTempDir = nullptr;
    QLineEdit *txtTempDir = nullptr;
    QPushButton *btnMoreDir = nullptr;
    QLabel *labBufSize = nullptr;
    QSpinBox *udBufSize = nullptr;         // 1..32767; its edit is named "txtBufSize"
    QLineEdit *txtBufSize = nullptr;
    QLabel *Label16 = nullptr;

    // "&About"
    QWidget *tsAbout = nullptr;
    QLabel *imgIcon = nullptr;
    QLabel *labTitle = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *labVersion = nullptr;
    QLabel *labCopyright = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *labHomepage = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *labEmail = nullptr;

public slots:
    void btnRepairClick();
    void btnRepairFilesClick();
    void btnSrcMoreClick();
    void btnDstMoreClick();
    void btnSaveLogClick();
    void btnHelpClick();
    void btnMoreDirClick();
    void txtSrcFileChange();
    void txtDstFileChange();
    void txtSrcFileDropFile(QObject *sender, const QString &file);
    void labEmailClick();
    void labHomepageClick();
    void pcMainChange(int index);

protected:
    TRepairMainForm(const TRepairProgramTraits &traits, TRepairMainFormHooks hooks, QWidget *parent);

    // Creation after the program's controls exist: captions, settings, drop target and the
    // command line (a repair may run here). Destruction: the settings are saved, unless the
    // window's close saved them already (a window that is never closed, as with the switch
    // "E", saves here). A save that fails shows "Failed to create key %s" in an "Error" box; any
    // other exception is only logged, as the destructor that calls it must not throw.
    void FormCreate(const QStringList &arguments);
    void FormDestroy();

    // --- What the programs fill in --------------------------------------------------------
    // Settings record <-> controls; Load runs in FormCreate, Save in FormDestroy.
    virtual void LoadSettings() = 0;
    virtual void SaveSettings() = 0;
    // The program's lines of the setting-information block of a saved log; the base frames them
    // with "Setting Information:" and the closing lines. AddFolderAndBufferInfo adds the lines of
    // the base's temporary folder and buffer size where the program lists them.
    virtual void AddSettingInfo(QStringList &lines) const = 0;
    void AddFolderAndBufferInfo(QStringList &lines) const;
    // The text of a callback's payload, a UTF-8 string; "" for none.
    static QString PayloadText(const void *payload);
    // The dialogs' filter indexes (1-based) live in the program's settings record.
    virtual int &OpenFilterIndexSetting() = 0;
    virtual int &SaveFilterIndexSetting() = 0;
    // Around the engine call of a single repair: before it (HVN makes its record reader, MRV
    // empties its report tables), right after it returned, and at the end of every road, also
    // after an exception (the program frees what the run collected).
    virtual void BeforeSingleRepair(uint32_t options) { static_cast<void>(options); }
    virtual void AfterEngineCall(int32_t result) { static_cast<void>(result); }
    virtual void EndSingleRepair() {}
    // At the start of every engine call, single or batch, before the first callback (MRV
    // forgets what the callbacks of an earlier call left).
    virtual void BeforeEngineCall() {}
    // An engine call whose callback ran out of memory, once the engine has returned: the
    // program frees what the callbacks collected (MRV: its report tables and their file).
    virtual void AfterEngineOutOfMemory() {}
    // A successful single repair: open the recovered material and show the result window
    // (through ExecModal). successText is the logged success line.
    virtual void ShowRepairResult(const QString &successText, const QString &sourceFile) = 0;

    // The layouts a program adds its controls to.
    QFormLayout *RepairFieldsLayout() const { return m_repairFields; }   // rows: source, target
    QHBoxLayout *SourceButtonsLayout() const { return m_sourceButtons; } // btnSrcMore, ...
    QVBoxLayout *BatchButtonsLayout() const { return m_batchButtons; }   // start, add, remove, all
    QVBoxLayout *OptionsLayout() const { return m_optionsLayout; }       // chkOpenFixed, ...
    QVBoxLayout *AdvancedOptionsLayout() const { return m_advancedLayout; }

    const TRepairProgramTraits &Traits() const { return m_traits; }

    // Enter presses the default button "&Start Repair" (see keyPressEvent in the source).
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void SaveSettingsShowingFailure();
    void BuildBanner(QVBoxLayout *windowLayout);
    void BuildRepairPage();
    void BuildBatchPage();
    void BuildOptionsPage();
    void BuildAdvancedPage();
    void BuildAboutPage();
    void BuildProgressPanel(QVBoxLayout *windowLayout);
    // The engine the hooks give, or the program's.
    Ulvane::EngineEntry ChosenEngine() const;
    void RunCommandLine(const QStringList &arguments);
    // Shows the window and returns once it is on the screen, it was closed, or kExposeWait
    // has passed.
    void ShowAndWaitUntilExposed();
    static constexpr std::chrono::milliseconds kExposeWait{3000};
    static constexpr std::chrono::milliseconds kExposeLook{5}; // how often it looks
    RepairOutcome SingleRepair();
    void EndRoad();
    // A window whose close was asked during a run closes now that the run has ended.
    void CloseIfAsked();
    void PlaceAnimate();
    void UpdateRepairButton();

    TRepairProgramTraits m_traits;
    TRepairMainFormHooks m_hooks;
    // The engine's listener, writing to txtRepairLog and Gauge; made once they exist.
    std::unique_ptr<TEngineSession> m_session;
    std::unique_ptr<TBatchRoad> m_batchRoad;
    QString m_helpFile;
    QString m_proposedTarget; // the target the window proposed last
    bool m_closeRequested = false;
    bool m_windowClosed = false;
    bool m_settingsSaved = false;   // by the close of the window
    TSaveLogDialog *m_saveLogDialog = nullptr; // kept, so its check box keeps its state
    RepairOutcome m_lastOutcome = RepairOutcome::None;
    std::optional<int> m_commandLineExitStatus;

    QFormLayout *m_repairFields = nullptr;
    QHBoxLayout *m_sourceButtons = nullptr;
    QVBoxLayout *m_batchButtons = nullptr;
    QVBoxLayout *m_optionsLayout = nullptr;
    QVBoxLayout *m_advancedLayout = nullptr;
};
