// TReportForm of MRV, the "Recovered Objects" window: every recovered table on a tab of its own
// in the inner page control of the "Tables" page, and the recovered relations (the table named
// "MiravelMSysRelationships") on a "Relationships" page of the outer page control, after
// "Tables". The result window (TMsgForm) opens it modally, once or more, while the main window
// keeps the tables alive; the window does not own them and they do not change while it is open.
//
// Each tab is a TReportList (frontend_common/ReportList.h, the virtual list of both report
// windows) over a TReportTableModel that reads the cells of its TMDBTable only when the list
// draws them, so a table of millions of rows opens at once and jumps to its end at once: no
// per-row work when the window opens, rows of one fixed height.
//
// A database may hold thousands of tables. Every tab starts as an empty page, and a page gets
// its list, its model and its place in the focus chain when it first becomes the current page
// of its page control (the first inner page at once), so a tab costs an empty widget, and
// tables that are never looked at are never read. A tab bar lays out all its tabs at each
// insertion, so the window opens with the first kTabsAtOnce tabs and adds the others in slices
// of kAddingSlice at the turns of its event loop, answering the user between them; they show
// when the last is added (AllTabsAdded). Tab captions are whole table names (the tab bars
// scroll), each with the name as its tooltip. A name is read from the damaged file and may hold
// anything: captions, tooltips and column titles show it through ShownText (control characters
// written visibly, the tooltip escaped inside a fixed rich-text wrapper, so markup in a name
// stays text and Qt never loads what an <img> in it names).
//
// Column widths: each column fits its title and the rows the page shows first (the rows of its
// window's height; a virtual list is never read through), within kMinColumnWidth and
// kMaxColumnWidth; the "Relationships" pages, whose few rows are all in memory, fit all rows.
//
// Controls (object names): labTitle ("Recovered objects in file '%s':" with the file part of
// the source name; one line, cut in the middle with the whole text as its tool tip when the
// window is narrower, so a long name never widens the window past the screen: TElidedLabel),
// PageControl (the outer pages: tsTables, then the Relationships pages), TablePageControl
// (inside tsTables), btnClose ("&Close", the default button, closes with the cancel result).
// Every generated page (object name "TabSheet") holds, once shown, its list (object name
// "ReportList"), and, when its table's store reported a failure, a plain-text label
// "labStoreError" above it. Tab order: PageControl, TablePageControl, the list of the page in
// view, btnClose.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QIcon>
#include <QTimer>

#include <array>
#include <chrono>
#include <unordered_map>
#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;
class TElidedLabel;
class TMDBTable;
class TReportList;
class TReportTables;

// One table's cells as rows and columns, by the layout rule of TMDBTable. Cells are plain text
// as TMDBTable::ShownValue gives them: their control characters written visibly, so every row
// keeps one line and a bidirectional control cannot turn a name around, and cut to what a cell
// can show (ShownCell), so a value of hundreds of megabytes is read, measured and drawn no
// further than its first few thousand characters; column titles are field names, their control
// characters written visibly (ShownText::Escaped); a cell that could not be read shows
// SpecConsts::SCellUnreadable in red. Read-only.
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

    // Adds one page for table to pageControl and returns it; nothing without a table or a page
    // control. The page gets its list when it first becomes current. imageIndex: 0 the "Tables"
    // image, 1 the "Relationships" image, -1 none.
    QWidget *AddTablePage(const TMDBTable *table, const QString &caption, QTabWidget *pageControl, int imageIndex);

    // A table name as a tab caption: control characters written visibly (ShownText::Escaped)
    // and every '&' doubled, so it shows as a character.
    static QString TabCaption(const QString &tableName);

    // True while some tables have no tab yet (see AllTabsAdded).
    bool IsAddingTabs() const { return m_tabAdder.isActive(); }

    // The tabs added in the window's constructor; more go in later slices of kAddingSlice.
    static constexpr std::size_t kTabsAtOnce = 200;
    static constexpr std::chrono::milliseconds kAddingSlice{25};

    // The bounds of a fitted column.
    static constexpr int kMinColumnWidth = 72;
    static constexpr int kMaxColumnWidth = 480;

signals:
    // Every table has its tab: at once for a report of up to kTabsAtOnce tables, else after the
    // event loop has added the rest.
    void AllTabsAdded();

private:
    // Adds the tabs of the next tables, at most `most` of them and for about `slice`; when some
    // are left, the timer adds them at the next turn of the event loop.
    void AddTablePages(std::size_t most, std::chrono::milliseconds slice);

    // A page not shown yet: its table, and whether its rows are all fitted.
    struct PendingPage {
        const TMDBTable *table = nullptr;
        bool fitAllRows = false;
    };
    void PageShown(QTabWidget *pageControl, int index);
    void BuildPage(QWidget *sheet, const PendingPage &page);

    TElidedLabel *m_labTitle = nullptr; // one line, cut in the middle when too wide
    QTabWidget *m_pageControl = nullptr;
    QWidget *m_tsTables = nullptr;
    QTabWidget *m_tablePageControl = nullptr;
    QPushButton *m_btnClose = nullptr;
    std::array<QIcon, 2> m_imageList; // 0: tables, 1: relationships
    std::unordered_map<QWidget *, PendingPage> m_pendingPages; // pages not shown yet
    std::vector<const TMDBTable *> m_tablesToAdd;              // the inner tabs' tables, in order
    std::size_t m_tablesAdded = 0;
    QTimer m_tabAdder;
};
