#pragma once

#include <QString>

class FigureItem;
class QWidget;

// The labelled figures of the unit detail page and its occupant cards.
namespace UnitFigures {

// An amount in the active currency, as a display named `objectName`.
QWidget *money(double amount, int size, int weight, const char *objectName);
FigureItem *figure(const QString &label, const QString &value, QWidget *parent);
FigureItem *amountFigure(const QString &label, QWidget *amount, QWidget *parent);

} // namespace UnitFigures
