#pragma once

#include "domain/repositories/record_list.h"

#include <QList>
#include <QString>

class QWidget;
class ViewModel;

// What a screen says when its lists left out rows that could not be read.
namespace UnreadableNotice {

// "1 agreement could not be read and is not shown.", "1 property and 2 units could not be read
// and are not shown."; each (table, id) counts once. Empty for no rows.
QString sentence(const QList<UnreadableRow> &rows);

// While `screen` is shown, each finished load of the models whose lists left rows out is told
// once on this screen, as an error notice: when the screen is shown and whenever a model
// changes, once none of them is loading any more. Each screen tells of a load once, whatever
// another screen told. The watch lives as long as the screen.
void watch(QWidget *screen, const QList<ViewModel *> &models);

} // namespace UnreadableNotice
