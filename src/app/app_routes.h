#pragma once

#include <QList>
#include <QString>

// The frame's routes: the list of valid destinations and the source of the page titles.
class AppRoutes
{
public:
    struct Route
    {
        QString path;
        QString title;
    };

    // One destination of the bottom bar of a narrow window.
    struct BottomItem
    {
        QString icon; // Material icon name
        QString label;
        QString route;
    };

    static const QString dashboard; // "/dashboard", the first route of every frame
    static const QString settings; // "/settings"

    static const QList<Route> &all();
    static bool isKnown(const QString &path);
    // The route's page title; "Tolvex Ivrel" for a route outside the table.
    static QString titleFor(const QString &path);

    static const QList<BottomItem> &bottomItems();
};
