#include "mdb_repair/MainFrm.h"

#include "frontend_common/BatchRepair.h"
#include "frontend_common/FormControls.h"
#include "frontend_common/KestroTypes.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/MsgFrm.h"
#include "mdb_repair/platform/PrivateTempFolder.h"
#include "mdb_repair/ReportFrm.h"
#include "mdb_repair/SpecConsts.h"
#include "mrv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtGlobal>

#include <algorithm>

namespace Texts = KestroTypes;
using FormControls::NewCheckBox;

// The pictures of the program's library; outside any namespace, as Qt's macro asks.
static void InitMrvResources() { Q_INIT_RESOURCE(mrv); }

namespace {

TRepairProgramTraits MrvTraits()
{
    // The base loads the banner and the icon, so the pictures must be known before it runs.
    InitMrvResources();
    TRepairProgramTraits traits;
    static_cast<TProgramTexts &>(traits) = SpecConsts::SProgramTexts;
    traits.bannerPicture = QStringLiteral(":/mrv/banner.png");
    traits.iconPicture = QStringLiteral(":/mrv/icon.png");
    traits.clientSize = QSize(479, 349);
    traits.fileListColumnWidths = {132, 132, 80};
    traits.engine = &RepairDatabase;
    traits.engineMask = MRV_BLOCK_MASK;
    return traits;
}

// One sentence when the file store could not keep the cells of some tables (they are in
// memory, each page of the report says why): how many, and the reason of the first; "" when it
// kept them all.
QString StoreFailureSummary(const TReportTables &tables)
{
    qlonglong failed = 0;
    QString firstReason;
    for (const auto &table : tables) {
        if (table->StoreFailure().isEmpty())
            continue;
        if (failed++ == 0)
            firstReason = table->StoreFailure();
    }
    if (failed == 0)
        return {};
    return KestroUtils::Format(SpecConsts::SReportStoreFailed,
                               {failed, static_cast<qlonglong>(tables.Count()), firstReason});
}

} // namespace

const QStringList &TMainForm::DatabaseFormatNames()
{
    static const QStringList names = {QStringLiteral("Automatically Determined"),
                                      QStringLiteral("Microsoft Access 95/97 format"),
                                      QStringLiteral("Microsoft Access 2000 format")};
    return names;
}

TMainForm::TMainForm(const QStringList &arguments, TRepairMainFormHooks hooks, QWidget *parent)
    : TRepairMainForm(MrvTraits(), std::move(hooks), parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowIcon(QIcon(Traits().iconPicture));
    BuildOptionsControls();
    BuildAdvancedControls();
    // The shared batch road; MRV's list selects one row at a time, and it has no search button.
    TBatchRepairKind batchKind;
    batchKind.selection = QAbstractItemView::SingleSelection;
    SetBatchRoad(std::make_unique<TBatchRepair>(batchKind));
    BindSettingControls();
    FormCreate(arguments);
}

TMainForm::~TMainForm()
{
    FreeReportTables();
    FormDestroy();
}

// --- Controls -------------------------------------------------------------------------------

void TMainForm::BuildOptionsControls()
{
    chkRecoverDelTable = NewCheckBox(QStringLiteral("chkRecoverDelTable"), QStringLiteral("Recover &deleted tables"),
                                     tsOptions);
    chkRecoverDelRec = NewCheckBox(QStringLiteral("chkRecoverDelRec"), QStringLiteral("Recover &deleted records"),
                                   tsOptions);
    chkRecoverIndex = NewCheckBox(QStringLiteral("chkRecoverIndex"), QStringLiteral("Recover &indexes"), tsOptions);
    chkRecoverRelation = NewCheckBox(QStringLiteral("chkRecoverRelation"), QStringLiteral("Recover &relations"),
                                     tsOptions);
    chkBroadMatching = NewCheckBox(QStringLiteral("chkBroadMatching"), QStringLiteral("&Heuristic recovery algorithm"),
                                   tsOptions);
    chkBroadMatching->setVisible(false);

    QVBoxLayout *options = OptionsLayout();
    int row = options->indexOf(chkOpenFixed) + 1;
    for (QCheckBox *box : {chkRecoverDelTable, chkRecoverDelRec, chkRecoverIndex, chkRecoverRelation, chkBroadMatching})
        options->insertWidget(row++, box);

    connect(chkRecoverRelation, &QCheckBox::toggled, this, &TMainForm::chkRecoverRelationClick);
}

void TMainForm::BuildAdvancedControls()
{
    labDatabaseFormat = new QLabel(QStringLiteral("Output database &format:"), tsAdvOptions);
    labDatabaseFormat->setObjectName(QStringLiteral("labDatabaseFormat"));
    labDatabaseFormat->setTextFormat(Qt::PlainText);
    cmbJetVersion = new QComboBox(tsAdvOptions);
    cmbJetVersion->setObjectName(QStringLiteral("cmbJetVersion"));
    cmbJetVersion->addItems(DatabaseFormatNames());
    cmbJetVersion->setCurrentIndex(0);
    labDatabaseFormat->setBuddy(cmbJetVersion);
    auto *formatRow = new QHBoxLayout;
    formatRow->addWidget(cmbJetVersion);
    formatRow->addStretch(1);

    chkUseTempFileInReport = NewCheckBox(QStringLiteral("chkUseTempFileInReport"),
                                         QStringLiteral("Use temporary file in report"), tsAdvOptions);

    // The format first, then the base's folder and buffer rows, then the report store.
    QVBoxLayout *advanced = AdvancedOptionsLayout();
    advanced->insertWidget(0, labDatabaseFormat);
    advanced->insertLayout(1, formatRow);
    advanced->insertSpacing(2, 6);
    advanced->insertWidget(advanced->count() - 1, chkUseTempFileInReport); // before the closing stretch

    // Keyboard order as the page reads, top to bottom.
    setTabOrder(cmbJetVersion, txtTempDir);
    setTabOrder(txtTempDir, btnMoreDir);
    setTabOrder(btnMoreDir, udBufSize);
    setTabOrder(udBufSize, chkUseTempFileInReport);
}

void TMainForm::chkRecoverRelationClick()
{
    if (chkRecoverRelation->isChecked()) {
        chkRecoverIndex->setChecked(true);
        chkRecoverIndex->setEnabled(false);
    } else {
        chkRecoverIndex->setEnabled(true);
    }
}

// --- Option word and callbacks ----------------------------------------------------------------

uint32_t TMainForm::GetRepairOptions() const
{
    uint32_t options = MDBOPT_MATCH_ORPHAN_PAGES;
    if (chkRecoverDelTable->isChecked())
        options |= MDBOPT_RECOVER_DELETED_TABLES;
    if (chkRecoverDelRec->isChecked())
        options |= MDBOPT_RECOVER_DELETED_RECORDS;
    if (chkRecoverIndex->isChecked())
        options |= MDBOPT_RECOVER_INDEXES;
    if (chkRecoverRelation->isChecked())
        options |= MDBOPT_RECOVER_RELATIONS;
    // The box always has an item chosen (stored values are clamped); no choice is "automatic".
    const int format = std::max(cmbJetVersion->currentIndex(), 0);
    options |= (static_cast<uint32_t>(format) & 0xFFFFu) << MDBFMT_SHIFT;
    return options;
}

bool TMainForm::OnMessage(int32_t code, const void *payload)
{
    // The stop query and the progress: the shared window's (most never get here, Ulvane.h).
    if (code == CB_PROGRESS || code == CB_QUERY_CANCEL)
        return TRepairMainForm::OnMessage(code, payload);
    switch (code) {
    case CB_LOG_LINE:
        // The engine's lines about its own work tables stay out of the log.
        if (m_inWorkTable)
            return false;
        return TRepairMainForm::OnMessage(code, payload);
    case CB_REPORT_CELL:
        if (TMDBTable *table = m_reportTables.Last())
            table->AddCell(static_cast<const char *>(payload));
        return false;
    case CB_TABLE_BEGIN: {
        const QString name = PayloadText(payload);
        m_inWorkTable = TReportTables::IsWorkTableName(name);
        // The store is chosen as each table arrives, so a change during a run applies to the
        // tables announced after it. A store that fails keeps the cells in memory and says so
        // on the table's page of the report; the log and the result window of a success say
        // for how many tables.
        if (m_collectTables) {
            // The engine is done with the table before: its last cells go to the report file.
            if (TMDBTable *finished = m_reportTables.Last())
                finished->FlushToFile();
            m_reportTables.Add(name, chkUseTempFileInReport->isChecked());
        }
        return false;
    }
    case CB_MDB_ERROR:
        AddErrorBlock(PayloadText(payload));
        return false;
    default:
        return TRepairMainForm::OnMessage(code, payload);
    }
}

// --- The single repair ------------------------------------------------------------------------

void TMainForm::BeforeSingleRepair(uint32_t options)
{
    static_cast<void>(options);
    FreeReportTables();
    m_collectTables = true;
}

void TMainForm::BeforeEngineCall()
{
    // Nothing of an earlier call carries over: neither its tables nor its CB_LOG_LINE state.
    m_reportTables.Clear();
    m_inWorkTable = false;
}

void TMainForm::AfterEngineCall(int32_t result)
{
    m_collectTables = false;
    m_reportTables.DropWorkTables();
    // The engine is done with its last table too: its cells go to the file (a failing write is
    // known before the report opens).
    if (TMDBTable *last = m_reportTables.Last())
        last->FlushToFile();
    // A store that failed lost nothing, but a success says so before its outcome line (a run
    // that failed or was stopped shows no report).
    if (result == 0 || !Busy())
        return;
    if (const QString failure = StoreFailureSummary(m_reportTables); !failure.isEmpty())
        AddLogLine(failure);
}

void TMainForm::AfterEngineOutOfMemory()
{
    // Nothing of the run is shown, and its memory is what the road needs now.
    m_collectTables = false;
    FreeReportTables();
}

void TMainForm::EndSingleRepair()
{
    m_collectTables = false;
    FreeReportTables();
}

void TMainForm::FreeReportTables()
{
    m_reportTables.Clear();
    m_inWorkTable = false;
    // The folder may outlive its files (the work tables were dropped earlier); it goes too.
    PrivateTempFolder::Remove();
}

void TMainForm::ShowRepairResult(const QString &successText, const QString &sourceFile)
{
    TMsgFormKind kind;
    kind.reportCaption = SpecConsts::SResultReportCaption;
    kind.hint = SpecConsts::SResultHint;
    // The report can be opened again and again while the result window is open; the tables
    // stay alive until the road ends.
    kind.openReport = [this](QWidget *owner, const QString &source) {
        TReportForm report(owner, source, m_reportTables);
        ExecModal(report);
    };
    // A success whose report store failed says so in the same message.
    const QString failure = StoreFailureSummary(m_reportTables);
    const QString message = failure.isEmpty() ? successText : successText + QLatin1Char(' ') + failure;
    // The result window and the report show the name only.
    TMsgForm resultWindow(this, message, KestroUtils::DisplayPath(sourceFile), std::move(kind));
    ExecModal(resultWindow);
}

// --- Settings ---------------------------------------------------------------------------------

void TMainForm::BindSettingControls()
{
    // The dialogs' filter indexes have no control: the base keeps them in the record itself.
    m_settingBinding.Bind({
        {&TSetting::OpenFixed, chkOpenFixed},
        {&TSetting::BroadMatching, chkBroadMatching},
        {&TSetting::RecoverDelTable, chkRecoverDelTable},
        {&TSetting::RecoverDelRec, chkRecoverDelRec},
        {&TSetting::RecoverIndex, chkRecoverIndex},
        {&TSetting::RecoverRelation, chkRecoverRelation},
        {&TSetting::JetVersion, cmbJetVersion},
        {&TSetting::TempDir, txtTempDir},
        {&TSetting::BufSize, udBufSize},
        {&TSetting::UseTempFileInReport, chkUseTempFileInReport},
    });
}

TSetting TMainForm::ShownSettings() const
{
    return m_settingBinding.Shown(m_settings);
}

void TMainForm::LoadSettings()
{
    m_settingBinding.Load(m_settings);
    chkRecoverRelationClick();
}

void TMainForm::SaveSettings()
{
    m_settingBinding.Save(m_settings);
}

void TMainForm::AddSettingInfo(QStringList &lines) const
{
    using KestroUtils::CheckBoxInfo;
    const QChar blank(QLatin1Char(' '));
    for (const QCheckBox *box : {chkOpenFixed, chkBroadMatching, chkRecoverDelTable, chkRecoverDelRec,
                                 chkRecoverIndex, chkRecoverRelation})
        lines.append(CheckBoxInfo(box));
    lines.append(labDatabaseFormat->text() + blank + QString::number(cmbJetVersion->currentIndex()));
    AddFolderAndBufferInfo(lines);
    lines.append(CheckBoxInfo(chkUseTempFileInReport));
}
