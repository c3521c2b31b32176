// Pages of the application shell: the loading screen and the frame in the owner and tenant views.
#include "gallery_registry.h"

#include "app/app_shell.h"
#include "app/startup_failure_page.h"
#include "core/services/sync/sync_service.h"
#include "features/auth/auth_loading_screen.h"
#include "navigation/app_sidebar.h"
#include "shared/context/app_context.h"
#include "shared/shell/preset_shell_appearance.h"
#include "shared/shell/preset_shell_session.h"

#include <QAbstractButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Draws the application frame and the two start-up screens without real services behind them. A
// sync service with fixed counts, a preset user and a preset appearance take their place.
// buildShell() assembles a new set for each frame page, parented to the host, navigates to a route
// and shortly afterwards clicks the sidebar controls the page asks for. ShellSetup carries what
// differs between those pages.
class GallerySync final : public SyncService
{
public:
    GallerySync(int pending, int failed, QObject *parent)
        : SyncService(parent)
    {
        // The counts are set once, in the constructor, so the frame finds them ready when it is
        // built.
        _setStats({ pending, failed });
    }
    bool isConnected() const override { return true; }
};

// What a page may vary about the frame. Pages fill it with designated initialisers, which must
// follow the order of the fields here, so reordering the fields breaks those pages.
struct ShellSetup
{
    QStringList roles;
    bool renterView = false;
    QString route = QStringLiteral("/dashboard");
    bool iconsMode = false;
    bool openNarrowSidebar = false;
    int pending = 3;
};

// Order matters here: factories and user first, then the session and its role, then the frame that
// reads them, then the delayed clicks.
void buildShell(QWidget *host, const GalleryContext &context, const ShellSetup &setup)
{
    auto *sync = new GallerySync(setup.pending, 0, host);
    auto *appContext = new AppContext(sync, host);
    auto *session = new PresetShellSession(host);
    auto *appearance = new PresetShellAppearance(host);
    appearance->setDarkMode(context.dark);
    // The factory copies the user at the moment it runs. The setUser() call further down therefore
    // has to come before the context is first asked for its session.
    appContext->setSessionFactory([session](AppContext &) {
        // The context owns what it makes; hand it a forwarding copy of the gallery's session.
        auto made = std::make_unique<PresetShellSession>();
        made->setUser(session->currentUser());
        return made;
    });
    appContext->setAppearanceFactory([dark = context.dark](AppContext &) {
        auto made = std::make_unique<PresetShellAppearance>();
        made->setDarkMode(dark);
        return made;
    });
    session->setUser(ShellSession::User { QStringLiteral("API_1"),
        QStringLiteral("Aster Kell Moor"), QStringLiteral("aster@example.com"), setup.roles });
    // The cast holds because the factory above makes a PresetShellSession. The renter role is set
    // on this copy and not on the original, since the factory hands over the user and nothing
    // else.
    auto &made = static_cast<PresetShellSession &>(appContext->session());
    made.setRenterRoleActive(setup.renterView);

    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    auto *shell = new AppShell(*appContext, host);
    shell->_navigate(setup.route);
    column->addWidget(shell);
    // After the frame has taken its size and decided its sidebar.
    QTimer::singleShot(10, shell, [shell, setup] {
        // The sidebar may be absent, as in a narrow window, so it is checked before use. The
        // lambda holds its own copy of setup because it runs after buildShell() has returned, and
        // the timer drops it if the shell is gone.
        if (setup.iconsMode && shell->sidebar())
            shell->sidebar()
                ->findChild<QAbstractButton *>(QStringLiteral("sidebarModeControl"))
                ->click();
        // The button toggles, so an open sidebar is left alone: another click would close it. In a
        // wide window the request has no effect.
        if (setup.openNarrowSidebar && shell->_isMobile() && !shell->isSidebarOpen())
            shell->findChild<QToolButton *>(QStringLiteral("sidebarToggle"))->click();
    });
}

} // namespace

GALLERY_PAGE(shellLoading,
    { QStringLiteral("shell_loading"),
        [](QWidget *host, const GalleryContext &) {
            auto *column = new QVBoxLayout(host);
            column->setContentsMargins(0, 0, 0, 0);
            column->addWidget(new AuthLoadingScreen(host));
        },
        560 })

// Start-up could not open the data file: a damaged file, its details shown.
GALLERY_PAGE(shellStartupFailure,
    { QStringLiteral("shell_startup_failure"),
        [](QWidget *host, const GalleryContext &) {
            auto *column = new QVBoxLayout(host);
            column->setContentsMargins(0, 0, 0, 0);
            // The failure is made up by hand from a path, a code and a message, so no file has to
            // be opened or damaged for this picture.
            auto *page = new StartupFailurePage(
                StartupFailure(QStringLiteral("/home/asha/.local/share/TolvexIvrel/"
                                              "real_estate_user_API_42.db"),
                    26, QStringLiteral("file is not a database (code 26)")),
                host);
            column->addWidget(page);
            if (auto *details
                = page->findChild<QAbstractButton *>(QStringLiteral("startupFailureDetailsButton")))
                details->click();
        },
        600 })

// Wide: docked sidebar with labels. Narrow: the modal sidebar open over the scrim.
GALLERY_PAGE(shellOwner,
    { QStringLiteral("shell_owner"),
        [](QWidget *host, const GalleryContext &context) {
            buildShell(host, context,
                { .roles = { QStringLiteral("owner"), QStringLiteral("renter") },
                    .openNarrowSidebar = true });
        },
        720 })

// Wide: docked sidebar in icons mode. Narrow: sidebar closed, the bottom bar.
GALLERY_PAGE(shellOwnerIcons,
    { QStringLiteral("shell_owner_icons"),
        [](QWidget *host, const GalleryContext &context) {
            // No pending changes here, where the other frame pages keep the default of three.
            buildShell(host, context,
                { .roles = { QStringLiteral("owner") },
                    .route = QStringLiteral("/billing"),
                    .iconsMode = true,
                    .pending = 0 });
        },
        720 })

GALLERY_PAGE(shellTenant,
    { QStringLiteral("shell_tenant"),
        [](QWidget *host, const GalleryContext &context) {
            // The user has both roles, and renterView makes the renter one active in the session
            // before the frame is built.
            buildShell(host, context,
                { .roles = { QStringLiteral("owner"), QStringLiteral("renter") },
                    .renterView = true });
        },
        720 })

// A short window: every sidebar entry stays reachable at 600 px.
GALLERY_PAGE(shellOwnerShort,
    { QStringLiteral("shell_owner_short"),
        [](QWidget *host, const GalleryContext &context) {
            // Everything but the role stays at its default: the dashboard route, three pending
            // changes, and no clicks on the sidebar.
            buildShell(host, context, { .roles = { QStringLiteral("owner") } });
        },
        600 })
