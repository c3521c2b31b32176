#include "app/app_routes.h"
#include "app/app_shell.h"
#include "app/shell_theme.h"
#include "app/sync_chip.h"
#include "core/services/app_update_service.h"
#include "domain/services/billing_engine.h"
#include "domain/services/payment_service.h"
#include "features/billing/billing_view_model.h"
#include "features/dashboard/dashboard_view_model.h"
#include "navigation/app_sidebar.h"
#include "shared/context/app_context.h"
#include "shared/shell/preset_shell_appearance.h"
#include "shared/shell/preset_shell_session.h"
#include "shared/theme/focus_ring.h"
#include "support/contrast.h"
#include "support/fake_sync_service.h"
#include "support/focus_chain.h"
#include "support/memory_repositories.h"
#include "support/shown_parts.h"
#include "support/shown_text.h"
#include "support/test_main.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>

Q_DECLARE_METATYPE(SyncChip::State)

namespace {

const QStringList ownerOnly { "owner" };
const QStringList renterOnly { "renter" };
const QStringList bothRoles { "owner", "renter" };

// A context with a settable session, appearance and sync service.
struct Fixture
{
    TestSupport::FakeSyncService sync;
    AppContext context { &sync };
    PresetShellSession *session = nullptr;
    PresetShellAppearance *appearance = nullptr;

    explicit Fixture(const QStringList &roles = ownerOnly,
        const QString &name = QStringLiteral("Aster Kell"),
        const QString &email = QStringLiteral("aster@example.com"))
    {
        context.setSessionFactory([this](AppContext &) {
            auto made = std::make_unique<PresetShellSession>();
            session = made.get();
            return made;
        });
        context.setAppearanceFactory([this](AppContext &) {
            auto made = std::make_unique<PresetShellAppearance>();
            appearance = made.get();
            return made;
        });
        context.appearance();
        context.session();
        session->setUser(ShellSession::User { "API_1", name, email, roles });
    }

    std::unique_ptr<AppShell> shell(int width)
    {
        auto shell = std::make_unique<AppShell>(context);
        shell->resize(width, 700);
        shell->show();
        return shell;
    }
};

// Runs `seen` when `widget` is about to paint for the first time.
class FirstPaintProbe final : public QObject
{
public:
    FirstPaintProbe(QWidget &widget, std::function<void()> seen)
        : _seen(std::move(seen))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            _seen();
        }
        return false;
    }

private:
    std::function<void()> _seen;
};

template<typename T = QWidget> T *child(const QWidget &parent, const QString &name)
{
    return parent.findChild<T *>(name);
}

QString title(const AppShell &shell)
{
    return child<QLabel>(shell, QStringLiteral("pageTitle"))->text();
}

// The account menu as its user finds it: it is filled when it first opens.
QMenu *openedAccountMenu(const AppShell &shell)
{
    auto *menu = child<QMenu>(shell, QStringLiteral("accountMenuPopup"));
    if (menu && !menu->isVisible()) {
        menu->popup(shell.mapToGlobal(QPoint(600, 60)));
        menu->close();
    }
    return menu;
}

QStringList menuEntries(const AppShell &shell)
{
    QStringList entries;
    for (QAction *action : openedAccountMenu(shell)->actions())
        if (!action->isSeparator() && !action->data().toString().isEmpty())
            entries << action->data().toString() + "=" + action->text();
    return entries;
}

void triggerMenu(const AppShell &shell, const QString &value)
{
    for (QAction *action : openedAccountMenu(shell)->actions())
        if (action->data().toString() == value)
            action->trigger();
}

} // namespace

class TestAppShell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ShellTheme::apply(false); }

    void routeTable()
    {
        QCOMPARE(AppRoutes::all().size(), 9);
        QCOMPARE(AppRoutes::titleFor("/services"), QStringLiteral("Services & Charges"));
        QCOMPARE(AppRoutes::titleFor("/billing"), QStringLiteral("Billing & Dues"));
        QCOMPARE(AppRoutes::titleFor("/nowhere"), QStringLiteral("Tolvex Ivrel"));
        QStringList bottom;
        for (const auto &item : AppRoutes::bottomItems())
            bottom << item.label + " " + item.route;
        QCOMPARE(bottom,
            (QStringList { "Dashboard /dashboard", "Properties /properties", "Tenants /tenants",
                "Billing /billing", "Reports /reports", "Settings /settings" }));
    }

    void breakpoint_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("767 is narrow") << 767 << false;
        QTest::newRow("768 is wide") << 768 << true;
    }

    void breakpoint()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        Fixture f(bothRoles);
        auto shell = f.shell(width);
        QCOMPARE(shell->_isMobile(), !wide);
        QCOMPARE(shell->isSidebarOpen(), wide);
        if (!wide) // open the modal sidebar to see its presentation
            child<QToolButton>(*shell, "sidebarToggle")->click();
        QVERIFY(shell->sidebar());
        QCOMPARE(shell->sidebar()->params().presentation,
            wide ? SidebarPresentation::dock : SidebarPresentation::modal);
        QCOMPARE(child(*shell, "sidebarScrim")->isVisible(), !wide);

        auto *bar = child(*shell, "bottomNavBar");
        QCOMPARE(bar != nullptr, !wide);
        if (bar) {
            QStringList labels;
            for (auto *button : bar->findChildren<QAbstractButton *>())
                labels << button->text();
            QCOMPARE(labels,
                (QStringList {
                    "Dashboard", "Properties", "Tenants", "Billing", "Reports", "Settings" }));
        }
        QCOMPARE(child<SyncChip>(*shell, "syncChip")->showsLabel(), wide);
        // The role switch is a chip when wide and a compact icon button when narrow.
        auto *roleSwitch = child<QAbstractButton>(*shell, "roleSwitch");
        QVERIFY(roleSwitch);
        QCOMPARE(qobject_cast<QToolButton *>(roleSwitch) == nullptr, wide);
        QCOMPARE(wide ? roleSwitch->text() : roleSwitch->toolTip(),
            wide ? QStringLiteral("Tenant View") : QStringLiteral("Switch to Tenant View"));
    }

    void narrowChoicesCloseTheSidebarWideOnesKeepIt_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("way");
        for (int width : { 700, 1024 }) {
            const QByteArray suffix = width < 768 ? " narrow" : " wide";
            QTest::newRow("sidebar item" + suffix) << width << "sidebar";
            QTest::newRow("brand logo" + suffix) << width << "logo";
            QTest::newRow("account menu settings" + suffix) << width << "menu";
            QTest::newRow("sync chip" + suffix) << width << "chip";
            QTest::newRow("same route" + suffix) << width << "same";
        }
        QTest::newRow("bottom bar narrow") << 700 << "bottom";
    }

    void narrowChoicesCloseTheSidebarWideOnesKeepIt()
    {
        QFETCH(int, width);
        QFETCH(QString, way);
        Fixture f;
        auto shell = f.shell(width);
        if (!shell->isSidebarOpen())
            child<QToolButton>(*shell, "sidebarToggle")->click();
        QVERIFY(shell->isSidebarOpen());
        shell->_navigate("/units");
        if (width < 768)
            child<QToolButton>(*shell, "sidebarToggle")->click();

        QString expected;
        if (way == "sidebar") {
            shell->sidebar()->findChild<QAbstractButton *>("nav_tenants")->click();
            expected = "/tenants";
        } else if (way == "logo") {
            shell->sidebar()->findChild<QAbstractButton *>("sidebarLogo")->click();
            expected = "/dashboard";
        } else if (way == "menu") {
            triggerMenu(*shell, "settings");
            expected = "/settings";
        } else if (way == "chip") {
            child<SyncChip>(*shell, "syncChip")->click();
            expected = "/settings";
        } else if (way == "same") {
            shell->_navigate("/units");
            expected = "/units";
        } else if (way == "bottom") {
            child<QAbstractButton>(*shell, "bottom_reports")->click();
            expected = "/reports";
        }
        QCOMPARE(shell->currentRoute(), expected);
        QCOMPARE(title(*shell), AppRoutes::titleFor(expected));
        QCOMPARE(shell->isSidebarOpen(), width >= 768);
    }

    void unknownRoutesAreIgnored()
    {
        Fixture f;
        auto shell = f.shell(1024);
        shell->_navigate("/tenants");
        QPointer<QWidget> screen = shell->contentScreen();
        QSignalSpy changes(shell.get(), &AppShell::routeChanged);
        for (const char *route : { "/nowhere", "", "tenants", "/tenants/", "/DASHBOARD" })
            shell->_navigate(route);
        QCOMPARE(shell->currentRoute(), QStringLiteral("/tenants"));
        QCOMPARE(title(*shell), QStringLiteral("Tenants"));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(shell->contentScreen(), screen.data());
    }

    void everyVisitBuildsTheScreenAfresh()
    {
        Fixture f;
        auto shell = f.shell(1024);
        QCOMPARE(shell->currentRoute(), QStringLiteral("/dashboard"));
        QCOMPARE(
            shell->contentScreen()->property("route").toString(), QStringLiteral("/dashboard"));
        QPointer<QWidget> first = shell->contentScreen();
        shell->_navigate("/billing");
        QCOMPARE(shell->contentScreen()->property("route").toString(), QStringLiteral("/billing"));
        shell->_navigate("/dashboard");
        QVERIFY(shell->contentScreen() != first.data());
    }

    // The frame is built once, for the width it is first shown at: nothing before it is shown,
    // and what follows its first frame (the queue counts, a session notice that changes
    // nothing, the layout settling) leaves every part in place.
    void buildsItsFirstFrameOnce_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("compact");
        QTest::newRow("wide") << QSize(1024, 900) << false;
        QTest::newRow("wide and short: a compact sidebar") << QSize(1024, 480) << true;
        QTest::newRow("narrow") << QSize(700, 700) << false;
    }
    void buildsItsFirstFrameOnce()
    {
        QFETCH(QSize, size);
        QFETCH(bool, compact);
        Fixture f;
        auto shell = std::make_unique<AppShell>(f.context);
        shell->resize(size);
        f.session->setUser(
            ShellSession::User { "API_1", "Aster Kell", "aster@example.com", ownerOnly });
        f.sync.setState(false, 0, 0, false);
        QCoreApplication::processEvents();
        QVERIFY(!child(*shell, "shellHeader"));
        QVERIFY(!shell->contentScreen());

        TestSupport::ShownParts headers(shell.get(), QStringLiteral("shellHeader"));
        shell->show();
        QVERIFY(QTest::qWaitForWindowExposed(shell.get()));
        const QPointer<QWidget> header = child(*shell, "shellHeader");
        const QPointer<QWidget> screen = shell->contentScreen();
        const QPointer<QWidget> sidebar = shell->sidebar();
        QList<QPointer<SidebarNavItem>> items;
        if (sidebar) {
            for (SidebarNavItem *item : sidebar->findChildren<SidebarNavItem *>())
                items << item;
            QCOMPARE(items.size(), 9);
            QCOMPARE(shell->sidebar()->isCompact(), compact);
        }
        QCOMPARE(shell->isSidebarOpen(), size.width() >= AppShell::breakpoint);

        f.sync.setState(false, 0, 0, false);
        f.sync.setState(false, 3, 0, false);
        f.session->setUser(
            ShellSession::User { "API_1", "Aster Kell", "aster@example.com", ownerOnly });
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(headers.count(), 1);
        QVERIFY(header);
        QCOMPARE(child(*shell, "shellHeader"), header.data());
        QVERIFY(screen);
        QCOMPARE(shell->contentScreen(), screen.data());
        QCOMPARE(shell->sidebar(), sidebar.data());
        for (const QPointer<SidebarNavItem> &item : std::as_const(items))
            QVERIFY(item);
        if (sidebar) {
            // The badge follows the count in place.
            auto *settings = sidebar->findChild<SidebarNavItem *>(QStringLiteral("nav_settings"));
            QCOMPARE(settings->badge().text, QStringLiteral("3"));
        }
        QCOMPARE(
            child<SyncChip>(*shell, "syncChip")->look().label, QStringLiteral("3 changes to sync"));
    }

    // The first window's dashboard draws every part above its fold in the first frame; the
    // lists row below the fold is made right after that frame.
    void firstFrameHoldsOnlyTheDashboardsListsRow()
    {
        TestSupport::MemoryRepositories repos;
        Fixture f;
        f.context.setFactory<DashboardViewModel>([&repos](AppContext &) {
            return std::make_unique<DashboardViewModel>(DashboardViewModel::Repositories {
                repos.bills, repos.payments, repos.properties, repos.tenants, repos.units });
        });
        auto shell = std::make_unique<AppShell>(f.context);
        shell->resize(1200, 800);
        QStringList atFirstPaint;
        FirstPaintProbe probe(*shell, [&] {
            for (const char *part : { "moneyTiles", "portfolioTiles", "trendRow", "listsRow" }) {
                if (shell->findChild<QWidget *>(QLatin1String(part)))
                    atFirstPaint << QLatin1String(part);
            }
        });
        shell->show();
        QVERIFY(QTest::qWaitForWindowExposed(shell.get()));
        QTRY_VERIFY(!atFirstPaint.isEmpty());
        QCOMPARE(atFirstPaint, (QStringList { "moneyTiles", "portfolioTiles", "trendRow" }));
        QTRY_VERIFY(shell->findChild<QWidget *>(QStringLiteral("listsRow")));
    }

    // Docked when wide, a closed drawer when narrow, and never lost on the way between them.
    void sidebarFollowsTheWidthAndIsNeverLost()
    {
        Fixture f;
        auto shell = f.shell(1024);
        shell->sidebar()->findChild<QAbstractButton *>("sidebarModeControl")->click();
        QCOMPARE(shell->sidebarMode(), SidebarMode::icons);
        QCOMPARE(shell->sidebar()->width(), 64);

        shell->resize(600, 700); // the drawer does not open over the content by itself
        QVERIFY(!shell->isSidebarOpen());
        QVERIFY(!shell->sidebar());
        QVERIFY(!child(*shell, "sidebarScrim")->isVisible());
        QVERIFY(child(*shell, "bottomNavBar"));
        child<QToolButton>(*shell, "sidebarToggle")->click();
        QCOMPARE(shell->sidebar()->params().presentation, SidebarPresentation::modal);
        QCOMPARE(shell->sidebar()->params().mode, SidebarMode::pages);
        QCOMPARE(shell->sidebar()->width(), 260);
        QVERIFY(child(*shell, "sidebarScrim")->isVisible());
        // Tapping the scrim closes the drawer.
        QTest::mouseClick(child(*shell, "sidebarScrim"), Qt::LeftButton, {}, QPoint(500, 300));
        QVERIFY(!shell->isSidebarOpen());
        QVERIFY(!shell->sidebar());

        shell->resize(1100, 700); // docked again, in the stored mode
        QVERIFY(shell->isSidebarOpen());
        QCOMPARE(shell->sidebar()->params().presentation, SidebarPresentation::dock);
        QCOMPARE(shell->sidebar()->params().mode, SidebarMode::icons);
        QVERIFY(!child(*shell, "sidebarScrim")->isVisible());
        QVERIFY(!child(*shell, "bottomNavBar"));

        // An open drawer closes when the window narrows again.
        shell->resize(600, 700);
        child<QToolButton>(*shell, "sidebarToggle")->click();
        QVERIFY(shell->isSidebarOpen());
        shell->resize(700, 700);
        QVERIFY(shell->isSidebarOpen()); // still narrow: nothing changes
        shell->resize(1100, 700);
        shell->resize(600, 700);
        QVERIFY(!shell->isSidebarOpen());

        // A docked sidebar the user closed stays closed when the window comes back wide.
        shell->resize(1100, 700);
        child<QToolButton>(*shell, "sidebarToggle")->click();
        QVERIFY(!shell->isSidebarOpen());
        shell->resize(600, 700);
        shell->resize(1100, 700);
        QVERIFY(!shell->isSidebarOpen());
        QVERIFY(child(*shell, "sidebarToggle"));
    }

    // Tab goes header, sidebar, screen, bottom bar, also after the header was rebuilt.
    void tabFollowsReadingOrder_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("order");
        const QStringList nav { "nav_dashboard", "nav_properties", "nav_units", "nav_services",
            "nav_tenants", "nav_agreements", "nav_billing", "nav_reports", "nav_settings" };
        QTest::newRow("wide") << 1024
                              << (QStringList { "syncChip", "roleSwitch", "themeToggle",
                                      "accountMenu", "sidebarLogo", "sidebarModeControl" }
                                     + nav + QStringList { "sidebarSignOut", "sidebarToggle" });
        QTest::newRow("narrow") << 700
                                << QStringList { "syncChip", "roleSwitch", "themeToggle",
                                       "accountMenu", "bottom_dashboard", "bottom_properties",
                                       "bottom_tenants", "bottom_billing", "bottom_reports",
                                       "bottom_settings", "sidebarToggle" };
    }
    void tabFollowsReadingOrder()
    {
        QFETCH(int, width);
        QFETCH(QStringList, order);
        Fixture f(bothRoles);
        auto shell = f.shell(width);
        shell->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shell.get()));
        // A notice from the session rebuilds the header after the screen.
        f.session->setUser(
            ShellSession::User { "API_1", "Aster Kell", "a@example.com", bothRoles });
        child(*shell, "sidebarToggle")->setFocus(Qt::TabFocusReason);
        QCOMPARE(TestSupport::tabChain(int(order.size())), order);
    }

    // Pressing a header or sidebar control rebuilds it; the keyboard focus stays on it.
    void keyboardFocusSurvivesTheRebuild()
    {
        Fixture f;
        auto shell = f.shell(1024);
        shell->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shell.get()));
        child(*shell, "themeToggle")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(f.appearance->isDarkMode());
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("themeToggle"));
        QCOMPARE(FocusRing::instance()->target(), QApplication::focusWidget());

        child(*shell, "nav_units")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(shell->currentRoute(), QStringLiteral("/units"));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("nav_units"));
        ShellTheme::apply(false);
    }

    void sidebarToggleNamesItsAction()
    {
        Fixture f;
        auto shell = f.shell(1024);
        auto toggle = [&] { return child<QToolButton>(*shell, "sidebarToggle"); };
        QCOMPARE(toggle()->toolTip(), QStringLiteral("Close sidebar"));
        toggle()->click();
        QVERIFY(!shell->isSidebarOpen());
        QVERIFY(!shell->sidebar());
        QCOMPARE(toggle()->toolTip(), QStringLiteral("Open sidebar"));
    }

    void viewChoice_data()
    {
        QTest::addColumn<bool>("renterActive");
        QTest::addColumn<bool>("isOwner");
        QTest::addColumn<bool>("isRenter");
        QTest::addColumn<bool>("owner");
        QTest::newRow("owner") << false << true << false << true;
        QTest::newRow("both, owner view") << false << true << true << true;
        QTest::newRow("both, tenant view") << true << true << true << false;
        QTest::newRow("renter only") << false << false << true << false;
        QTest::newRow("renter only, renter active") << true << false << true << false;
        QTest::newRow("no roles") << false << false << false << true;
    }

    void viewChoice()
    {
        QFETCH(bool, renterActive);
        QFETCH(bool, isOwner);
        QFETCH(bool, isRenter);
        QFETCH(bool, owner);
        QCOMPARE(AppShell::showsOwnerView(renterActive, isOwner, isRenter), owner);
    }

    void bothRolesSwitchViewsKeepingTheRoute()
    {
        Fixture f(bothRoles);
        auto shell = f.shell(1024);
        shell->_navigate("/reports");
        QVERIFY(shell->isOwnerViewShown());

        child<QAbstractButton>(*shell, "roleSwitch")->click();
        QVERIFY(!shell->isOwnerViewShown());
        QVERIFY(!shell->sidebar());
        QCOMPARE(shell->contentScreen()->objectName(), QStringLiteral("tenantPortal"));
        // The header names the portal and has no sidebar to toggle.
        QCOMPARE(title(*shell), QStringLiteral("Tenant Portal"));
        QVERIFY(!child(*shell, "sidebarToggle"));
        QCOMPARE(
            child<QAbstractButton>(*shell, "roleSwitch")->text(), QStringLiteral("Owner View"));
        QStringList entries = menuEntries(*shell);
        QCOMPARE(entries.first(), QStringLiteral("switch_role=Switch to Landlord View"));

        triggerMenu(*shell, "switch_role");
        QVERIFY(shell->isOwnerViewShown());
        QCOMPARE(shell->currentRoute(), QStringLiteral("/reports"));
        QCOMPARE(title(*shell), QStringLiteral("Reports & Analytics"));
        QCOMPARE(shell->contentScreen()->property("route").toString(), QStringLiteral("/reports"));
        QVERIFY(shell->isSidebarOpen());
    }

    void renterOnlyNeverSeesAnOwnerScreen()
    {
        Fixture f(renterOnly, QStringLiteral("Rhea Tenant"));
        for (bool renterActive : { false, true }) {
            f.session->setRenterRoleActive(renterActive);
            for (int width : { 700, 1024 }) {
                auto shell = f.shell(width);
                QVERIFY(!shell->isOwnerViewShown());
                QCOMPARE(shell->contentScreen()->objectName(), QStringLiteral("tenantPortal"));
                QVERIFY(!shell->sidebar());
                QVERIFY(!child(*shell, "bottomNavBar"));
                QVERIFY(!child(*shell, "roleSwitch"));
                QVERIFY(!child(*shell, "sidebarToggle"));
                QCOMPARE(title(*shell), QStringLiteral("Tenant Portal"));
                // The owner screens stay out of reach.
                shell->_navigate("/billing");
                QCOMPARE(title(*shell), QStringLiteral("Tenant Portal"));
                QCOMPARE(shell->contentScreen()->objectName(), QStringLiteral("tenantPortal"));
                QVERIFY(!menuEntries(*shell).join(",").contains("switch_role"));
                // No settings to open here: the menu does not offer an entry that does nothing.
                QVERIFY(!menuEntries(*shell).join(",").contains("settings="));
            }
        }
    }

    void syncChipPrecedence_data()
    {
        QTest::addColumn<bool>("syncing");
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("pending");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<qint64>("lastSyncedAt");
        QTest::addColumn<QString>("lastFailure"); // empty: the last outcome succeeded
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<SyncChip::State>("colours");

        using S = SyncChip::State;
        const qint64 synced = 1'750'000'000;
        QTest::newRow("syncing wins, error colours") << true << 2 << 5 << true << synced << ""
                                                     << "Syncing..."
                                                     << "Syncing in progress..." << S::errors;
        QTest::newRow("syncing, nothing queued, synced before")
            << true << 0 << 0 << true << synced << ""
            << "Syncing..."
            << "Syncing in progress..." << S::connected;
        QTest::newRow("errors over pending") << false << 2 << 5 << true << synced << ""
                                             << "Errors (2)"
                                             << "2 sync errors" << S::errors;
        QTest::newRow("25 changes wait after a good sync")
            << false << 0 << 25 << true << synced << ""
            << "25 changes to sync"
            << "25 changes wait to be sent to the cloud" << S::pending;
        QTest::newRow("one change waits") << false << 0 << 1 << true << qint64(0) << ""
                                          << "1 change to sync"
                                          << "1 change waits to be sent to the cloud" << S::pending;
        QTest::newRow("changes wait while offline")
            << false << 0 << 3 << false << qint64(0) << ""
            << "3 changes to sync"
            << "3 changes wait to be sent to the cloud" << S::pending;
        QTest::newRow("nothing waits, never synced")
            << false << 0 << 0 << true << qint64(0) << ""
            << "Not synced yet"
            << "This computer has not synced with the cloud yet" << S::pending;
        QTest::newRow("nothing waits, last sync failed")
            << false << 0 << 0 << true << synced << "Server unreachable."
            << "Sync failed"
            << "Last sync failed: Server unreachable." << S::errors;
        QTest::newRow("nothing waits, last sync succeeded")
            << false << 0 << 0 << true << synced << ""
            << "Cloud Synced"
            << "Cloud Connected" << S::connected;
        QTest::newRow("offline") << false << 0 << 0 << false << synced << ""
                                 << "Offline"
                                 << "Offline Mode" << S::offline;
    }

    void syncChipPrecedence()
    {
        QFETCH(bool, syncing);
        QFETCH(int, failed);
        QFETCH(int, pending);
        QFETCH(bool, connected);
        QFETCH(qint64, lastSyncedAt);
        QFETCH(QString, lastFailure);
        QFETCH(QString, label);
        QFETCH(QString, tooltip);
        QFETCH(SyncChip::State, colours);

        // The header's chip follows the service as it notifies.
        Fixture f;
        auto shell = f.shell(1024);
        const std::optional<SyncResult> outcome = lastFailure.isEmpty()
            ? SyncResult::succeeded(QStringLiteral("Sync completed successfully."))
            : SyncResult::failure(lastFailure);
        f.sync.setOutcome(outcome, lastSyncedAt);
        f.sync.setState(syncing, pending, failed, connected);
        auto *chip = child<SyncChip>(*shell, "syncChip");
        QCOMPARE(chip->look().label, label);
        QCOMPARE(chip->toolTip(), tooltip);
        QCOMPARE(chip->look().colourState, colours);
    }

    void accountMenu_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QString>("rolesLine");
        QTest::addColumn<QStringList>("entries");

        QTest::newRow("both roles") << " aster kell moor " << bothRoles << "AK"
                                    << "Roles: OWNER & RENTER"
                                    << QStringList { "switch_role=Switch to Tenant View",
                                           "settings=Settings", "logout=Sign Out" };
        QTest::newRow("owner, blank name")
            << "   " << ownerOnly << "U"
            << "Roles: OWNER" << QStringList { "settings=Settings", "logout=Sign Out" };
    }

    void accountMenu()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, roles);
        QFETCH(QString, initials);
        QFETCH(QString, rolesLine);
        QFETCH(QStringList, entries);

        Fixture f(roles, name);
        auto shell = f.shell(1024);
        auto *button = child<QToolButton>(*shell, "accountMenu");
        QCOMPARE(button->text(), initials);
        QCOMPARE(button->toolTip(), QStringLiteral("Account Menu"));
        openedAccountMenu(*shell);
        QCOMPARE(child<QLabel>(*shell, "accountRoles")->text(), rolesLine);
        QCOMPARE(menuEntries(*shell), entries);

        triggerMenu(*shell, "logout");
        QCOMPARE(f.session->logoutCount, 1);
        QVERIFY(!child(*shell, "accountMenu"));
    }

    // The menu is filled when it first opens: once, however often it opens, and not at all when
    // the user has gone by then (a click that races a sign-out).
    void accountMenuIsFilledOnceWhenOpened()
    {
        Fixture f;
        auto shell = f.shell(1024);
        QPointer<QMenu> menu = child<QMenu>(*shell, QStringLiteral("accountMenuPopup"));
        QVERIFY(menu);
        const QStringList entries { "settings=Settings", "logout=Sign Out" };
        QCOMPARE(menuEntries(*shell), entries);
        QCOMPARE(menuEntries(*shell), entries);

        Fixture gone;
        auto other = gone.shell(1024);
        QPointer<QMenu> unopened = child<QMenu>(*other, QStringLiteral("accountMenuPopup"));
        gone.session->setUser(std::nullopt);
        QVERIFY(unopened);
        unopened->popup(other->mapToGlobal(QPoint(600, 60)));
        unopened->close();
        QVERIFY(unopened->actions().isEmpty());
    }

    void accountTextsAreShownAsWritten()
    {
        const QString name = QStringLiteral("<b>Asha</b> <img src=x> &amp; Co");
        const QString email = QStringLiteral("<a href=\"http://x\">asha</a>@example.com");
        Fixture f(bothRoles, name, email);
        auto shell = f.shell(1024);
        openedAccountMenu(*shell);
        QCOMPARE(TestSupport::shownText(child<QLabel>(*shell, "accountName")), name);
        QCOMPARE(TestSupport::shownText(child<QLabel>(*shell, "accountEmail")), email);
        QCOMPARE(
            TestSupport::shownText(child<QLabel>(*shell, "accountRoles")), "Roles: OWNER & RENTER");
    }

    // The account entry is disabled so that it cannot be chosen; its text still reads.
    void accountMenuTextKeepsItsContrast_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void accountMenuTextKeepsItsContrast()
    {
        QFETCH(bool, dark);
        ShellTheme::apply(dark);
        Fixture f;
        auto shell = f.shell(1024);
        auto *menu = child<QMenu>(*shell, QStringLiteral("accountMenuPopup"));
        menu->popup(shell->mapToGlobal(QPoint(600, 60)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        for (const char *name : { "accountName", "accountEmail", "accountRoles" }) {
            auto *label = child<QLabel>(*menu, QString::fromLatin1(name));
            const QRect area(label->mapTo(menu, QPoint()), label->size());
            const double ratio = TestSupport::renderedContrast(menu, area);
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2:1").arg(name).arg(ratio)));
        }
        menu->close();
        ShellTheme::apply(false);
    }

    void themeToggleFlipsTheSetting()
    {
        Fixture f;
        auto shell = f.shell(1024);
        auto theme = [&] { return child<QToolButton>(*shell, "themeToggle"); };
        QCOMPARE(theme()->toolTip(), QStringLiteral("Switch to Dark Mode"));
        theme()->click();
        QVERIFY(f.appearance->isDarkMode());
        QCOMPARE(theme()->toolTip(), QStringLiteral("Switch to Light Mode"));
    }

    void updateCheckRunsOnceAfterTheFirstFrame()
    {
        Fixture f;
        auto shell = std::make_unique<AppShell>(f.context);
        QSignalSpy checks(shell.get(), &AppShell::updateCheckStarted);
        // The service's own check, which waits for the TLS set-up on the thread pool.
        QSignalSpy requests(&AppUpdateService::instance(), &AppUpdateService::checkStarted);
        shell->resize(1024, 700);
        QCoreApplication::processEvents();
        QCOMPARE(checks.count(), 0); // not before it is drawn
        shell->show();
        QVERIFY(QTest::qWaitForWindowExposed(shell.get()));
        QTRY_COMPARE(checks.count(), 1);
        QTRY_COMPARE(requests.count(), 1);
        shell->_navigate("/units");
        shell->resize(600, 700);
        shell->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(checks.count(), 1);
        QCOMPARE(requests.count(), 1);
    }

    void ownersBillsAreReadOnceTheFirstFrameIsUp_data()
    {
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<bool>("read");
        QTest::newRow("owner") << ownerOnly << true;
        QTest::newRow("renter: the portal has no bill lists of the owner") << renterOnly << false;
    }
    void ownersBillsAreReadOnceTheFirstFrameIsUp()
    {
        QFETCH(QStringList, roles);
        QFETCH(bool, read);
        TestSupport::MemoryRepositories repos;
        BillingEngine engine(repos.bills, repos.agreements, repos.units, repos.work);
        PaymentService payments(repos.payments, repos.bills, repos.audit, repos.work);
        Fixture f(roles);
        f.context.setFactory<BillingViewModel>([&](AppContext &) {
            return std::make_unique<BillingViewModel>(
                repos.bills, engine, repos.payments, payments, repos.work);
        });
        auto shell = std::make_unique<AppShell>(f.context);
        shell->resize(1024, 700);
        QCoreApplication::processEvents();
        QVERIFY(!f.context.existing<BillingViewModel>()); // nothing read before it is drawn
        QSignalSpy checks(shell.get(), &AppShell::updateCheckStarted);
        shell->show();
        QVERIFY(QTest::qWaitForWindowExposed(shell.get()));
        QTRY_COMPARE(checks.count(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(f.context.existing<BillingViewModel>() != nullptr, read);
        if (read)
            QTRY_VERIFY(repos.bills.callCount(QStringLiteral("getAllBills")) > 0);
    }
};

TOLVEX_TEST_MAIN(TestAppShell)
#include "tst_app_shell.moc"
