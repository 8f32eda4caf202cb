// TFoundFilesModel: the files a search found, one row each, in the order the search reported
// them, as the search window's result list shows them.
//
// Columns: the name, the folder, the size in bytes (right-aligned) and the three file times in
// local time. Cells are made only when a view draws them, and rows arrive in batches (Append),
// one insertion each, so a search that finds 100,000 files stays fast.
#pragma once

#include "dbf_repair/platform/SearchFileGrep.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>

#include <vector>

class TFoundFilesModel : public QAbstractTableModel {
public:
    enum Column { Name, Directory, Size, Created, LastAccessed, LastModified, ColumnCount };

    // dateTimeFormat: the QLocale format the three time columns are shown in.
    TFoundFilesModel(const QString &dateTimeFormat, QObject *parent);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Moves the rows to the end of the model in one insertion and leaves the vector empty.
    void Append(std::vector<TLMDSPFileRecord> &rows);
    void Clear();

    const TLMDSPFileRecord &Row(int row) const { return m_rows[static_cast<size_t>(row)]; }

    // A file time as the time columns show it; empty for a time the file system did not give.
    QString TimeText(const QDateTime &time) const;

private:
    std::vector<TLMDSPFileRecord> m_rows;
    QString m_dateTimeFormat;
};
