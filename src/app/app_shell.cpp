#include "app/app_shell.h"

#include "app/app_routes.h"
#include "app/bottom_nav_bar.h"
#include "app/route_screens.h"
#include "app/shell_header.h"
#include "core/errors/started_task.h"
#include "core/network/api_client.h"
#include "core/services/app_update_service.h"
#include "features/agreements/agreement_view_model.h"
#include "features/billing/billing_view_model.h"
#include "features/dashboard/owner_dashboard_screen.h"
#include "features/properties/property_view_model.h"
#include "features/tenants/tenant_view_model.h"
#include "navigation/app_sidebar.h"
#include "shared/components/tab_order.h"
#include "shared/context/app_context.h"
#include "shared/shell/shell_appearance.h"
#include "shared/shell/shell_style.h"
#include "shared/theme/theme_controller.h"

#include <QDebug>
#include <QEvent>
#include <QFutureWatcher>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Makes T now when the context can; what it reads meanwhile is its own first load.
template<typename T> void makeIfMakeable(AppContext &context)
{
    if (context.canMake<T>())
        (void)context.model<T>();
}

// Hands a widget to the event loop for deletion; it may be running the click that led here.
void retire(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

// Covers the body of a narrow frame behind the modal sidebar; a tap closes the sidebar.
class Scrim : public QWidget
{
public:
    explicit Scrim(std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , _onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("sidebarScrim"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 138));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (_onTap)
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

} // namespace

AppShell::AppShell(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _session(&context.session())
    , _currentRoute(AppRoutes::dashboard)
{
    setObjectName(QStringLiteral("appShell"));
    _root = new QVBoxLayout(this);
    _root->setContentsMargins(0, 0, 0, 0);
    _root->setSpacing(0);
    _body = new QWidget(this);
    _body->setObjectName(QStringLiteral("shellBody"));
    _body->installEventFilter(this);
    _root->addWidget(_body, 1);
    _scrim = new Scrim([this] { _setSidebarOpen(false); }, _body);
    _scrim->hide();

    connect(_session, &ShellSession::changed, this, &AppShell::_refresh);
    connect(&_context.appearance(), &ShellAppearance::changed, this, &AppShell::_refresh);
    // Nothing is built yet: the first resize event, which comes with the first show, builds the
    // frame for the width it is shown at.
}

AppShell::~AppShell() = default;

bool AppShell::showsOwnerView(bool renterRoleActive, bool isOwner, bool isRenter)
{
    return !renterRoleActive && (isOwner || !isRenter);
}

QString AppShell::initialsFor(const std::optional<ShellSession::User> &user)
{
    const QString name = user ? user->name.trimmed() : QString();
    if (name.isEmpty())
        return QStringLiteral("U");
    return AppSidebar::initialsFor(name);
}

bool AppShell::isOwnerViewShown() const
{
    if (!_session)
        return true;
    return showsOwnerView(
        _session->isRenterRoleActive(), _session->isOwner(), _session->isRenter());
}

bool AppShell::_isMobile() const
{
    return width() < breakpoint;
}

QString AppShell::_pageTitle() const
{
    return AppRoutes::titleFor(_currentRoute);
}

void AppShell::_navigate(const QString &route)
{
    if (!AppRoutes::isKnown(route))
        return;
    const bool changed = route != _currentRoute;
    _currentRoute = route;
    if (_isMobile())
        _drawerOpen = false;
    _rebuild();
    if (changed)
        emit routeChanged(route);
}

bool AppShell::isSidebarOpen() const
{
    return _isMobile() ? _drawerOpen : _dockedOpen;
}

void AppShell::_setSidebarOpen(bool open)
{
    if (isSidebarOpen() == open)
        return;
    (_isMobile() ? _drawerOpen : _dockedOpen) = open;
    _rebuild();
}

void AppShell::_setSidebarMode(SidebarMode mode)
{
    if (_sidebarMode == mode)
        return;
    _sidebarMode = mode;
    _rebuild();
}

void AppShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool mobile = _isMobile();
    if (_layoutDecided && mobile == _builtMobile)
        return;
    _layoutDecided = true;
    // Turning narrow never opens the drawer over the content; turning wide again brings back
    // the docked sidebar, so closing the drawer cannot lose it.
    if (mobile)
        _drawerOpen = false;
    _rebuild();
}

void AppShell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ShellStyle::pageBackground(this));
    if (!_firstFrameSeen) {
        _firstFrameSeen = true;
        if (auto *dashboard = qobject_cast<OwnerDashboardScreen *>(_content.data()))
            QTimer::singleShot(0, dashboard, &OwnerDashboardScreen::finishBuilding);
        QTimer::singleShot(0, this, &AppShell::_startUpdateCheck);
        QTimer::singleShot(0, this, &AppShell::_warmUpOwnerModels);
    }
}

void AppShell::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        _refresh();
}

void AppShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _refresh();
}

bool AppShell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _body && event->type() == QEvent::Resize)
        _layoutBody();
    return QWidget::eventFilter(watched, event);
}

void AppShell::_startUpdateCheck()
{
    emit updateCheckStarted();
    // The check's request goes over TLS, whose library is loaded and set up on the thread pool
    // (some 15 ms) rather than here while the window goes on being drawn.
    auto *tlsReady = new QFutureWatcher<void>(this);
    connect(tlsReady, &QFutureWatcher<void>::finished, this, [this, tlsReady] {
        tlsReady->deleteLater();
        StartedTask::logFailures(AppUpdateService::instance().checkAndNotifyIfAvailable(this),
            QStringLiteral("Update check"));
    });
    tlsReady->setFuture(ApiClient::prepareTls());
}

void AppShell::_warmUpOwnerModels()
{
    // A large portfolio's lists take a moment to read: read them once the first frame is up, so
    // the owner's screens (reports, the billing desk, the dashboard's refresh) open on loaded
    // lists rather than on empty figures. The bills first: they are the most.
    if (!isOwnerViewShown())
        return;
    makeIfMakeable<BillingViewModel>(_context);
    makeIfMakeable<AgreementViewModel>(_context);
    makeIfMakeable<PropertyViewModel>(_context);
    makeIfMakeable<TenantViewModel>(_context);
}

void AppShell::_signOut()
{
    if (!_session)
        return;
    StartedTask::logFailures(_session->logout(), QStringLiteral("Sign-out"));
}

AppShell::Inputs AppShell::_inputs() const
{
    Inputs inputs;
    if (_session) {
        if (const std::optional<ShellSession::User> user = _session->currentUser()) {
            inputs.hasUser = true;
            inputs.userId = user->id;
            inputs.name = user->name;
            inputs.email = user->email;
            inputs.roles = user->roleNames;
        }
        inputs.renterActive = _session->isRenterRoleActive();
        inputs.owner = _session->isOwner();
        inputs.renter = _session->isRenter();
        inputs.multipleRoles = _session->hasMultipleRoles();
    }
    inputs.darkSetting = _context.appearance().isDarkMode();
    inputs.darkTheme = ThemeController::instance().isDarkMode();
    return inputs;
}

void AppShell::_refresh()
{
    if (_layoutDecided && isVisible() && _inputs() != _builtFrom)
        _rebuild();
}

void AppShell::_rebuild()
{
    // Before its width is known the frame builds nothing; changes meanwhile are read then.
    if (!_layoutDecided)
        return;
    const TabOrder::FocusKeeper focus(this);
    _builtFrom = _inputs();
    _builtMobile = _isMobile();
    _builtOwner = isOwnerViewShown();
    _buildHeader();
    const bool newContent = _ensureContent();
    _buildSidebar();
    _buildFooterNavBar();
    // Every part takes its place before it is shown: a widget lays itself out when shown, and
    // one shown at the size it was made with (or, the body, before the header and the bottom
    // bar take their share) would be laid out again at its real size.
    _root->activate();
    _layoutBody();
    const bool shown = isVisible();
    for (QWidget *part : { _header, _footer }) {
        if (part && shown)
            part->show();
    }
    if (newContent)
        _content->show();
    if (_sidebar)
        _sidebar->show();
    // Reading order: header, sidebar, the screen, bottom bar.
    TabOrder::chain({ _header, _sidebar, _content, _footer });
    focus.restore();
}

void AppShell::_buildHeader()
{
    retire(_header);
    const bool renterSettings = _showsRenterSettings();
    ShellHeader::Params params {
        .title = _builtOwner || renterSettings ? _pageTitle() : QStringLiteral("Tenant Portal"),
        .mobile = _builtMobile,
        .ownerView = _builtOwner,
        .renterSettings = renterSettings,
        .sidebarOpen = isSidebarOpen(),
        // The tenant view offers the settings only where it can open them.
        .offersSettings = _builtOwner || RouteScreens::canCreateRenterSettings(_context),
        .syncService = _context.syncService(),
        .session = _session,
        .appearance = &_context.appearance(),
        .onNavigate = [this](const QString &route) { _navigate(route); },
        .onToggleSidebar = [this] { _setSidebarOpen(!isSidebarOpen()); },
        .onSignOut = [this] { _signOut(); },
    };
    _header = new ShellHeader(std::move(params), this);
    _root->insertWidget(0, _header);
}

bool AppShell::_showsRenterSettings() const
{
    return !_builtOwner && _currentRoute == AppRoutes::settings
        && RouteScreens::canCreateRenterSettings(_context);
}

bool AppShell::_ensureContent()
{
    if (_showsRenterSettings()) {
        if (_content && _contentIsRenterSettings)
            return false;
        retire(_content);
        _content = RouteScreens::createRenterSettings(_context, _body);
        _contentIsPortal = false;
        _contentIsRenterSettings = true;
        _contentRoute = _currentRoute;
        return true;
    }
    if (!_builtOwner) {
        if (_content && _contentIsPortal)
            return false;
        retire(_content);
        _content = RouteScreens::createTenantPortal(_context, _body);
        _contentIsPortal = true;
        _contentIsRenterSettings = false;
        _contentRoute.clear();
    } else {
        if (_content && !_contentIsPortal && !_contentIsRenterSettings
            && _contentRoute == _currentRoute)
            return false;
        retire(_content);
        _content = RouteScreens::create(_currentRoute, _context, _body);
        _contentIsPortal = false;
        _contentIsRenterSettings = false;
        _contentRoute = _currentRoute;
        // A dashboard made for the first window has every part that window shows in its first
        // frame, and the lists row below them right after it (paintEvent); one opened later
        // brings its parts over a few turns.
        if (auto *dashboard = qobject_cast<OwnerDashboardScreen *>(_content);
            dashboard && !_firstFrameSeen)
            dashboard->buildForFirstFrame();
    }
    return true;
}

void AppShell::_buildSidebar()
{
    if (_sidebar)
        retire(_sidebar);
    _sidebar = nullptr;
    const bool showSidebar = _builtOwner && isSidebarOpen();
    if (showSidebar) {
        AppSidebar::Params params;
        params.mode = _builtMobile ? SidebarMode::pages : _sidebarMode;
        params.presentation = _builtMobile ? SidebarPresentation::modal : SidebarPresentation::dock;
        params.currentRoute = _currentRoute;
        params.onNavigate = [this](const QString &route) { _navigate(route); };
        params.onModeChanged = [this](SidebarMode mode) { _setSidebarMode(mode); };
        params.onClose = [this] { _setSidebarOpen(false); };
        params.onLogout = [this] { _signOut(); };
        _sidebar = new AppSidebar(std::move(params), _session, _context.syncService(), _body);
        if (_builtMobile) {
            auto *shadow = new QGraphicsDropShadowEffect(_sidebar);
            shadow->setBlurRadius(32);
            shadow->setOffset(4, 0);
            shadow->setColor(QColor(0, 0, 0, 138));
            _sidebar->setGraphicsEffect(shadow);
        }
    }
    _scrim->setVisible(showSidebar && _builtMobile);
}

void AppShell::_buildFooterNavBar()
{
    retire(_footer);
    _footer = nullptr;
    if (!_builtOwner || !_builtMobile)
        return;
    _footer = new BottomNavBar(
        _currentRoute, [this](const QString &route) { _navigate(route); }, this);
    _root->addWidget(_footer);
}

void AppShell::_layoutBody()
{
    const QRect area = _body->rect();
    const bool docked = _sidebar && !_builtMobile;
    const int sidebarWidth = _sidebar ? _sidebar->width() : 0;
    if (_content)
        _content->setGeometry(docked ? area.adjusted(sidebarWidth, 0, 0, 0) : area);
    if (_sidebar)
        _sidebar->setGeometry(0, 0, sidebarWidth, area.height());
    if (_scrim->isVisibleTo(_body)) {
        _scrim->setGeometry(area);
        _scrim->raise();
    }
    if (_sidebar)
        _sidebar->raise();
}
