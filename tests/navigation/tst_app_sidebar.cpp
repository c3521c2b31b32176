/*
 * Exercises the sidebar by building real AppSidebar widgets and inspecting what they contain and
 * report. A test picks a mode, a presentation and a route, turns them into parameters whose
 * callbacks write into a local Calls record, and hands in a session and a sync service, or null
 * for either. It then finds children by object name, so those names are part of the contract
 * checked here. Changes to the user, the sync counts or the theme are pushed in from outside, and
 * the tests check whether the column was updated in place, rebuilt at once or rebuilt later.
 */
#include "app/shell_theme.h"
#include "navigation/app_sidebar.h"
#include "navigation/drawer_items.h"
#include "shared/shell/preset_shell_session.h"
#include "support/fake_sync_service.h"
#include "support/shown_text.h"
#include "support/test_main.h"

#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using Kind = SidebarNavItem::Badge::Kind;
// Storing these enums in a QVariant is what lets them serve as test data columns. The macro
// specialises a Qt template, so it has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(SidebarMode)
Q_DECLARE_METATYPE(SidebarPresentation)

namespace {

// Keeps the arguments of navigation and mode changes in call order, so a test can check sequence
// as well as count. Closing and signing out carry no argument and are only counted.
struct Calls
{
    QStringList navigated;
    QList<SidebarMode> modes;
    int closes = 0;
    int logouts = 0;
};

// The callbacks hold a reference to the caller's record, not a copy. It must therefore outlive any
// sidebar built from these parameters, which is why the tests declare their Calls before the
// sidebar.
AppSidebar::Params paramsFor(SidebarMode mode, SidebarPresentation presentation, Calls &calls,
    const QString &route = QStringLiteral("/dashboard"))
{
    AppSidebar::Params params;
    params.mode = mode;
    params.presentation = presentation;
    params.currentRoute = route;
    params.onNavigate = [&calls](const QString &r) { calls.navigated << r; };
    params.onModeChanged = [&calls](SidebarMode m) { calls.modes << m; };
    params.onClose = [&calls] { ++calls.closes; };
    params.onLogout = [&calls] { ++calls.logouts; };
    return params;
}

// Reads the label from each item's data, not from painted text, so in icons mode it still returns
// one entry per item although no captions are found.
QStringList visibleTexts(const AppSidebar &sidebar)
{
    // Section captions and items in the order they are laid out.
    QStringList texts;
    auto *list = sidebar.findChild<QWidget *>(QStringLiteral("sidebarNavigation"));
    // The search is recursive and untyped so that captions and items come back interleaved in one
    // list. Two typed searches would lose their relative order. The casts then drop the scroll
    // area's own helper objects.
    for (QObject *child : list->findChildren<QObject *>()) {
        if (auto *label = qobject_cast<QLabel *>(child);
            label && label->objectName() == QLatin1String("sectionLabel"))
            texts << label->text();
        else if (auto *item = qobject_cast<SidebarNavItem *>(child))
            texts << item->item().label;
    }
    return texts;
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name
// ending in _data. Tests build their own sidebar and record, but the theme is shared, so a test
// that changes it must put it back.
class TestAppSidebar : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so that they start from the same theme, the one the theme
    // test later restores.
    void initTestCase() { ShellTheme::apply(false); }

    void drawerItemsAndSections()
    {
        // The same count of nine is expected again where the built items are counted, so adding a
        // drawer entry means updating those tests too.
        QCOMPARE(DrawerItem::all().size(), 9);
        QStringList sections;
        for (const auto &section : DrawerItem::sections())
            sections << section.title;
        QCOMPARE(sections,
            (QStringList { "Overview", "Portfolio", "Operations", "Insights", "System" }));
        // Index 6 is the seventh entry across the sections: Dashboard, Properties, Units,
        // Services, Tenants and Agreements take 0 to 5. An entry inserted earlier shifts it.
        QCOMPARE(DrawerItem::all().at(6).label, QStringLiteral("Billing & Dues"));
        QCOMPARE(DrawerItem::all().at(6).route, QStringLiteral("/billing"));
    }

    // Windows down to 600 px tall (544 px for the docked sidebar under the header, 488 for the
    // drawer between the header and the bottom bar): the whole list fits, with shorter rows when
    // needed. Shorter still, it scrolls, and every entry can be scrolled into view above the
    // user box.
    void everyEntryStaysReachable_data()
    {
        QTest::addColumn<SidebarMode>("mode");
        QTest::addColumn<SidebarPresentation>("presentation");
        QTest::addColumn<int>("height");
        // When true, the list must have nothing to scroll. When false, that check is merely
        // skipped, and reachability is still tested.
        QTest::addColumn<bool>("fits");
        // Says whether the brand strip is showing. It is given up before the list starts to
        // scroll: at 544 the strip is gone but the entries still fit.
        QTest::addColumn<bool>("strip");
        const auto pages = SidebarMode::pages;
        const auto icons = SidebarMode::icons;
        const auto dock = SidebarPresentation::dock;
        const auto modal = SidebarPresentation::modal;
        // Heights are those of the sidebar, not the window. The header takes 56 px, so a 720 px
        // window leaves 664 when docked. The drawer loses 112, so 600 leaves 488.
        QTest::newRow("docked, tall window") << pages << dock << 844 << true << true;
        QTest::newRow("docked, 720 px window") << pages << dock << 664 << true << true;
        QTest::newRow("docked, 700 px window") << pages << dock << 644 << true << true;
        QTest::newRow("docked, 600 px window") << pages << dock << 544 << true << false;
        QTest::newRow("icons, 600 px window") << icons << dock << 544 << true << false;
        QTest::newRow("drawer, 600 px window with the bottom bar")
            << pages << modal << 488 << true << false;
        QTest::newRow("drawer, shorter") << pages << modal << 420 << false << false;
        QTest::newRow("docked, smaller still") << pages << dock << 400 << false << false;
    }
    void everyEntryStaysReachable()
    {
        QFETCH(SidebarMode, mode);
        QFETCH(SidebarPresentation, presentation);
        QFETCH(int, height);
        QFETCH(bool, fits);
        QFETCH(bool, strip);
        Calls calls;
        PresetShellSession session;
        session.setUser(ShellSession::User { "API_1", "Aster Kell", "a@example.com", { "owner" } });
        AppSidebar sidebar(paramsFor(mode, presentation, calls), &session, nullptr);
        sidebar.resize(AppSidebar::widthFor(mode, presentation), height);
        sidebar.show();
        // Child positions and visibility are only meaningful once the window is really on screen,
        // and the checks below depend on both.
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        // The session notifies a new name while the sidebar is shown: it rebuilds in place.
        session.setUser(
            ShellSession::User { "API_1", "Aster Kell Moor", "a@example.com", { "owner" } });
        // Lets pending layout and rebuild work finish before anything is measured. Child pointers
        // are fetched only after this point, since the rebuild may have destroyed earlier ones.
        QCoreApplication::processEvents();

        auto *scroll = sidebar.findChild<QScrollArea *>(QStringLiteral("sidebarNavigation"));
        auto *footer = sidebar.findChild<QWidget *>(QStringLiteral("sidebarUserFooter"));
        QVERIFY(scroll && footer);
        if (fits)
            QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
        // The compact state must follow from the height alone, measured against the sidebar's own
        // threshold, so the test holds no pixel limit of its own.
        QCOMPARE(sidebar.isCompact(), height < sidebar.comfortableHeight());
        auto *branding = sidebar.findChild<QWidget *>(QStringLiteral("sidebarBrandFooter"));
        // A strip that was never created and one that is merely hidden both count as absent.
        QCOMPARE(branding && branding->isVisible(), strip);
        // Both rectangles are mapped into the sidebar's coordinates, as the viewport and the
        // footer have different parents and could not be compared otherwise.
        const QRect viewport(
            scroll->viewport()->mapTo(&sidebar, QPoint()), scroll->viewport()->size());
        const QRect footerBox(footer->mapTo(&sidebar, QPoint()), footer->size());
        QVERIFY(!viewport.intersects(footerBox));
        const auto items = scroll->findChildren<SidebarNavItem *>();
        QCOMPARE(items.size(), 9);
        for (SidebarNavItem *item : items) {
            // Zero margins ask for just enough scrolling to show the item; the default margins
            // would demand extra space around it. The item's box has to be taken after this call
            // because scrolling moves it, while the viewport stays put.
            scroll->ensureWidgetVisible(item, 0, 0);
            const QRect box(item->mapTo(&sidebar, QPoint()), item->size());
            QVERIFY2(viewport.contains(box), qPrintable(item->item().label));
        }
    }

    // Mode matters only when docked, 196 against 64. The modal drawer is 260 wide in either mode.
    void width_data()
    {
        QTest::addColumn<SidebarMode>("mode");
        QTest::addColumn<SidebarPresentation>("presentation");
        QTest::addColumn<int>("width");
        QTest::newRow("dock pages") << SidebarMode::pages << SidebarPresentation::dock << 196;
        QTest::newRow("dock icons") << SidebarMode::icons << SidebarPresentation::dock << 64;
        QTest::newRow("modal pages") << SidebarMode::pages << SidebarPresentation::modal << 260;
        QTest::newRow("modal icons") << SidebarMode::icons << SidebarPresentation::modal << 260;
    }

    void width()
    {
        QFETCH(SidebarMode, mode);
        QFETCH(SidebarPresentation, presentation);
        QFETCH(int, width);
        QCOMPARE(AppSidebar::widthFor(mode, presentation), width);
        Calls calls;
        AppSidebar sidebar(paramsFor(mode, presentation, calls), nullptr, nullptr);
        // The constructor must apply the width itself: nothing here resizes or shows the sidebar
        // first.
        QCOMPARE(sidebar.width(), width);
    }

    // A route is active for itself and for paths beneath it, with the slash as the boundary.
    // "/billing/2026-01" continues "/billing" with a slash and matches, whereas "/billingx" shares
    // the letters but not the boundary.
    void isActive_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("active");
        QTest::newRow("same") << "/billing"
                              << "/billing" << true;
        QTest::newRow("below it") << "/billing/2026-01"
                                  << "/billing" << true;
        QTest::newRow("other") << "/billing"
                               << "/dashboard" << false;
        QTest::newRow("prefix without slash") << "/billingx"
                                              << "/billing" << false;
    }

    void isActive()
    {
        QFETCH(QString, current);
        QFETCH(QString, route);
        QFETCH(bool, active);
        QCOMPARE(AppSidebar::isActive(current, route), active);
    }

    void onlyTheCurrentItemIsActive()
    {
        Calls calls;
        AppSidebar sidebar(paramsFor(SidebarMode::pages, SidebarPresentation::dock, calls,
                               QStringLiteral("/billing")),
            nullptr, nullptr);
        // Collecting the labels catches both failures at once: no active item gives an empty list,
        // and a second one gives an extra entry.
        QStringList active;
        for (auto *item : sidebar.findChildren<SidebarNavItem *>())
            if (item->isActive())
                active << item->item().label;
        QCOMPARE(active, QStringList { "Billing & Dues" });
    }

    void pagesModeShowsCaptionsIconsModeDoesNot()
    {
        Calls calls;
        AppSidebar pages(
            paramsFor(SidebarMode::pages, SidebarPresentation::dock, calls), nullptr, nullptr);
        // Captions are expected in capitals although the section titles are stored as "Overview"
        // and so on, so the label's text itself is upper case, not just its font. Five captions
        // and nine items make fourteen entries.
        QCOMPARE(visibleTexts(pages),
            (QStringList { "OVERVIEW", "Dashboard", "PORTFOLIO", "Properties", "Units", "Services",
                "OPERATIONS", "Tenants", "Agreements", "Billing & Dues", "INSIGHTS", "Reports",
                "SYSTEM", "Settings" }));
        AppSidebar icons(
            paramsFor(SidebarMode::icons, SidebarPresentation::dock, calls), nullptr, nullptr);
        QCOMPARE(visibleTexts(icons).size(), 9);
        QVERIFY(icons.findChildren<QLabel *>(QStringLiteral("sectionLabel")).isEmpty());
        // Without captions or room for words, the tooltip is where the user can read an entry's
        // name, so it must equal the label exactly.
        for (auto *item : icons.findChildren<SidebarNavItem *>())
            QCOMPARE(item->toolTip(), item->item().label);
    }

    // Failures outrank pending work: 3 failed with 2 pending gives "!", not a number. Pages mode
    // has room for a pill with text, icons mode only for an empty dot. An active item turns the
    // pill white, whatever the cause.
    void syncBadge_data()
    {
        QTest::addColumn<SidebarMode>("mode");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("fill");

        // Darker than red F44336 and amber FFA000 / FFC107 so that the white text and the dot
        // stand out (see tst_contrast).
        const QColor redPill(0xE6, 0x1C, 0x0D), redDot(0xF4, 0x43, 0x36),
            amberDot(0xBB, 0x8C, 0x00), amberPill(0xA5, 0x67, 0x00);
        // The kind travels through the table as a plain integer, so the enum needs no metatype
        // declaration; the test casts the result the same way before comparing.
        const int none = int(Kind::none), dot = int(Kind::dot), pill = int(Kind::pill);
        QTest::newRow("failed, pages")
            << SidebarMode::pages << false << 3 << 2 << pill << "!" << redPill;
        QTest::newRow("failed, icons")
            << SidebarMode::icons << false << 3 << 2 << dot << "" << redDot;
        QTest::newRow("pending, pages")
            << SidebarMode::pages << false << 0 << 4 << pill << "4" << amberPill;
        QTest::newRow("pending, pages, active")
            << SidebarMode::pages << true << 0 << 4 << pill << "4" << QColor(Qt::white);
        QTest::newRow("failed, pages, active")
            << SidebarMode::pages << true << 1 << 0 << pill << "!" << QColor(Qt::white);
        QTest::newRow("pending, icons")
            << SidebarMode::icons << false << 0 << 4 << dot << "" << amberDot;
        // The invalid colour is only a filler, as the fill is not compared when there is no badge.
        QTest::newRow("nothing, pages")
            << SidebarMode::pages << false << 0 << 0 << none << "" << QColor();
        QTest::newRow("nothing, icons")
            << SidebarMode::icons << false << 0 << 0 << none << "" << QColor();
    }

    void syncBadge()
    {
        QFETCH(SidebarMode, mode);
        QFETCH(bool, active);
        QFETCH(int, failed);
        QFETCH(int, pending);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QColor, fill);

        const QColor primary(0x3B, 0x66, 0xF5);
        // The counts go in as pending then failed, the reverse of the table's columns. Swapped,
        // the row with 0 failed and 4 pending would yield "!" instead of "4".
        const auto badge = AppSidebar::badgeFor(mode, active, { pending, failed }, primary);
        QCOMPARE(int(badge.kind), kind);
        QCOMPARE(badge.text, text);
        if (badge.kind != Kind::none)
            QCOMPARE(badge.fill, fill);
        // Only a pill carries text. On an active item its text takes the primary colour passed in,
        // against the white fill; otherwise the text is white.
        if (badge.kind == Kind::pill)
            QCOMPARE(badge.textColor, active ? primary : QColor(Qt::white));
    }

    void onlySettingsCarriesTheBadgeAndFollowsTheService()
    {
        TestSupport::FakeSyncService sync;
        Calls calls;
        AppSidebar sidebar(
            paramsFor(SidebarMode::pages, SidebarPresentation::dock, calls), nullptr, &sync);
        // Looks the item up afresh on each call, so it reports the badge of whichever item is in
        // the column now, even after a rebuild.
        auto settingsBadge = [&] {
            return sidebar.findChild<SidebarNavItem *>(QStringLiteral("nav_settings"))->badge();
        };
        QCOMPARE(settingsBadge().kind, Kind::none);
        // Each count changes the badge where it is; the column is not built again.
        const QPointer<SidebarNavItem> item
            = sidebar.findChild<SidebarNavItem *>(QStringLiteral("nav_settings"));
        // The second argument acts as the pending count and the third as the failed count: 4 and 0
        // give "4", then 0 and 1 give "!". The badge is read straight after, with no event
        // processing, so the update must be immediate.
        sync.setState(false, 4, 0, false);
        QCOMPARE(settingsBadge().kind, Kind::pill);
        QCOMPARE(settingsBadge().text, QStringLiteral("4"));
        sync.setState(false, 0, 1, false);
        QCOMPARE(settingsBadge().text, QStringLiteral("!"));
        // The guarded pointer turns null if the item is destroyed. This matters because a new item
        // could be allocated at the old address and pass a comparison of raw pointers.
        QVERIFY(item);
        QCOMPARE(sidebar.findChild<SidebarNavItem *>(QStringLiteral("nav_settings")), item.data());
        for (auto *item : sidebar.findChildren<SidebarNavItem *>())
            if (item->item().id != QLatin1String("settings"))
                QCOMPARE(item->badge().kind, Kind::none);

        // Without a sync service there is no badge at all.
        AppSidebar bare(
            paramsFor(SidebarMode::pages, SidebarPresentation::dock, calls), nullptr, nullptr);
        QCOMPARE(bare.findChild<SidebarNavItem *>(QStringLiteral("nav_settings"))->badge().kind,
            Kind::none);
    }

    // A session notice rebuilds the column only when the user box would read otherwise, and a
    // hidden sidebar (one its frame has just replaced) waits until it is shown again.
    void followsTheUserOnlyWhenItChanges()
    {
        PresetShellSession session;
        const ShellSession::User aster { "API_1", "Aster Kell", "a@example.com", { "owner" } };
        session.setUser(aster);
        Calls calls;
        AppSidebar sidebar(
            paramsFor(SidebarMode::pages, SidebarPresentation::dock, calls), &session, nullptr);
        sidebar.resize(196, 800);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        // Reads the tooltip because the label itself may be shortened to fit the column.
        auto name = [&] {
            return sidebar.findChild<QLabel *>(QStringLiteral("sidebarUserName"))->toolTip();
        };
        const QPointer<SidebarNavItem> item
            = sidebar.findChild<SidebarNavItem *>(QStringLiteral("nav_units"));

        // Setting an identical user must leave the column alone. Had it been rebuilt, the guarded
        // pointer would be null or differ from the item found now.
        session.setUser(aster);
        QCOMPARE(sidebar.findChild<SidebarNavItem *>(QStringLiteral("nav_units")), item.data());

        sidebar.hide();
        session.setUser(ShellSession::User { "API_1", "Ivo Brand", "a@example.com", { "owner" } });
        QCOMPARE(sidebar.findChild<SidebarNavItem *>(QStringLiteral("nav_units")), item.data());
        // The rebuild that was put off happens within show() itself, as the new name is expected
        // without processing events first.
        sidebar.show();
        QCOMPARE(TestSupport::shownText(name()), QStringLiteral("Ivo Brand"));
        // In pages mode the tile is a label, while in icons mode the same object name belongs to a
        // tool button, so the type given to the lookup matters.
        QCOMPARE(
            TestSupport::shownText(sidebar.findChild<QLabel *>(QStringLiteral("sidebarUserTile"))),
            QStringLiteral("IB"));
    }

    // A new theme reaches the widgets in no set order, so the frame around a sidebar may still
    // replace it: the sidebar is rebuilt once the change has gone round, and only if still shown.
    void aNewThemeRebuildsOnceItHasGoneRound_data()
    {
        QTest::addColumn<bool>("hiddenMeanwhile");
        QTest::newRow("still shown") << false;
        QTest::newRow("hidden meanwhile, as by a frame replacing it") << true;
    }
    void aNewThemeRebuildsOnceItHasGoneRound()
    {
        QFETCH(bool, hiddenMeanwhile);
        Calls calls;
        AppSidebar sidebar(
            paramsFor(SidebarMode::pages, SidebarPresentation::dock, calls), nullptr, nullptr);
        sidebar.resize(196, 800);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        auto units
            = [&] { return sidebar.findChild<SidebarNavItem *>(QStringLiteral("nav_units")); };
        const QPointer<SidebarNavItem> before = units();

        ShellTheme::apply(true);
        // A failing check returns from the function at once, so the theme is restored by a guard
        // instead of a last line. Being declared after the sidebar, the guard runs while the
        // sidebar still exists.
        const auto light = qScopeGuard([] { ShellTheme::apply(false); });
        // Straight after the change the old item must still be there: the rebuild is queued, not
        // done inside the theme call. That gap is what lets a frame hide the sidebar first.
        QCOMPARE(units(), before.data());
        if (hiddenMeanwhile)
            sidebar.hide();
        QCoreApplication::processEvents();
        // One comparison serves both rows: hidden, the item must be the same as before; still
        // shown, it must be a different one.
        QCOMPARE(units() == before.data(), hiddenMeanwhile);
        if (hiddenMeanwhile) {
            // The skipped rebuild is owed, not dropped: showing the sidebar again has to bring it
            // in the new theme, without waiting for events.
            sidebar.show();
            QVERIFY(units() != before.data());
        }
    }

    void presentationsShowTheirControls()
    {
        Calls calls;
        AppSidebar modal(
            paramsFor(SidebarMode::pages, SidebarPresentation::modal, calls), nullptr, nullptr);
        QVERIFY(modal.findChild<QToolButton *>(QStringLiteral("sidebarClose")));
        // These lookups find hidden children too, so a null result proves the control was not
        // created at all for this presentation.
        QVERIFY(!modal.findChild<QWidget *>(QStringLiteral("sidebarModeControl")));
        QVERIFY(modal.findChild<QWidget *>(QStringLiteral("sidebarBrandFooter")));
        QVERIFY(!modal.findChildren<QLabel *>(QStringLiteral("sectionLabel")).isEmpty());

        AppSidebar icons(
            paramsFor(SidebarMode::icons, SidebarPresentation::dock, calls), nullptr, nullptr);
        QVERIFY(!icons.findChild<QToolButton *>(QStringLiteral("sidebarClose")));
        auto *mode = icons.findChild<QToolButton *>(QStringLiteral("sidebarModeControl"));
        QVERIFY(mode);
        // The tooltip names what a click will do, not the current state, so icons mode offers to
        // expand and pages mode to collapse.
        QCOMPARE(mode->toolTip(), QStringLiteral("Expand sidebar labels"));
        QVERIFY(!icons.findChild<QWidget *>(QStringLiteral("sidebarBrandFooter")));
        QVERIFY(!icons.findChild<QWidget *>(QStringLiteral("sidebarUserName")));

        AppSidebar pages(
            paramsFor(SidebarMode::pages, SidebarPresentation::dock, calls), nullptr, nullptr);
        QCOMPARE(pages.findChild<QToolButton *>(QStringLiteral("sidebarModeControl"))->toolTip(),
            QStringLiteral("Collapse to icons"));
    }

    void actionsGoBackThroughTheCallbacks()
    {
        Calls calls;
        AppSidebar modal(
            paramsFor(SidebarMode::pages, SidebarPresentation::modal, calls), nullptr, nullptr);
        // The sidebars in this test are never shown; click() triggers the button without needing a
        // visible window or mouse position.
        modal.findChild<SidebarNavItem *>(QStringLiteral("nav_tenants"))->click();
        modal.findChild<QToolButton *>(QStringLiteral("sidebarLogo"))->click();
        modal.findChild<QToolButton *>(QStringLiteral("sidebarClose"))->click();
        modal.findChild<QToolButton *>(QStringLiteral("sidebarSignOut"))->click();
        QCOMPARE(calls.navigated, (QStringList { "/tenants", "/dashboard" }));
        // One close after four clicks means that choosing an entry in the drawer does not also
        // report a close. Whoever handles the navigation has to close the drawer.
        QCOMPARE(calls.closes, 1);
        QCOMPARE(calls.logouts, 1);

        AppSidebar dock(
            paramsFor(SidebarMode::pages, SidebarPresentation::dock, calls), nullptr, nullptr);
        // The callback receives the mode being asked for, not the one in force: the pages sidebar
        // reports icons, and the icons sidebar reports pages.
        dock.findChild<QToolButton *>(QStringLiteral("sidebarModeControl"))->click();
        AppSidebar icons(
            paramsFor(SidebarMode::icons, SidebarPresentation::dock, calls), nullptr, nullptr);
        icons.findChild<QToolButton *>(QStringLiteral("sidebarModeControl"))->click();
        // In icons mode the user tile doubles as the sign-out button. The record is shared with
        // the drawer above, so the expected total is two.
        icons.findChild<QToolButton *>(QStringLiteral("sidebarUserTile"))->click();
        QCOMPARE(calls.modes, (QList<SidebarMode> { SidebarMode::icons, SidebarMode::pages }));
        QCOMPARE(calls.logouts, 2);
    }

    // Owner wins when both roles are held; a lone renter, or no session, reads as "Tenant".
    // Initials come from the first two words at most, so "Aster Kell Moor" gives "AK". A blank
    // name falls back to "User" and hence "U".
    void userFooter_data()
    {
        QTest::addColumn<bool>("hasSession");
        QTest::addColumn<QString>("name"); // "-" means nobody signed in
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("initials");

        QTest::newRow("owner") << true << "Aster Kell Moor" << QStringList { "owner" }
                               << "Aster Kell Moor"
                               << "Owner"
                               << "AK";
        QTest::newRow("both roles")
            << true << "Ivo Brand" << QStringList { "owner", "renter" } << "Ivo Brand"
            << "Owner"
            << "IB";
        QTest::newRow("renter") << true << "rhea" << QStringList { "renter" } << "rhea"
                                << "Tenant"
                                << "R";
        QTest::newRow("no name") << true << "   " << QStringList { "owner" } << "User"
                                 << "Owner"
                                 << "U";
        QTest::newRow("no session") << false << "-" << QStringList {} << "User"
                                    << "Tenant"
                                    << "U";
        // Initials are taken from the raw characters: the first two words are "<b>Asha</b>" and
        // "<img", each beginning with "<".
        QTest::newRow("markup in the name is text")
            << true << "<b>Asha</b> <img src=x> &amp;" << QStringList { "owner" }
            << "<b>Asha</b> <img src=x> &amp;"
            << "Owner"
            << "<<";
    }

    void userFooter()
    {
        QFETCH(bool, hasSession);
        QFETCH(QString, name);
        QFETCH(QStringList, roles);
        QFETCH(QString, shownName);
        QFETCH(QString, role);
        QFETCH(QString, initials);

        PresetShellSession session;
        if (name != QLatin1String("-"))
            session.setUser(ShellSession::User { "API_1", name, "a@b.c", roles });
        Calls calls;
        // Both modes are run on each row because they present the same user differently: separate
        // labels in one, initials plus a tooltip in the other.
        for (SidebarMode mode : { SidebarMode::pages, SidebarMode::icons }) {
            AppSidebar sidebar(paramsFor(mode, SidebarPresentation::dock, calls),
                hasSession ? &session : nullptr, nullptr);
            using TestSupport::shownText;
            if (mode == SidebarMode::pages) {
                auto *name = sidebar.findChild<QLabel *>(QStringLiteral("sidebarUserName"));
                QCOMPARE(shownText(name->toolTip()), shownName);
                // The label may cut the name short, but never reads it as markup.
                QCOMPARE(name->textFormat(), Qt::PlainText);
                // Dropping the last character removes the ellipsis of a shortened name, and what
                // remains must begin the full one. An uncut "rhea" becomes "rhe", which still
                // passes. The label must not be empty, as there would be nothing to drop.
                QVERIFY2(shownName.startsWith(name->text().chopped(1)), qPrintable(name->text()));
                QCOMPARE(shownText(sidebar.findChild<QLabel *>(QStringLiteral("sidebarUserRole"))),
                    role);
                QCOMPARE(shownText(sidebar.findChild<QLabel *>(QStringLiteral("sidebarUserTile"))),
                    initials);
            } else {
                auto *tile = sidebar.findChild<QToolButton *>(QStringLiteral("sidebarUserTile"));
                QCOMPARE(tile->text(), initials);
                // With no name or role label in this mode, the tooltip carries both, as in "Ivo
                // Brand (Owner)" followed by the sign-out hint on its own line.
                QCOMPARE(
                    shownText(tile->toolTip()), shownName + " (" + role + ")\nClick to Sign Out");
            }
        }
    }
};

// The .moc file has to be included after the class because a Q_OBJECT class defined in a .cpp file
// needs its generated code compiled in the same unit.
TOLVEX_TEST_MAIN(TestAppSidebar)
#include "tst_app_sidebar.moc"
