#include "app/app_shell.h"

#include "app/app_routes.h"
#include "app/route_screens.h"
#include "app/sync_chip.h"
#include "core/errors/started_task.h"
#include "core/services/app_update_service.h"
#include "navigation/app_sidebar.h"
#include "shared/components/tab_order.h"
#include "shared/context/app_context.h"
#include "shared/shell/shell_appearance.h"
#include "shared/shell/shell_style.h"
#include "shared/theme/theme_controller.h"

#include <QAbstractButton>
#include <QDebug>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// The role colours fill the account button and the role chip under white text.
QColor ownerBlue()
{
    return ThemeController::roles().brandAccent;
}
QColor tenantSky()
{
    return ThemeController::roles().tenantAccent;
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

// A bar across the frame (the header, or the bottom bar of a narrow owner view): surface colour
// with a divider line on the side that faces the content.
class EdgeBar : public QWidget
{
public:
    enum class Divider { top, bottom };

    EdgeBar(Divider divider, QWidget *parent)
        : QWidget(parent)
        , _divider(divider)
    { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), ShellStyle::surface(this));
        const int y = _divider == Divider::top ? 0 : height() - 1;
        p.fillRect(QRect(0, y, width(), 1), ShellStyle::divider(this));
    }

private:
    Divider _divider;
};

// A label that cuts its text with an ellipsis instead of growing.
class ElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override { return { 0, QLabel::minimumSizeHint().height() }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        p.setFont(font());
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, width());
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, shown);
    }
};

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

// An icon glyph and an optional label on a filled pill (the wide role switch).
class RoleChip : public QAbstractButton
{
public:
    RoleChip(const QString &icon, const QString &label, const QColor &fill, QWidget *parent)
        : QAbstractButton(parent)
        , _icon(icon)
        , _fill(fill)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setProperty("focusRadius", 15);
    }
    QSize sizeHint() const override
    {
        const int text = QFontMetrics(ShellStyle::bodyFont(12, QFont::DemiBold))
                             .horizontalAdvance(this->text());
        return { text + 44, 30 };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = _fill;
        if (underMouse())
            fill = fill.darker(108);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setPen(Qt::white);
        p.setFont(ShellStyle::iconFont(16));
        p.drawText(QRectF(box.left() + 10, box.top(), 18, box.height()), Qt::AlignCenter,
            ShellStyle::iconGlyph(_icon));
        p.setFont(ShellStyle::bodyFont(12, QFont::DemiBold));
        p.drawText(box.adjusted(32, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    void enterEvent(QEnterEvent *event) override
    {
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        update();
        QAbstractButton::leaveEvent(event);
    }

private:
    QString _icon;
    QColor _fill;
};

// One destination of the bottom bar: icon above label, primary and bold when current.
class BottomNavButton : public QAbstractButton
{
public:
    BottomNavButton(const AppRoutes::BottomItem &item, bool current, QWidget *parent)
        : QAbstractButton(parent)
        , _item(item)
        , _current(current)
    {
        setObjectName(QStringLiteral("bottom_") + item.route.mid(1));
        setText(item.label);
        setToolTip(item.label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    }
    bool isCurrent() const { return _current; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour
            = _current ? ThemeController::roles().accentForeground : ShellStyle::muted(this);
        if (_current) {
            QColor pill = colour;
            pill.setAlphaF(ShellStyle::isDark(this) ? 0.2 : 0.1);
            p.setPen(Qt::NoPen);
            p.setBrush(pill);
            p.drawRoundedRect(QRectF(width() / 2.0 - 22, 5, 44, 24), 12, 12);
        }
        p.setPen(colour);
        p.setFont(ShellStyle::iconFont(20));
        p.drawText(QRect(0, 5, width(), 24), Qt::AlignCenter, ShellStyle::iconGlyph(_item.icon));
        const QFont font = ShellStyle::bodyFont(11, _current ? QFont::Bold : QFont::Medium);
        p.setFont(font);
        const QString label = QFontMetrics(font).elidedText(text(), Qt::ElideRight, width() - 4);
        p.drawText(QRect(2, 31, width() - 4, 18), Qt::AlignHCenter | Qt::AlignTop, label);
    }

private:
    AppRoutes::BottomItem _item;
    bool _current;
};

QToolButton *headerIconButton(
    const QString &name, const QString &icon, const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(ShellStyle::iconGlyph(icon));
    button->setFont(ShellStyle::iconFont(22));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(38, 38);
    button->setProperty("focusRadius", 19);
    return button;
}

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

    connect(_session, &ShellSession::changed, this, &AppShell::_rebuild);
    connect(&_context.appearance(), &ShellAppearance::changed, this, &AppShell::_rebuild);
    _rebuild();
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
        QTimer::singleShot(0, this, &AppShell::_startUpdateCheck);
    }
}

void AppShell::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        _rebuild();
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
    StartedTask::logFailures(AppUpdateService::instance().checkAndNotifyIfAvailable(this),
        QStringLiteral("Update check"));
}

void AppShell::_signOut()
{
    if (!_session)
        return;
    StartedTask::logFailures(_session->logout(), QStringLiteral("Sign-out"));
}

void AppShell::_rebuild()
{
    const TabOrder::FocusKeeper focus(this);
    _builtMobile = _isMobile();
    _builtOwner = isOwnerViewShown();
    _buildHeader();
    _buildBody();
    _buildFooterNavBar();
    _layoutBody();
    // Reading order: header, sidebar, the screen, bottom bar.
    TabOrder::chain({ _header, _sidebar, _content, _footer });
    focus.restore();
}

void AppShell::_buildHeader()
{
    retire(_header);
    auto *header = new EdgeBar(EdgeBar::Divider::bottom, this);
    _header = header;
    header->setObjectName(QStringLiteral("shellHeader"));
    header->setFixedHeight(56);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(8, 0, 12, 1);
    row->setSpacing(8);
    const bool mobile = _builtMobile;
    const QString mutedStyle
        = QStringLiteral("QToolButton { color: %1; border: none; border-radius: 19px; }"
                         "QToolButton:hover { background: %2; color: %3; }")
              .arg(ShellStyle::muted(this).name(), ShellStyle::pageBackground(this).name(),
                  ShellStyle::onSurface(this).name());

    // The tenant view has no sidebar to toggle; its one screen names itself, and its settings
    // lead back to it.
    const bool renterSettings = _showsRenterSettings();
    if (renterSettings) {
        auto *back = headerIconButton(QStringLiteral("backToPortal"), QStringLiteral("arrow_back"),
            QStringLiteral("Back to Tenant Portal"), header);
        back->setStyleSheet(mutedStyle);
        connect(back, &QToolButton::clicked, this, [this] { _navigate(AppRoutes::dashboard); });
        row->addWidget(back);
    } else if (_builtOwner) {
        const bool open = isSidebarOpen();
        auto *toggle = headerIconButton(QStringLiteral("sidebarToggle"),
            open ? QStringLiteral("menu_open") : QStringLiteral("menu"),
            open ? QStringLiteral("Close sidebar") : QStringLiteral("Open sidebar"), header);
        toggle->setStyleSheet(mutedStyle);
        connect(toggle, &QToolButton::clicked, this, [this] { _setSidebarOpen(!isSidebarOpen()); });
        row->addWidget(toggle);
    } else {
        row->addSpacing(8);
    }

    auto *title = new ElidedLabel(
        _builtOwner || renterSettings ? _pageTitle() : QStringLiteral("Tenant Portal"), header);
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setFont(ShellStyle::headingFont(mobile ? 17 : 19, QFont::DemiBold));
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, ShellStyle::onSurface(this));
    title->setPalette(titlePalette);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title, 1);

    auto *chip = new SyncChip(_context.syncService(), header);
    chip->setShowsLabel(!mobile);
    connect(chip, &SyncChip::clicked, this, [this] { _navigate(AppRoutes::settings); });
    row->addWidget(chip);

    if (_session && _session->hasMultipleRoles()) {
        const bool renterActive = _session->isRenterRoleActive();
        const QString icon = renterActive ? QStringLiteral("admin_panel_settings")
                                          : QStringLiteral("person_outline");
        const QColor colour = renterActive ? ownerBlue() : tenantSky();
        QAbstractButton *roleSwitch = nullptr;
        if (mobile) {
            auto *button = headerIconButton(QStringLiteral("roleSwitch"), icon,
                renterActive ? QStringLiteral("Switch to Owner View")
                             : QStringLiteral("Switch to Tenant View"),
                header);
            button->setStyleSheet(
                QStringLiteral("QToolButton { color: %1; border: none; }").arg(colour.name()));
            roleSwitch = button;
        } else {
            roleSwitch = new RoleChip(icon,
                renterActive ? QStringLiteral("Owner View") : QStringLiteral("Tenant View"), colour,
                header);
            roleSwitch->setObjectName(QStringLiteral("roleSwitch"));
        }
        connect(roleSwitch, &QAbstractButton::clicked, this, [this] {
            if (_session)
                _session->toggleRoleView();
        });
        row->addWidget(roleSwitch);
    }

    const bool dark = _context.appearance().isDarkMode();
    auto *theme = headerIconButton(QStringLiteral("themeToggle"),
        dark ? QStringLiteral("light_mode") : QStringLiteral("dark_mode"),
        dark ? QStringLiteral("Switch to Light Mode") : QStringLiteral("Switch to Dark Mode"),
        header);
    theme->setStyleSheet(mutedStyle);
    connect(theme, &QToolButton::clicked, this, [this] { _context.appearance().toggleDarkMode(); });
    row->addWidget(theme);

    const auto user = _session ? _session->currentUser() : std::nullopt;
    if (user) {
        auto *account = new QToolButton(header);
        account->setObjectName(QStringLiteral("accountMenu"));
        account->setText(initialsFor(user));
        account->setToolTip(QStringLiteral("Account Menu"));
        account->setAccessibleName(QStringLiteral("Account Menu"));
        account->setFont(ShellStyle::bodyFont(13, QFont::Bold));
        account->setFixedSize(36, 36);
        account->setProperty("focusRadius", 18);
        account->setCursor(Qt::PointingHandCursor);
        account->setPopupMode(QToolButton::InstantPopup);
        const QColor fill = _session->isRenterRoleActive() ? tenantSky() : ownerBlue();
        account->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; color: white;"
                           " border: none; border-radius: 18px; }"
                           "QToolButton:hover { background: %2; }"
                           "QToolButton::menu-indicator { image: none; width: 0; }")
                .arg(fill.name(), fill.darker(110).name()));
        account->setMenu(_buildAccountMenu(account));
        row->addWidget(account);
    }
    _root->insertWidget(0, header);
    if (isVisible())
        header->show();
}

QMenu *AppShell::_buildAccountMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("accountMenuPopup"));
    const auto user = _session->currentUser();

    auto *info = new QWidget(menu);
    auto *column = new QVBoxLayout(info);
    column->setContentsMargins(14, 10, 14, 8);
    column->setSpacing(2);
    // The user's own texts, never read as markup.
    auto *name = new QLabel(user->name, info);
    name->setObjectName(QStringLiteral("accountName"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(ShellStyle::bodyFont(13, QFont::DemiBold));
    auto *email = new QLabel(user->email, info);
    email->setObjectName(QStringLiteral("accountEmail"));
    email->setTextFormat(Qt::PlainText);
    email->setFont(ShellStyle::bodyFont(12));
    QStringList roles;
    for (const QString &role : user->roleNames)
        roles << role.toUpper();
    auto *roleLine
        = new QLabel(QStringLiteral("Roles: ") + roles.join(QStringLiteral(" & ")), info);
    roleLine->setObjectName(QStringLiteral("accountRoles"));
    roleLine->setTextFormat(Qt::PlainText);
    roleLine->setFont(ShellStyle::bodyFont(11, QFont::Medium));
    // The entry is disabled so that it cannot be chosen; its text keeps full contrast.
    name->setStyleSheet(QStringLiteral("color: %1;").arg(ShellStyle::onSurface(this).name()));
    roleLine->setStyleSheet(QStringLiteral("color: %1;").arg(ShellStyle::muted(this).name()));
    email->setStyleSheet(roleLine->styleSheet());
    column->addWidget(name);
    column->addWidget(email);
    column->addSpacing(2);
    column->addWidget(roleLine);
    auto *infoAction = new QWidgetAction(menu);
    infoAction->setDefaultWidget(info);
    infoAction->setEnabled(false);
    menu->addAction(infoAction);
    menu->addSeparator();

    const QColor iconColour = ShellStyle::muted(this);
    auto addEntry = [&](const QString &value, const QString &icon, const QString &text,
                        const QColor &colour) {
        QAction *action = menu->addAction(ShellStyle::glyphIcon(icon, colour), text);
        action->setObjectName(value);
        action->setData(value);
        return action;
    };
    if (_session->hasMultipleRoles()) {
        const bool ownerActive = !_session->isRenterRoleActive();
        QAction *switchRole = addEntry(QStringLiteral("switch_role"),
            ownerActive ? QStringLiteral("person_outline") : QStringLiteral("admin_panel_settings"),
            ownerActive ? QStringLiteral("Switch to Tenant View")
                        : QStringLiteral("Switch to Landlord View"),
            iconColour);
        connect(switchRole, &QAction::triggered, this, [this] {
            if (_session)
                _session->toggleRoleView();
        });
    }
    // The tenant view offers the settings only where it can open them.
    if (_builtOwner || RouteScreens::canCreateRenterSettings(_context)) {
        QAction *settings = addEntry(QStringLiteral("settings"), QStringLiteral("settings"),
            QStringLiteral("Settings"), iconColour);
        connect(settings, &QAction::triggered, this, [this] { _navigate(AppRoutes::settings); });
    }
    QAction *logout = addEntry(QStringLiteral("logout"), QStringLiteral("logout"),
        QStringLiteral("Sign Out"), ThemeController::roles().error);
    connect(logout, &QAction::triggered, this, &AppShell::_signOut);
    menu->setStyleSheet(QStringLiteral("QMenu { padding: 4px; border-radius: 10px; }"
                                       "QMenu::item { padding: 8px 18px; border-radius: 6px; }"
                                       "QMenu::item:selected { background: %1; }")
                            .arg(ShellStyle::pageBackground(this).name()));
    QFont logoutFont = logout->font();
    logoutFont.setWeight(QFont::DemiBold);
    logout->setFont(logoutFont);
    return menu;
}

bool AppShell::_showsRenterSettings() const
{
    return !_builtOwner && _currentRoute == AppRoutes::settings
        && RouteScreens::canCreateRenterSettings(_context);
}

void AppShell::_ensureContent()
{
    if (_showsRenterSettings()) {
        if (_content && _contentIsRenterSettings)
            return;
        retire(_content);
        _content = RouteScreens::createRenterSettings(_context, _body);
        _contentIsPortal = false;
        _contentIsRenterSettings = true;
        _contentRoute = _currentRoute;
        _content->show();
        return;
    }
    if (!_builtOwner) {
        if (_content && _contentIsPortal)
            return;
        retire(_content);
        _content = RouteScreens::createTenantPortal(_context, _body);
        _contentIsPortal = true;
        _contentIsRenterSettings = false;
        _contentRoute.clear();
    } else {
        if (_content && !_contentIsPortal && !_contentIsRenterSettings
            && _contentRoute == _currentRoute)
            return;
        retire(_content);
        _content = RouteScreens::create(_currentRoute, _context, _body);
        _contentIsPortal = false;
        _contentIsRenterSettings = false;
        _contentRoute = _currentRoute;
    }
    _content->show();
}

void AppShell::_buildBody()
{
    _ensureContent();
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
        _sidebar->show();
    }
    _scrim->setVisible(showSidebar && _builtMobile);
}

void AppShell::_buildFooterNavBar()
{
    retire(_footer);
    _footer = nullptr;
    if (!_builtOwner || !_builtMobile)
        return;
    auto *footer = new EdgeBar(EdgeBar::Divider::top, this);
    _footer = footer;
    footer->setObjectName(QStringLiteral("bottomNavBar"));
    footer->setFixedHeight(56);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(4, 1, 4, 0);
    row->setSpacing(0);
    for (const AppRoutes::BottomItem &item : AppRoutes::bottomItems()) {
        auto *button = new BottomNavButton(item, item.route == _currentRoute, footer);
        connect(button, &QAbstractButton::clicked, this,
            [this, route = item.route] { _navigate(route); });
        row->addWidget(button, 1);
    }
    _root->addWidget(footer);
    if (isVisible())
        footer->show();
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
