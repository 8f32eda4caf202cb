#pragma once

// Small builders for the controls the desktop forms create by hand: each control gets its
// objectName at birth (tests and the settings find controls by it), labels show their text as
// plain text, and the About page of every program is laid out the same way.

#include <QString>

class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace FormControls {

// A label whose caption is shown as plain text, never as rich text.
QLabel *NewLabel(const QString &name, const QString &caption, QWidget *parent);

QPushButton *NewButton(const QString &name, const QString &caption, QWidget *parent);

QCheckBox *NewCheckBox(const QString &name, const QString &caption, QWidget *parent);

// The link labels of the About page: blue, underlined, the hand cursor. The form opens the
// address itself when the label is clicked.
void MakeLink(QLabel *label);

// The About page's title: bold, half as large again as the page's own font.
void MakeTitle(QLabel *label);

// The labels of an About page, as the grid places them: the icon down the left column, the
// title across the top, then the version, the maker's line, the homepage and the e-mail.
struct AboutPageLabels {
    QLabel *icon = nullptr;
    QLabel *title = nullptr;
    QLabel *versionCaption = nullptr;
    QLabel *version = nullptr;
    QLabel *maker = nullptr;
    QLabel *homepageCaption = nullptr;
    QLabel *homepage = nullptr;
    QLabel *emailCaption = nullptr;
    QLabel *email = nullptr;
};

void LayOutAboutPage(QGridLayout *grid, const AboutPageLabels &labels);

} // namespace FormControls
