// TMainForm: HVN's main window. It adds to the shared main window (TRepairMainForm) what the
// DBF program has of its own: the DBF version box and the search button of "&Repair", the
// search button of "&Batch Repair", the options of "&Options", the DBF option word, the record
// reader that collects the engine's field descriptors and record area during a single repair,
// and the result window with the record report.
//
// The DBF option word (its bits: hvn.h) is read anew for every engine call (GetRepairOptions)
// from chkRecoverDeleted, chkRepairDate, chkSplitTable, chkReadSrcMemoFile,
// chkIgnoreAllZeroSrcMemoFile, cmbDBFVersion and udMaxFieldCount; the field count goes in also
// when chkSplitTable is not ticked.
//
// Creating the window loads the settings and, when the command line names a file, runs the
// repair before the constructor returns; destroying it saves the settings.
#pragma once

#include "dbf_repair/DBase.h"
#include "dbf_repair/Setting.h"
#include "frontend_common/RepairMainForm.h"

#include <QStringList>

#include <memory>

class QComboBox;
class QToolButton;
class TBatchRepair;
class TSearchForm;

class TMainForm : public TRepairMainForm {
    Q_OBJECT
public:
    explicit TMainForm(const QStringList &arguments = {}, TRepairMainFormHooks hooks = {},
                       QWidget *parent = nullptr);
    ~TMainForm() override;

    uint32_t GetRepairOptions() const override;
    bool OnMessage(int32_t code, const void *payload) override;

    // The record reader of the running single repair; none outside one.
    TDBase *SourceTable() const { return m_sourceTable.get(); }
    const TSetting &Settings() const { return m_settings; }
    // The settings as the controls show them; the dialogs' filter indexes as they stand.
    TSetting ShownSettings() const;

    // The search window, created by the program block after this window (or by the first
    // search button pressed when there is none).
    void SetSearchForm(TSearchForm *searchForm) { m_searchForm = searchForm; }
    TSearchForm *SearchForm() const { return m_searchForm; }
    // The batch page's road (frontend_common/BatchRepair.h), owned by the base.
    TBatchRepair &Batch() const { return *m_batch; }

    // The versions of cmbDBFVersion, in the order of the option word's index.
    static const QStringList &DbfVersionNames();

    // "&Repair"
    QToolButton *btnSrcSearch = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *cmbDBFVersion = nullptr;
    // "&Batch Repair"
    QPushButton *btnSearchFiles = nullptr;
    // "&Options"
    QCheckBox *chkRecoverDeleted = nullptr;
    QCheckBox *chkRepairDate = nullptr;
    QCheckBox *chkSplitTable = nullptr;
    QSpinBox *udMaxFieldCount = nullptr;   // 1..32767; its edit is named "txtMaxFieldCount"
    QLineEdit *txtMaxFieldCount = nullptr;
    QLabel *labFields = nullptr;
    QCheckBox *chkReadSrcMemoFile = nullptr;
    QCheckBox *chkIgnoreAllZeroSrcMemoFile = nullptr;

public slots:
    void chkSplitTableClick();
    // The search window, single select: the first chosen result becomes the source.
    void btnSrcSearchClick();
    // The search window, multi-select: the chosen results join the batch list, in list order.
    void btnSearchFilesClick();

protected:
    void LoadSettings() override;
    void SaveSettings() override;
    void AddSettingInfo(QStringList &lines) const override;
    int &OpenFilterIndexSetting() override { return m_settings.OpenFilterIndex; }
    int &SaveFilterIndexSetting() override { return m_settings.SaveFilterIndex; }
    void BeforeSingleRepair(uint32_t options) override;
    void EndSingleRepair() override;
    void ShowRepairResult(const QString &successText, const QString &sourceFile) override;

private:
    void BuildRepairControls();
    void BuildBatchControls();
    void BuildOptionsControls();
    // Opens the memo file for the report as the options say; a memo file that the report
    // needs but that cannot be opened is reported.
    void OpenMemoForReport(const QString &sourceFile);
    TSearchForm &SearchFormOrNew();
    // Shows the search window modally; the selected results when it closed with "&OK".
    QStringList ChooseFromSearch(bool multiSelect);

    // Binds each setting shown on the pages to its control (see SettingFields.h).
    void BindSettingControls();

    TSetting m_settings;
    TSettingBinding<TSetting> m_settingBinding{SettingTable(), &LoadSetting, &SaveSetting};
    std::unique_ptr<TDBase> m_sourceTable;
    TSearchForm *m_searchForm = nullptr;
    TBatchRepair *m_batch = nullptr; // owned by the base (SetBatchRoad)
};

