#pragma once

#include <QList>
#include <QString>

// One destination of the sidebar.
struct DrawerItem
{
    QString id;
    QString label; // shown, and used as the tooltip
    QString route;
    QString icon; // Material icon name
    QString section;

    // The nine destinations, in the order the sidebar shows them.
    static const QList<DrawerItem> &all();

    struct Section
    {
        QString title;
        QList<DrawerItem> items;
    };
    // The items grouped by section: sections in order of first appearance, items in list order.
    static QList<Section> sections();
};
