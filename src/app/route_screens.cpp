#include "app/route_screens.h"

#include "app/app_context.h"
#include "app/app_routes.h"
#include "app/route_placeholder_page.h"
#include "features/auth/login_screen.h"
#include "features/auth/mock_auth_provider.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_view_model.h"
#include "features/tenant_portal/tenant_portal_screen.h"
#include "features/tenant_portal/tenant_portal_view_model.h"

namespace RouteScreens {

QWidget *create(const QString &route, AppContext &context, QWidget *parent)
{
    const QString shown = AppRoutes::isKnown(route) ? route : AppRoutes::dashboard;
    if (shown == AppRoutes::settings && context.canMake<SettingsViewModel>()) {
        auto *screen = new SettingsScreen(context.settingsViewModel(), parent);
        // A pull from the sync card reloads the view models the context has made.
        screen->setProviderScope(&context);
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

QWidget *createLogin(AppContext &context, QWidget *parent)
{
    // A sign-in from here reloads the view models published under the context.
    if (context.canMake<MockAuthProvider>())
        return new LoginScreen(context.authProvider(), &context, parent);
    auto *page = new RoutePlaceholderPage(
        QStringLiteral("Sign In"), QStringLiteral("Sign in to Tolvex Ivrel to continue."), parent);
    page->setObjectName(QStringLiteral("loginScreen"));
    return page;
}

} // namespace RouteScreens
