/*
 * Shows the service catalogue screen in a real window over in-memory repositories and checks its
 * counters, cards, paging, menu actions, reloads, colours and layout. Apart from the icon table,
 * which calls a static function, the tests put their rows into the repositories of _app first and
 * then call openScreen(), which loads them, builds the screen and waits for its cards. They then
 * act as a user would, by typing, choosing, clicking or triggering a card's actions. Results come
 * back through the event loop, so many checks poll with the QTRY macros instead of comparing at
 * once.
 */
#include "core/errors/error_handler.h"
#include "features/services/add_edit_service_dialog.h"
#include "features/services/service_card.h"
#include "features/services/service_list_screen.h"
#include "features/services/service_view_model.h"
#include "shared/components/app_button.h"
#include "shared/components/lazy_loading_footer.h"
#include "shared/components/line_clamp_label.h"
#include "shared/components/linear_progress_bar.h"
#include "shared/components/list_pager.h"
#include "shared/components/paged_list_view.h"
#include "shared/components/status_badge.h"
#include "shared/components/themed_label.h"
#include "shared/dialogs/confirm_dialog.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"
#include "shared/theme/theme_controller.h"
#include "support/fake_platform.h"
#include "support/memory_app_context.h"
#include "support/recording_notice_presenter.h"
#include "support/run_sync.h"
#include "support/screen_input.h"
#include "support/test_main.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>

using namespace Qt::StringLiterals;
using TestSupport::allCardsMade;
using TestSupport::choose;
using TestSupport::MemoryAppContext;
using TestSupport::RecordingNoticePresenter;
using TestSupport::type;

namespace {

CustomService service(int n, const QString &name, ServiceCostingInterval interval, bool active)
{
    CustomService s;
    // The number is padded to three digits, so n = 1 gives SVC_001. The unit copies in later tests
    // name that id literally, and another padding would cut the link between them and the service.
    s.id = u"SVC_%1"_s.arg(n, 3, 10, QLatin1Char('0'));
    s.name = name;
    // Cost and creation time both grow with n: service 2 costs 302 and was created at 09:02.
    s.cost = 300 + n;
    s.defaultInterval = interval;
    s.isActive = active;
    s.createdAt = s.updatedAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0)).addSecs(60 * n);
    return s;
}

QStringList statValues(const ServiceListScreen &screen)
{
    // findChildren returns the labels in object tree order, so callers compare the counters by
    // position and a reordering of the tiles changes the expected lists.
    QStringList values;
    for (const ThemedLabel *label : screen.findChildren<ThemedLabel *>(u"serviceStatValue"_s))
        values << label->text();
    return values;
}

QStringList shownNames(const ServiceListScreen &screen)
{
    QStringList names;
    // Reads the cards by index, so a comparison covers their order as well as their names. Only
    // cards that exist are read, which after paging can be fewer than the catalogue holds.
    for (int i = 0; i < screen.list()->cardCount(); ++i) {
        auto *card = screen.list()->cardAt(i);
        names << card->findChild<ThemedLabel *>(u"serviceName"_s)->text();
    }
    return names;
}

} // namespace

// The service catalogue screen over in-memory repositories: icons, counters, the search and the
// active filter, paging by twelve, the card menu and its failures.
class TestServiceListScreen : public QObject
{
    Q_OBJECT

    TestSupport::FakePlatform _platform;
    RecordingNoticePresenter _notices;
    std::unique_ptr<MemoryAppContext> _app;
    std::unique_ptr<QWidget> _window;

    // `sidebar` pixels of the window's width stand left of the screen, as the docked sidebar.
    ServiceListScreen *openScreen(int width = 1100, int sidebar = 0)
    {
        // The load comes before the screen is built, so rows must be seeded before openScreen() is
        // called for the first cards to show them.
        _app->loadAll();
        _window = std::make_unique<QWidget>();
        // The window owns the screen, so the returned pointer is valid until cleanup() resets
        // _window.
        auto *screen = new ServiceListScreen(_app->context, _window.get());
        _window->resize(width, 760);
        // No layout manages the window, so the screen is placed by hand. A width of 1280 with a
        // sidebar of 260 leaves a screen 1020 wide that starts at x = 260.
        screen->setGeometry(sidebar, 0, width - sidebar, 760);
        _window->show();
        if (!QTest::qWaitForWindowExposed(_window.get()))
            qFatal("the window did not show");
        // Cards are made a few per turn of the event loop.
        if (!QTest::qWaitFor([screen] { return allCardsMade(*screen->list()); }, 5000))
            qFatal("the cards were not made");
        return screen;
    }

    // Thirty services, every interval, a few inactive ones.
    void seedMany(int count)
    {
        using I = ServiceCostingInterval;
        for (int n = 0; n < count; ++n) {
            // The intervals rotate, so three services in a row cover monthly, annual and included
            // in rent once each. The chip colour test needs this when it seeds just three.
            const I interval = n % 3 == 0 ? I::monthly : n % 3 == 1 ? I::annual : I::includedInRent;
            // The remainder converts to the active flag, so services 0, 4, 8 and so on are
            // inactive and the rest active.
            _app->repos.services.services << service(n, u"Service %1"_s.arg(n), interval, n % 4);
        }
    }

private slots:
    void initTestCase() { ThemeController::instance().setTransitionMs(0); }
    void init()
    {
        ErrorHandler::setPresenter(&_notices);
        // The window is not made here, because its size depends on the test and openScreen()
        // builds it.
        _app = std::make_unique<MemoryAppContext>();
    }
    void cleanup()
    {
        // The screen uses the context held by _app, so its window is destroyed first. Resetting an
        // empty pointer does nothing, which covers tests that open no screen.
        _window.reset();
        _app.reset();
        ErrorHandler::setPresenter(nullptr);
        _notices.clear();
    }

    void iconFollowsTheFirstKeyword_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        // Keywords match inside words and in a fixed order of priority: "Carpet" contains "car",
        // so the car icon wins although the name is about cleaning. In the same way "Parking WiFi"
        // takes the wifi icon, even though the parking word comes first in the name.
        QTest::newRow("car before clean") << u"Carpet Cleaning"_s << u"directions_car"_s;
        QTest::newRow("pool") << u"Swimming Pool"_s << u"fitness_center"_s;
        QTest::newRow("club") << u"Club House"_s << u"fitness_center"_s;
        QTest::newRow("cctv in capitals") << u"CCTV Monitoring"_s << u"shield"_s;
        // "Maintenance" does not contain the letters of "maintain", so it falls through to the
        // default icon, as an unknown or empty name does.
        QTest::newRow("maintenance is not maintain") << u"Maintenance Fee"_s << u"room_service"_s;
        QTest::newRow("upkeep") << u"Annual Upkeep"_s << u"handyman"_s;
        QTest::newRow("fiber") << u"Fiber Broadband"_s << u"wifi"_s;
        QTest::newRow("wifi wins over everything") << u"Parking WiFi"_s << u"wifi"_s;
        QTest::newRow("garage") << u"Covered garage"_s << u"directions_car"_s;
        QTest::newRow("security guard") << u"Night guard"_s << u"shield"_s;
        QTest::newRow("waste") << u"Waste pickup"_s << u"water_drop"_s;
        QTest::newRow("repair") << u"Plumbing repair"_s << u"handyman"_s;
        QTest::newRow("fitness") << u"Fitness Studio"_s << u"fitness_center"_s;
        QTest::newRow("nothing") << u"Laundry"_s << u"room_service"_s;
        QTest::newRow("empty") << QString() << u"room_service"_s;
    }
    void iconFollowsTheFirstKeyword()
    {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QCOMPARE(ServiceListScreen::_getServiceIcon(name), icon);
    }

    // The counters count the whole catalogue whatever the search and filter show.
    void countersIgnoreTheFiltersAndFollowTheCatalogue()
    {
        using I = ServiceCostingInterval;
        auto &stored = _app->repos.services.services;
        stored << service(1, u"Gym"_s, I::monthly, true) << service(2, u"Pool"_s, I::annual, false)
               << service(3, u"Wifi"_s, I::includedInRent, true)
               << service(4, u"Parking"_s, I::annual, true);
        ServiceListScreen *screen = openScreen();
        // Pool is the one inactive service, hence 3 after the total of 4. The extra parentheses
        // keep the commas inside the braces from being read as separators of macro arguments.
        QCOMPARE(statValues(*screen), (QStringList { u"4"_s, u"3"_s, u"1"_s, u"1"_s }));

        type(screen->findChild<AppTextField *>(u"serviceSearchField"_s), u"nothing like it"_s);
        QVERIFY(screen->list()->showsEmptyState());
        QCOMPARE(
            screen->list()->emptyState()->findChild<QAbstractButton *>()->text(), u"Add Service"_s);
        QCOMPARE(statValues(*screen), (QStringList { u"4"_s, u"3"_s, u"1"_s, u"1"_s }));

        // The search is emptied before the filter is tried, so that the filter alone decides which
        // cards remain.
        type(screen->findChild<AppTextField *>(u"serviceSearchField"_s), QString());
        // Choice 2 leaves the inactive Pool, and choice 1 below leaves the three active services
        // in their stored order.
        choose(screen->findChild<AppDropdown *>(u"serviceActiveFilter"_s), 2);
        QTRY_COMPARE(shownNames(*screen), QStringList { u"Pool"_s });
        choose(screen->findChild<AppDropdown *>(u"serviceActiveFilter"_s), 1);
        QTRY_COMPARE(shownNames(*screen), (QStringList { u"Gym"_s, u"Wifi"_s, u"Parking"_s }));

        // A deactivation reloads the catalogue and the counters follow.
        screen->list()->cardAt(0)->findChild<QAction *>(u"toggleService"_s)->trigger();
        // The first card under the active filter is Gym. Switching it off lowers the active count
        // from 3 to 2 and the third counter from 1 to 0, since Gym was the only active monthly
        // service, and its card leaves the filtered list.
        QTRY_COMPARE(statValues(*screen), (QStringList { u"4"_s, u"2"_s, u"0"_s, u"1"_s }));
        QTRY_COMPARE(shownNames(*screen), (QStringList { u"Wifi"_s, u"Parking"_s }));
    }

    // Twelve at a time, with no bound: a step past the end shows them all, and a new search
    // starts again at twelve.
    void pagesByTwelveWithoutABound()
    {
        seedMany(30);
        ServiceListScreen *screen = openScreen();
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->cardCount(), 12);
        QVERIFY(list->footer()->showsLoadMore());
        list->pager().loadMore();
        QTRY_COMPARE(list->cardCount(), 24);
        list->pager().loadMore();
        QTRY_COMPARE(list->cardCount(), 30);
        // The pager counts how many cards it may show, not how many there are: three steps of
        // twelve give 36 while the list stops at 30. A further step raises the limit to 48 and
        // adds no card.
        QCOMPARE(list->pager().displayCount(), 36);
        QVERIFY(!list->footer()->hasMore());
        list->pager().loadMore();
        QTRY_COMPARE(list->pager().displayCount(), 48);
        QCOMPARE(list->cardCount(), 30);

        // The text matches all thirty names, so a drop to twelve cards can come only from the
        // paging reset, not from the search. The limit is compared at once, while the cards are
        // waited for.
        type(screen->findChild<AppTextField *>(u"serviceSearchField"_s), u"Service"_s);
        QCOMPARE(list->pager().displayCount(), 12);
        QTRY_COMPARE(list->cardCount(), 12);
        // The same filter chosen again also starts again at twelve.
        list->pager().loadMore();
        QTRY_COMPARE(list->cardCount(), 24);
        // Choice 0 is already in force, so this checks that choosing it again still counts as a
        // new start.
        choose(screen->findChild<AppDropdown *>(u"serviceActiveFilter"_s), 0);
        QTRY_COMPARE(list->cardCount(), 12);
    }

    void cardsReadTheUnitCounts()
    {
        using I = ServiceCostingInterval;
        _app->repos.services.services << service(1, u"Gym"_s, I::monthly, true)
                                      << service(2, u"Pool"_s, I::annual, false);
        // U2 appears twice, which makes three copies over two units. The card must read 2, so a
        // repeated unit is not counted again.
        for (const QString &unit : { u"U1"_s, u"U2"_s, u"U2"_s }) {
            UnitService copy;
            copy.id = unit + u"-gym"_s;
            copy.unitId = unit;
            copy.serviceId = u"SVC_001"_s;
            _app->repos.units.services << copy;
        }
        ServiceListScreen *screen = openScreen();
        auto unitsLine = [screen](int i) {
            return screen->list()->cardAt(i)->findChild<ThemedLabel *>(u"serviceUnits"_s)->text();
        };
        QCOMPARE(unitsLine(0), u"Assigned to 2 unit(s)"_s);
        QCOMPARE(unitsLine(1), u"Not assigned to units"_s);
        // The second service was seeded as inactive, so its menu offers to activate it.
        auto *toggle1 = screen->list()->cardAt(1)->findChild<QAction *>(u"toggleService"_s);
        QCOMPARE(toggle1->text(), u"Activate"_s);
    }

    // Two lines of a long description, the second ending in an ellipsis; a short one whole.
    void aLongDescriptionEndsInAnEllipsis()
    {
        using I = ServiceCostingInterval;
        CustomService longOne = service(1, u"Gym"_s, I::monthly, true);
        longOne.description = u"Treadmills, rowing machines and free weights on the ground floor, "
                              "open from six in the morning to eleven at night, with a trainer "
                              "on weekends and lockers for every resident of the block"_s;
        CustomService shortOne = service(2, u"Pool"_s, I::annual, true);
        shortOne.description = u"Heated pool"_s;
        _app->repos.services.services << longOne << shortOne;
        ServiceListScreen *screen = openScreen();
        const auto description = [screen](int i) {
            return screen->list()->cardAt(i)->findChild<LineClampLabel *>(u"serviceDescription"_s);
        };
        LineClampLabel *cut = description(0);
        // The lines are asked for at the width inside the label's margins, the room the text
        // really has. With the full width the wrapping could differ from what is drawn.
        const QStringList lines = cut->shownLines(cut->contentsRect().width());
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.last().endsWith(u"…"_s), qPrintable(lines.last()));
        // The layout must give the label at least the height it needs at this width, or the second
        // line would be cut off even though the text was shortened correctly.
        QVERIFY(cut->height() >= cut->heightForWidth(cut->width()));
        LineClampLabel *whole = description(1);
        QCOMPARE(
            whole->shownLines(whole->contentsRect().width()), QStringList { u"Heated pool"_s });
    }

    // A reload keeps the cards and runs a thin line over them until it ends.
    void aReloadShowsTheLineOverTheCards()
    {
        seedMany(3);
        ServiceListScreen *screen = openScreen();
        PagedListView *list = screen->list();
        QVERIFY(!list->reloadLine()->isVisible());
        // A QPointer turns null when its card is deleted. With plain pointers, a new card made at
        // the same address could pass for the old one.
        QList<QPointer<QWidget>> cards;
        for (int i = 0; i < list->cardCount(); ++i)
            cards << list->cardAt(i);
        QCOMPARE(cards.size(), 3);
        // The held read keeps the reload pending for as long as the test needs to look at the
        // line. Without it, the load could end before the checks ran.
        _app->repos.services.hold(u"getAllServices"_s);
        auto &model = _app->context.model<ServiceViewModel>();
        model.startLoad();
        // One waiting call shows that the reload has reached the repository, so the screen is now
        // in its loading state.
        QTRY_COMPARE(_app->repos.services.waiting(), 1);
        QVERIFY(list->reloadLine()->isVisible());
        QVERIFY(list->reloadLine()->isRunning());
        // Sharing the top edge of the viewport means that the line lies over the cards and does
        // not push them down.
        QCOMPARE(list->reloadLine()->y(), list->viewport()->y());
        // The cards stay in sight, no spinner over them.
        QVERIFY(!list->findChild<QWidget *>(u"pagedListSpinner"_s)->isVisible());
        _app->repos.services.release();
        QTRY_VERIFY(!model.isLoading());
        QVERIFY(!list->reloadLine()->isVisible());
        // Nothing changed: the very same cards, none made again.
        QTRY_VERIFY(!list->isRefreshing());
        QCOMPARE(list->cardCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(cards.at(i));
            QCOMPARE(list->cardAt(i), cards.at(i).data());
            QVERIFY(cards.at(i)->isVisible());
        }
    }

    void deleteAsksFirstAndKeepsTheUnitCopies_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed") << true;
    }
    void deleteAsksFirstAndKeepsTheUnitCopies()
    {
        QFETCH(bool, confirm);
        _app->repos.services.services
            << service(1, u"Gym \"Plus\""_s, ServiceCostingInterval::monthly, true);
        UnitService copy;
        copy.id = u"US1"_s;
        copy.unitId = u"U1"_s;
        copy.serviceId = u"SVC_001"_s;
        _app->repos.units.services << copy;
        ServiceListScreen *screen = openScreen();
        screen->list()->cardAt(0)->findChild<QAction *>(u"deleteService"_s)->trigger();
        ConfirmDialog *dialog = nullptr;
        // The assignment inside the macro is repeated on each poll, so dialog is set as soon as
        // the lookup succeeds. The inner parentheses mark it as intended.
        QTRY_VERIFY((dialog = _window->findChild<ConfirmDialog *>()));
        QVERIFY(dialog->isDestructive());
        QCOMPARE(dialog->confirmButton()->text(), u"Delete"_s);
        QTest::mouseClick(
            confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        if (confirm) {
            QTRY_VERIFY(screen->list()->showsEmptyState());
            QCOMPARE(_app->repos.services.services.size(), 0);
        } else {
            // Waiting until the dialog is gone lets the cancelled path finish first. A delete
            // count of zero read earlier would prove little.
            QTRY_VERIFY(!_window->findChild<ConfirmDialog *>());
            QCOMPARE(_app->repos.services.callCount(u"deleteService"_s), 0);
            QCOMPARE(screen->list()->cardCount(), 1);
        }
        // Checked for both rows: the copy on the unit stays even when the catalogue service it
        // refers to has been deleted.
        QCOMPARE(_app->repos.units.services.size(), 1);
        QVERIFY(!_notices.lastIsError());
    }

    // A failing switch or delete is shown as an error notice; the card keeps what was loaded.
    void menuFailuresShowANotice_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("operation");
        // Switching a service on or off goes through saveService, so that is the operation to fail
        // for the toggle. Deleting has an operation of its own.
        QTest::newRow("toggle") << u"toggleService"_s << u"saveService"_s;
        QTest::newRow("delete") << u"deleteService"_s << u"deleteService"_s;
    }
    void menuFailuresShowANotice()
    {
        QFETCH(QString, action);
        QFETCH(QString, operation);
        _app->repos.services.services
            << service(1, u"Gym"_s, ServiceCostingInterval::monthly, true);
        _app->repos.services.failOn(operation);
        ServiceListScreen *screen = openScreen();
        screen->list()->cardAt(0)->findChild<QAction *>(action)->trigger();
        // Only the delete asks for confirmation, so the toggle skips this branch. The lookup does
        // not wait, which means that the dialog must exist by the time trigger() returns;
        // otherwise nothing is confirmed and the notice below never comes.
        if (auto *dialog = _window->findChild<ConfirmDialog *>())
            QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(_notices.lastIsError());
        QCOMPARE(screen->list()->cardCount(), 1);
        // The failed operation must leave the stored service as it was: still there and still
        // active.
        QCOMPARE(_app->repos.services.services.first().isActive, true);
    }

    void addFromTheHeaderListsTheNewService()
    {
        ServiceListScreen *screen = openScreen();
        QVERIFY(screen->list()->showsEmptyState());
        QTest::mouseClick(
            screen->findChild<QAbstractButton *>(u"addServiceButton"_s), Qt::LeftButton);
        AddEditServiceDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = _window->findChild<AddEditServiceDialog *>()));
        dialog->findChild<AppTextField *>(u"serviceNameField"_s)->setText(u"Covered Parking"_s);
        // findChild also accepts subclasses, so the money field is found here through the more
        // general text field type.
        dialog->findChild<AppTextField *>(u"serviceCostField"_s)->setText(u"750"_s);
        dialog->submit();
        // The card appears after the save and the reload of the catalogue that follows it, so the
        // test polls. The total counter read at the end comes from that same reload.
        QTRY_COMPARE(screen->list()->cardCount(), 1);
        QTRY_COMPARE(shownNames(*screen), QStringList { u"Covered Parking"_s });
        QCOMPARE(statValues(*screen).first(), u"1"_s);
    }

    // A costing interval has one colour on every screen: the theme's contrast-safe amber and
    // green, as the unit screens draw them, in both themes.
    void intervalChipsTakeTheThemesColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void intervalChipsTakeTheThemesColours()
    {
        QFETCH(bool, dark);
        ThemeController::instance().setDarkMode(dark);
        // The theme controller is shared by the whole run and a failing QCOMPARE returns from the
        // test early. The guard restores the light theme on that path too, so later tests do not
        // run in dark mode.
        const auto restore = qScopeGuard([] { ThemeController::instance().setDarkMode(false); });
        seedMany(3);
        ServiceListScreen *screen = openScreen();
        QTRY_COMPARE(screen->list()->cardCount(), 3);
        const ColorRoles &roles = ThemeController::roles();
        // The expected colours are read after the mode was set, so each row compares against the
        // roles of its own theme.
        const QHash<QString, QColor> expected { { u"/month"_s, roles.brandAccent },
            { u"/annual"_s, roles.warning }, { u"/included in the unit cost"_s, roles.success } };
        QSet<QString> seen;
        for (const StatusBadge *badge : screen->findChildren<StatusBadge *>()) {
            const auto colour = expected.constFind(badge->spec().label);
            // Badges with other labels also sit on the cards, so those missing from the table are
            // skipped.
            if (colour == expected.cend())
                continue;
            QCOMPARE(badge->spec().foregroundColor, *colour);
            seen << badge->spec().label;
        }
        // Without this count the test would pass even if no badge matched a label. Three distinct
        // labels prove that each interval's colour was compared.
        QCOMPARE(seen.size(), 3);
    }

    // The grid's columns follow the width the grid has: the window's less the docked sidebar
    // and the screen's margins.
    void layoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("sidebar");
        QTest::addColumn<bool>("statsInRow");
        QTest::addColumn<int>("columns");
        QTest::newRow("wide") << 1300 << 0 << true << 3;
        // The window is almost as wide as in the row above, but the sidebar leaves the screen 1020
        // pixels, so the grid drops from three columns to two.
        QTest::newRow("wide beside the docked sidebar") << 1280 << 260 << true << 2;
        QTest::newRow("two columns") << 900 << 0 << true << 2;
        QTest::newRow("a grid of 700 or less: one column") << 740 << 0 << true << 1;
        // Together with the next row this brackets the breakpoint of the tiles: at 720 they still
        // stand in a row, at 660 they scroll, and the grid has one column in both.
        QTest::newRow("tiles in a row just above the breakpoint") << 720 << 0 << true << 1;
        QTest::newRow("tiles scroll") << 660 << 0 << false << 1;
    }
    void layoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, sidebar);
        QFETCH(bool, statsInRow);
        QFETCH(int, columns);
        // Four services are more than the widest case puts in one row, so the grid has enough
        // cards for its three columns.
        seedMany(4);
        ServiceListScreen *screen = openScreen(width, sidebar);
        QTRY_COMPARE(screen->statsInRow(), statsInRow);
        QTRY_COMPARE(screen->list()->columnCount(), columns);
    }
};

TOLVEX_TEST_MAIN(TestServiceListScreen)
#include "tst_service_list_screen.moc"
