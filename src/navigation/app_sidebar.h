#pragma once

#include "core/services/sync/sync_service.h"
#include "navigation/sidebar_mode.h"
#include "navigation/sidebar_nav_item.h"
#include "navigation/sidebar_presentation.h"
#include "shared/shell/shell_session.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QScrollArea;
class QVBoxLayout;

// The navigation column of the owner view. It keeps no state of its own: what it shows comes from
// its parameters, the sign-in session and the sync service, and every action goes back to the
// frame through a callback.
class AppSidebar : public QWidget
{
    Q_OBJECT
public:
    struct Params
    {
        SidebarMode mode = SidebarMode::pages;
        SidebarPresentation presentation = SidebarPresentation::dock;
        QString currentRoute;
        std::function<void(const QString &)> onNavigate;
        std::function<void(SidebarMode)> onModeChanged;
        std::function<void()> onClose;
        std::function<void()> onLogout;
    };

    // `session` and `sync` may be null: the sidebar then draws without them.
    AppSidebar(Params params, ShellSession *session, SyncService *sync, QWidget *parent = nullptr);

    const Params &params() const { return _params; }
    // Set when the full column is taller than the sidebar: rows and spaces shrink, and the
    // branding strip stays only while the list fits above it; what still does not fit scrolls.
    bool isCompact() const { return _compact; }
    // The height the full column needs.
    int comfortableHeight() const { return _comfortableHeight; }

    static int widthFor(SidebarMode mode, SidebarPresentation presentation);
    static bool isActive(const QString &currentRoute, const QString &route);
    static SidebarNavItem::Badge badgeFor(
        SidebarMode mode, bool active, const SyncService::Stats &stats, const QColor &primary);
    // "User" when there is no user or the trimmed name is empty.
    static QString displayName(const std::optional<ShellSession::User> &user);
    // The first characters of the first two blank-separated parts of `name`, in capitals.
    static QString initialsFor(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _rebuild();
    // A change of the user: rebuilt now when shown, else when next shown (a frame that replaces
    // its sidebar hides the old one, which then has nothing to rebuild for).
    void _rebuildWhenShown();
    // What a notice of the session or the sync service changes, and only when it does.
    void _onSessionChanged();
    void _onSyncChanged();
    SidebarNavItem::Badge _settingsBadge() const;
    // The name, role and initials the user box shows.
    QStringList _shownUser() const;
    QWidget *_buildBrandHeader();
    QWidget *_buildModeControl();
    QWidget *_buildNavigation();
    QWidget *_buildSectionLabel(const QString &section);
    QWidget *_buildNavItem(const DrawerItem &item);
    QWidget *_buildUserSessionFooter();
    QWidget *_buildBrandFooter();
    void _fitBrandFooter();

    Params _params;
    QPointer<ShellSession> _session;
    QPointer<SyncService> _sync;
    QVBoxLayout *_layout = nullptr;
    QWidget *_content = nullptr;
    QPointer<QScrollArea> _navigation;
    QPointer<QWidget> _brandFooter;
    QPointer<SidebarNavItem> _settingsItem;
    QStringList _builtUser;
    bool _stale = false; // built for another theme or user than the one in force
    bool _compact = false;
    int _comfortableHeight = 0;
};
