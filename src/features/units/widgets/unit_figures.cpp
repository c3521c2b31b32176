/*
 * Wraps the shared display components so that plain values and currency amounts get the same
 * labelled form.
 */
#include "features/units/widgets/unit_figures.h"

#include "shared/components/currency_display.h"
#include "shared/components/portfolio_widgets.h"

namespace UnitFigures {

QWidget *money(double amount, int size, int weight, const char *objectName)
{
    // Made without a parent: the caller has to place it in a widget that takes ownership, as
    // amountFigure's item is given it.
    auto *display
        = new CurrencyDisplay({ .amount = amount, .fontSize = qreal(size), .fontWeight = weight });
    display->setObjectName(QString::fromLatin1(objectName));
    return display;
}

FigureItem *figure(const QString &label, const QString &value, QWidget *parent)
{
    return new FigureItem({ .label = label, .value = value }, parent);
}

FigureItem *amountFigure(const QString &label, QWidget *amount, QWidget *parent)
{
    return new FigureItem({ .label = label, .valueWidget = amount }, parent);
}

} // namespace UnitFigures
