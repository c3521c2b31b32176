/*
 * Picks a screen by comparing the route text and asking the context, through canMake, whether the
 * view models that screen depends on can be made. When a check in create() fails, control falls
 * through to a RoutePlaceholderPage titled for the same route, so the caller gets a widget either
 * way. Screens are made directly under the given parent, and create() records the route it settled
 * on in the "route" property. The renter settings have no such fallback, so
 * canCreateRenterSettings() has to be asked first.
 */
#include "app/route_screens.h"

#include "app/app_routes.h"
#include "app/route_placeholder_page.h"
#include "features/agreements/agreement_list_screen.h"
#include "features/agreements/agreement_view_model.h"
#include "features/auth/login_screen.h"
#include "features/auth/mock_auth_provider.h"
#include "features/billing/billing_screen.h"
#include "features/billing/billing_view_model.h"
#include "features/dashboard/dashboard_view_model.h"
#include "features/dashboard/owner_dashboard_screen.h"
#include "features/properties/property_list_screen.h"
#include "features/properties/property_view_model.h"
#include "features/reports/reports_screen.h"
#include "features/services/service_list_screen.h"
#include "features/services/service_view_model.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_view_model.h"
#include "features/tenant_portal/tenant_portal_screen.h"
#include "features/tenant_portal/tenant_portal_view_model.h"
#include "features/tenants/tenant_list_screen.h"
#include "features/tenants/tenant_view_model.h"
#include "features/units/unit_list_screen.h"
#include "shared/context/app_context.h"

namespace RouteScreens {

namespace {

// Made under its parent, so its widgets are styled once in the window's style rather than again
// when moved into it.
QWidget *hosted(QWidget *screen, const QString &route)
{
    screen->setProperty("route", route);
    return screen;
}

} // namespace

QWidget *create(const QString &route, AppContext &context, QWidget *parent)
{
    // From here on only `shown` is used, so an unknown route gives the dashboard's screen and also
    // carries the dashboard's route in its property, not the text that was asked for.
    const QString shown = AppRoutes::isKnown(route) ? route : AppRoutes::dashboard;
    if (shown == AppRoutes::settings && context.canMake<SettingsViewModel>()) {
        auto *screen = new SettingsScreen(context.settingsViewModel(), parent);
        // A context without a navigator still gets its settings screen; navigator() is called only
        // once hasNavigator() has confirmed there is one.
        if (context.hasNavigator())
            screen->setNavigator(&context.navigator());
        screen->setProperty("route", shown);
        return screen;
    }
    if (shown == QLatin1String("/services") && context.canMake<ServiceViewModel>())
        return hosted(new ServiceListScreen(context, parent), shown);
    if (shown == QLatin1String("/tenants") && context.canMake<TenantViewModel>())
        return hosted(new TenantListScreen(context, parent), shown);
    if (shown == QLatin1String("/billing") && context.canMake<BillingViewModel>())
        return hosted(new BillingScreen(context, parent), shown);
    if (shown == QLatin1String("/agreements") && context.canMake<AgreementViewModel>())
        return hosted(new AgreementListScreen(context, parent), shown);
    // Stays null when no branch matches or a needed view model cannot be made, and that null leads
    // to the placeholder. Reports needs three view models at once: if only the tenant one cannot
    // be made, it shows the placeholder too. Units has no check of its own kind and depends on the
    // property view model.
    QWidget *screen = nullptr;
    if (shown == AppRoutes::dashboard && context.canMake<DashboardViewModel>())
        screen = new OwnerDashboardScreen(context, parent);
    else if (shown == QLatin1String("/reports") && context.canMake<BillingViewModel>()
        && context.canMake<PropertyViewModel>() && context.canMake<TenantViewModel>())
        screen = new ReportsScreen(context, parent);
    else if (shown == QLatin1String("/properties") && context.canMake<PropertyViewModel>())
        screen = new PropertyListScreen(context, parent);
    else if (shown == QLatin1String("/units") && context.canMake<PropertyViewModel>())
        screen = new UnitListScreen(context, parent);
    if (screen) {
        screen->setProperty("route", shown);
        return screen;
    }
    auto *page = new RoutePlaceholderPage(
        AppRoutes::titleFor(shown), QStringLiteral("This page is on its way."), parent);
    page->setProperty("route", shown);
    return page;
}

QWidget *createTenantPortal(AppContext &context, QWidget *parent)
{
    if (context.canMake<TenantPortalViewModel>())
        return new TenantPortalScreen(
            context.model<TenantPortalViewModel>(), context.session(), parent);
    auto *page = new RoutePlaceholderPage(QStringLiteral("Tenant Portal"),
        QStringLiteral("Your unit, agreement, dues, payments and receipts will appear here."),
        parent);
    page->setObjectName(QStringLiteral("tenantPortal"));
    return page;
}

bool canCreateRenterSettings(AppContext &context)
{
    // The same condition that create() puts on the settings route.
    return context.canMake<SettingsViewModel>();
}

QWidget *createRenterSettings(AppContext &context, QWidget *parent)
{
    // The view model is fetched without a check here, so call this only after
    // canCreateRenterSettings() gave true.
    auto *screen = new SettingsScreen(context.settingsViewModel(), parent);
    screen->setRenterView(true);
    if (context.hasNavigator())
        screen->setNavigator(&context.navigator());
    screen->setProperty("route", AppRoutes::settings);
    return screen;
}

QWidget *createLogin(AppContext &context, QWidget *parent)
{
    // A sign-in from here reloads the view models published under the context.
    if (context.canMake<MockAuthProvider>())
        return new LoginScreen(context.authProvider(), parent);
    auto *page = new RoutePlaceholderPage(
        QStringLiteral("Sign In"), QStringLiteral("Sign in to Tolvex Ivrel to continue."), parent);
    page->setObjectName(QStringLiteral("loginScreen"));
    return page;
}

} // namespace RouteScreens
