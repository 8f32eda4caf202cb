#include "frontend_common/logdlg.h"

#include "frontend_common/KestroTypes.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/platform/Dialogs.h"
#include "frontend_common/platform/OwnerOnlyFile.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QStringList>
#include <QToolTip>
#include <QWidget>

#include <cmath>

namespace {

const QString kCheckBoxCaption = QStringLiteral("Include S&ystem Information");
const QString kCheckBoxHint = QStringLiteral("Include system information in the log file");
// The save dialog's own caption, as the system's save dialog titles itself.
const QString kDialogTitle = QStringLiteral("Save As");

// The average width of the 52 letters "A"-"Z" and "a"-"z" in the widget's font.
double GetAverageCharWidth(const QWidget *window)
{
    static const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return QFontMetricsF(window->font()).horizontalAdvance(kLetters) / 52.0;
}

// The check box's size from its caption: the text's width and 20 for the box, the text's
// height; never below what the style needs to draw the box and the text.
QSize GetCheckBoxSize(const QCheckBox *checkBox)
{
    const QFontMetrics metrics(checkBox->font());
    const QString shown = QString(checkBox->text()).remove(QLatin1Char('&'));
    const QSize fromText(metrics.horizontalAdvance(shown) + 20, metrics.height());
    return fromText.expandedTo(checkBox->sizeHint());
}

} // namespace

TSaveLogDialog::TSaveLogDialog(QWidget *owner) : QObject(owner), m_owner(owner) { CreatePanel(); }

TSaveLogDialog::~TSaveLogDialog()
{
    // The panel has no parent between showings; the check box goes with it.
    delete m_infoPanel.data();
}

void TSaveLogDialog::CreatePanel()
{
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("InfoPanel"));
    panel->setFrameShape(QFrame::NoFrame);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *checkBox = new QCheckBox(kCheckBoxCaption, panel);
    checkBox->setObjectName(QStringLiteral("SystemInfoCheckBox"));
    checkBox->setChecked(m_includeSysInfo);
    checkBox->setToolTip(kCheckBoxHint);
    layout->addWidget(checkBox, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    connect(checkBox, &QCheckBox::toggled, this, [this](bool checked) { m_includeSysInfo = checked; });

    m_infoPanel = panel;
    m_systemInfoCheckBox = checkBox;
}

void TSaveLogDialog::PlacePanel()
{
    // The box stands indented by 10.75 average characters, under the dialog's name field.
    m_systemInfoCheckBox->setText(kCheckBoxCaption);
    const QSize size = GetCheckBoxSize(m_systemInfoCheckBox);
    const int indent = static_cast<int>(std::lround(GetAverageCharWidth(m_infoPanel) * 43.0 / 4.0));
    m_systemInfoCheckBox->setFixedSize(size);
    m_infoPanel->layout()->setContentsMargins(indent, 0, 0, 0);
    m_infoPanel->setFixedHeight(size.height());
    m_infoPanel->setMinimumWidth(indent + size.width());
}

QWidget *TSaveLogDialog::InfoPanel() const { return m_infoPanel; }

QCheckBox *TSaveLogDialog::SystemInfoCheckBox() const { return m_systemInfoCheckBox; }

bool TSaveLogDialog::Execute()
{
    // The wrapper lends the panel to the file dialog and gives it back; should the dialog take
    // it with it after all, a new one keeps the box's last state.
    if (!m_infoPanel || !m_systemInfoCheckBox)
        CreatePanel();
    PlacePanel();

    Dialogs::FileRequest request;
    request.title = kDialogTitle;
    request.filter = Filter;
    request.defaultSuffix = DefaultExt;
    request.fileName = m_fileName;
    request.overwritePrompt = true;
    const Dialogs::FileResult result = Dialogs::SaveFile(m_owner, request, m_infoPanel);

    // The box's hint must not stay on the screen once the dialog is gone.
    QToolTip::hideText();
    if (!m_infoPanel || !m_systemInfoCheckBox)
        CreatePanel();
    if (!result.accepted || result.files.isEmpty())
        return false;
    m_fileName = result.files.first();
    return true;
}

bool TSaveLogDialog::IncludeSysInfo() const
{
    return m_systemInfoCheckBox ? m_systemInfoCheckBox->isChecked() : m_includeSysInfo;
}

void TSaveLogDialog::SetIncludeSysInfo(bool value)
{
    m_includeSysInfo = value;
    if (m_systemInfoCheckBox)
        m_systemInfoCheckBox->setChecked(value);
}

namespace SavedLog {

QString WriteLines(const QString &fileName, const QStringList &lines)
{
    QByteArray text;
    for (const QString &line : lines) {
        text += line.toUtf8();
        text += '\n';
    }
    const QString reason = OwnerOnlyFile::Replace(KestroUtils::NativePath(fileName), text);
    if (reason.isEmpty())
        return {};
    return KestroUtils::Format(KestroTypes::SCannotSaveLog, {KestroUtils::DisplayPath(fileName), reason});
}

} // namespace SavedLog
