// TReportForm of MRV, the "Recovered Objects" window: every recovered table on a tab of its own
// in the inner page control of the "Tables" page, and the recovered relations (the table named
// "MiravelMSysRelationships") on a "Relationships" page of the outer page control, after
// "Tables". The result window (TMsgForm) opens it modally, once or more, while the main window
// keeps the tables alive; the window does not own them and they do not change while it is open.
//
// Each tab is a TReportList (frontend_common/ReportList.h, the virtual list of both report
// windows) over a TReportTableModel that reads the cells of its TMDBTable only when the list
// draws them, so a table of millions of rows opens at once and jumps to its end at once: no
// per-row work when the window opens, rows of one fixed height, column widths from the titles
// alone. A list gets its model when its page is first shown (the first inner page at once), so
// tables that are never looked at are never read.
//
// Controls (object names): labTitle, PageControl (the outer pages: tsTables, then the
// Relationships pages), TablePageControl (inside tsTables), btnClose ("&Close", the default
// button, closes with the cancel result). Every generated page holds its list (object name
// "ReportList"), and, when its table's store reported a failure, a plain-text label
// "labStoreError" above it. Tab order: PageControl, TablePageControl, btnClose.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QIcon>

#include <array>
#include <unordered_map>

class QLabel;
class QPushButton;
class QTabWidget;
class TMDBTable;
class TReportList;
class TReportTables;

// One table's cells as rows and columns, by the layout rule of TMDBTable. Cells are plain text:
// line breaks and other control characters show as blanks, so every row keeps one line
// (TReportList::OneLineText); a cell that could not be read shows SpecConsts::SCellUnreadable
// in red. Read-only.
class TReportTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TReportTableModel(const TMDBTable &table, QObject *parent = nullptr);

    const TMDBTable &Table() const { return m_table; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // The last cell read: the list asks for several roles of one cell in a row.
    struct LastCell {
        int row = -1;
        int column = -1;
        QString text;
        bool ok = true;
    };
    const LastCell &Read(int row, int column) const;

    const TMDBTable &m_table;
    int m_rows;    // fixed when the model is made: the tables do not change while shown
    int m_columns;
    mutable LastCell m_last;
};

class TReportForm : public QDialog {
    Q_OBJECT
public:
    TReportForm(QWidget *owner, const QString &sourceFile, const TReportTables &tables);

    // Adds one page with a list of table to pageControl and returns the list; nothing without a
    // table or a page control. imageIndex: 0 the "Tables" image, 1 the "Relationships" image,
    // -1 none.
    TReportList *AddTablePage(const TMDBTable *table, const QString &caption, QTabWidget *pageControl,
                             int imageIndex);

    // A table name as a tab caption: every '&' doubled, so it shows as a character.
    static QString TabCaption(const QString &tableName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AttachModel(TReportList *list, const TMDBTable &table);

    QLabel *m_labTitle = nullptr;
    QTabWidget *m_pageControl = nullptr;
    QWidget *m_tsTables = nullptr;
    QTabWidget *m_tablePageControl = nullptr;
    QPushButton *m_btnClose = nullptr;
    std::array<QIcon, 2> m_imageList; // 0: tables, 1: relationships
    std::unordered_map<TReportList *, const TMDBTable *> m_pendingModels; // lists not shown yet
};
