#pragma once

#include <QString>

class AppContext;
class QWidget;

// Makes the screen the frame shows for a route, afresh on each visit. Screens that are not built
// yet show a placeholder page with the route's title.
namespace RouteScreens {

// The screen of `route`; a route outside the table shows the dashboard's screen.
QWidget *create(const QString &route, AppContext &context, QWidget *parent);
// The tenant portal of the tenant view.
QWidget *createTenantPortal(AppContext &context, QWidget *parent);
// The settings a renter may use; only when the context can make them.
bool canCreateRenterSettings(AppContext &context);
QWidget *createRenterSettings(AppContext &context, QWidget *parent);
// The login screen of the root screen.
QWidget *createLogin(AppContext &context, QWidget *parent);

} // namespace RouteScreens
