// A tool tip shown the way hovering shows it, so that Qt's own path runs: the widget gets a
// QHelpEvent of type ToolTip at a point, answers it with QToolTip::showText, and Qt lays out
// and paints the tip's label, as rich text when the text looks like markup (loading the images
// it names). Used with FifoTrap to prove that a name never reaches that path as markup.
#pragma once

#include <QPoint>
#include <QString>

class QLabel;
class QWidget;

namespace guitest {

// Sends the tool-tip event to widget at pos (the widget's coordinates) and paints the tip that
// appears; returns its label, or nullptr when the widget showed none.
QLabel *HoverForToolTip(QWidget *widget, QPoint pos);

// What the tip's label shows to the eye: the text, or its plain text where Qt takes the text
// for rich text.
QString ShownTipText(const QLabel *tip);

} // namespace guitest
