/*
 * Reads back the texts a tab bar and a table model show, as string lists to compare; ShownTabNames
 * builds on TabTexts.
 */
#include "ShownTexts.h"

#include <QAbstractItemModel>
#include <QTabWidget>

namespace guitest {

QStringList TabTexts(const QTabWidget *tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

QStringList ShownTabNames(const QTabWidget *tabs)
{
    QStringList names = TabTexts(tabs);
    for (QString &name : names)
        name.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return names;
}

QStringList HeaderTexts(const QAbstractItemModel *model)
{
    QStringList texts;
    for (int k = 0; k < model->columnCount(); ++k)
        texts << model->headerData(k, Qt::Horizontal).toString();
    return texts;
}

QStringList RowTexts(const QAbstractItemModel *model, int row)
{
    QStringList texts;
    // Each cell's display-role text; a model with no columns gives an empty list.
    for (int k = 0; k < model->columnCount(); ++k)
        texts << model->index(row, k).data().toString();
    return texts;
}

} // namespace guitest
