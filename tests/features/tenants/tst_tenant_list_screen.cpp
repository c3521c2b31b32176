/*
 * Runs the tenant list over in-memory repositories and checks the rows it holds, the texts of its
 * cards and where clicks and keys lead. Tests seed the repositories first and then call
 * `openScreen`, which loads the data, shows the screen in a window and returns once its cards are
 * ready. From there a test types a search, picks a status, asks for the next page or clicks a
 * card, and waits for the list to follow. The search and filter live in the view model inside the
 * app, so they last when the window is replaced but start afresh with the new app of the next
 * test.
 */
#include "core/errors/error_handler.h"
#include "features/tenants/add_edit_tenant_dialog.h"
#include "features/tenants/tenant_card.h"
#include "features/tenants/tenant_detail_screen.h"
#include "features/tenants/tenant_list_screen.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/components/app_button.h"
#include "shared/components/card_list_view.h"
#include "shared/components/lazy_loading_footer.h"
#include "shared/components/list_pager.h"
#include "shared/components/themed_label.h"
#include "shared/forms/app_date_picker.h"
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
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using TestSupport::allCardsShown;
using TestSupport::choose;
using TestSupport::MemoryAppContext;
using TestSupport::RecordingNoticePresenter;
using TestSupport::type;

namespace {

Tenant tenant(int n, const QString &name, TenantStatus status = TenantStatus::active)
{
    Tenant t;
    // Three is the least width, not a limit: 7 becomes "TNT_007", and 2000 stays whole as
    // "TNT_2000".
    t.id = u"TNT_%1"_s.arg(n, 3, 10, QLatin1Char('0'));
    t.fullName = name;
    t.phone = u"98%1"_s.arg(n, 8, 10, QLatin1Char('0'));
    t.email = u"tenant%1@Example.com"_s.arg(n);
    t.status = status;
    t.dateOfBirth = QDateTime(QDate(1990, 1, 1), QTime(0, 0));
    t.createdAt = t.updatedAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0));
    return t;
}

// The end date is a year after the start and is not compared with the fake clock here; whether an
// agreement counts as active comes from `status`. The creation time equals the start, so an
// agreement that starts later was also created later.
TenancyAgreement agreement(const QString &id, const QString &tenantId, const QString &unitId,
    const QDate &start, AgreementStatus status = AgreementStatus::active)
{
    TenancyAgreement a;
    a.id = id;
    a.tenantId = tenantId;
    a.propertyId = u"PROP_1"_s;
    a.unitId = unitId;
    a.startDate = QDateTime(start, QTime(0, 0));
    a.endDate = a.startDate.addYears(1);
    a.monthlyRent = 12000;
    a.status = status;
    a.createdAt = a.updatedAt = a.startDate;
    return a;
}

// Reads the names of the rows that have a card now, in list order. With more than one page of
// matches this is the loaded part, not the full result.
QStringList shownNames(const TenantListScreen &screen)
{
    QStringList names;
    for (int i = 0; i < screen.list()->cardCount(); ++i)
        names << screen.rows().row(i).tenant.fullName;
    return names;
}

} // namespace

// The tenant list over in-memory repositories: paging by fifteen, the search and the status
// filter kept by the view model, the assigned unit, and the way to a tenant's page.
class TestTenantListScreen : public QObject
{
    Q_OBJECT

    TestSupport::FakePlatform _platform;
    RecordingNoticePresenter _notices;
    std::unique_ptr<MemoryAppContext> _app;
    std::unique_ptr<QWidget> _window;
    // The tenant's page pushed over the window, if one is.
    TenantDetailScreen *shownDetail() const
    {
        // Being a child of the window is not enough: a page may still exist while it is no longer
        // shown, and such a page is skipped.
        for (auto *detail : _window->findChildren<TenantDetailScreen *>()) {
            if (detail->isVisible())
                return detail;
        }
        return nullptr;
    }

    // Loads the repositories again and replaces any earlier window, so a screen pointer from
    // before the call is no longer valid. The app and its view models stay as they are.
    TenantListScreen *openScreen(int width = 1100)
    {
        _app->loadAll();
        _window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto *screen = new TenantListScreen(_app->context);
        layout->addWidget(screen);
        _window->resize(width, 760);
        _window->show();
        if (!QTest::qWaitForWindowExposed(_window.get()))
            qFatal("the window did not show");
        // Waiting here lets the tests read cards at once. It gives up after five seconds and stops
        // the run, since nothing that follows would mean anything without cards.
        if (!QTest::qWaitFor([screen] { return allCardsShown(*screen->list()); }, 5000))
            qFatal("the tenants did not load");
        return screen;
    }

    // Names are padded to two digits, "Tenant 01" to "Tenant 40", so that order by name and order
    // by number agree.
    void seedMany(int count)
    {
        for (int n = 1; n <= count; ++n)
            _app->repos.tenants.tenants
                << tenant(n, u"Tenant %1"_s.arg(n, 2, 10, QLatin1Char('0')));
    }

private slots:
    void initTestCase() { ThemeController::instance().setTransitionMs(0); }
    void init()
    {
        _platform.clock.set(QDateTime(QDate(2026, 3, 10), QTime(11, 0)));
        ErrorHandler::setPresenter(&_notices);
        _app = std::make_unique<MemoryAppContext>();
    }
    void cleanup()
    {
        _window.reset();
        _app.reset();
        ErrorHandler::setPresenter(nullptr);
        _notices.clear();
    }

    // The counts stand around the page size of fifteen. Exactly fifteen is already complete,
    // sixteen is the first count with more to load, and an empty list has no footer text.
    void firstPage_data()
    {
        QTest::addColumn<int>("tenants");
        QTest::addColumn<QString>("footer");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("one") << 1 << u"All 1 tenants loaded"_s;
        QTest::newRow("fifteen") << 15 << u"All 15 tenants loaded"_s;
        QTest::newRow("sixteen") << 16 << u"Showing 15 of 16 tenants"_s;
        QTest::newRow("2000") << 2000 << u"Showing 15 of 2000 tenants"_s;
    }
    void firstPage()
    {
        QFETCH(int, tenants);
        QFETCH(QString, footer);
        for (int n = 1; n <= tenants; ++n)
            _app->repos.tenants.tenants << tenant(n, u"Tenant %1"_s.arg(n, 4, 10, QLatin1Char('0')));
        TenantListScreen *screen = openScreen();
        CardListView *list = screen->list();
        QCOMPARE(list->cardCount(), qMin(tenants, 15));
        QCOMPARE(list->showsEmptyState(), tenants == 0);
        QCOMPARE(list->footer()->statusText(), footer);
        if (tenants > 0)
            QCOMPARE(TestSupport::cardName(*list, 0), u"Tenant 0001"_s);
        if (tenants <= 15)
            return;
        // Reaching the end brings in one more page and no further: sixteen tenants give 16 cards,
        // and 2000 give 30.
        QVERIFY(TestSupport::scrollToTheEnd(*list));
        QCOMPARE(list->cardCount(), qMin(tenants, 30));
    }

    void pagesByFifteenAndASearchStartsAgain()
    {
        seedMany(40);
        TenantListScreen *screen = openScreen();
        CardListView *list = screen->list();
        QTRY_COMPARE(list->cardCount(), 15);
        QCOMPARE(list->footer()->statusText(), u"Showing 15 of 40 tenants"_s);
        list->pager().setPauseMs(0); // the step on the next turn of the loop
        // The spy must be connected before the first `loadMore()`, so that the signal cannot be
        // missed. Each `wait()` below then waits for one further step.
        QSignalSpy stepped(&list->pager(), &ListPager::changed);
        list->pager().loadMore();
        QVERIFY(stepped.wait());
        QCOMPARE(list->cardCount(), 30);
        list->pager().loadMore();
        QVERIFY(stepped.wait());
        // The last step is cut to what exists: 15, then 30, then 40 and not 45. At that point the
        // footer must stop offering more.
        QCOMPARE(list->cardCount(), 40);
        QCOMPARE(list->pager().displayCount(), 40);
        QVERIFY(!list->footer()->hasMore());

        // Every tenant's e-mail holds "example": all forty match, the list starts at fifteen.
        auto *search = screen->findChild<AppTextField *>(u"tenantSearchField"_s);
        // The list stands at forty cards here, so falling back to fifteen proves that a changed
        // search starts the paging again although the same tenants match.
        type(search, u"EXAMPLE"_s);
        QTRY_COMPARE(list->cardCount(), 15);
        QCOMPARE(list->footer()->statusText(), u"Showing 15 of 40 tenants"_s);
    }

    void searchAndFilter_data()
    {
        QTest::addColumn<QString>("search");
        // A status of -1 stands for no filter; other values are `TenantStatus` numbers, as the
        // dropdown holds them.
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("names");
        const QStringList all { u"Aarav Mehta"_s, u"Bela Quist"_s, u"Chen Wei 陈伟"_s };
        QTest::newRow("everyone") << QString() << -1 << all;
        // Part of "9800000002"; the other two phones end in 1 and 3 and do not contain it. The
        // match may thus begin in the middle of the number.
        QTest::newRow("part of a phone") << u"0000002"_s << -1 << QStringList { all[1] };
        QTest::newRow("e-mail ignoring case") << u"TENANT3@"_s << -1 << QStringList { all[2] };
        QTest::newRow("name in capitals") << u"BELA"_s << -1 << QStringList { all[1] };
        QTest::newRow("former only")
            << QString() << int(TenantStatus::former) << QStringList { all[1] };
        // Aarav exists but is active, so the result is empty: search and filter must both hold for
        // a tenant to be listed.
        QTest::newRow("former and a search for another")
            << u"Aarav"_s << int(TenantStatus::former) << QStringList();
    }
    void searchAndFilter()
    {
        QFETCH(QString, search);
        QFETCH(int, status);
        QFETCH(QStringList, names);
        _app->repos.tenants.tenants << tenant(1, u"Aarav Mehta"_s)
                                    << tenant(2, u"Bela Quist"_s, TenantStatus::former)
                                    << tenant(3, u"Chen Wei 陈伟"_s, TenantStatus::pending);
        TenantListScreen *screen = openScreen();
        type(screen->findChild<AppTextField *>(u"tenantSearchField"_s), search);
        choose(screen->findChild<AppDropdown *>(u"tenantStatusFilter"_s), status);
        // The list follows the typed text and the chosen status with some delay, so this tries
        // again until names and order are right.
        QTRY_COMPARE(shownNames(*screen), names);
        QCOMPARE(screen->list()->showsEmptyState(), names.isEmpty());
        // An empty result offers the button for adding a tenant even when a search or filter is
        // what emptied the list.
        if (names.isEmpty())
            QCOMPARE(screen->list()->emptyState()->findChild<QAbstractButton *>()->text(),
                u"Add Tenant"_s);
    }

    // The view model keeps the search and the filter; a screen built again shows both, so a
    // filtered list always says why.
    void aNewScreenShowsTheKeptSearchAndFilter()
    {
        // The search is the phone part of the second tenant, "98" and then "00000002". Had the new
        // screen ignored the kept search, three names would be listed at the end.
        seedMany(3);
        TenantListScreen *screen = openScreen();
        type(screen->findChild<AppTextField *>(u"tenantSearchField"_s), u"00000002"_s);
        choose(
            screen->findChild<AppDropdown *>(u"tenantStatusFilter"_s), int(TenantStatus::active));
        // Destroys just the window; `_app` stays, and with it the view model that remembers both
        // choices. `screen` dangles from here on.
        _window.reset();

        TenantListScreen *again = openScreen();
        QCOMPARE(again->findChild<AppTextField *>(u"tenantSearchField"_s)->text(), u"00000002"_s);
        QCOMPARE(again->findChild<AppDropdown *>(u"tenantStatusFilter"_s)->value().toInt(),
            int(TenantStatus::active));
        QTRY_COMPARE(shownNames(*again), QStringList { u"Tenant 02"_s });
    }

    // The newest active agreement names the unit; the unit's id stands in when the unit is gone.
    void assignedUnitText_data()
    {
        // The rows run from no agreement to one whose unit cannot be found. An expired agreement
        // counts the same as having none.
        QTest::addColumn<QList<TenancyAgreement>>("agreements");
        QTest::addColumn<QString>("expected");
        const QString id = u"TNT_001"_s;
        QTest::newRow("none") << QList<TenancyAgreement>() << u"No active unit"_s;
        QTest::newRow("only an ended one") << QList {
            agreement(u"AGR_1"_s, id, u"UNIT_A"_s, QDate(2025, 1, 1), AgreementStatus::expired)
        } << u"No active unit"_s;
        // Both agreements are active, and the one from June 2025 wins over the one from January,
        // so UNIT_B is named through its number, "B-204".
        QTest::newRow("two active: the later start")
            << QList { agreement(u"AGR_1"_s, id, u"UNIT_A"_s, QDate(2025, 1, 1)),
                   agreement(u"AGR_2"_s, id, u"UNIT_B"_s, QDate(2025, 6, 1)) }
            << u"B-204 (Palm Residency)"_s;
        // UNIT_X is never added to the repositories, while its property is. The property's name
        // must still appear next to the bare unit id.
        QTest::newRow("unit gone")
            << QList { agreement(u"AGR_3"_s, id, u"UNIT_X"_s, QDate(2025, 2, 1)) }
            << u"UNIT_X (Palm Residency)"_s;
    }
    void assignedUnitText()
    {
        QFETCH(QList<TenancyAgreement>, agreements);
        QFETCH(QString, expected);
        Property property;
        property.id = u"PROP_1"_s;
        property.name = u"Palm Residency"_s;
        _app->repos.properties.properties << property;
        for (const auto &[id, number] :
            { std::pair { u"UNIT_A"_s, u"A-101"_s }, std::pair { u"UNIT_B"_s, u"B-204"_s } }) {
            Unit unit;
            unit.id = id;
            unit.propertyId = property.id;
            unit.unitNumber = number;
            _app->repos.units.units << unit;
        }
        _app->repos.agreements.agreements << agreements;
        _app->repos.tenants.tenants << tenant(1, u"Aarav Mehta"_s);
        TenantListScreen *screen = openScreen();
        QCOMPARE(TenantCardDelegate::assignedUnitText(screen->rows().row(0)), expected);
        // A unit that is gone still counts as assigned: the optional is empty only when there is
        // no active agreement.
        QCOMPARE(screen->rows().row(0).assignedUnit.has_value(), expected != u"No active unit"_s);
        // The text drawn on the card must also reach its description for screen readers.
        QVERIFY(TestSupport::cardDescription(*screen->list(), 0)
                    .contains(u"Assigned Unit "_s + expected));
    }

    void cardAndFiltersFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("cardWide");
        QTest::addColumn<bool>("filtersSideBySide");
        QTest::newRow("wide") << 1000 << true << true;
        // Card and filters change at different widths: at 620 the card is already narrow while the
        // filters still fit next to each other.
        QTest::newRow("card narrow, filters side by side") << 620 << false << true;
        QTest::newRow("both narrow") << 500 << false << false;
    }
    void cardAndFiltersFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, cardWide);
        QFETCH(bool, filtersSideBySide);
        _app->repos.tenants.tenants << tenant(1, u"Aarav Mehta"_s);
        TenantListScreen *screen = openScreen(width);
        CardListView *list = screen->list();
        // `isWide` is asked with the width of the row as laid out, not of the window, since the
        // row is what the card is drawn in.
        QTRY_COMPARE(
            TenantCardDelegate::isWide(list->visualRect(list->model()->index(0, 0)).width()),
            cardWide);
        QTRY_COMPARE(screen->filtersSideBySide(), filtersSideBySide);
        // A narrow card drops the words "Phone:" and "Email:" and keeps both values.
        QCOMPARE(TenantCardDelegate::contactLine(screen->rows().row(0).tenant, cardWide),
            cardWide ? u"Phone: 9800000001 \u2022 Email: tenant1@Example.com"_s
                     : u"9800000001 \u2022 tenant1@Example.com"_s);
    }

    void aCardOpensTheTenantsPageAndEditOpensTheForm()
    {
        _app->repos.tenants.tenants << tenant(1, u"Aarav Mehta"_s) << tenant(2, u"Bela Quist"_s);
        TenantListScreen *screen = openScreen();
        QCOMPARE(TestSupport::cardParts(*screen->list(), 1), QStringList { u"edit"_s });
        // A click on the card outside its "edit" part opens the page. The second card is used so
        // that the id "TNT_002" proves the clicked row was taken.
        QVERIFY(TestSupport::clickCard(*screen->list(), 1));
        QTRY_VERIFY(shownDetail());
        QPointer<TenantDetailScreen> detail = shownDetail();
        QCOMPARE(detail->tenantId(), u"TNT_002"_s);
        detail->goBack();
        // The page is deleted some time after `goBack()`, so the test waits for it; otherwise the
        // later check that no page is shown could find this one.
        QTRY_VERIFY(!detail);

        QVERIFY(TestSupport::clickCard(*screen->list(), 0, u"edit"_s));
        AddEditTenantDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = _window->findChild<AddEditTenantDialog *>()));
        QVERIFY(dialog->isEditing());
        dialog->findChild<AppTextField *>(u"tenantFullNameField"_s)->setText(u"Aarav M."_s);
        dialog->submit();
        QTRY_COMPARE(shownNames(*screen), (QStringList { u"Aarav M."_s, u"Bela Quist"_s }));
        // Clicking the "edit" part must not count as a click on the card too, which would have
        // opened the page behind the form.
        QVERIFY(!shownDetail());
    }

    // A search shows another tenant where the first one stood: the card there reads out, opens
    // and edits the new one; the keyboard reaches the same.
    void aSearchPutsAnotherTenantOnTheFirstCard()
    {
        // Three different tenants are needed so that the first card changes its owner. The third
        // is a former tenant, and the "ë" in the name must come through unchanged.
        _app->repos.tenants.tenants << tenant(1, u"Aarav Mehta"_s) << tenant(2, u"Bela Quist"_s)
                                    << tenant(3, u"zoë Park"_s, TenantStatus::former);
        TenantListScreen *screen = openScreen();
        CardListView *list = screen->list();
        QCOMPARE(TestSupport::cardName(*list, 0), u"Aarav Mehta"_s);

        // Matches just the phone "9800000003", so the card at position 0 passes from the first
        // tenant to the third.
        type(screen->findChild<AppTextField *>(u"tenantSearchField"_s), u"00000003"_s);
        QTRY_VERIFY(allCardsShown(*list));
        QCOMPARE(list->cardCount(), 1);
        QCOMPARE(screen->rows().row(0).tenant.id, u"TNT_003"_s);
        QCOMPARE(TestSupport::cardName(*list, 0), u"zoë Park"_s);
        // Built from the new row in full: contact line, unit and status. A text kept from the
        // earlier tenant would show here.
        QCOMPARE(TestSupport::cardDescription(*list, 0),
            u"Phone: 9800000003 \u2022 Email: tenant3@Example.com, Assigned Unit No active unit, "
            "Former Tenant"_s);

        QVERIFY(TestSupport::clickCard(*list, 0));
        QTRY_VERIFY(shownDetail());
        // The page must be for the tenant now on the card, not for the one that stood at this
        // position when the list was first shown.
        QPointer<TenantDetailScreen> detail = shownDetail();
        QCOMPARE(detail->tenantId(), u"TNT_003"_s);
        detail->goBack();
        QTRY_VERIFY(!detail);

        // Tab from the search field to the card and its edit button; Enter edits.
        QVERIFY(TestSupport::tabInto(
            *list, screen->findChild<AppTextField *>(u"tenantSearchField"_s)->lineEdit()));
        // The first Tab reached the list and its card; this one moves within the card to its
        // "edit" part, so focus stays in the same widget.
        QTest::keyClick(list, Qt::Key_Tab);
        QCOMPARE(list->focusedPart(), u"edit"_s);
        QTest::keyClick(list, Qt::Key_Return);
        AddEditTenantDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = _window->findChild<AddEditTenantDialog *>()));
        // The phone in the form tells which tenant the keyboard opened: it ends in 3, the one
        // found by the search.
        QCOMPARE(dialog->findChild<AppTextField *>(u"tenantPhoneField"_s)->text(), u"9800000003"_s);
    }

    void addFromTheEmptyStateListsTheTenant()
    {
        TenantListScreen *screen = openScreen();
        QVERIFY(screen->list()->showsEmptyState());
        // With no tenants, the button inside the empty state is the way to the form, which must
        // open for adding and not for editing.
        QTest::mouseClick(
            screen->list()->emptyState()->findChild<QAbstractButton *>(), Qt::LeftButton);
        AddEditTenantDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = _window->findChild<AddEditTenantDialog *>()));
        QVERIFY(!dialog->isEditing());
        dialog->findChild<AppTextField *>(u"tenantFullNameField"_s)->setText(u"Dina Roy"_s);
        dialog->findChild<AppTextField *>(u"tenantPhoneField"_s)->setText(u"9811122334"_s);
        dialog->findChild<AppDatePicker *>(u"tenantDateOfBirthField"_s)
            ->setValue(QDate(1990, 4, 12));
        dialog->submit();
        // The test does not load anything again after the submit: the saved tenant must reach the
        // open list through the view model and take the place of the empty state.
        QTRY_COMPARE(shownNames(*screen), QStringList { u"Dina Roy"_s });
        QVERIFY(!screen->list()->showsEmptyState());
    }
};

TOLVEX_TEST_MAIN(TestTenantListScreen)
#include "tst_tenant_list_screen.moc"
