#pragma once

#include "navigation/app_sidebar.h"
#include "navigation/sidebar_mode.h"
#include "shared/shell/shell_session.h"

#include <QPointer>
#include <QWidget>

class AppContext;
class QHBoxLayout;
class QVBoxLayout;

// The frame shown while a user is signed in. Owner view: header, sidebar (docked from 768 px,
// modal below), content and, in a narrow window, the bottom bar. Tenant view: header and the
// tenant portal. It owns the current route and the sidebar's state, and is the only place where
// the route changes. The sidebar follows the width: a wide window shows it docked as the user
// last left it there (open at first), a window that turns narrow starts with its drawer closed.
class AppShell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int breakpoint = 768;

    explicit AppShell(AppContext &context, QWidget *parent = nullptr);
    ~AppShell() override;

    // The single way to change the route: a route outside the table is ignored; in a narrow window
    // choosing a destination closes the sidebar.
    void _navigate(const QString &route);

    QString currentRoute() const { return _currentRoute; }
    QString _pageTitle() const;
    bool _isMobile() const;
    SidebarMode sidebarMode() const { return _sidebarMode; }
    bool isSidebarOpen() const;
    bool isOwnerViewShown() const;
    QWidget *contentScreen() const { return _content; }
    AppSidebar *sidebar() const { return _sidebar; }

    static bool showsOwnerView(bool renterRoleActive, bool isOwner, bool isRenter);
    // The trimmed name's first two initials in capitals, or "U".
    static QString initialsFor(const std::optional<ShellSession::User> &user);

signals:
    void routeChanged(const QString &route);
    // The update check after the first frame has started.
    void updateCheckStarted();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // What a build reads besides the route, the width and the sidebar's state.
    struct Inputs
    {
        bool hasUser = false;
        QString userId;
        QString name;
        QString email;
        QStringList roles;
        bool renterActive = false;
        bool owner = false;
        bool renter = false;
        bool multipleRoles = false;
        bool darkSetting = false; // the theme toggle
        bool darkTheme = false; // the colours in force

        bool operator==(const Inputs &) const = default;
    };
    Inputs _inputs() const;

    void _rebuild();
    // A notice of the session, the appearance or the theme: rebuilds when it changed what the
    // frame shows. A frame not shown (not yet, or no longer: a sign-out retires it) waits until
    // it is.
    void _refresh();
    void _buildHeader();
    void _buildSidebar();
    void _buildFooterNavBar();
    // Makes the screen of the current route or view unless it is shown already; true when made.
    bool _ensureContent();
    // A renter chose Settings: their settings stand in for the portal until they go back.
    bool _showsRenterSettings() const;
    void _layoutBody();
    void _setSidebarOpen(bool open);
    void _setSidebarMode(SidebarMode mode);
    void _signOut();
    void _startUpdateCheck();
    void _warmUpOwnerModels();

    AppContext &_context;
    QPointer<ShellSession> _session;

    QString _currentRoute;
    SidebarMode _sidebarMode = SidebarMode::pages;
    bool _dockedOpen = true; // wide windows
    bool _drawerOpen = false; // narrow windows
    bool _layoutDecided = false;
    bool _firstFrameSeen = false;
    Inputs _builtFrom;

    bool _builtMobile = false;
    bool _builtOwner = true;
    QString _contentRoute;
    bool _contentIsPortal = false;
    bool _contentIsRenterSettings = false;

    QVBoxLayout *_root = nullptr;
    QWidget *_header = nullptr;
    QWidget *_body = nullptr;
    QWidget *_footer = nullptr;
    QWidget *_scrim = nullptr;
    QPointer<QWidget> _content;
    QPointer<AppSidebar> _sidebar;
};
