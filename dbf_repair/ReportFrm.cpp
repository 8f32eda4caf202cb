/*
 * Shows a TDBase's records as a read-only table and puts it in a dialog. Column 0 is the record
 * number and column i + 1 is field i. TReportModel fetches a cell through GetFieldText only when
 * the view asks for it, with row and column counts fixed when the model is made. TReportForm wraps
 * the model in a TReportList under a title and an error label, which shows only when
 * TDBase::OpenError is non-empty. Close rejects the dialog.
 */
#include "dbf_repair/ReportFrm.h"

#include "dbf_repair/DBase.h"
#include "dbf_repair/SpecConsts.h"
#include "frontend_common/ElidedLabel.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/ShownCell.h"
#include "frontend_common/ShownText.h"
#include "frontend_common/WrapAnywhereLabel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

// headerData reads the field name from these leading bytes of each descriptor.
constexpr int kFieldNameSize = 11;  // descriptor bytes 0-10, NUL-padded

} // namespace

// --- TReportModel ----------------------------------------------------------------------------

TReportModel::TReportModel(const TDBase &db, QObject *parent)
    : QAbstractTableModel(parent),
      m_db(db),
      m_rows(static_cast<int>(std::min<uint64_t>(db.RecordCount, INT_MAX))),
      m_columns(static_cast<int>(std::min<uint64_t>(db.Fields.size() + 1, INT_MAX)))
{
}

// A flat table: no index has children, so a valid parent gets no rows.
int TReportModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

int TReportModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_columns; }

QVariant TReportModel::data(const QModelIndex &index, int role) const
{
    // checkIndex rejects an index outside rowCount and columnCount or one with a parent, so the
    // row always fits in uint32_t.
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto record = static_cast<uint32_t>(index.row());
    // The number is widened before adding 1, so row 0 shows "1" and INT_MAX - 1 cannot overflow.
    if (index.column() == 0)
        return QString::number(record + 1ULL);
    // Column 1 shows field 0.
    return ShownCell::FromText(GetFieldText(m_db, record, index.column() - 1));
}

QVariant TReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // The vertical header repeats column 0's numbering.
    if (orientation == Qt::Vertical)
        return section >= 0 && section < m_rows ? QVariant(QString::number(section + 1ULL)) : QVariant();
    if (section == 0)
        return SpecConsts::SRecordNo;
    // This guard runs before Fields is indexed with section - 1, so section 1 reads Fields[0].
    if (section < 0 || section >= m_columns)
        return {};
    const auto &descriptor = m_db.Fields[static_cast<std::size_t>(section - 1)];
    return ShownText::Escaped(KestroUtils::BufferToString(reinterpret_cast<const char *>(descriptor.data()), kFieldNameSize));
}

// --- TReportForm -----------------------------------------------------------------------------

TReportForm::TReportForm(QWidget *owner, const QString &sourceFile, const TDBase &db)
    : QDialog(owner), m_sourceTable(db)
{
    setObjectName(QStringLiteral("ReportForm"));
    setWindowTitle(QStringLiteral("Reparation Reports"));

    m_labTitle = new TElidedLabel(this);
    m_labTitle->setObjectName(QStringLiteral("labTitle"));
    m_labTitle->SetText(KestroUtils::Format(
        SpecConsts::SReportTitle, {static_cast<qulonglong>(db.RecordCount), KestroUtils::ExtractFileName(sourceFile)}));

    m_labOpenError = new TWrapAnywhereLabel(this);
    m_labOpenError->setObjectName(QStringLiteral("labOpenError"));
    m_labOpenError->setText(db.OpenError());
    m_labOpenError->setVisible(!db.OpenError().isEmpty());

    m_model = new TReportModel(db, this);
    m_reportList = new TReportList(this);
    m_reportList->setObjectName(QStringLiteral("ReportList"));
    // Every column the same width, and nothing measured: the list never reads a cell it does
    // not draw.
    QHeaderView *columns = m_reportList->horizontalHeader();
    // The header's minimum is lowered to 100 at most, so a style with a larger minimum cannot
    // widen the columns past what ColumnWidth gives.
    columns->setMinimumSectionSize(std::min(columns->minimumSectionSize(), kMinimumColumnWidth));
    // With three fields there are 4 columns, so 408 / 4 gives 102 each; with five fields, 408 / 6
    // = 68 is raised to 100.
    columns->setDefaultSectionSize(ColumnWidth(kListWidth, m_model->columnCount()));
    m_reportList->setModel(m_model);

    m_btnClose = new QPushButton(QStringLiteral("&Close"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setDefault(true);
    m_btnClose->setAutoDefault(true);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_labTitle);
    layout->addWidget(m_labOpenError);
    layout->addWidget(m_reportList, 1);
    layout->addLayout(buttons);
    setTabOrder(m_reportList, m_btnClose);

    resize(424, 464);
}

int TReportForm::ColumnWidth(int listWidth, int columns)
{
    // Zero columns would divide by zero, so the whole width is used instead.
    const int width = columns > 0 ? listWidth / columns : listWidth;
    return std::max(width, kMinimumColumnWidth);
}
