/*
 * Exercises the unit form, list, card and detail screen against in-memory repositories whose
 * contents the tests fill and read directly. A test seeds the repositories, loads the view models,
 * opens a screen or dialog, and checks widgets, stored units and recorded notices. Repository
 * calls can be held and released, which lets a test look at the state in between a request and its
 * answer. The form runs as a coroutine task: a test closes or submits the dialog first and then
 * runs the task to its end. A new world for each test and each data row keeps them independent.
 */
#include "features/properties/portfolio_screen_fixture.h"
#include "support/recording_navigator.h"
#include "support/required_markers.h"
#include "support/run_sync.h"
#include "support/test_main.h"

#include "core/constants/enum_meta.h"
#include "features/agreements/agreement_view_model.h"
#include "features/properties/property_view_model.h"
#include "features/services/service_view_model.h"
#include "features/units/add_edit_unit_dialog.h"
#include "features/units/unit_card.h"
#include "features/units/unit_detail_screen.h"
#include "features/units/unit_list_screen.h"
#include "features/units/widgets/unit_service_row.h"
#include "shared/components/app_button.h"
#include "shared/components/empty_state.h"
#include "shared/components/icon_button.h"
#include "shared/components/lazy_loading_footer.h"
#include "shared/components/paged_list_view.h"
#include "shared/components/themed_label.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"
#include "shared/forms/money_field.h"

#include <QCheckBox>
#include <QKeySequence>
#include <QPointer>
#include <QScrollBar>

using namespace Qt::StringLiterals;
using namespace PortfolioScreenFixture;

namespace {

// A service row as "name, ticked or not, cost text, interval".
QString rowText(
    const QString &name, bool ticked, const QString &cost, ServiceCostingInterval interval)
{
    // The four values go into one arg call, which fills all places in a single pass. Chained calls
    // would treat a "%2" inside a service name as a further place to fill.
    return u"%1 %2 %3 %4"_s.arg(name, ticked ? u"ticked"_s : u"-"_s, cost, Enums::label(interval));
}

// Keeps the order of the dialog's rows, so one list comparison checks order, ticks, costs and
// intervals together, and a failure names the first row that differs.
QStringList rowsOf(AddEditUnitDialog *dialog)
{
    QStringList rows;
    for (const UnitServiceRow *row : dialog->serviceRows())
        rows << rowText(row->service().name, row->isSelected(), row->costText(), row->interval());
    return rows;
}

// The row id is derived from the catalogue id, for example SVC_GYM gives USVC_SVC_GYM, so one unit
// can hold several services without a clash. The unit id is fixed, so the unit that gets these
// services must be made as UNIT_1.
UnitService unitService(
    const QString &serviceId, const QString &name, double cost, ServiceCostingInterval interval)
{
    UnitService s;
    s.id = u"USVC_"_s + serviceId;
    s.unitId = u"UNIT_1"_s;
    s.serviceId = serviceId;
    s.serviceName = name;
    s.cost = cost;
    s.costingInterval = interval;
    s.createdAt = s.updatedAt = kStamp;
    return s;
}

} // namespace

// The unit form (start values, service rows, reading what was typed, notices, a save in flight),
// the unit list's pages and widths, the unit detail of a unit no longer there, and what its
// occupant buttons open.
class TestUnitScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<World> _world;

    // Writes to the repository only. A view model shows the property once it has loaded, so tests
    // that need it there run a load afterwards.
    void seedProperty()
    {
        _world->repos().properties.properties << makeProperty(u"PROP_A"_s, u"Alpha"_s);
    }

    // Opens the unit form and waits until its rows exist.
    std::pair<QPointer<AddEditUnitDialog>, QCoro::Task<void>> open(
        std::optional<QString> propertyId, std::optional<Unit> unit = std::nullopt)
    {
        // The window is the dialog's parent and is shown first, so isVisible and mouse clicks work
        // on the dialog's children.
        _world->show();
        auto task = AddEditUnitDialog::show(
            _world->window.get(), _world->context(), std::move(propertyId), std::move(unit));
        // A guarded pointer, because the dialog can go away while events are processed below or be
        // deleted by the test itself.
        QPointer<AddEditUnitDialog> dialog = openDialog<AddEditUnitDialog>(_world->window.get());
        // QVERIFY cannot be used here, since it returns without a value and this function has to
        // return one. After three seconds without rows the whole test program is aborted instead.
        if (!QTest::qWaitFor([&] { return dialog && dialog->servicesInitialized(); }, 3000))
            qFatal("the service rows were not built");
        // The caller takes over the task and has to run it to its end after rejecting, submitting
        // or deleting the dialog; otherwise the form's coroutine is left unfinished.
        return { dialog, std::move(task) };
    }

private slots:
    // Runs before each data row as well as each plain test, so no repository content, held call or
    // notice carries over from one row to the next.
    void init() { _world = std::make_unique<World>(); }
    void cleanup() { _world.reset(); }

    // Beta is stored before Alpha, yet Alpha's id is expected in the form: the first property is
    // the first in the model's order, not the first one stored. The building belongs to Alpha, so
    // the building field appearing also shows that the buildings of the preselected property were
    // fetched.
    void newUnitStartsWithTheDefaultsAndTheFirstProperty()
    {
        _world->repos().properties.properties << makeProperty(u"PROP_B"_s, u"Beta"_s)
                                              << makeProperty(u"PROP_A"_s, u"Alpha"_s);
        _world->repos().buildings.buildings << makeBuilding(u"BLD_1"_s, u"PROP_A"_s, u"Tower"_s);
        runSync(_world->context().model<PropertyViewModel>().loadAllData());
        auto [dialog, task] = open(std::nullopt);
        QTRY_COMPARE(dialog->selectedPropertyId(), u"PROP_A"_s);
        QTRY_VERIFY(!dialog->isLoadingBuildings());
        QVERIFY(child<AppDropdown>(dialog, "unitBuildingField")->isVisible());
        QCOMPARE(child<AppTextField>(dialog, "unitNumberField")->text(), QString());
        QCOMPARE(child<AppTextField>(dialog, "unitFloorField")->text(), u"0"_s);
        QCOMPARE(child<AppTextField>(dialog, "unitBedroomsField")->text(), u"1"_s);
        QCOMPARE(child<AppTextField>(dialog, "unitBathroomsField")->text(), u"1"_s);
        QCOMPARE(child<AppTextField>(dialog, "unitAreaField")->text(), u"0"_s);
        // Rent starts empty and not as 0, unlike floor and area, so the user has to enter an
        // amount before the form accepts it.
        QCOMPARE(child<MoneyField>(dialog, "unitRentField")->text(), QString());
        QCOMPARE(child<AppDropdown>(dialog, "unitTypeField")->valueAs<int>(), int(UnitType::bhk2));
        QCOMPARE(child<AppDropdown>(dialog, "unitFurnishingField")->valueAs<int>(),
            int(FurnishingStatus::semiFurnished));
        QCOMPARE(child<AppDropdown>(dialog, "unitStatusField")->valueAs<int>(),
            int(UnitStatus::available));
        QCOMPARE(dialog->submitLabel(), u"Create Unit"_s);
        // Rejecting ends the dialog, and only then can the task finish; running the task first
        // would wait on an open form.
        dialog->reject();
        runSync(std::move(task));
    }

    // Catalogue order, active services only, the unit's own cost and interval when it has the
    // service, and its services whose catalogue entry is inactive or gone last, ticked. The
    // catalogue is not loaded before the form opens: the form waits for it.
    void serviceRows_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QStringList>("rows");
        const auto monthly = ServiceCostingInterval::monthly;
        const auto annual = ServiceCostingInterval::annual;
        // Internet is in the catalogue but not on the unit, so it shows the catalogue's 500,
        // unticked. Parking takes the unit's 800 instead of the catalogue's 0. Gym is inactive and
        // keeps the unit's 250, not 300. Old Laundry has no catalogue entry at all, so name, cost
        // and interval come from the unit alone. The cost text has decimals only where needed:
        // 99.5 reads "99.50", 800 reads "800".
        QTest::newRow("edit") << true
                              << QStringList { rowText(u"Internet"_s, false, u"500"_s, monthly),
                                     rowText(u"Parking"_s, true, u"800"_s, monthly),
                                     rowText(u"Gym"_s, true, u"250"_s, annual),
                                     rowText(u"Old Laundry"_s, true, u"99.50"_s, monthly) };
        // With no unit there is nothing to keep, so the inactive Gym gets no row. Parking's zero
        // cost is written as "0" and not left blank.
        QTest::newRow("new") << false
                             << QStringList { rowText(u"Internet"_s, false, u"500"_s, monthly),
                                    rowText(u"Parking"_s, false, u"0"_s, monthly) };
    }
    void serviceRows()
    {
        QFETCH(bool, editing);
        QFETCH(QStringList, rows);
        seedProperty();
        // Gym is stored between the two active entries, so the expected rows also show that an
        // inactive service moves behind the active ones rather than holding its catalogue place.
        _world->repos().services.services
            << makeService(u"SVC_NET"_s, u"Internet"_s, 500, ServiceCostingInterval::monthly)
            << makeService(
                   u"SVC_GYM"_s, u"Gym"_s, 300, ServiceCostingInterval::annual, /*active*/ false)
            << makeService(u"SVC_PARK"_s, u"Parking"_s, 0, ServiceCostingInterval::monthly);
        Unit unit = makeUnit(u"UNIT_1"_s, u"PROP_A"_s, u"A-1"_s);
        // The unit lists Gym before Parking, the reverse of the expected rows, so a form that
        // followed the unit's own order would fail.
        unit.services = { unitService(u"SVC_GYM"_s, u"Gym"_s, 250, ServiceCostingInterval::annual),
            unitService(u"SVC_PARK"_s, u"Parking"_s, 800, ServiceCostingInterval::monthly),
            unitService(u"SVC_GONE"_s, u"Old Laundry"_s, 99.5, ServiceCostingInterval::monthly) };
        _world->repos().units.add(unit);
        // Loads the property model alone. The service model is left untouched, which makes the
        // form wait for the catalogue itself.
        runSync(_world->context().model<PropertyViewModel>().loadAllData());
        auto [dialog, task] = open(u"PROP_A"_s,
            editing
                ? std::optional<Unit>(_world->context().model<PropertyViewModel>().units().first())
                : std::nullopt);
        QCOMPARE(rowsOf(dialog), rows);
        dialog->reject();
        runSync(std::move(task));
    }

    // A name's "&" is text, not a shortcut mark: it shows as written and makes no shortcut.
    void ampersandsInServiceNamesShowAsWritten_data()
    {
        QTest::addColumn<QString>("name");
        // The four names put the mark before a space, before a letter, at the very start and twice
        // in a row, since Qt treats these cases differently when it looks for a shortcut.
        QTest::newRow("between words") << u"Gym & Swimming Pool Access"_s;
        QTest::newRow("inside a word") << u"R&D Lab"_s;
        QTest::newRow("leading") << u"&Co Parking"_s;
        QTest::newRow("doubled") << u"Tom && Jerry"_s;
    }
    void ampersandsInServiceNamesShowAsWritten()
    {
        QFETCH(QString, name);
        seedProperty();
        _world->repos().services.services
            << makeService(u"SVC_AMP"_s, name, 500, ServiceCostingInterval::monthly);
        runSync(_world->context().model<PropertyViewModel>().loadAllData());
        auto [dialog, task] = open(u"PROP_A"_s, std::nullopt);
        QCOMPARE(dialog->serviceRows().size(), 1);
        const QCheckBox *box
            = dialog->serviceRows().first()->findChild<QCheckBox *>(u"serviceTick"_s);
        QVERIFY(box);
        // A single "&" before a letter would give a key sequence such as Alt+D for "R&D Lab". An
        // empty sequence means each mark was escaped by doubling.
        QCOMPARE(QKeySequence::mnemonic(box->text()), QKeySequence());
        // Halving the doubled marks must give back the name. "R&&D Lab" becomes "R&D Lab", and
        // "Tom && Jerry" has to be held as four marks in a row for two to remain.
        QCOMPARE(QString(box->text()).replace(u"&&"_s, u"&"_s), name);
        dialog->reject();
        runSync(std::move(task));
    }

    // Until the rows exist a save would pass no services and drop the unit's own.
    void mainButtonWaitsForTheRows()
    {
        seedProperty();
        _world->repos().services.services
            << makeService(u"SVC_NET"_s, u"Internet"_s, 500, ServiceCostingInterval::monthly);
        // Set before the form opens, so that no catalogue request can be answered early.
        _world->repos().services.hold(u"getAllServices"_s);
        _world->show();
        // Opened by hand, because the open helper waits for the rows and would abort the program
        // while the catalogue is held.
        auto task = AddEditUnitDialog::show(_world->window.get(), _world->context(), u"PROP_A"_s);
        auto *dialog = openDialog<AddEditUnitDialog>(_world->window.get());
        // The catalogue was asked for (also by its view model) and is held back.
        QTRY_VERIFY(_world->repos().services.waiting() > 0);
        QVERIFY(!dialog->servicesInitialized());
        QVERIFY(!dialog->submitButton()->isEnabled());
        _world->repos().services.release();
        QTRY_VERIFY(dialog->servicesInitialized());
        // Checked with no further waiting: the button has to be usable as soon as the rows count
        // as built.
        QVERIFY(dialog->submitButton()->isEnabled());
        QCOMPARE(dialog->serviceRows().size(), 1);
        dialog->reject();
        runSync(std::move(task));
    }

    // No property is seeded, so the property field has nothing to choose, and rent and deposit are
    // still empty. One click has to mark all four fields at once instead of stopping at the first,
    // and nothing may reach the repository.
    void refusesOnSubmit()
    {
        auto [dialog, task] = open(std::nullopt);
        QCOMPARE(child<AppDropdown>(dialog, "unitPropertyField")->comboBox()->placeholderText(),
            u"No registered properties found"_s);
        // Two spaces count as blank, so the number is judged after trimming.
        child<AppTextField>(dialog, "unitNumberField")->setText(u"  "_s);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QCOMPARE(child<AppDropdown>(dialog, "unitPropertyField")->errorText(),
            u"Please select a registered property"_s);
        QCOMPARE(child<AppTextField>(dialog, "unitNumberField")->errorText(),
            u"This field is required"_s);
        QCOMPARE(child<MoneyField>(dialog, "unitRentField")->errorText(),
            u"Monthly Base Rent is required"_s);
        QCOMPARE(child<MoneyField>(dialog, "unitDepositField")->errorText(),
            u"Security Deposit is required"_s);
        QCOMPARE(_world->repos().units.callCount(u"saveUnit"_s), 0);
        // Every field that refuses a blank says so before the user tries.
        QCOMPARE(TestSupport::unmarkedRequiredFields(dialog), QStringList());
        // A refused submit leaves the dialog open with its task still running, so it has to be
        // closed before the task can end.
        dialog->reject();
        runSync(std::move(task));
    }

    // What was typed becomes what is stored; the area reads like the rent.
    void readsWhatWasTyped_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // Names a key of the value table in the test below, not a database column. A key missing
        // from that table reads as 0, which would match the rows that expect 0, so new rows must
        // use one of its keys.
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("stored");
        QTest::newRow("floor") << u"unitFloorField"_s << u" 3 "_s << u"floor"_s << 3.0;
        // Text that is no number falls back to the field's start value: 0 for floor and area, 1
        // for bedrooms and bathrooms.
        QTest::newRow("floor, words") << u"unitFloorField"_s << u"top"_s << u"floor"_s << 0.0;
        // A fraction is not rounded or cut to 2; it is no whole number, so the start value 1 is
        // stored.
        QTest::newRow("bedrooms, a fraction")
            << u"unitBedroomsField"_s << u"2.5"_s << u"bedrooms"_s << 1.0;
        QTest::newRow("bathrooms, blank")
            << u"unitBathroomsField"_s << QString() << u"bathrooms"_s << 1.0;
        QTest::newRow("area with a comma")
            << u"unitAreaField"_s << u"1,200"_s << u"area"_s << 1200.0;
        QTest::newRow("area, words") << u"unitAreaField"_s << u"big"_s << u"area"_s << 0.0;
        QTest::newRow("rent with commas")
            << u"unitRentField"_s << u" 12,500.75 "_s << u"rent"_s << 12500.75;
        // Commas are dropped wherever they stand, so "1,00,000" reads as 100000 and groups of
        // three are not required.
        QTest::newRow("deposit, Indian grouping")
            << u"unitDepositField"_s << u"1,00,000"_s << u"deposit"_s << 100000.0;
    }
    void readsWhatWasTyped()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, column);
        QFETCH(double, stored);
        seedProperty();
        runSync(_world->context().model<PropertyViewModel>().loadAllData());
        auto [dialog, task] = open(u"PROP_A"_s);
        // The required fields get valid values first, so that the one under test is the only thing
        // that varies. The spaces around the number also check trimming, as "A-101" is expected
        // below. For the rent and deposit rows the typed text then replaces these amounts.
        child<AppTextField>(dialog, "unitNumberField")->setText(u" A-101 "_s);
        child<MoneyField>(dialog, "unitRentField")->setText(u"9000"_s);
        child<MoneyField>(dialog, "unitDepositField")->setText(u"18000"_s);
        // The field is looked up by name as a plain widget because its type depends on the data
        // row. Money fields and text fields have separate setters, so the cast picks the right
        // one.
        QWidget *target = dialog->findChild<QWidget *>(field);
        if (auto *money = qobject_cast<MoneyField *>(target))
            money->setText(typed);
        else
            qobject_cast<AppTextField *>(target)->setText(typed);
        dialog->submit();
        runSync(std::move(task));
        QCOMPARE(_world->repos().units.units.size(), 1);
        const Unit saved = _world->repos().units.units.first();
        QCOMPARE(saved.unitNumber, u"A-101"_s);
        QCOMPARE(saved.propertyId, u"PROP_A"_s);
        const QHash<QString, double> values { { u"floor"_s, saved.floor },
            { u"bedrooms"_s, saved.bedrooms }, { u"bathrooms"_s, saved.bathrooms },
            { u"area"_s, saved.areaSqFt }, { u"rent"_s, saved.monthlyRent },
            { u"deposit"_s, saved.securityDeposit } };
        // Exact comparison is fine for these numbers: whole values and 12500.75 have an exact
        // binary form. A new row with a value such as 0.1 would depend on both sides rounding
        // alike. The message prints the stored number, which a bare QVERIFY would not show.
        QVERIFY2(values.value(column) == stored, qPrintable(QString::number(values.value(column))));
    }

    // One notice, worded by what the save did.
    void successNotices_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("activeAgreement");
        QTest::addColumn<QString>("notice");
        QTest::newRow("new, no services")
            << false << false << false << u"Unit added successfully."_s;
        QTest::newRow("edit, no services")
            << true << false << false << u"Unit updated successfully."_s;
        QTest::newRow("services, no tenant")
            << true << true << false
            << u"Unit saved with 1 custom service charge(s). Recurring dues will be created when "
               u"tenant agreement is active."_s;
        // The place for the bill count stays open here, because the number is known only after the
        // save has created the bills.
        QTest::newRow("services and a tenant")
            << true << true << true
            << u"Unit saved with 1 service(s). Generated %1 due bill(s) for active agreement."_s;
    }
    void successNotices()
    {
        QFETCH(bool, editing);
        QFETCH(bool, tick);
        QFETCH(bool, activeAgreement);
        QFETCH(QString, notice);
        seedProperty();
        _world->repos().services.services
            << makeService(u"SVC_NET"_s, u"Internet"_s, 500, ServiceCostingInterval::monthly);
        Unit unit = makeUnit(u"UNIT_1"_s, u"PROP_A"_s, u"A-1"_s);
        _world->repos().units.add(unit);
        // The agreement covers UNIT_1 from January 2026 to January 2027 with rent due on the 5th.
        // No status is set, so this case relies on the default status counting as active.
        if (activeAgreement) {
            TenancyAgreement a;
            a.id = u"AGR_1"_s;
            a.tenantId = u"TNT_1"_s;
            a.propertyId = u"PROP_A"_s;
            a.unitId = u"UNIT_1"_s;
            a.startDate = QDateTime(QDate(2026, 1, 5), QTime(0, 0));
            a.endDate = QDateTime(QDate(2027, 1, 4), QTime(0, 0));
            a.monthlyRent = 10000;
            a.rentDueDay = 5;
            a.createdAt = a.updatedAt = kStamp;
            _world->repos().agreements.agreements << a;
        }
        _world->app->loadAll();
        // For an edit the form gets the same unit that was put in the repository; otherwise it
        // starts empty and the required fields have to be typed below.
        auto [dialog, task] = open(u"PROP_A"_s, editing ? std::optional<Unit>(unit) : std::nullopt);
        if (!editing) {
            child<AppTextField>(dialog, "unitNumberField")->setText(u"A-2"_s);
            child<MoneyField>(dialog, "unitRentField")->setText(u"9000"_s);
            // A deposit of 0 is accepted, whereas a blank one is refused, so the zero has to be
            // typed.
            child<MoneyField>(dialog, "unitDepositField")->setText(u"0"_s);
        }
        if (tick)
            dialog->serviceRows().first()->setSelected(true);
        dialog->submit();
        runSync(std::move(task));
        const int bills = int(_world->repos().bills.bills.size());
        // Bills must appear exactly when there is an active agreement: none for a vacant unit even
        // if a service is ticked, and at least one with a tenant.
        QCOMPARE(bills > 0, activeAgreement);
        QCOMPARE(_world->notices.notices.size(), 1);
        QVERIFY(!_world->notices.lastIsError());
        // The count is filled in only for the notice that has a place for it; arg on a text
        // without one would log a warning.
        QCOMPARE(_world->notices.lastMessage(), activeAgreement ? notice.arg(bills) : notice);
    }

    // Saving locks the form; closed while the save runs: no notice, no crash, and the save
    // still lands.
    void closedWhileSaving()
    {
        seedProperty();
        Unit unit = makeUnit(u"UNIT_1"_s, u"PROP_A"_s, u"A-1"_s);
        _world->repos().units.add(unit);
        runSync(_world->context().model<PropertyViewModel>().loadAllData());
        // Held before the click, so the save stops inside the repository and the locked state can
        // be looked at for as long as the test needs.
        _world->repos().units.hold(u"saveUnit"_s);
        auto [dialog, task] = open(u"PROP_A"_s, unit);
        QCOMPARE(dialog->submitLabel(), u"Save Changes"_s);
        child<AppTextField>(dialog, "unitNumberField")->setText(u"A-1b"_s);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        // The click is handled synchronously, so the form must already be locked here with no
        // waiting. Both buttons are off, which rules out a second save as well as a cancel
        // halfway.
        QVERIFY(dialog->isSaving());
        QVERIFY(!dialog->submitButton()->isEnabled());
        QVERIFY(!dialog->cancelButton()->isEnabled());
        // Destroys the form while its save is still held, as closing the parent window would. The
        // guarded pointer turns null, so nothing below may use the dialog.
        delete dialog.data();
        // The task has to end even though the save is still held, so it must not depend on the
        // save's answer once the dialog is gone.
        runSync(std::move(task));
        // Taken before the release, so that any higher count later can only come from the reload
        // that follows the save.
        const int reads = _world->repos().units.callCount(u"getAllUnits"_s);
        _world->repos().units.release();
        QTRY_COMPARE(_world->repos().units.units.first().unitNumber, u"A-1b"_s);
        // The save ends with the model's reload; what came after it has run once that is done.
        QTRY_VERIFY(_world->repos().units.callCount(u"getAllUnits"_s) > reads
            && !_world->context().model<PropertyViewModel>().isLoading());
        // Checked last, after the reload, because a notice shown late would slip past an earlier
        // check.
        QCOMPARE(_world->notices.notices.size(), 0);
    }

    void unitListPagesOfSixteen()
    {
        seedProperty();
        // Numbers are padded to two digits, U00 to U19, so that sorting by text gives the same
        // order as sorting by number.
        for (int i = 0; i < 20; ++i)
            _world->repos().units.add(makeUnit(u"U%1"_s.arg(i, 2, 10, QLatin1Char('0')),
                u"PROP_A"_s, u"A-%1"_s.arg(i, 2, 10, QLatin1Char('0'))));
        auto *screen = new UnitListScreen(_world->context(), _world->window.get());
        screen->resize(_world->window->size());
        _world->show();
        screen->show();
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->cardCount(), 16);
        // With 20 units the first page leaves four over, and the footer has to name both the shown
        // number and the total.
        QCOMPARE(list->footer()->statusText(), u"Showing 16 of 20 units"_s);
        // The scroll range exists only once the cards are laid out. Scrolling to a maximum of 0
        // would not move the bar, so the next page would not be asked for.
        QTRY_VERIFY(list->verticalScrollBar()->maximum() > 0);
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        // The second page holds just the remaining four, so the count ends at 20 and not at 32.
        QTRY_COMPARE(list->cardCount(), 20);
    }

    void unitListColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The widths sit on both sides of each limit: up to 550 gives one column, up to 800 two,
        // up to 1200 three, and 1201 gives four. Each limit itself still belongs to the smaller
        // number of columns.
        QTest::newRow("420") << 420 << 1;
        QTest::newRow("550") << 550 << 1;
        QTest::newRow("551") << 551 << 2;
        QTest::newRow("800") << 800 << 2;
        QTest::newRow("801") << 801 << 3;
        QTest::newRow("1200") << 1200 << 3;
        QTest::newRow("1201") << 1201 << 4;
    }
    void unitListColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        seedProperty();
        // One unit is enough, as the number of columns follows from the width and not from how
        // many cards there are.
        _world->repos().units.add(makeUnit(u"U1"_s, u"PROP_A"_s, u"A-1"_s));
        auto *screen = new UnitListScreen(_world->context(), _world->window.get());
        _world->show();
        screen->show();
        // Window and screen are both set to the tested width, so the screen is neither cut off nor
        // left at its earlier size. The column count is polled because layout follows the resize
        // through events.
        _world->window->resize(width, 760);
        screen->resize(width, 760);
        QTRY_COMPARE(screen->list()->columnCount(), columns);
    }

    void unitCardTellsItsUnitAndActs_data()
    {
        QTest::addColumn<int>("agreements");
        QTest::addColumn<QString>("beds");
        // Beds are counted from active agreements and named only when the unit is shared: none or
        // one gives no text, two gives "2 Beds".
        QTest::newRow("vacant") << 0 << QString();
        QTest::newRow("one tenant") << 1 << QString();
        QTest::newRow("shared by two") << 2 << u"2 Beds"_s;
        QTest::newRow("shared by three") << 3 << u"3 Beds"_s;
    }
    void unitCardTellsItsUnitAndActs()
    {
        QFETCH(int, agreements);
        QFETCH(QString, beds);
        Unit unit = makeUnit(u"U1"_s, u"PROP_A"_s, u"A-101"_s, 12500, UnitStatus::occupied);
        unit.floor = 3;
        unit.unitType = UnitType::bhk2;
        unit.furnishingStatus = FurnishingStatus::semiFurnished;
        int taps = 0;
        int edits = 0;
        // The card stands alone as its own window, with counters in place of real actions, so each
        // click can be traced to exactly one callback.
        UnitCard card({ .unit = unit,
            .propertyName = u"Green Valley"_s,
            .activeAgreements = agreements,
            .onTap = [&taps] { ++taps; },
            .onEdit = [&edits] { ++edits; } });
        card.resize(320, UnitCard::height);
        card.show();
        // Clicks and focus need a window that is really on screen, so the test waits for it before
        // sending input.
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QCOMPARE(card.bedsText(), beds);
        QCOMPARE(card.accessibleName(), u"A-101"_s);
        // The spoken description follows a fixed order with the beds in front when there are any.
        // For two tenants it starts "2 Beds, Green Valley, 2 BHK" and ends with the rent and the
        // status.
        QStringList described { u"Green Valley"_s, u"2 BHK \u2022 Floor 3 \u2022 Semi-Furnished"_s,
            u"Monthly Rent \u20b912,500"_s, u"Occupied"_s };
        if (!beds.isEmpty())
            described.prepend(beds);
        QCOMPARE(card.accessibleDescription(), described.join(u", "_s));
        // The answer depends on the unit's values, the property name and the number of agreements.
        // One more tenant or a rent of 12600 instead of 12500 must make it false, since the card
        // would then look out of date.
        QVERIFY(card.shows(unit, u"Green Valley"_s, agreements));
        QVERIFY(!card.shows(unit, u"Green Valley"_s, agreements + 1));
        QVERIFY(
            !card.shows(unit.copyWith({ .monthlyRent = 12600 }), u"Green Valley"_s, agreements));

        // The edit icon edits and does not open the unit; the card (or Enter on it) opens it.
        QTest::mouseClick(card.editButton(), Qt::LeftButton);
        QCOMPARE(edits, 1);
        QCOMPARE(taps, 0);
        QTest::mouseClick(&card, Qt::LeftButton, {}, card.surfaceRect().center());
        QCOMPARE(taps, 1);
        card.setFocus();
        QTest::keyClick(&card, Qt::Key_Return);
        QCOMPARE(taps, 2);
        QCOMPARE(edits, 1);

        // Shown another unit in place, the card tells that one and acts on it only.
        Unit other = makeUnit(u"U2"_s, u"PROP_A"_s, u"B-7"_s, 9000, UnitStatus::available);
        // Separate counters tell the new callbacks from the old ones. The old counts must still be
        // 1 and 2 at the end, which proves that setParams replaced the callbacks and did not add
        // to them.
        int otherTaps = 0;
        int otherEdits = 0;
        card.setParams({ .unit = other,
            .propertyName = u"Lake View"_s,
            .activeAgreements = 0,
            .onTap = [&otherTaps] { ++otherTaps; },
            .onEdit = [&otherEdits] { ++otherEdits; } });
        QCOMPARE(card.accessibleName(), u"B-7"_s);
        QVERIFY(card.accessibleDescription().startsWith(u"Lake View, "_s));
        QVERIFY(card.accessibleDescription().contains(u"Monthly Rent \u20b99,000"_s));
        // The text has to be cleared when a shared unit gives way to a vacant one, or the old beds
        // would stay on the card.
        QCOMPARE(card.bedsText(), QString());
        QVERIFY(card.shows(other, u"Lake View"_s, 0));
        QVERIFY(!card.shows(unit, u"Green Valley"_s, agreements));
        QTest::mouseClick(card.editButton(), Qt::LeftButton);
        QTest::mouseClick(&card, Qt::LeftButton, {}, card.surfaceRect().center());
        QCOMPARE(otherEdits, 1);
        QCOMPARE(otherTaps, 1);
        QCOMPARE(edits, 1);
        QCOMPARE(taps, 2);
    }

    // A reload keeps the cards of units that look the same and makes the others again.
    void unitListReloadRenewsOnlyTheChangedCards()
    {
        seedProperty();
        for (int i = 1; i <= 3; ++i)
            _world->repos().units.add(makeUnit(u"U%1"_s.arg(i), u"PROP_A"_s, u"A-%1"_s.arg(i)));
        auto *screen = new UnitListScreen(_world->context(), _world->window.get());
        screen->resize(_world->window->size());
        _world->show();
        screen->show();
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->cardCount(), 3);
        // Guarded pointers identify the widgets themselves. If a card were deleted and rebuilt,
        // its pointer would turn null and no longer match, even if the new card looked the same.
        QList<QPointer<QWidget>> before;
        for (int i = 0; i < 3; ++i)
            before << list->cardAt(i);

        // Each card gets its own case: the first unit stays as it is, the second gets a new rent,
        // and the third keeps its data but gains two agreements. The reference points into the
        // repository's list, so nothing may be added to that list while it is in use.
        Unit &second = _world->repos().units.units[1];
        second = second.copyWith({ .monthlyRent = 13000 });
        // Two agreements with different tenants on the same unit make it a shared one, which is
        // what turns the beds text to "2 Beds".
        for (const QString &id : { u"AGR_1"_s, u"AGR_2"_s }) {
            TenancyAgreement a;
            a.id = id;
            a.tenantId = u"TNT_"_s + id;
            a.propertyId = u"PROP_A"_s;
            a.unitId = u"U3"_s;
            a.startDate = QDateTime(QDate(2026, 1, 5), QTime(0, 0));
            a.endDate = QDateTime(QDate(2027, 1, 4), QTime(0, 0));
            a.monthlyRent = 6000;
            a.rentDueDay = 5;
            a.createdAt = a.updatedAt = kStamp;
            _world->repos().agreements.agreements << a;
        }
        // Units and agreements come from separate models, so the list is refreshed in two steps.
        // The beds text depends on the second load, which is why it is the one awaited below.
        runSync(_world->context().model<PropertyViewModel>().loadAllData());
        runSync(_world->context().model<AgreementViewModel>().loadAgreements());
        QTRY_VERIFY(qobject_cast<UnitCard *>(list->cardAt(2))->bedsText() == u"2 Beds"_s);
        // The cards are compared once the refresh is over, so a replacement in its last step would
        // still be noticed.
        QTRY_VERIFY(!list->isRefreshing());
        // The changed cards show their new values in place; the unchanged one is left alone.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(list->cardAt(i), before.at(i).data());
        QCOMPARE(qobject_cast<UnitCard *>(list->cardAt(0))->unit().monthlyRent,
            _world->repos().units.units[0].monthlyRent);
        QCOMPARE(qobject_cast<UnitCard *>(list->cardAt(1))->unit().monthlyRent, 13000.0);
        QCOMPARE(qobject_cast<UnitCard *>(list->cardAt(2))->bedsText(), u"2 Beds"_s);
    }

    void unitDetailOfAMissingUnitSaysSo()
    {
        seedProperty();
        _world->repos().units.add(makeUnit(u"U1"_s, u"PROP_A"_s, u"A-1"_s));
        _world->app->loadAll();
        _world->show();
        // Guarded, because going back deletes the screen and the test then waits for the pointer
        // to turn null.
        QPointer<UnitDetailScreen> unknown
            = UnitDetailScreen::open(_world->window.get(), _world->context(), u"U_GONE"_s);
        // Opening an unknown id still gives a usable screen: it holds no unit, says why, and
        // offers a way back.
        QCOMPARE(unknown->shownUnit(), std::nullopt);
        QCOMPARE(child<ThemedLabel>(unknown, "missingText")->text(),
            u"This unit is no longer available."_s);
        QTest::mouseClick(child<QAbstractButton>(unknown, "missingBackButton"), Qt::LeftButton);
        QTRY_VERIFY(!unknown);

        auto *shown = UnitDetailScreen::open(_world->window.get(), _world->context(), u"U1"_s);
        QCOMPARE(shown->shownUnit()->unitNumber, u"A-1"_s);
        // The unit disappears while its screen is open. The reload has to switch the screen to the
        // missing state instead of leaving the old data in view.
        _world->repos().units.units.clear();
        runSync(_world->context().model<PropertyViewModel>().loadAllData());
        QTRY_VERIFY(shown->findChild<QWidget *>(u"unitMissing"_s));
        shown->goBack();
    }

    void occupantButtonsOpenTheAgreementForm_data()
    {
        QTest::addColumn<QString>("unitId");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("opened");
        // The recorded text is "form new", property and unit for a new agreement, and "form" with
        // the agreement's id for an existing one. So U1 gives "form new PROP_A U1", while editing
        // the lease gives "form AGR_1".
        QTest::newRow("assign a vacant unit")
            << u"U1"_s << u"vacantState"_s << u"form new PROP_A U1"_s;
        QTest::newRow("add an occupant")
            << u"U2"_s << u"addOccupantButton"_s << u"form new PROP_A U2"_s;
        QTest::newRow("edit an occupant's agreement")
            << u"U2"_s << u"editAgreementButton"_s << u"form AGR_1"_s;
    }

    // The unit detail asks the navigator for the agreement form: a new agreement on this unit,
    // or the occupant's own.
    void occupantButtonsOpenTheAgreementForm()
    {
        QFETCH(QString, unitId);
        QFETCH(QString, button);
        QFETCH(QString, opened);
        seedProperty();
        _world->repos().units.add(makeUnit(u"U1"_s, u"PROP_A"_s, u"A-1"_s));
        _world->repos().units.add(makeUnit(u"U2"_s, u"PROP_A"_s, u"A-2"_s));
        // The lease is on U2 alone, so U1 shows its vacant state and U2 shows an occupant with
        // buttons to add another or to edit.
        TenancyAgreement lease;
        lease.id = u"AGR_1"_s;
        lease.tenantId = u"TNT_1"_s;
        lease.propertyId = u"PROP_A"_s;
        lease.unitId = u"U2"_s;
        lease.startDate = kStamp;
        lease.endDate = kStamp.addYears(1);
        lease.status = AgreementStatus::active;
        lease.createdAt = lease.updatedAt = kStamp;
        _world->repos().agreements.agreements = { lease };
        auto navigator = std::make_unique<TestSupport::RecordingNavigator>();
        // The raw pointer is taken before ownership moves into the context, as the unique_ptr is
        // empty afterwards. It stays usable while the context keeps this navigator, so the test
        // must not set another one.
        TestSupport::RecordingNavigator *recorder = navigator.get();
        _world->context().setNavigator(std::move(navigator));
        _world->app->loadAll();
        _world->show();

        QPointer<UnitDetailScreen> shown
            = UnitDetailScreen::open(_world->window.get(), _world->context(), unitId);
        QWidget *target = shown->findChild<QWidget *>(button);
        QVERIFY(target);
        // The vacant state is a panel and not a button, so the click has to go to the action
        // button inside it. The other two names lead to the buttons themselves.
        if (auto *vacant = qobject_cast<EmptyState *>(target))
            target = vacant->actionButton();
        QVERIFY(target && target->isEnabled());
        QTest::mouseClick(target, Qt::LeftButton);
        // The whole list is compared, so one click must lead to exactly one request, with the
        // right ids in it.
        QTRY_COMPARE(recorder->opened, QStringList({ opened }));
        shown->goBack();
    }
};

TOLVEX_TEST_MAIN(TestUnitScreens)
#include "tst_unit_screens.moc"
