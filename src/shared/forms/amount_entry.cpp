/*
 * Rounds the amount first and then looks for a fraction, so the choice of format matches the
 * digits shown.
 */
#include "shared/forms/amount_entry.h"

#include "domain/services/money_math.h"

#include <cmath>

namespace AmountEntry {

QString textFor(double amount)
{
    const double cents = MoneyMath::roundCents(amount);
    if (MoneyMath::isZero(cents - std::round(cents)))
        return MoneyMath::fixed(cents, 0);
    return MoneyMath::fixed(cents, 2);
}

} // namespace AmountEntry
