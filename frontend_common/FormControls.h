#pragma once

// Small builders for the controls the desktop forms create by hand: each control gets its
// objectName at birth (tests and the settings find controls by it), labels show their text as
// plain text, and the About page of every program is laid out the same way.

#include <QObject>
#include <QString>

#include <functional>

class QCheckBox;
class QKeyEvent;
class QGridLayout;
class QLabel;
class QPushButton;
class QUrl;
class QWidget;

namespace FormControls {

// A label whose caption is shown as plain text, never as rich text.
QLabel *NewLabel(const QString &name, const QString &caption, QWidget *parent);

QPushButton *NewButton(const QString &name, const QString &caption, QWidget *parent);

QCheckBox *NewCheckBox(const QString &name, const QString &caption, QWidget *parent);

// The link labels of the About page: in the palette's link colour (QPalette::Link, so a dark
// palette gives a light link), underlined, the hand cursor; a click with the left button calls
// onClick (the window opens the address through its own hook).
void MakeLink(QLabel *label, std::function<void()> onClick);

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

// Opens an address (a link label's) through the window's hook, when it has one, or the desktop.
bool OpenUrl(const std::function<bool(const QUrl &)> &hook, const QUrl &url);

// The object names of an About page's caption and maker labels (the windows name them
// differently); the others are "imgIcon", "labTitle", "labVersion", "labHomepage", "labEmail".
struct AboutPageNames {
    QString versionCaption;
    QString maker;
    QString homepageCaption;
    QString emailCaption;
};

// Builds the labels of an About page on page and lays them out with LayOutAboutPage: the icon
// at the top of its column, the title, the captions, and the homepage and e-mail as links that
// call openHomepage and openEmail. The texts other than the captions are the window's to set.
AboutPageLabels BuildAboutPage(QWidget *page, const AboutPageNames &names, std::function<void()> openHomepage,
                               std::function<void()> openEmail);

// The key filter of the number edits: a key whose text would put anything but the digits 0-9
// into the edit is dropped with a beep; keys that type nothing (the arrows, Tab, Backspace,
// Delete, Ctrl+V and the other control codes) pass. A pasted text is not filtered here: the
// edits read their text as a number and say so when it is none.
class DigitFilter : public QObject {
    Q_OBJECT
public:
    // Filters the keys of control and lives as long as it. A spin box receives the keys for its
    // edit (the edit's focus goes to the box), so a spin box's filter sits on the box.
    explicit DigitFilter(QWidget *control);

    // True when the key types something that is not a digit.
    static bool TypesNonDigit(const QKeyEvent &event);
    // TypesNonDigit with its beep: true when the key is to be dropped.
    static bool DropKey(const QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Installs a DigitFilter on control.
void InstallDigitFilter(QWidget *control);

} // namespace FormControls
