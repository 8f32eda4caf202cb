/*
 * Drives Qt's own tool-tip path by sending a ToolTip help event, then finds the tip label among
 * the top-level widgets. ShownTipText reads that label the way Qt decides to render it.
 */
#include "HoverToolTip.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace guitest {

QLabel *HoverForToolTip(QWidget *widget, QPoint pos)
{
    // Hiding any tip first stops a tip left over from an earlier hover from being taken for this
    // one.
    QToolTip::hideText();
    QHelpEvent hover(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &hover);
    if (!QToolTip::isVisible())
        return nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *tip = qobject_cast<QLabel *>(top);
        if (tip && tip->objectName() == QLatin1String("qtooltip_label") && tip->isVisible()) {
            tip->grab(); // lays the text out and paints it, as the screen would
            return tip;
        }
    }
    return nullptr;
}

QString ShownTipText(const QLabel *tip)
{
    // AutoText counts as rich only when Qt::mightBeRichText guesses the text is markup, which is
    // the same test the label itself applies.
    const bool rich = tip->textFormat() == Qt::RichText
                   || (tip->textFormat() == Qt::AutoText && Qt::mightBeRichText(tip->text()));
    if (!rich)
        return tip->text();
    QTextDocument document;
    document.setHtml(tip->text());
    return document.toPlainText();
}

} // namespace guitest
