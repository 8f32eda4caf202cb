#include "FormControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include <algorithm>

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

void MakeLink(QLabel *label)
{
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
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
