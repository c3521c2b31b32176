#pragma once

#include "core/constants/domain_enums.h"
#include "shared/forms/app_dropdown.h"

#include <QList>
#include <QString>

// Pieces the bill dialogs share: the category list and the meter defaults of the utility
// categories.
namespace BillingForm {

// The four scopes of a dues run: 0 to 3 months ahead of the current month.
QList<AppDropdown::Item> monthsAheadItems();
// The eleven billing types in their declared order, by label.
QList<AppDropdown::Item> billingTypeItems();
// Electricity, gas and water are read from a meter.
bool isMetered(BillingType type);
// The usual rate per unit: "8.50" electricity, "45.00" gas, "15.00" anything else.
QString defaultRate(BillingType type);
// A bolt for electricity, a flame for gas, a gauge for anything else.
QString meterIcon(BillingType type);

} // namespace BillingForm
