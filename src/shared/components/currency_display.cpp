/*
 * Formats the amount once into the label's text and keeps the raw number beside it; the style
 * factory captures weight and size by value, so it does not depend on `params` afterwards.
 */
#include "shared/components/currency_display.h"

#include "core/utils/currency_formatter.h"

CurrencyDisplay::CurrencyDisplay(const Params &params, QWidget *parent)
    : ThemedLabel(
        CurrencyFormatter::format(params.amount),
        [weight = params.fontWeight, size = params.fontSize](
            const QColor &c) { return AppTypography::financialNumber(c, weight, size); },
        TextRole::text, parent)
    , _amount(params.amount)
{
    if (params.color)
        setCustomColor(*params.color);
}
