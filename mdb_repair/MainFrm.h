// TMainForm: MRV's main window. It adds to the shared main window (TRepairMainForm) what the
// Access program has of its own: the options of "&Options" and "Advanced Options", the Access
// option word, the report tables that collect what the engine recovers during a single
// repair, and the result window that opens "Recovered Objects".
//
// The Access option word (its bits: mrv.h) is read anew for every engine call (GetRepairOptions)
// from chkRecoverDelTable, chkRecoverDelRec, chkRecoverIndex, chkRecoverRelation and
// cmbJetVersion, whose item index is the output format; MDBOPT_MATCH_ORPHAN_PAGES is always set.
// chkOpenFixed, chkBroadMatching, txtTempDir and udBufSize reach no word: they are stored,
// shown and listed in a saved log. chkUseTempFileInReport chooses the store of each report
// table as the engine announces it.
//
// Engine callbacks (OnMessage):
//   CB_LOG_LINE     a log line; dropped while the last table the current engine call
//                   announced is one of the engine's work tables ("TempMSysObjects",
//                   "TempMSysRelationships")
//   CB_REPORT_CELL  a cell of the last report table; dropped when there is none
//   CB_TABLE_BEGIN  a new report table (only during a single repair: a batch shows no report,
//                   so it keeps none); it keeps its cells in a temporary file when
//                   chkUseTempFileInReport is checked at that moment, in memory otherwise
//   CB_MDB_ERROR    an error text between two separator lines, never dropped
//   CB_PROGRESS, CB_QUERY_CANCEL and the rest as the base handles them.
// What the callbacks collect belongs to one engine call: the list of tables and the state of
// the CB_LOG_LINE rule start afresh at every call, so the databases of a batch never mix.
//
// A run whose callbacks run out of memory storing the cells (std::bad_alloc, in memory or in
// the report file's buffers) fails as a whole: the engine stops at its next stop query, every
// table of the run is freed with the report file and its private folder before the road logs
// "Out of memory.", and no table, complete or half, is shown.
//
// The batch page is the shared batch road (TBatchRepair) with a list of one selected row at a
// time. A single repair drops the two work tables once the engine has returned; the report tables
// live until the result window closes, then they are freed with their report file and the
// program's private folder for it. Destroying the window does the same and saves the
// settings.
#pragma once

#include "frontend_common/RepairMainForm.h"
#include "mdb_repair/MDBTbl.h"
#include "mdb_repair/Setting.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;

class TMainForm : public TRepairMainForm {
    Q_OBJECT
public:
    explicit TMainForm(const QStringList &arguments = {}, TRepairMainFormHooks hooks = {},
                       QWidget *parent = nullptr);
    ~TMainForm() override;

    uint32_t GetRepairOptions() const override;
    bool OnMessage(int32_t code, const void *payload) override;

    // The tables of the running single repair; empty outside one.
    const TReportTables &ReportTables() const { return m_reportTables; }
    const TSetting &Settings() const { return m_settings; }
    // The settings as the controls show them; the dialogs' filter indexes as they stand.
    TSetting ShownSettings() const;
    // The setting-information block of a saved log.
    void AddSettingInfo(QStringList &lines) const override;

    // The items of cmbJetVersion, in the order of the option word's format index.
    static const QStringList &DatabaseFormatNames();

    // "&Options"
    QCheckBox *chkRecoverDelTable = nullptr;
    QCheckBox *chkRecoverDelRec = nullptr;
    QCheckBox *chkRecoverIndex = nullptr;
    QCheckBox *chkRecoverRelation = nullptr;
    QCheckBox *chkBroadMatching = nullptr; // never shown; stored and listed only
    // "Advanced Options"
    QLabel *labDatabaseFormat = nullptr;
    QComboBox *cmbJetVersion = nullptr;
    QCheckBox *chkUseTempFileInReport = nullptr;

public slots:
    // Recovering relations needs the indexes: with relations on, chkRecoverIndex is checked and
    // disabled; otherwise it is enabled and keeps its check mark.
    void chkRecoverRelationClick();

protected:
    void LoadSettings() override;
    void SaveSettings() override;
    int &OpenFilterIndexSetting() override { return m_settings.OpenFilterIndex; }
    int &SaveFilterIndexSetting() override { return m_settings.SaveFilterIndex; }
    void BeforeSingleRepair(uint32_t options) override;
    void BeforeEngineCall() override;
    void AfterEngineCall(int32_t result) override;
    void AfterEngineOutOfMemory() override;
    void EndSingleRepair() override;
    void ShowRepairResult(const QString &successText, const QString &sourceFile) override;

private:
    void BuildOptionsControls();
    void BuildAdvancedControls();
    // Frees every report table, and with them the private folder of their files.
    void FreeReportTables();

    // Binds each setting shown on the pages to its control (see SettingFields.h).
    void BindSettingControls();

    TSetting m_settings;
    TSettingBinding<TSetting> m_settingBinding{SettingTable(), &LoadSetting, &SaveSetting};
    TReportTables m_reportTables;
    bool m_collectTables = false;      // a single repair runs: CB_TABLE_BEGIN makes report tables
    bool m_inWorkTable = false;        // the last table this engine call announced is a work table
};
