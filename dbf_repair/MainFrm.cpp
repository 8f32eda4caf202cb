#include "dbf_repair/MainFrm.h"

#include "dbf_repair/ReportFrm.h"
#include "dbf_repair/SearchFrm.h"
#include "dbf_repair/SpecConsts.h"
#include "frontend_common/BatchRepair.h"
#include "frontend_common/DragEdit.h"
#include "frontend_common/FormControls.h"
#include "frontend_common/KestroTypes.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/MsgFrm.h"
#include "frontend_common/ShownText.h"
#include "frontend_common/platform/Dialogs.h"
#include "hvn.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtGlobal>


using KestroUtils::Format;
namespace Texts = KestroTypes;
using FormControls::NewCheckBox;

// The pictures of the program's library; outside any namespace, as Qt's macro asks.
static void InitHvnResources() { Q_INIT_RESOURCE(hvn); }

namespace {

TRepairProgramTraits HvnTraits()
{
    // The base loads the banner and the icon, so the pictures must be known before it runs.
    InitHvnResources();
    TRepairProgramTraits traits;
    static_cast<TProgramTexts &>(traits) = SpecConsts::SProgramTexts;
    traits.bannerPicture = QStringLiteral(":/hvn/banner.png");
    traits.iconPicture = QStringLiteral(":/hvn/icon.png");
    traits.clientSize = QSize(523, 349);
    traits.fileListColumnWidths = {150, 150, 85};
    traits.engine = &AnalyzeTable;
    traits.engineMask = HVN_BLOCK_MASK;
    return traits;
}

} // namespace

const QStringList &TMainForm::DbfVersionNames()
{
    static const QStringList names = {
        QStringLiteral("Auto Detect"), QStringLiteral("dBASE III"),  QStringLiteral("dBASE IV"),
        QStringLiteral("dBASE 5"),     QStringLiteral("FoxBase"),    QStringLiteral("FoxPro 2.0"),
        QStringLiteral("FoxPro 2.5"),  QStringLiteral("FoxPro 2.6"), QStringLiteral("Visual FoxPro")};
    return names;
}

TMainForm::TMainForm(const QStringList &arguments, TRepairMainFormHooks hooks, QWidget *parent)
    : TRepairMainForm(HvnTraits(), std::move(hooks), parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowIcon(QIcon(Traits().iconPicture));
    BuildRepairControls();
    BuildBatchControls();
    BuildOptionsControls();
    // HVN's list selects several rows; the search button adds to it, so it rests during a batch.
    auto batch = std::make_unique<TBatchRepair>();
    m_batch = batch.get();
    m_batch->AddListControl(btnSearchFiles);
    SetBatchRoad(std::move(batch));
    BindSettingControls();
    FormCreate(arguments);
}

TMainForm::~TMainForm()
{
    m_sourceTable.reset();
    FormDestroy();
}

// --- Controls -------------------------------------------------------------------------------

void TMainForm::BuildRepairControls()
{
    btnSrcSearch = new QToolButton(tsRepair);
    btnSrcSearch->setObjectName(QStringLiteral("btnSrcSearch"));
    btnSrcSearch->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    btnSrcSearch->setToolTip(QStringLiteral("Search the source file in the computer"));
    btnSrcSearch->setFixedHeight(btnSrcMore->sizeHint().height());
    SourceButtonsLayout()->addWidget(btnSrcSearch);
    connect(btnSrcSearch, &QToolButton::clicked, this, &TMainForm::btnSrcSearchClick);

    Label2 = FormControls::NewLabel(QStringLiteral("Label2"), QStringLiteral("Version:"), tsRepair);
    cmbDBFVersion = new QComboBox(tsRepair);
    cmbDBFVersion->setObjectName(QStringLiteral("cmbDBFVersion"));
    cmbDBFVersion->addItems(DbfVersionNames());
    // The version is not stored: every start begins with "Auto Detect".
    cmbDBFVersion->setCurrentIndex(0);
    Label2->setBuddy(cmbDBFVersion);
    auto *versionRow = new QHBoxLayout;
    versionRow->addWidget(cmbDBFVersion);
    versionRow->addStretch(1);
    RepairFieldsLayout()->insertRow(1, Label2, versionRow);
    setTabOrder(btnSrcMore, btnSrcSearch);
    setTabOrder(btnSrcSearch, cmbDBFVersion);
    setTabOrder(cmbDBFVersion, txtDstFile);
}

void TMainForm::BuildBatchControls()
{
    btnSearchFiles = FormControls::NewButton(QStringLiteral("btnSearchFiles"), QStringLiteral("&Search Files"), tsBatch);
    btnSearchFiles->setMinimumWidth(91);
    BatchButtonsLayout()->insertWidget(BatchButtonsLayout()->indexOf(btnAddFiles) + 1, btnSearchFiles);
    setTabOrder(btnAddFiles, btnSearchFiles);
    setTabOrder(btnSearchFiles, btnRemoveFiles);
    connect(btnSearchFiles, &QPushButton::clicked, this, &TMainForm::btnSearchFilesClick);
}

void TMainForm::BuildOptionsControls()
{
    chkRecoverDeleted = NewCheckBox(QStringLiteral("chkRecoverDeleted"),
                                    QStringLiteral("Recover &deleted records"), tsOptions);
    chkRepairDate = NewCheckBox(QStringLiteral("chkRepairDate"), QStringLiteral("Repair incorrect da&te fields"),
                                tsOptions);
    chkSplitTable = NewCheckBox(QStringLiteral("chkSplitTable"),
                                QStringLiteral("Split table when there are more than"), tsOptions);
    udMaxFieldCount = new QSpinBox(tsOptions);
    udMaxFieldCount->setObjectName(QStringLiteral("udMaxFieldCount"));
    txtMaxFieldCount = udMaxFieldCount->findChild<QLineEdit *>();
    txtMaxFieldCount->setObjectName(QStringLiteral("txtMaxFieldCount"));
    FormControls::InstallDigitFilter(udMaxFieldCount);
    labFields = FormControls::NewLabel(QStringLiteral("labFields"), QStringLiteral("fields"), tsOptions);
    chkReadSrcMemoFile =
        NewCheckBox(QStringLiteral("chkReadSrcMemoFile"),
                    QStringLiteral("Read source DBT/FPT file for the memo or binary data fields "), tsOptions);
    chkIgnoreAllZeroSrcMemoFile =
        NewCheckBox(QStringLiteral("chkIgnoreAllZeroSrcMemoFile"),
                    QStringLiteral("Ignore source DBT/FTP file filled with all zeros"), tsOptions);

    auto *splitRow = new QHBoxLayout;
    splitRow->addWidget(chkSplitTable);
    splitRow->addWidget(udMaxFieldCount);
    splitRow->addWidget(labFields);
    splitRow->addStretch(1);

    QVBoxLayout *options = OptionsLayout();
    int row = options->indexOf(chkOpenFixed) + 1;
    options->insertWidget(row++, chkRecoverDeleted);
    options->insertWidget(row++, chkRepairDate);
    options->insertLayout(row++, splitRow);
    options->insertWidget(row++, chkReadSrcMemoFile);
    options->insertWidget(row, chkIgnoreAllZeroSrcMemoFile);

    connect(chkSplitTable, &QCheckBox::toggled, this, &TMainForm::chkSplitTableClick);
}

void TMainForm::chkSplitTableClick()
{
    // The spin box is the edit and its up-down in one.
    udMaxFieldCount->setEnabled(chkSplitTable->isChecked());
}

TSearchForm &TMainForm::SearchFormOrNew()
{
    // The program block makes the window after this one; a window made without it (a test, a
    // command-line run that reaches a search) makes its own, once.
    if (m_searchForm == nullptr)
        m_searchForm = new TSearchForm(this);
    return *m_searchForm;
}

QStringList TMainForm::ChooseFromSearch(bool multiSelect)
{
    TSearchForm &search = SearchFormOrNew();
    search.SetMultiSelect(multiSelect);
    search.SetTag(0);
    ExecModal(search);
    if (search.Tag() == 0)
        return {};
    return search.SelectedFiles();
}

void TMainForm::btnSrcSearchClick()
{
    const QStringList chosen = ChooseFromSearch(false);
    if (!chosen.isEmpty())
        KestroUtils::SetPathText(txtSrcFile, chosen.first());
}

void TMainForm::btnSearchFilesClick()
{
    // A batch's list cannot change while it runs (the button is disabled then, too).
    if (m_batch->Running())
        return;
    m_batch->AddFilesToList(ChooseFromSearch(true));
}

// --- Option word and callbacks ----------------------------------------------------------------

uint32_t TMainForm::GetRepairOptions() const
{
    uint32_t options = 0;
    if (chkRecoverDeleted->isChecked())
        options |= DBFOPT_RECOVER_DELETED;
    if (chkRepairDate->isChecked())
        options |= DBFOPT_REPAIR_DATE;
    if (chkSplitTable->isChecked())
        options |= DBFOPT_SPLIT_TABLE;
    if (chkReadSrcMemoFile->isChecked())
        options |= DBFOPT_READ_MEMO;
    if (chkIgnoreAllZeroSrcMemoFile->isChecked())
        options |= DBFOPT_IGNORE_ZERO_MEMO;
    options |= (static_cast<uint32_t>(cmbDBFVersion->currentIndex()) & 0xFFu) << DBFOPT_VERSION_SHIFT;
    options |= (static_cast<uint32_t>(udMaxFieldCount->value()) & 0xFFFFu) << DBFOPT_MAX_FIELDS_SHIFT;
    return options;
}

bool TMainForm::OnMessage(int32_t code, const void *payload)
{
    // Progress and stop queries come at every record: straight to the shared window.
    if (code == CB_PROGRESS || code == CB_QUERY_CANCEL)
        return TRepairMainForm::OnMessage(code, payload);
    switch (code) {
    case CB_FIELD_DESCRIPTOR:
        // Only a single repair keeps the layout; a batch drops it.
        if (m_sourceTable && payload != nullptr)
            m_sourceTable->AddField(static_cast<const uint8_t *>(payload));
        return false;
    case CB_RECORD_AREA:
        if (m_sourceTable && payload != nullptr)
            m_sourceTable->SetRecordArea(static_cast<const uint8_t *>(payload));
        return false;
    case CB_DBF_ERROR:
        AddErrorBlock(PayloadText(payload));
        return false;
    case CB_MESSAGE_BOX:
        // Blocks the engine until the user closes the box; the log behind it is complete.
        ShowHeldLogLines();
        // The text names the source file: its control characters are written visibly.
        Dialogs::Information(this, ShownText::Escaped(PayloadText(payload)));
        return false;
    default:
        return TRepairMainForm::OnMessage(code, payload);
    }
}

// --- The single repair ------------------------------------------------------------------------

void TMainForm::BeforeSingleRepair(uint32_t options)
{
    m_sourceTable = std::make_unique<TDBase>();
    m_sourceTable->Options = options;
}

void TMainForm::EndSingleRepair() { m_sourceTable.reset(); }

void TMainForm::OpenMemoForReport(const QString &sourceFile)
{
    // A table without memo fields needs no memo file, and a missing one is no fault of it.
    if (!chkReadSrcMemoFile->isChecked() || !NeedsMemoFile(*m_sourceTable))
        return;
    const QString memoFile = GetMemoFileName(sourceFile, m_sourceTable->Header);
    if (chkIgnoreAllZeroSrcMemoFile->isChecked() && IsAllZeroFile(KestroUtils::NativePath(memoFile).constData()) != 0)
        return;
    // Most tables have no memo file at all; only one that the cells need is worth a word.
    if (!m_sourceTable->OpenMemo(memoFile))
        Dialogs::Error(this, Format(Texts::SCannotOpenFile, {KestroUtils::DisplayPath(memoFile)}));
}

void TMainForm::ShowRepairResult(const QString &successText, const QString &sourceFile)
{
    try {
        if (!m_sourceTable->OpenTable(sourceFile)) {
            // Every cell would be empty: say why instead of showing an empty report.
            Dialogs::Error(this, Format(Texts::SCannotOpenFile, {KestroUtils::DisplayPath(sourceFile)}));
            m_sourceTable->CloseTable();
            return;
        }
        OpenMemoForReport(sourceFile);
        TMsgFormKind kind;
        kind.reportCaption = SpecConsts::SResultReportCaption;
        kind.hint = SpecConsts::SResultHint;
        TDBase *table = m_sourceTable.get();
        kind.openReport = [this, table](QWidget *owner, const QString &source) {
            TReportForm report(owner, source, *table);
            ExecModal(report);
        };
        // The result window and the report show the name; the files are open already.
        TMsgForm resultWindow(this, successText, KestroUtils::DisplayPath(sourceFile), std::move(kind));
        ExecModal(resultWindow);
    } catch (const std::exception &) {
        Dialogs::Message(this, Texts::SInvalidRecoveryInformation, Texts::SCaptionError, Dialogs::Icon::None);
    }
    m_sourceTable->CloseMemo();
    m_sourceTable->CloseTable();
}

// --- Settings ---------------------------------------------------------------------------------

void TMainForm::BindSettingControls()
{
    // The dialogs' filter indexes have no control: the base keeps them in the record itself.
    m_settingBinding.Bind({
        {&TSetting::OpenFixed, chkOpenFixed},
        {&TSetting::RecoverDeleted, chkRecoverDeleted},
        {&TSetting::RepairDate, chkRepairDate},
        {&TSetting::SplitTable, chkSplitTable},
        {&TSetting::MaxFieldCount, udMaxFieldCount},
        {&TSetting::ReadSrcMemoFile, chkReadSrcMemoFile},
        {&TSetting::IgnoreAllZeroSrcMemoFile, chkIgnoreAllZeroSrcMemoFile},
        {&TSetting::TempDir, txtTempDir},
        {&TSetting::BufSize, udBufSize},
    });
}

TSetting TMainForm::ShownSettings() const
{
    return m_settingBinding.Shown(m_settings);
}

void TMainForm::LoadSettings()
{
    m_settingBinding.Load(m_settings);
    chkSplitTableClick();
}

void TMainForm::SaveSettings()
{
    m_settingBinding.Save(m_settings);
}

void TMainForm::AddSettingInfo(QStringList &lines) const
{
    using KestroUtils::CheckBoxInfo;
    const QChar blank(QLatin1Char(' '));
    for (const QCheckBox *box : {chkOpenFixed, chkRecoverDeleted, chkRepairDate, chkSplitTable})
        lines.append(CheckBoxInfo(box));
    lines.append(chkSplitTable->text() + blank + QString::number(udMaxFieldCount->value()) + blank
                 + labFields->text());
    lines.append(CheckBoxInfo(chkReadSrcMemoFile));
    lines.append(CheckBoxInfo(chkIgnoreAllZeroSrcMemoFile));
    AddFolderAndBufferInfo(lines);
}
