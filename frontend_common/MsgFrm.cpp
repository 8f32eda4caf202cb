#include "frontend_common/MsgFrm.h"

#include "frontend_common/KestroTypes.h"
#include "frontend_common/ShownText.h"
#include "frontend_common/WrapAnywhereLayout.h"
#include "frontend_common/platform/Dialogs.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {
constexpr int kIconSize = 32;
constexpr int kMessageWidth = 323;  // the label's room beside the icon
constexpr int kMessageHeight = 67;
// The window's frame is not known before it is shown; this much room is left for it.
constexpr int kFrameRoomWidth = 16;
constexpr int kFrameRoomHeight = 48;

} // namespace

// The message label. QLabel wraps at blanks only, so a path without blanks would make it, and
// the window with it, as wide as the path; this label draws its text through QTextLayout, which
// also breaks inside a word. Its size is set by the form (SetLayout), not taken from the text.
class TWrappingLabel : public QLabel {
public:
    using QLabel::QLabel;

    // The height the text takes in lines of this width.
    int TextHeight(int width) const { return WrapAnywhereLayout::TextHeight(text(), font(), width); }

    // The label's size; a text taller than it shows what fits, ending with "...", and the whole
    // text becomes the tool tip.
    void SetLayout(int width, int height)
    {
        m_size = QSize(width, height);
        setToolTip(TextHeight(width) > height ? ShownText::ToolTip(text()) : QString());
        setFixedSize(m_size);
    }

    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }
    // The height follows the text already (SetLayout); the layout is not to ask QLabel's own.
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const QRect room = contentsRect();
        QTextLayout layout(text(), font());
        WrapAnywhereLayout::LayOutLines(layout, room.width(), [&](const QTextLine &line) {
            const bool last = line.textStart() + line.textLength() >= text().size();
            const qreal nextBottom = line.y() + 2 * line.height();
            if (last || nextBottom <= room.height()) {
                line.draw(&painter, room.topLeft());
                return !last;
            }
            // The last line that fits: what remains of the text, cut with an ellipsis.
            const QString rest = text().mid(line.textStart()).replace(QLatin1Char('\n'), QLatin1Char(' '));
            const QString shown = fontMetrics().elidedText(rest, Qt::ElideRight, room.width());
            painter.drawText(QPointF(room.left(), room.top() + line.y() + line.ascent()), shown);
            return false;
        });
    }

private:
    QSize m_size{kMessageWidth, kMessageHeight};
};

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

    m_labMsg = new TWrappingLabel(this);
    m_labMsg->setObjectName(QStringLiteral("labMsg"));
    m_labMsg->setTextFormat(Qt::PlainText); // the message names files
    m_labMsg->setWordWrap(true);
    m_labMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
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
    FitToScreen();

    connect(m_btnReport, &QPushButton::clicked, this, &TMsgForm::btnReportClick);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TMsgForm::FitToScreen()
{
    m_labMsg->SetLayout(kMessageWidth, kMessageHeight);
    layout()->activate();
    const QSize form = layout()->totalSizeHint();
    const int besideLabel = form.width() - kMessageWidth;
    const int aboveAndBelow = form.height() - kMessageHeight;
    const QScreen *shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect room = shownOn ? shownOn->availableGeometry() : QRect(0, 0, 1024, 768);
    const int widest = std::max(kMessageWidth, room.width() - kFrameRoomWidth - besideLabel);
    const int tallest = std::max(kMessageHeight, room.height() - kFrameRoomHeight - aboveAndBelow);

    // The label's usual width while the text fits in the screen's height; a wider label beyond that.
    int width = kMessageWidth;
    int height = std::max(kMessageHeight, m_labMsg->TextHeight(width));
    while (height > tallest && width < widest) {
        width = std::min(widest, width + width / 4);
        height = std::max(kMessageHeight, m_labMsg->TextHeight(width));
    }
    m_labMsg->SetLayout(width, std::min(height, tallest));
    layout()->activate();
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
