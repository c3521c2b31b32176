#include "features/billing/seen_billing_page.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "features/agreements/agreement_view_model.h"
#include "features/billing/billing_view_model.h"
#include "features/properties/property_view_model.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/theme/theme_controller.h"

#include <utility>

SeenBillingPage::SeenBillingPage(QObject *page, const AgreementViewModel &agreements,
    const TenantViewModel &tenants, const PropertyViewModel &properties,
    const BillingViewModel &billing)
    : _agreements(agreements)
    , _tenants(tenants)
    , _properties(properties)
    , _billing(billing)
{
    QObject::connect(&ThemeController::instance(), &ThemeController::themeChanged, page,
        [this] { _themeChanged = true; });
}

SeenBillingPage::Changes SeenBillingPage::take()
{
    Changes changes;
    changes.lists = _lists.changed(_agreements.agreements(), _tenants.tenants(),
        _properties.properties(), _properties.units());
    changes.billing = _billingRevision != _billing.revision();
    _billingRevision = _billing.revision();
    const QDate today = Platform::clock().today();
    changes.day = _day != today;
    _day = today;
    changes.theme = std::exchange(_themeChanged, false);
    return changes;
}
