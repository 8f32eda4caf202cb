// TSearchForm: HVN's window for finding DBF files on the local hard drives or below a chosen
// folder, with the search component TLMDSearchFileGrep (platform/SearchFileGrep.h).
//
// The main window creates it once, after itself, and shows it modally again and again:
//
//     searchForm->SetMultiSelect(true);   // batch page; false for the Repair page
//     searchForm->SetTag(0);
//     searchForm->exec();
//     if (searchForm->Tag() != 0)
//         for (const QString &file : searchForm->SelectedFiles()) ...
//
// Options, the "Look in" choice and the results stay between showings; the results are cleared
// only when a new search starts.
//
// The search runs inside the "Search Now" handler on the window thread and lets window messages
// run, so "Stop Search", the list and close requests work while it runs. Every close request
// ("&OK", "&Cancel", Escape, the close box) passes closeEvent: during a search it asks whether to
// cancel the search and close. "&OK" sets Tag to 1 only when the window really closes, so a
// close refused during a search and a later "&Cancel" leave Tag as the caller set it.
//
// The result list `fl` is a view over a model of the found files (FoundFilesModel.h); rows
// arrive in batches (a timer collects them while the search runs), so a search that finds
// 100,000 files stays fast.
#pragma once

#include "dbf_repair/platform/SearchFileGrep.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <variant>
#include <vector>

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QDateEdit;
class QEvent;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimeEdit;
class QTimer;
class QTreeView;
class QWidget;
class TAnimate;
class TFoundFilesModel;

class TSearchForm : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    // The date limits a search applies: after and before for each of the three file times.
    static constexpr size_t kDateLimitCount = 6;

    explicit TSearchForm(QWidget *parent = nullptr);
    ~TSearchForm() override;

    // The window's result: the caller sets 0 before showing it; "&OK" sets 1.
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // Multiple selection of the result list on (batch) or off (single repair). Turning it off
    // keeps at most the first selected row.
    void SetMultiSelect(bool multiSelect);
    // The selected results in list order, each as its folder, a '/' when the folder does not
    // end with one, and its name; paths that keep the bytes of names that are not UTF-8
    // (NativePath.h), while the list shows them with U+FFFD.
    QStringList SelectedFiles() const;

    bool Searching() const { return m_searching; }
    // The roots searched for "Local Harddrives (...)": each mount point followed by ';'.
    QString LocalDrives() const { return m_localDrives; }
    // The form's search component, so a test can follow (chain) its events.
    TLMDSearchFileGrep &SearchComponent() { return *lf; }

public slots:
    void Button1Click();              // "Search Now"
    void Button2Click();              // "Stop Search"
    void LMDDockSpeedButton1Click();  // "&Browse ..."
    void btnOKClick();
    void btnCancelClick();
    void cbCreatedClick();
    void cbAccessedClick();
    void cbModifiedClick();
    void cbFileMinSizeClick();
    void cbFileMaxSizeClick();
    void cbFileAttrClick();

protected:
    // The window's close message (WMClose): every close request arrives here.
    void closeEvent(QCloseEvent *event) override;
    // Escape presses "&Cancel".
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What "Search Now" hands the search component, read from the options.
    struct TSearchCriteria {
        QString FileMasks;
        QString Dirs;
        bool RecurseSubDirs = true;
        qint64 MinSize = 0; // 0: no bound
        qint64 MaxSize = 0;
        TLMDCheckDates CheckDates = 0;
        // Created after, before; accessed after, before; modified after, before.
        std::array<QDateTime, kDateLimitCount> DateLimits;
        TLMDFileAttributes Attributes = fmAnyfile;
    };
    // The options as search criteria, or the message for the first option that is no value.
    std::variant<TSearchCriteria, QString> ReadCriteria() const;

    void FormCreate();
    // The first size and the minimum size: 640 x 520 (wide enough for every column) and
    // 640 x 480, within the available area of the screen, also at a large scale.
    void FitToScreen();
    QWidget *BuildGeneralPage();
    QWidget *BuildDateTimePage();
    QWidget *BuildSizeAttributesPage();
    QWidget *BuildResultsPanel();
    void ClearResults();
    // Moves the rows collected since the last flush into the list and updates the count.
    void FlushFoundRows();
    void PostCloseRequest();
    void ShowIdleState();

    // txtKeyPress of both size boxes: true when the key is dropped.
    bool txtKeyPress(QKeyEvent *event);

    // The search component's events.
    void lfFound(const TLMDSPFileRecord &file);
    void lfDirChange(const QString &folder);
    void lfFinished();
    void lfCancel();
    void lfEnd();

    std::unique_ptr<TLMDSearchFileGrep> lf;
    QString m_localDrives;
    bool m_searching = false;
    bool m_showCancelMessage = true;
    int m_tag = 0;
    bool m_closeWithOk = false; // "&OK" asked for the pending close request

    // Options panel.
    QTabWidget *PageControl1 = nullptr;
    QComboBox *cmbFileName = nullptr;
    QComboBox *cmbDirectory = nullptr;
    QCheckBox *RecurseSubDirs = nullptr;
    QPushButton *LMDDockSpeedButton1 = nullptr;
    QCheckBox *cbCreated = nullptr;
    QCheckBox *cbAccessed = nullptr;
    QCheckBox *cbModified = nullptr;
    QGroupBox *gbCreated = nullptr;
    QGroupBox *gbAccessed = nullptr;
    QGroupBox *gbModified = nullptr;
    QDateEdit *MinC = nullptr, *MaxC = nullptr, *MinA = nullptr, *MaxA = nullptr, *MinM = nullptr, *MaxM = nullptr;
    QTimeEdit *MinCT = nullptr, *MaxCT = nullptr, *MinAT = nullptr, *MaxAT = nullptr, *MinMT = nullptr, *MaxMT = nullptr;
    QCheckBox *cbFileMinSize = nullptr;
    QCheckBox *cbFileMaxSize = nullptr;
    QLineEdit *txtMinSize = nullptr;
    QLineEdit *txtMaxSize = nullptr;
    QCheckBox *cbFileAttr = nullptr;
    QGroupBox *gbFileAttr = nullptr;
    QListWidget *AttrBox = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    TAnimate *Animate = nullptr;

    // Results panel.
    QTreeView *fl = nullptr;
    TFoundFilesModel *m_results = nullptr;
    std::vector<TLMDSPFileRecord> m_pendingRows;
    QTimer *m_flushTimer = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *m_statusCount = nullptr;   // panel 1: "%d file(s) found"
    QLabel *m_statusFolder = nullptr;  // panel 2: the folder being searched
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};
