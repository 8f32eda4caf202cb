// The texts a user reads in tab bars and table views, for comparing what a window shows.
#pragma once

#include <QStringList>

class QAbstractItemModel;
class QTabWidget;

namespace guitest {

// The tab captions as set (a '&' that shows is doubled in them).
QStringList TabTexts(const QTabWidget *tabs);
// The names the tabs show: a doubled '&' is one character.
QStringList ShownTabNames(const QTabWidget *tabs);

// A table model's column titles, and the texts of one of its rows.
QStringList HeaderTexts(const QAbstractItemModel *model);
QStringList RowTexts(const QAbstractItemModel *model, int row);

} // namespace guitest
