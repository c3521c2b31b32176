/*
 * Holds the sidebar's destinations as one fixed table and derives the grouped view from it.
 * AppSidebar walks sections() at each rebuild, so adding or moving an entry in the table is enough
 * to change the column.
 */
#include "navigation/drawer_items.h"

const QList<DrawerItem> &DrawerItem::all()
{
    // Built on the first call and shared from then on. The id "settings" is what AppSidebar looks
    // for to place the sync badge, and each route is also the prefix by which isActive marks a
    // row.
    static const QList<DrawerItem> items = {
        { QStringLiteral("dashboard"), QStringLiteral("Dashboard"), QStringLiteral("/dashboard"),
            QStringLiteral("space_dashboard"), QStringLiteral("Overview") },
        { QStringLiteral("properties"), QStringLiteral("Properties"), QStringLiteral("/properties"),
            QStringLiteral("apartment"), QStringLiteral("Portfolio") },
        { QStringLiteral("units"), QStringLiteral("Units"), QStringLiteral("/units"),
            QStringLiteral("door_front"), QStringLiteral("Portfolio") },
        { QStringLiteral("services"), QStringLiteral("Services"), QStringLiteral("/services"),
            QStringLiteral("room_service"), QStringLiteral("Portfolio") },
        { QStringLiteral("tenants"), QStringLiteral("Tenants"), QStringLiteral("/tenants"),
            QStringLiteral("people_alt"), QStringLiteral("Operations") },
        { QStringLiteral("agreements"), QStringLiteral("Agreements"), QStringLiteral("/agreements"),
            QStringLiteral("description"), QStringLiteral("Operations") },
        { QStringLiteral("billing"), QStringLiteral("Billing & Dues"), QStringLiteral("/billing"),
            QStringLiteral("receipt_long"), QStringLiteral("Operations") },
        { QStringLiteral("reports"), QStringLiteral("Reports"), QStringLiteral("/reports"),
            QStringLiteral("insights"), QStringLiteral("Insights") },
        { QStringLiteral("settings"), QStringLiteral("Settings"), QStringLiteral("/settings"),
            QStringLiteral("settings"), QStringLiteral("System") },
    };
    return items;
}

// Groups by title, not by adjacency: an entry placed apart from its section still joins it. The
// present table gives Overview 1, Portfolio 3, Operations 3, Insights 1 and System 1.
QList<DrawerItem::Section> DrawerItem::sections()
{
    QList<Section> sections;
    for (const DrawerItem &item : all()) {
        auto it = std::find_if(sections.begin(), sections.end(),
            [&](const Section &s) { return s.title == item.section; });
        if (it == sections.end())
            sections.append({ item.section, { item } });
        else
            it->items.append(item);
    }
    return sections;
}
