#pragma once

#include <functional>

class QMenu;
class QWidget;
class ShellSession;

// The menu of the header's account button: the signed-in user's name, e-mail and roles, the
// switch between the two views for a user who holds both roles, Settings where the view can
// open them, and Sign Out.
namespace AccountMenu {

struct Params
{
    bool offersSettings = true;
    std::function<void()> onSettings {};
    std::function<void()> onSignOut {};
};

// The menu is filled when it is first about to show, from the user `session` holds then (none: it
// stays empty). It takes its colours from `parent`.
QMenu *build(ShellSession &session, Params params, QWidget *parent);

} // namespace AccountMenu
