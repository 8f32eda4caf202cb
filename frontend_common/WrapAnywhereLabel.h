// TWrapAnywhereLabel: a plain-text label for text that names files with their folders, such as
// "Cannot open file /home/…/nnnn….dbt". QLabel wraps at blanks only, and a path has none, so a
// long one would make the label, and its window, as wide as the path. This label breaks its
// lines between words where it can and inside a word that is wider than the line, so it is as
// wide as its layout gives it and as tall as its text then needs (height for width). text() is
// the whole text, and all of it is shown.
#pragma once

#include <QLabel>

class TWrapAnywhereLabel : public QLabel {
    Q_OBJECT
public:
    explicit TWrapAnywhereLabel(QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The height of the text in lines of the given width.
    int TextHeight(int width) const;
};
