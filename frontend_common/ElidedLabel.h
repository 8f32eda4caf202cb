// TElidedLabel: a one-line plain-text label for a text that names a file, such as the title of
// a report window. A file name may be 255 bytes without a blank, wider than any screen, and a
// QLabel is at least as wide as its text, so it would widen its window past the screen.
//
// This label shows its text on one line and is never wider than its layout gives it: a text
// that does not fit is cut in the middle with "…", so its start and its end (the count, the
// extension, the closing words) stay in view, and then the label's tool tip holds the whole
// text (ShownText::ToolTip, so a name that looks like markup is shown as it is). A text that
// fits has no tool tip. text() is always the whole text.
#pragma once

#include <QLabel>
#include <QString>

class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget *parent = nullptr);

    // Sets the whole text (plain text) and the tool tip for the label's width.
    void SetText(const QString &text);
    // What the label draws in its width: the whole text, or the text cut in the middle.
    QString DrawnText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void UpdateToolTip();
};
