#include "app/real_estate_app.h"

#include "app/app_shell.h"
#include "app/route_screens.h"
#include "app/shell_theme.h"
#include "core/errors/error_handler.h"
#include "features/auth/auth_loading_screen.h"
#include "shared/components/notice_bar.h"
#include "shared/context/app_context.h"
#include "shared/shell/shell_appearance.h"
#include "shared/shell/shell_session.h"
#include "shared/theme/theme_controller.h"

#include <QLabel>
#include <QLocale>
#include <QStackedLayout>

RealEstateApp::RealEstateApp(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , _context(context)
{
    setObjectName(QStringLiteral("realEstateApp"));
    setWindowTitle(QStringLiteral("Tolvex Ivrel"));
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setMinimumSize(360, 520);
    _stack = new QStackedLayout(this);
    _stack->setContentsMargins(0, 0, 0, 0);

    // The settings are read first, then the session: the first read makes each.
    ShellAppearance &appearance = _context.appearance();
    ShellSession &session = _context.session();
    connect(&appearance, &ShellAppearance::changed, this, &RealEstateApp::_update);
    connect(&session, &ShellSession::changed, this, &RealEstateApp::_update);
    _applyTheme(appearance.isDarkMode());
    // Notices of the whole application float at the bottom of this window.
    _notices = new NoticeBar(this);
    ErrorHandler::setPresenter(_notices);
    _update();
}

RealEstateApp::~RealEstateApp()
{
    ErrorHandler::setPresenter(nullptr);
}

RealEstateApp::Face RealEstateApp::faceFor(bool isCheckingAuth, bool isSignedIn)
{
    if (isCheckingAuth)
        return Face::loading;
    return isSignedIn ? Face::frame : Face::login;
}

void RealEstateApp::_update()
{
    const bool dark = _context.appearance().isDarkMode();
    if (dark != _darkApplied)
        _applyTheme(dark);

    const ShellSession &session = _context.session();
    const Face face = faceFor(session.isCheckingAuth(), session.currentUser().has_value());
    if (_hasFace && face == _face)
        return;
    _hasFace = true;
    _face = face;

    QWidget *next = nullptr;
    switch (face) {
    case Face::loading:
        next = new AuthLoadingScreen(this);
        break;
    case Face::login:
        next = RouteScreens::createLogin(_context, this);
        break;
    case Face::frame:
        next = new AppShell(_context, this);
        break;
    }
    // The frame learns its width before its first build decides the sidebar.
    next->resize(size());
    _stack->addWidget(next);
    _stack->setCurrentWidget(next);
    if (_screen) {
        // The old face may be running the click that signed out; let it finish first, out of
        // the window (it still holds what the last user saw, and is no longer kept up to date).
        _stack->removeWidget(_screen);
        _screen->hide();
        _screen->setParent(nullptr);
        _screen->deleteLater();
    }
    _screen = next;
    emit faceChanged(face);
}

void RealEstateApp::_applyTheme(bool dark)
{
    // The theme controller cross-fades every open window from the old look.
    _darkApplied = dark;
    ThemeController::instance().setTransitionMs(themeTransitionMs);
    ShellTheme::apply(dark);
}
