/*
 * Supplies the fixed choices the bill dialogs offer, together with the default rate and icon of a
 * billing type. The functions keep no state, so they can be called in any order.
 */
#include "features/billing/billing_form.h"

#include "core/constants/enum_meta.h"

namespace BillingForm {

QList<AppDropdown::Item> monthsAheadItems()
{
    return {
        { .value = 0, .text = QStringLiteral("Current Month Only") },
        { .value = 1, .text = QStringLiteral("Current Month + Next Month (1 Month Ahead)") },
        { .value = 2, .text = QStringLiteral("Next 2 Months Ahead") },
        { .value = 3, .text = QStringLiteral("Next 3 Months Ahead") },
    };
}

QList<AppDropdown::Item> billingTypeItems()
{
    QList<AppDropdown::Item> items;
    // Follows the enum's own value list, so the dropdown has no second list of types to keep in
    // step.
    for (const BillingType type : Enums::values<BillingType>())
        items.append({ .value = QVariant::fromValue(type), .text = Enums::label(type) });
    return items;
}

bool isMetered(BillingType type)
{
    return type == BillingType::electricity || type == BillingType::gas
        || type == BillingType::water;
}

QString defaultRate(BillingType type)
{
    if (type == BillingType::electricity)
        return QStringLiteral("8.50");
    if (type == BillingType::gas)
        return QStringLiteral("45.00");
    // Water ends here, but so does a type that isMetered rejects: getting a rate does not show
    // that the type has a meter.
    return QStringLiteral("15.00");
}

QString meterIcon(BillingType type)
{
    if (type == BillingType::electricity)
        return QStringLiteral("bolt");
    if (type == BillingType::gas)
        return QStringLiteral("local_fire_department");
    return QStringLiteral("speed");
}

} // namespace BillingForm
