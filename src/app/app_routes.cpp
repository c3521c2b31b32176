/*
 * Answers route questions from one fixed table: a path is valid if it is listed, and its title
 * comes from the same row. The bottom bar has a second, shorter table whose routes must also be in
 * the first, because AppShell ignores navigation to an unknown path.
 */
#include "app/app_routes.h"

#include <algorithm>

// Initialised before main starts, in no set order relative to other source files, so another
// file's static initialiser must not read these.
const QString AppRoutes::dashboard = QStringLiteral("/dashboard");
const QString AppRoutes::settings = QStringLiteral("/settings");

const QList<AppRoutes::Route> &AppRoutes::all()
{
    // Built at the first call and kept until exit, so callers may hold on to the returned
    // reference.
    static const QList<Route> routes = {
        { QStringLiteral("/dashboard"), QStringLiteral("Dashboard") },
        { QStringLiteral("/properties"), QStringLiteral("Properties") },
        { QStringLiteral("/units"), QStringLiteral("Units") },
        { QStringLiteral("/services"), QStringLiteral("Services & Charges") },
        { QStringLiteral("/tenants"), QStringLiteral("Tenants") },
        { QStringLiteral("/agreements"), QStringLiteral("Agreements") },
        { QStringLiteral("/billing"), QStringLiteral("Billing & Dues") },
        { QStringLiteral("/reports"), QStringLiteral("Reports & Analytics") },
        { QStringLiteral("/settings"), QStringLiteral("Settings & Preferences") },
    };
    return routes;
}

bool AppRoutes::isKnown(const QString &path)
{
    const auto &routes = all();
    // The match is exact and case-sensitive: "/billing" is known, while "/Billing" and "/billing/"
    // are not.
    return std::any_of(
        routes.begin(), routes.end(), [&](const Route &route) { return route.path == path; });
}

QString AppRoutes::titleFor(const QString &path)
{
    for (const Route &route : all()) {
        if (route.path == path)
            return route.title;
    }
    return QStringLiteral("Tolvex Ivrel");
}

const QList<AppRoutes::BottomItem> &AppRoutes::bottomItems()
{
    // Labels are shorter than the page titles, such as "Billing" for "Billing & Dues". Units,
    // services and agreements have no item here.
    static const QList<BottomItem> items = {
        { QStringLiteral("dashboard"), QStringLiteral("Dashboard"), QStringLiteral("/dashboard") },
        { QStringLiteral("apartment"), QStringLiteral("Properties"),
            QStringLiteral("/properties") },
        { QStringLiteral("people_alt"), QStringLiteral("Tenants"), QStringLiteral("/tenants") },
        { QStringLiteral("receipt_long"), QStringLiteral("Billing"), QStringLiteral("/billing") },
        { QStringLiteral("insights"), QStringLiteral("Reports"), QStringLiteral("/reports") },
        { QStringLiteral("settings"), QStringLiteral("Settings"), QStringLiteral("/settings") },
    };
    return items;
}
