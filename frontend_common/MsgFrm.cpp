#include "MsgFrm.h"

#include "Dialogs.h"
#include "KestroTypes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <utility>

namespace {
constexpr int kIconSize = 32;
constexpr int kMessageWidth = 323;  // the label's room beside the icon
constexpr int kMessageHeight = 67;
} // namespace

TMsgForm::TMsgForm(QWidget *owner, const QString &msg, const QString &sourceFile, TMsgFormKind kind)
    : QDialog(owner), m_sourceFile(sourceFile), m_kind(std::move(kind))
{
    setObjectName(QStringLiteral("MsgForm"));
    setWindowTitle(KestroTypes::SCaptionInformation);
    setModal(true);

    m_imgIcon = new QLabel(this);
    m_imgIcon->setObjectName(QStringLiteral("imgIcon"));
    m_imgIcon->setFixedSize(kIconSize, kIconSize);
    m_imgIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(kIconSize, kIconSize));

    m_labMsg = new QLabel(this);
    m_labMsg->setObjectName(QStringLiteral("labMsg"));
    m_labMsg->setTextFormat(Qt::PlainText); // the message names files
    m_labMsg->setWordWrap(true);
    m_labMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_labMsg->setMinimumSize(kMessageWidth, kMessageHeight);
    m_labMsg->setText(msg + m_kind.hint);

    m_btnReport = new QPushButton(m_kind.reportCaption, this);
    m_btnReport->setObjectName(QStringLiteral("btnReport"));
    m_btnReport->setDefault(true);
    m_btnClose = new QPushButton(QStringLiteral("&Close"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));

    auto *message = new QHBoxLayout;
    message->addWidget(m_imgIcon, 0, Qt::AlignTop);
    message->addSpacing(10);
    message->addWidget(m_labMsg, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addSpacing(kIconSize + 10);
    buttons->addWidget(m_btnReport);
    buttons->addStretch(1);
    buttons->addWidget(m_btnClose);
    auto *form = new QVBoxLayout(this);
    form->addLayout(message, 1);
    form->addLayout(buttons);
    form->setSizeConstraint(QLayout::SetFixedSize); // a dialog border: not resizable

    setTabOrder(m_btnReport, m_btnClose);
    m_btnReport->setFocus();

    connect(m_btnReport, &QPushButton::clicked, this, &TMsgForm::btnReportClick);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TMsgForm::btnReportClick()
{
    if (m_kind.openReport) {
        // The window stays open, so the report can be opened again.
        m_kind.openReport(this, m_sourceFile);
        return;
    }
    Dialogs::Message(this, KestroTypes::SInvalidRecoveryInformation, KestroTypes::SCaptionError, Dialogs::Icon::None,
                     {Dialogs::Button::Ok});
}
