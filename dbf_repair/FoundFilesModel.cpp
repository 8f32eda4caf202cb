/*
 * Serves the records a file search found to Qt views as a flat six-column table. The rows live in
 * one vector: Append extends it and Clear empties it, each inside the notifications a view needs
 * to stay in step. data and headerData build each cell from the stored record only when asked,
 * with the three times in local time and the model's format.
 */
#include "dbf_repair/FoundFilesModel.h"

#include "frontend_common/KestroUtils.h"

#include <QLocale>

#include <array>
#include <iterator>

TFoundFilesModel::TFoundFilesModel(const QString &dateTimeFormat, QObject *parent)
    : QAbstractTableModel(parent), m_dateTimeFormat(dateTimeFormat)
{
}

int TFoundFilesModel::rowCount(const QModelIndex &parent) const
{
    // Only the invisible root has rows; a row's index has no children, which keeps the list flat.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TFoundFilesModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TFoundFilesModel::data(const QModelIndex &index, int role) const
{
    // Rejects an index past the end, such as one held from before a Clear.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TLMDSPFileRecord &row = m_rows[static_cast<size_t>(index.row())];
    // Alignment is answered before the DisplayRole check, so only the Size column is
    // right-aligned.
    if (role == Qt::TextAlignmentRole)
        return index.column() == Size ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    // The paths keep the bytes of names that are not UTF-8; they show as U+FFFD.
    case Name: return KestroUtils::DisplayPath(row.Filename);
    case Directory: return KestroUtils::DisplayPath(row.Dirname);
    case Size: return QString::number(row.Size);
    case Created: return TimeText(row.CreationTime);
    case LastAccessed: return TimeText(row.LastAccessTime);
    case LastModified: return TimeText(row.LastWriteTime);
    default: return {};
    }
}

QVariant TFoundFilesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole && section == Size)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    // Built once; the titles must stay in the order of the Column enum.
    static const std::array<QString, ColumnCount> kTitles = {
        QStringLiteral("Name"), QStringLiteral("Directory"), QStringLiteral("Size(bytes)"),
        QStringLiteral("Created"), QStringLiteral("Last Accessed"), QStringLiteral("Last Modified")};
    return section >= 0 && section < ColumnCount ? kTitles[static_cast<size_t>(section)] : QVariant();
}

void TFoundFilesModel::Append(std::vector<TLMDSPFileRecord> &rows)
{
    if (rows.empty())
        return;
    const int first = rowCount();
    // The range is announced before the insert, with the last row inclusive: with 3 rows present
    // and 2 appended, rows 3 to 4.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
    // Drops the moved-from elements so that the caller's vector is empty.
    rows.clear();
}

void TFoundFilesModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QString TFoundFilesModel::TimeText(const QDateTime &time) const
{
    return time.isValid() ? QLocale().toString(time.toLocalTime(), m_dateTimeFormat) : QString();
}
