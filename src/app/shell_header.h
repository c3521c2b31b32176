#pragma once

#include "app/shell_edge_bar.h"

#include <QString>
#include <functional>

class ShellAppearance;
class ShellSession;
class SyncService;

// The frame's header, built afresh whenever the frame changes: the sidebar toggle (owner view)
// or the way back to the portal (a renter's settings), the page title, the sync chip, the role
// switch for a user who holds both roles, the theme toggle and the account button with its menu.
class ShellHeader final : public ShellEdgeBar
{
public:
    struct Params
    {
        QString title {};
        bool mobile = false;
        bool ownerView = true;
        bool renterSettings = false; // a renter's settings stand in for the portal
        bool sidebarOpen = false;
        bool offersSettings = true; // the account menu's Settings
        SyncService *syncService = nullptr;
        ShellSession *session = nullptr; // none: nobody to show
        ShellAppearance *appearance = nullptr;
        std::function<void(const QString &)> onNavigate {};
        std::function<void()> onToggleSidebar {};
        std::function<void()> onSignOut {};
    };

    ShellHeader(Params params, QWidget *parent);
};
