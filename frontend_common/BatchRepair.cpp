#include "frontend_common/BatchRepair.h"

#include "frontend_common/Animate.h"
#include "frontend_common/KestroTypes.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/PathItemDelegate.h"
#include "frontend_common/ShownText.h"
#include "frontend_common/platform/Dialogs.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>


#include <utility>
#include <vector>

using KestroUtils::FileKey;
using KestroUtils::Format;
namespace Texts = KestroTypes;

TBatchRepair::TBatchRepair(TBatchRepairKind kind) : m_kind(std::move(kind)) {}

TBatchRepair::~TBatchRepair() = default;

void TBatchRepair::Attach(TRepairMainForm &form)
{
    m_form = &form;
    form.FileList->setSelectionMode(m_kind.selection);
    // Paths are long and their names tell the files apart: the path columns cut the folder
    // part and keep the name whole (TPathItemDelegate); any other text is cut in the middle.
    form.FileList->setTextElideMode(Qt::ElideMiddle);
    auto *paths = new TPathItemDelegate(form.FileList);
    form.FileList->setItemDelegateForColumn(SourceColumn, paths);
    form.FileList->setItemDelegateForColumn(TargetColumn, paths);
    form.FileList->installEventFilter(this);
    // Controls the program named before the road was installed stay in the list.
    m_listControls = QList<QPointer<QWidget>>{form.btnAddFiles, form.btnRemoveFiles, form.btnRemoveAll} + m_listControls;
    connect(form.btnAddFiles, &QPushButton::clicked, this, &TBatchRepair::btnAddFilesClick);
    connect(form.btnRemoveFiles, &QPushButton::clicked, this, &TBatchRepair::btnRemoveFilesClick);
    connect(form.btnRemoveAll, &QPushButton::clicked, this, &TBatchRepair::btnRemoveAllClick);
}

void TBatchRepair::AddListControl(QWidget *control)
{
    if (control != nullptr)
        m_listControls.append(control);
}

// --- The list -------------------------------------------------------------------------------

bool TBatchRepair::AddFileToList(const QString &fileName) { return AddFilesToList({fileName}) == 1; }

int TBatchRepair::AddFilesToList(const QStringList &fileNames)
{
    if (m_form == nullptr || m_running)
        return 0;
    QTreeWidget *list = m_form->FileList;
    // The keys of the rows are taken now, not when the rows were added: a file may have
    // appeared or been replaced since.
    QSet<QString> listed;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        listed.insert(FileKey(RowPath(*list->topLevelItem(row), SourceColumn)));
    int added = 0;
    for (const QString &fileName : fileNames) {
        if (fileName.isEmpty())
            continue;
        const QString key = FileKey(fileName);
        if (listed.contains(key))
            continue;
        listed.insert(key);
        auto *row = new QTreeWidgetItem(list, QStringList{QString(), QString(), Texts::SStatusNotRepaired});
        SetRowPath(*row, SourceColumn, fileName);
        ++added;
    }
    return added;
}

void TBatchRepair::btnAddFilesClick()
{
    if (m_form == nullptr || m_running)
        return;
    Dialogs::FileRequest request;
    request.filter = m_form->Traits().openFilter;
    request.filterIndex = m_form->OpenFilterIndexSetting();
    request.multiSelect = true;
    const Dialogs::FileResult result = Dialogs::OpenFile(m_form, request);
    if (!result.accepted || result.files.isEmpty())
        return;
    m_form->OpenFilterIndexSetting() = result.filterIndex;
    AddFilesToList(result.files);
}

void TBatchRepair::btnRemoveFilesClick()
{
    if (m_form == nullptr || m_running)
        return;
    // The selection is taken first: with single selection, the view selects the next row as
    // soon as the selected one is gone.
    QTreeWidget *list = m_form->FileList;
    std::vector<int> selectedRows;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (list->topLevelItem(row)->isSelected())
            selectedRows.push_back(row);
    for (auto row = selectedRows.rbegin(); row != selectedRows.rend(); ++row)
        delete list->takeTopLevelItem(*row);
}

void TBatchRepair::btnRemoveAllClick()
{
    if (m_form == nullptr || m_running)
        return;
    m_form->FileList->clear();
}

bool TBatchRepair::FileListKeyDown(const QKeyEvent &event)
{
    if (event.key() != Qt::Key_Delete)
        return false;
    if (event.modifiers() & Qt::ShiftModifier)
        btnRemoveAllClick();
    else
        btnRemoveFilesClick();
    return true;
}

bool TBatchRepair::eventFilter(QObject *watched, QEvent *event)
{
    if (m_form != nullptr && watched == m_form->FileList && event->type() == QEvent::KeyPress
        && FileListKeyDown(*static_cast<QKeyEvent *>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}

void TBatchRepair::SetListEditable(bool editable)
{
    if (!editable)
        m_enabledBeforeRun.clear();
    for (qsizetype i = 0; i < m_listControls.size(); ++i) {
        QWidget *control = m_listControls.at(i);
        if (control == nullptr)
            continue;
        if (!editable) {
            m_enabledBeforeRun.append(control->isEnabled());
            control->setEnabled(false);
        } else {
            control->setEnabled(i < m_enabledBeforeRun.size() ? m_enabledBeforeRun.at(i) : true);
        }
    }
}

// --- The run ----------------------------------------------------------------------------------

void TBatchRepair::Run(TRepairMainForm &form)
{
    m_form = &form;
    if (form.Busy() || m_running)
        return;
    if (form.FileList->topLevelItemCount() == 0) {
        Dialogs::Information(&form, Texts::SAddFilesFirst);
        return;
    }

    form.SetBusy(true);
    m_running = true;
    form.btnRepairFiles->setText(Texts::SStopRepair);
    form.ClearLog();
    form.Gauge->setValue(0);
    form.Animate->SetActive(true);
    SetListEditable(false);
    m_yesToAll = false;
    m_noToAll = false;
    m_succeeded = 0;

    // The end of every batch, also when an exception passes. The log stays.
    struct BatchEnd {
        TBatchRepair &batch;
        TRepairMainForm &form;
        ~BatchEnd()
        {
            form.SetBusy(false);
            batch.m_running = false;
            form.btnRepairFiles->setText(Texts::SStartRepair);
            form.Animate->SetActive(false);
            batch.SetListEditable(true);
        }
    } batchEnd{*this, form};

    // The rows are addressed by position; the list cannot change while the batch runs.
    const int rows = form.FileList->topLevelItemCount();
    for (int row = 0; row < rows && form.Busy(); ++row)
        if (!RunRow(*form.FileList->topLevelItem(row)))
            break;

    Dialogs::Information(&form, Format(Texts::SFilesRepairedSuccessfully, {m_succeeded}));
}

QString TBatchRepair::RowPath(const QTreeWidgetItem &row, Column column)
{
    const QVariant kept = row.data(column, kPathRole);
    return kept.isValid() ? kept.toString() : row.text(column);
}

void TBatchRepair::SetRowPath(QTreeWidgetItem &row, Column column, const QString &path)
{
    const QString shown = KestroUtils::DisplayPath(path);
    row.setText(column, shown);
    row.setToolTip(column, ShownText::ToolTip(shown));
    row.setData(column, kPathRole, path);
}

bool TBatchRepair::RunRow(QTreeWidgetItem &row)
{
    const QString source = RowPath(row, SourceColumn);
    const QString target = KestroUtils::GetFixedFileName(source);
    SetRowPath(row, TargetColumn, target);
    m_form->FileList->scrollToItem(&row);

    // A name that is not a regular file fails before the engine sees it, and the batch goes on
    // with the next row.
    if (const QString refusal = KestroUtils::RepairRefusal(source); !refusal.isEmpty()) {
        m_form->AddLogLine(refusal);
        row.setText(StatusColumn, Texts::SStatusFailed);
        return true;
    }

    switch (KestroUtils::ConfirmOverwrite(m_form, target, m_yesToAll, m_noToAll)) {
    case KestroUtils::OverwriteAnswer::Cancel:
        return false;
    case KestroUtils::OverwriteAnswer::Skip:
        return true; // the row keeps its status
    case KestroUtils::OverwriteAnswer::Overwrite:
        break;
    }

    // The one line of the batch's own: which file the engine's lines that follow belong to.
    m_form->AddLogLine(
        Format(Texts::SFileToBeRepaired, {KestroUtils::DisplayPath(source), KestroUtils::GetFileSize64(source)}));
    const int32_t result = RunEngine(source, target);
    if (result != 0) {
        row.setText(StatusColumn, Texts::SStatusSuccessful);
        ++m_succeeded;
    } else {
        // A stop request that came during the call turns a failure into "Aborted".
        row.setText(StatusColumn, m_form->Busy() ? Texts::SStatusFailed : Texts::SStatusAborted);
    }
    return true;
}

int32_t TBatchRepair::RunEngine(const QString &source, const QString &target)
{
    if (m_kind.runEngine)
        return m_kind.runEngine(*m_form, source, target);
    return m_form->CallEngine(source, m_form->GetRepairOptions(), target);
}
