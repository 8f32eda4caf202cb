#include "FormControls.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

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

} // namespace FormControls
