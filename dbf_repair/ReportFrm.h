// TReportForm of HVN, the record report ("Reparation Reports"): every recovered record of the
// table in one list, the first column "Record No." (numbered from 1), then one column per
// recovered field named by its descriptor (the first 11 bytes up to a NUL). The result window
// (TMsgForm) opens it modally, once or more, while the main window keeps the TDBase and its
// open files; the window does not own the TDBase, which does not change while it is shown.
//
// The list is a TReportList (frontend_common/ReportList.h, the virtual list of both report
// windows) over a TReportModel that reads a cell through GetFieldText only when the list draws
// it: no work per row when the window opens, rows of one fixed height, no sizing to contents,
// so a table of ten million records opens at once.
//
// Column widths: the list's width in the form's layout (408) divided by the number of columns,
// at least 100, the same for every column.
//
// Controls (object names): labTitle ("%d records in file '%s' are recoverable:" with the
// record count and the file part of the source name; one line, cut in the middle with the
// whole text as its tool tip when the window is narrower, so a long name never widens the
// window past the screen: TElidedLabel), labOpenError (plain text, shown only when the table
// or its memo file could not be opened, with TDBase::OpenError; its lines break inside a path
// too: TWrapAnywhereLabel), ReportList, btnClose ("&Close", the default button, closes with
// the cancel result).
#pragma once

#include "frontend_common/ReportList.h"

#include <QAbstractTableModel>
#include <QDialog>

class QPushButton;
class TDBase;
class TElidedLabel;
class TWrapAnywhereLabel;

// The records of a TDBase as rows: column 0 the record number from 1, column i + 1 the text of
// field i. Read-only; cells are plain text as ShownCell::FromText makes them: control
// characters (the line breaks of memo texts, bidirectional controls) written visibly so every
// row keeps one line and shows as it is spelled, and cut to what a cell can show. A table of
// more records than a view can count (2^31 - 1) lists that many. Column titles are the field names of the descriptors,
// their control characters written visibly (ShownText::Escaped).
class TReportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TReportModel(const TDBase &db, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const TDBase &m_db;
    int m_rows;     // fixed when the model is made: the TDBase does not change while shown
    int m_columns;
};

class TReportForm : public QDialog {
    Q_OBJECT
public:
    TReportForm(QWidget *owner, const QString &sourceFile, const TDBase &db);

    const TDBase &SourceTable() const { return m_sourceTable; }

    // The width of every column: listWidth / columns, raised to 100 when smaller.
    static int ColumnWidth(int listWidth, int columns);
    static constexpr int kListWidth = 408;
    static constexpr int kMinimumColumnWidth = 100;

private:
    const TDBase &m_sourceTable;
    TReportModel *m_model = nullptr;
    TElidedLabel *m_labTitle = nullptr; // one line, cut in the middle when too wide
    TWrapAnywhereLabel *m_labOpenError = nullptr; // its lines break inside a long path too
    TReportList *m_reportList = nullptr;
    QPushButton *m_btnClose = nullptr;
};
