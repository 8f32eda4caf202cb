#include "frontend_common/FormControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFont>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace FormControls {

QLabel *NewLabel(const QString &name, const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton *NewButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QCheckBox *NewCheckBox(const QString &name, const QString &caption, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

namespace {

// Calls its function when the label it watches is released from a left-button click.
class LinkClickFilter : public QObject {
public:
    LinkClickFilter(QLabel *label, std::function<void()> onClick) : QObject(label), m_onClick(std::move(onClick))
    {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_onClick();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

void MakeLink(QLabel *label, std::function<void()> onClick)
{
    new LinkClickFilter(label, std::move(onClick));
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    // The palette's own link colour, whatever the palette: a fixed blue is unreadable on a dark
    // window, and a role (not a colour copied now) follows a palette the user changes later.
    label->setForegroundRole(QPalette::Link);
    label->setCursor(Qt::PointingHandCursor);
}

void MakeTitle(QLabel *label)
{
    QFont titleFont = label->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    label->setFont(titleFont);
}

void LayOutAboutPage(QGridLayout *grid, const AboutPageLabels &labels)
{
    grid->addWidget(labels.icon, 0, 0, 6, 1);
    grid->addWidget(labels.title, 0, 1, 1, 2);
    grid->addWidget(labels.versionCaption, 1, 1);
    grid->addWidget(labels.version, 1, 2);
    grid->addWidget(labels.maker, 2, 1, 1, 2);
    grid->addWidget(labels.homepageCaption, 3, 1);
    grid->addWidget(labels.homepage, 3, 2);
    grid->addWidget(labels.emailCaption, 4, 1);
    grid->addWidget(labels.email, 4, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(5, 1);
    grid->setColumnMinimumWidth(0, 64);
    grid->setHorizontalSpacing(12);
}

bool OpenUrl(const std::function<bool(const QUrl &)> &hook, const QUrl &url)
{
    return hook ? hook(url) : QDesktopServices::openUrl(url);
}

AboutPageLabels BuildAboutPage(QWidget *page, const AboutPageNames &names, std::function<void()> openHomepage,
                               std::function<void()> openEmail)
{
    auto *grid = new QGridLayout(page);
    AboutPageLabels labels;
    labels.icon = NewLabel(QStringLiteral("imgIcon"), QString(), page);
    labels.icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    labels.title = NewLabel(QStringLiteral("labTitle"), QString(), page);
    MakeTitle(labels.title);
    labels.versionCaption = NewLabel(names.versionCaption, QStringLiteral("Version:"), page);
    labels.version = NewLabel(QStringLiteral("labVersion"), QString(), page);
    labels.maker = NewLabel(names.maker, QString(), page);
    labels.homepageCaption = NewLabel(names.homepageCaption, QStringLiteral("Homepage:"), page);
    labels.homepage = NewLabel(QStringLiteral("labHomepage"), QString(), page);
    labels.emailCaption = NewLabel(names.emailCaption, QStringLiteral("Support E-Mail:"), page);
    labels.email = NewLabel(QStringLiteral("labEmail"), QString(), page);
    MakeLink(labels.homepage, std::move(openHomepage));
    MakeLink(labels.email, std::move(openEmail));
    LayOutAboutPage(grid, labels);
    return labels;
}

DigitFilter::DigitFilter(QWidget *control) : QObject(control) { control->installEventFilter(this); }

bool DigitFilter::TypesNonDigit(const QKeyEvent &event)
{
    // Editing keys that carry a character code (Backspace is 0x08, Delete 0x7F) type nothing.
    if (event.key() == Qt::Key_Delete || event.key() == Qt::Key_Backspace)
        return false;
    const QString text = event.text();
    if (text.isEmpty() || text.front().category() == QChar::Other_Control)
        return false;
    // A key may type more than one character (a composed one); each must be a digit.
    return !std::all_of(text.begin(), text.end(),
                        [](QChar typed) { return typed >= QLatin1Char('0') && typed <= QLatin1Char('9'); });
}

bool DigitFilter::DropKey(const QKeyEvent &event)
{
    if (!TypesNonDigit(event))
        return false;
    QApplication::beep();
    return true;
}

bool DigitFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress)
        return DropKey(*static_cast<QKeyEvent *>(event));
    return QObject::eventFilter(watched, event);
}

void InstallDigitFilter(QWidget *control) { new DigitFilter(control); }

} // namespace FormControls
