// TBatchRepair: the "&Batch Repair" page of both repair programs: the file list, its add and
// remove controls, and the run that repairs every listed file with the same options.
//
// How a program plugs it in. In the program's TMainForm constructor, after its own controls
// exist and before FormCreate:
//
//     TBatchRepairKind kind;
//     kind.selection = QAbstractItemView::SingleSelection;  // MRV: one row at a time
//     auto road = std::make_unique<TBatchRepair>(kind);
//     m_batch = road.get();                    // optional: to add files from elsewhere
//     m_batch->AddListControl(btnSearchFiles); // optional: more controls that edit the list
//     SetBatchRoad(std::move(road));           // connects btnAddFiles, btnRemoveFiles,
//                                              // btnRemoveAll and the list's Delete keys
//
// The base then runs TBatchRepair::Run for a press of btnRepairFiles while no repair runs; a
// press of either start button during a batch is the stop request, as in a single repair, and
// a window closed during a batch closes once the batch has ended. By default a file's engine
// call is form.CallEngine(source, form.GetRepairOptions(), target): the option word is read
// anew for each file, and the program's BeforeEngineCall runs before each call. A program whose
// call differs sets kind.runEngine. Nothing else of the program is called: a batch opens no
// result window and no report, and the single repair's hooks (BeforeSingleRepair,
// AfterEngineCall, EndSingleRepair) do not run.
//
// The list. One row per file: the caption (column 0) is the source path as given, column 1 the
// target, filled when the batch reaches the row, column 2 the status ("Not Repaired",
// "Successful", "Failed", "Aborted"). A path column shows the path's display form
// (KestroUtils::DisplayPath), cut in its folder part when the cell is too narrow so the file
// name stays whole (TPathItemDelegate), the whole path in the cell's tool tip, and keeps the
// path itself, with the bytes of a name that is not UTF-8, in the cell's kPathRole (RowPath).
// Two names are the same file when both name an existing file with the same device and inode
// (a hard link, a symbolic link, "dir/../a.dbf"), or, when a name does not exist, when the two
// cleaned absolute paths are the same text. Letter case counts: on Linux "A.dbf" and "a.dbf"
// are two files. The list cannot be edited while a batch runs (the run addresses its rows by
// position): the add and remove controls are disabled, the Delete keys do nothing and
// AddFileToList refuses.
//
// The run. The log is emptied at the start and kept at the end, so the engine's errors can be
// read and saved. Between the engine's lines the batch writes one line of its own per file it
// runs, "File to be repaired: '%s'; File size = %.0n bytes", so each engine line can be told to
// its file. Only regular files reach the engine (KestroUtils::RepairRefusal): a row that names
// no file, a folder, a FIFO, a device or a socket logs "Cannot open file %s" instead (no box:
// the batch runs unattended), its status becomes "Failed" and the batch goes on. A target that exists is asked about with the five-button prompt (ConfirmOverwrite);
// "Yes to &All" and "N&o to All" hold for the rest of the batch, "Cancel" ends the batch before
// the file. The batch ends with "%d file(s) repaired successfully", also after a stop or a
// cancel. Busy, the start button's caption, the animation and the list's controls are put back
// however the run ends, also when an exception passes.
#pragma once

#include "frontend_common/RepairMainForm.h"

#include <QAbstractItemView>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QEvent;
class QKeyEvent;
class QTreeWidgetItem;
class QWidget;

// What differs between the programs' batches.
struct TBatchRepairKind {
    // The file list's selection: HVN selects several rows, MRV one.
    QAbstractItemView::SelectionMode selection = QAbstractItemView::ExtendedSelection;
    // One engine call for one file; its result is the engine's (nonzero: something recovered).
    // Empty: form.CallEngine(source, form.GetRepairOptions(), target).
    std::function<int32_t(TRepairMainForm &form, const QString &source, const QString &target)> runEngine;
};

class TBatchRepair : public QObject, public TBatchRoad {
    Q_OBJECT
public:
    // The list's columns.
    enum Column { SourceColumn = 0, TargetColumn = 1, StatusColumn = 2 };
    // The item data role of a path column that keeps the path itself.
    static constexpr int kPathRole = Qt::UserRole;

    // The path of a row's source or target column (the text when the row keeps none).
    static QString RowPath(const QTreeWidgetItem &row, Column column);

    explicit TBatchRepair(TBatchRepairKind kind = {});
    ~TBatchRepair() override;

    void Attach(TRepairMainForm &form) override;
    void Run(TRepairMainForm &form) override;

    // Adds one row ("Not Repaired") unless the list holds the same file already. False when the
    // file was there, the name is empty, or a batch runs.
    bool AddFileToList(const QString &fileName);
    // The same for several names, in order; the number of rows added.
    int AddFilesToList(const QStringList &fileNames);
    // A further control that edits the list (HVN's btnSearchFiles): disabled during a batch.
    void AddListControl(QWidget *control);

    bool Running() const { return m_running; }

public slots:
    void btnAddFilesClick();
    void btnRemoveFilesClick();
    void btnRemoveAllClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Delete removes the selected rows, Shift+Delete all rows; true when the key was handled.
    bool FileListKeyDown(const QKeyEvent &event);
    void SetListEditable(bool editable);
    // One row of the run: false ends the batch (the overwrite prompt was cancelled).
    bool RunRow(QTreeWidgetItem &row);
    static void SetRowPath(QTreeWidgetItem &row, Column column, const QString &path);
    int32_t RunEngine(const QString &source, const QString &target);

    TBatchRepairKind m_kind;
    TRepairMainForm *m_form = nullptr;
    QList<QPointer<QWidget>> m_listControls;
    QList<bool> m_enabledBeforeRun; // of m_listControls, while a batch runs
    bool m_running = false;
    // Batch-local answers of the overwrite prompt and the count of successful files.
    bool m_yesToAll = false;
    bool m_noToAll = false;
    int m_succeeded = 0;
};
